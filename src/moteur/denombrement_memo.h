// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hash-table count: layer by layer, one hash table of states per
// teacher keyed by the groups still to hand out, for any size of level
// table; the ways of counting that the layered count's bitmap cannot hold.
// Engine-internal.

#include <gmpxx.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "moteur/denombrement.h"
#include "moteur/entiers_gmp.h"

namespace orvanel::denombrement {

// The memo of one teacher for one-word keys: open addressing with linear
// probing, far lighter than a node-based map for millions of small entries.
// A key never has a guard bit set, so all ones marks an empty slot.
class TableMot {
public:
    const NbCompletions* trouver(Mot cle) const {
        if (cases_.empty()) return nullptr;
        for (std::size_t i = Hachage::melanger(cle) & masque_;; i = (i + 1) & masque_) {
            if (cases_[i].cle == cle) return &cases_[i].valeur;
            if (cases_[i].cle == VIDE) return nullptr;
        }
    }

    std::size_t taille() const { return taille_; }

    void precharger(Mot cle) const {
        if (!cases_.empty()) __builtin_prefetch(&cases_[Hachage::melanger(cle) & masque_]);
    }

    // Adds the key with this value unless it is there already.
    void ajouter(Mot cle, NbCompletions valeur, ControleRecherche& controle) {
        if (2 * (taille_ + 1) > cases_.size()) agrandir(controle);
        std::size_t i = Hachage::melanger(cle) & masque_;
        for (; cases_[i].cle != VIDE; i = (i + 1) & masque_)
            if (cases_[i].cle == cle) return;
        cases_[i] = {cle, valeur};
        ++taille_;
    }

    // f(key, value) on every entry, in no set order; f may change the value.
    template <class F>
    void pour_chaque(F&& f) {
        for (Case& c : cases_)
            if (c.cle != VIDE) f(c.cle, c.valeur);
    }

private:
    static constexpr Mot VIDE = ~Mot{0};
    struct Case {
        Mot cle = VIDE;
        NbCompletions valeur = 0;
    };

    void placer(Mot cle, NbCompletions valeur) {
        std::size_t i = Hachage::melanger(cle) & masque_;
        while (cases_[i].cle != VIDE) i = (i + 1) & masque_;
        cases_[i] = {cle, valeur};
        ++taille_;
    }

    void agrandir(ControleRecherche& controle) {
        const std::size_t nouvelle = std::max<std::size_t>(16, 2 * cases_.size());
        controle.reserver(nouvelle * sizeof(Case), "la table de dénombrement");
        std::vector<Case> anciennes(nouvelle);
        std::swap(anciennes, cases_);
        masque_ = cases_.size() - 1;
        taille_ = 0;
        for (const Case& c : anciennes) {
            controle.point();
            if (c.cle != VIDE) placer(c.cle, c.valeur);
        }
        controle.liberer(anciennes.size() * sizeof(Case));
    }

    std::vector<Case> cases_;
    std::size_t masque_ = 0, taille_ = 0;
};

// The same for keys of several words, which only very large tables need:
// the keys of all slots in one flat array, a fixed number of words each.
class TableMots {
public:
    const NbCompletions* trouver(const Mots& cle) const {
        if (valeurs_.empty()) return nullptr;
        const Mot* k = debut(cle);
        const std::size_t m = mots(cle);
        for (std::size_t i = Hachage::melanger(k, m) & masque_;; i = (i + 1) & masque_) {
            const Mot* c = &cles_[i * m];
            if (std::equal(k, k + m, c)) return &valeurs_[i];
            if (c[0] == VIDE) return nullptr;
        }
    }

    std::size_t taille() const { return taille_; }

    void precharger(const Mots& cle) const {
        if (!valeurs_.empty())
            __builtin_prefetch(&cles_[(Hachage::melanger(debut(cle), mots(cle)) & masque_) * mots(cle)]);
    }

    void ajouter(const Mots& cle, NbCompletions valeur, ControleRecherche& controle) {
        const std::size_t m = mots(cle);
        if (2 * (taille_ + 1) > valeurs_.size()) agrandir(m, controle);
        const Mot* k = debut(cle);
        std::size_t i = Hachage::melanger(k, m) & masque_;
        for (; cles_[i * m] != VIDE; i = (i + 1) & masque_)
            if (std::equal(k, k + m, &cles_[i * m])) return;
        std::copy(k, k + m, &cles_[i * m]);
        valeurs_[i] = valeur;
        ++taille_;
    }

    // f(key, value) on every entry, in no set order; f may change the value.
    // A key of no word comes as an empty one.
    template <class F>
    void pour_chaque(std::size_t nb_mots, F&& f) {
        const std::size_t m = std::max<std::size_t>(1, nb_mots);
        Mots cle(nb_mots);
        for (std::size_t i = 0; i < valeurs_.size(); ++i) {
            if (cles_[i * m] == VIDE) continue;
            std::copy(&cles_[i * m], &cles_[i * m] + nb_mots, cle.begin());
            f(cle, valeurs_[i]);
        }
    }

private:
    static constexpr Mot VIDE = ~Mot{0};
    static constexpr Mot ZERO = 0;

    // A department without groups has keys of no word: they are stored as one 0.
    static const Mot* debut(const Mots& cle) { return cle.empty() ? &ZERO : cle.data(); }
    static std::size_t mots(const Mots& cle) { return std::max<std::size_t>(1, cle.size()); }

    void placer(const Mot* cle, std::size_t mots, NbCompletions valeur) {
        std::size_t i = Hachage::melanger(cle, mots) & masque_;
        while (cles_[i * mots] != VIDE) i = (i + 1) & masque_;
        std::copy(cle, cle + mots, &cles_[i * mots]);
        valeurs_[i] = valeur;
        ++taille_;
    }

    void agrandir(std::size_t mots, ControleRecherche& controle) {
        const std::size_t nouvelle = std::max<std::size_t>(16, 2 * valeurs_.size());
        const std::size_t par_case = mots * sizeof(Mot) + sizeof(NbCompletions);
        controle.reserver(nouvelle * par_case, "la table de dénombrement");
        std::vector<Mot> anciennes_cles(nouvelle * mots, VIDE);
        std::vector<NbCompletions> anciennes_valeurs(nouvelle, 0);
        std::swap(anciennes_cles, cles_);
        std::swap(anciennes_valeurs, valeurs_);
        masque_ = nouvelle - 1;
        taille_ = 0;
        for (std::size_t i = 0; i < anciennes_valeurs.size(); ++i) {
            controle.point();
            if (anciennes_cles[i * mots] != VIDE) placer(&anciennes_cles[i * mots], mots, anciennes_valeurs[i]);
        }
        controle.liberer(anciennes_valeurs.size() * par_case);
    }

    std::vector<Mot> cles_;
    std::vector<NbCompletions> valeurs_;
    std::size_t masque_ = 0, taille_ = 0;
};

// The multiprecision side of the counts, and the sum of the completions of
// one state, kept in 64 bits for as long as it fits.
class GrandsNombres {
public:
    mpz_class valeur(NbCompletions c) const { return c & GRAND ? grands_[c & ~GRAND] : mpz_depuis_u64(c); }
    bool inferieur(const mpz_class& i, NbCompletions c) const {
        return c & GRAND ? i < grands_[c & ~GRAND] : i < mpz_depuis_u64(c);
    }
    void retrancher(mpz_class& i, NbCompletions c) const {
        if (c & GRAND)
            i -= grands_[c & ~GRAND];
        else
            i -= mpz_depuis_u64(c);
    }

    class Somme {
    public:
        Somme(GrandsNombres& grands, ControleRecherche& controle) : grands_(grands), controle_(controle) {}
        void ajouter(NbCompletions c) {
            if (!deborde_ && !(c & GRAND) && petit_ + c < GRAND) {
                petit_ += c;
                return;
            }
            if (!deborde_) {
                grand_ = mpz_depuis_u64(petit_);
                deborde_ = true;
            }
            if (c & GRAND)
                grand_ += grands_.grands_[c & ~GRAND];
            else
                grand_ += mpz_depuis_u64(c);
        }
        NbCompletions resultat() {
            if (!deborde_) return petit_;
            controle_.reserver(2 * sizeof(mpz_class) + mpz_size(grand_.get_mpz_t()) * sizeof(mp_limb_t) + 16,
                               "les grands nombres du dénombrement");
            grands_.grands_.push_back(std::move(grand_));
            return GRAND | (grands_.grands_.size() - 1);
        }

    private:
        GrandsNombres& grands_;
        ControleRecherche& controle_;
        NbCompletions petit_ = 0;
        mpz_class grand_;
        bool deborde_ = false;
    };

private:
    std::vector<mpz_class> grands_;
};

// Counts layer by layer over the teachers, with the states of each layer in
// a hash table keyed by the groups still to hand out: for any size of level
// table. Going forward, the children of each layer that the cuts keep are
// added to the next layer's table, with their number of groups left as
// value; going back from the last teacher, each state's value becomes the
// sum of its children's completions. Each layer's size being known before the
// next is built, the work left is foreseen as in the layered count. Cle is
// one word when every level's field fits in 64 bits, else a vector of words.
template <class Cle>
class DenombrementMemo {
public:
    struct Position {
        Cle reste;
        std::int64_t somme;
    };

    DenombrementMemo(const Gabarit& gabarit, const Comptes& effectifs, const std::vector<double>&,
                     const std::vector<std::vector<Comptes>>& affectations, std::int64_t total_groupes,
                     ControleRecherche& controle)
        : coupes_(gabarit, effectifs, affectations),
          choix_(coder_choix<Cle>(gabarit, affectations, controle)),
          racine_{en_cle<Cle>(gabarit.coder(effectifs)), total_groupes},
          memo_(affectations.size()),
          nb_mots_(gabarit.gardes.size()) {
        controle.reserver(MAX_ENFANTS * (sizeof(Position) + nb_mots_ * sizeof(Mot)), "le parcours du dénombrement");
        if (!coupes_.exclu(0, racine_.reste, racine_.somme)) {
            memo_[0].ajouter(racine_.reste, static_cast<NbCompletions>(racine_.somme), controle);
            etendre(controle);
            remonter(controle);
            total_ = grands_.valeur(completions(0, racine_));
        }
        for (const auto& table : memo_) statistiques_.etats += table.taille();
    }

    const StatistiquesComptage& statistiques() const { return statistiques_; }

    const mpz_class& total() const { return total_; }
    const GrandsNombres& grands() const { return grands_; }
    std::size_t nb_enseignants() const { return choix_.size(); }
    std::size_t nb_choix(std::size_t t) const { return choix_[t].size(); }
    const Position& racine() const { return racine_; }

    bool enfant(std::size_t t, const Position& e, std::size_t j, Position& sortie) const {
        const Choix<Cle>& a = choix_[t][j];
        sortie.somme = e.somme - a.groupes;
        return soustraire(e.reste, a.code, coupes_.gardes, sortie.reste);
    }

    bool a_des_completions(std::size_t t, const Position& e) const { return completions(t, e) != 0; }
    bool enfant_suivant(std::size_t t, const Position& e, std::size_t& j, Position& sortie) const {
        return enfant_suivant_par_defaut(*this, t, e, j, sortie);
    }
    bool choisir(std::size_t t, const Position& e, mpz_class& i) const {
        const NbCompletions c = completions(t, e);
        if (grands_.inferieur(i, c)) return true;
        grands_.retrancher(i, c);
        return false;
    }

    // Every state reached while counting is in the memo, unless excluded.
    NbCompletions completions(std::size_t t, const Position& e) const {
        if (t == choix_.size()) return tous_les_groupes_distribues(e.somme) ? 1 : 0;
        if (coupes_.exclu(t, e.reste, e.somme)) return 0;
        const NbCompletions* connu = memo_[t].trouver(e.reste);
        if (connu == nullptr) throw std::logic_error("état de dénombrement absent");
        return *connu;
    }

private:
    // Children worked out at once, so that their slots are on their way
    // from memory while the others are worked out.
    static constexpr std::size_t MAX_ENFANTS = 64;
    // The share of the counting's progress that the forward pass stands for.
    static constexpr double PART_AVANT = 0.4;

    template <class F>
    void pour_chaque_etat(std::size_t t, F&& f) {
        if constexpr (std::is_same_v<Cle, Mot>)
            memo_[t].pour_chaque(f);
        else
            memo_[t].pour_chaque(nb_mots_, f);
    }

    // The children of state (reste, somme) of teacher t, by lots of at most
    // MAX_ENFANTS: lot(children, n), each child of the next teacher kept
    // when the cuts leave it a completion.
    template <class F>
    void enfants_de(std::size_t t, const Cle& reste, std::int64_t somme, std::vector<Position>& enfants, F&& lot) {
        const bool dernier = t + 1 == choix_.size();
        enfants.clear();
        for (const Choix<Cle>& a : choix_[t]) {
            Position& e = enfants.emplace_back();
            e.somme = somme - a.groupes;
            if (!soustraire(reste, a.code, coupes_.gardes, e.reste) ||
                (dernier ? !tous_les_groupes_distribues(e.somme) : coupes_.exclu(t + 1, e.reste, e.somme))) {
                enfants.pop_back();
                continue;
            }
            if (!dernier) memo_[t + 1].precharger(e.reste);
            if (enfants.size() == MAX_ENFANTS) {
                lot(enfants);
                enfants.clear();
            }
        }
        if (!enfants.empty()) lot(enfants);
    }

    // Going forward: each layer's children, the number of groups left as
    // value, until the last teacher, whose children are the end of the list.
    void etendre(ControleRecherche& controle) {
        const std::size_t nb = choix_.size();
        std::vector<Position> enfants;
        enfants.reserve(MAX_ENFANTS);
        for (std::size_t t = 0; t + 1 < nb && memo_[t].taille() > 0; ++t) {
            controle.avancer(PART_ENUMERATION +
                             (1 - PART_ENUMERATION) * PART_AVANT * static_cast<double>(t) / static_cast<double>(nb));
            pour_chaque_etat(t, [&](const Cle& reste, NbCompletions& somme) {
                controle.point(choix_[t].size());
                statistiques_.transitions += choix_[t].size();
                enfants_de(t, reste, static_cast<std::int64_t>(somme), enfants, [&](const std::vector<Position>& lot) {
                    for (const Position& e : lot)
                        memo_[t + 1].ajouter(e.reste, static_cast<NbCompletions>(e.somme), controle);
                });
            });
            prevoir(t + 1, controle);
        }
    }

    // The work left once layer t is known: the next layers as large as it,
    // tapering to the last, then as much again going back. In transitions.
    void prevoir(std::size_t t, ControleRecherche& controle) const {
        const std::size_t nb = choix_.size();
        const auto taille = static_cast<double>(memo_[t].taille());
        double avant = 0.0;
        for (std::size_t u = t; u < nb; ++u)
            avant += taille * static_cast<double>(nb - u) / static_cast<double>(nb - t) *
                     static_cast<double>(choix_[u].size());
        const auto fait = static_cast<double>(statistiques_.transitions);
        controle.prevoir(fait, avant + fait + avant);
    }

    // Going back from the last teacher: each state's completions from its
    // children's, its number of groups left replaced by them. The layers
    // known, the work left is known too.
    void remonter(ControleRecherche& controle) {
        const std::size_t nb = choix_.size();
        std::vector<double> reste_apres(nb + 1, 0.0);
        for (std::size_t t = nb; t-- > 0;)
            reste_apres[t] =
                reste_apres[t + 1] + static_cast<double>(memo_[t].taille()) * static_cast<double>(choix_[t].size());
        const double total = reste_apres[0];
        const auto avant = static_cast<double>(statistiques_.transitions);
        double fait = 0.0;
        std::vector<Position> enfants;
        enfants.reserve(MAX_ENFANTS);
        for (std::size_t t = nb; t-- > 0;) {
            controle.avancer(PART_ENUMERATION +
                             (1 - PART_ENUMERATION) * (PART_AVANT + (1 - PART_AVANT) * fait / std::max(1.0, total)));
            controle.prevoir(avant + fait, reste_apres[0] - reste_apres[t + 1]);
            const bool dernier = t + 1 == nb;
            pour_chaque_etat(t, [&](const Cle& reste, NbCompletions& valeur) {
                controle.point(choix_[t].size());
                GrandsNombres::Somme somme(grands_, controle);
                enfants_de(t, reste, static_cast<std::int64_t>(valeur), enfants, [&](const std::vector<Position>& lot) {
                    for (const Position& e : lot) {
                        if (dernier) {
                            somme.ajouter(1);
                            continue;
                        }
                        const NbCompletions* connu = memo_[t + 1].trouver(e.reste);
                        if (connu == nullptr) throw std::logic_error("état de dénombrement absent");
                        somme.ajouter(*connu);
                    }
                });
                valeur = somme.resultat();
            });
            fait += static_cast<double>(memo_[t].taille()) * static_cast<double>(choix_[t].size());
        }
    }

    CoupesCodees<Cle> coupes_;
    std::vector<std::vector<Choix<Cle>>> choix_;
    Position racine_;
    std::vector<std::conditional_t<std::is_same_v<Cle, Mot>, TableMot, TableMots>> memo_;
    std::size_t nb_mots_;
    GrandsNombres grands_;
    mpz_class total_;
    StatistiquesComptage statistiques_;
};

static_assert(Denombrement<DenombrementMemo<Mot>> && Denombrement<DenombrementMemo<Mots>>);

}  // namespace orvanel::denombrement
