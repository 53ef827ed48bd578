// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The hash-table count: top-down, memoised per (teacher, groups still to
// hand out), for any size of level table; the ways of counting that the
// layers cannot hold. Engine-internal.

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

    void inserer(Mot cle, NbCompletions valeur, ControleRecherche& controle) {
        if (2 * (taille_ + 1) > cases_.size()) agrandir(controle);
        placer(cle, valeur);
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

    void inserer(const Mots& cle, NbCompletions valeur, ControleRecherche& controle) {
        if (2 * (taille_ + 1) > valeurs_.size()) agrandir(mots(cle), controle);
        placer(debut(cle), mots(cle), valeur);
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

// Counts top-down, memoised per (teacher, remaining groups) in hash tables:
// for any size of level table. Cle is one word when every level's field fits
// in 64 bits, else a vector of words.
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
          enfants_(affectations.size()),
          controle_(&controle) {
        for (std::size_t t = 0; t < choix_.size(); ++t)
            controle.reserver(choix_[t].size() * sizeof(Position), "le parcours du dénombrement");
        if (!coupes_.exclu(0, racine_.reste, racine_.somme))
            total_ = grands_.valeur(compter(0, racine_.reste, racine_.somme, 0.0, 1.0));
        controle_ = nullptr;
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
    // The completions of a state that is neither excluded nor known yet.
    // [debut, debut + part) is the share of the tree of choices under this
    // state: the start of the share being worked on is the progress.
    NbCompletions compter(std::size_t t, const Cle& reste, std::int64_t somme, double debut, double part) {
        ControleRecherche& controle = *controle_;
        controle.point(choix_[t].size());
        statistiques_.transitions += choix_[t].size();
        if ((++appels_ & 255u) == 0) controle.avancer(PART_ENUMERATION + (1 - PART_ENUMERATION) * debut);
        // The children first, so that their memo entries are on their way
        // from memory while the others are worked out.
        std::vector<Position>& enfants = enfants_[t];
        enfants.clear();
        const bool dernier = t + 1 == choix_.size();
        Cle enfant;
        for (const Choix<Cle>& a : choix_[t]) {
            if (!soustraire(reste, a.code, coupes_.gardes, enfant)) continue;
            const std::int64_t s = somme - a.groupes;
            if (dernier ? !tous_les_groupes_distribues(s) : coupes_.exclu(t + 1, enfant, s)) continue;
            enfants.push_back({enfant, s});
            if (!dernier) memo_[t + 1].precharger(enfant);
        }
        GrandsNombres::Somme total(grands_, controle);
        const double part_enfant = part / static_cast<double>(std::max<std::size_t>(1, enfants.size()));
        // enfants_[t] is reused deeper down only at other depths: safe to walk.
        for (std::size_t i = 0; i < enfants.size(); ++i) {
            const Position& e = enfants[i];
            if (dernier) {
                total.ajouter(1);
                continue;
            }
            const double debut_enfant = debut + part_enfant * static_cast<double>(i);
            const NbCompletions* connu = memo_[t + 1].trouver(e.reste);
            total.ajouter(connu ? *connu : compter(t + 1, e.reste, e.somme, debut_enfant, part_enfant));
        }
        const NbCompletions resultat = total.resultat();
        memo_[t].inserer(reste, resultat, controle);
        return resultat;
    }

    CoupesCodees<Cle> coupes_;
    std::vector<std::vector<Choix<Cle>>> choix_;
    Position racine_;
    std::vector<std::conditional_t<std::is_same_v<Cle, Mot>, TableMot, TableMots>> memo_;
    std::vector<std::vector<Position>> enfants_;  // one buffer per depth
    GrandsNombres grands_;
    mpz_class total_;
    ControleRecherche* controle_;  // while counting only
    std::uint32_t appels_ = 0;
    StatistiquesComptage statistiques_;
};

static_assert(Denombrement<DenombrementMemo<Mot>> && Denombrement<DenombrementMemo<Mots>>);

}  // namespace orvanel::denombrement
