// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/recherche.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "moteur/affectations.h"
#include "moteur/combinaisons.h"
#include "moteur/controle.h"
#include "moteur/entiers_gmp.h"
#include "moteur/entrees_lues.h"
#include "moteur/nombres.h"
#include "moteur/secours.h"

namespace orvanel {

namespace {

using Mot = std::uint64_t;
using Mots = std::vector<Mot>;

static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == sizeof(Mot), "vue_mpz reads words as GMP limbs");

// A count of completions: the value itself below 2^63, else the index of a
// multiprecision value. Most states have small counts; only those near the
// first teachers overflow.
using NbCompletions = std::uint64_t;
constexpr NbCompletions GRAND = NbCompletions{1} << 63;

// A solution hands out every group of every level. States carry the groups
// still to hand out, each level's within its bounds (never below 0), so the
// rule reads on their total.
constexpr bool tous_les_groupes_distribues(std::int64_t groupes_restants) { return groupes_restants == 0; }

// The share of the progress that listing the teachers' allocations stands
// for; counting takes the rest.
constexpr double PART_ENUMERATION = 0.1;

// The groups still to hand out, one bit field per level that has groups,
// each with a guard bit above it: one subtraction per word then both checks
// that an allocation fits (every guard survives) and takes it away.
struct Gabarit {
    std::vector<std::size_t> niveau, mot;
    std::vector<unsigned> decalage;
    Mots gardes;

    explicit Gabarit(const Comptes& effectifs) {
        unsigned libre = 0;
        for (std::size_t l = 0; l < effectifs.size(); ++l) {
            if (effectifs[l] == 0) continue;
            const unsigned largeur =
                static_cast<unsigned>(std::bit_width(static_cast<std::uint64_t>(effectifs[l]))) + 1;
            if (gardes.empty() || libre < largeur) {
                gardes.push_back(0);
                libre = 64;
            }
            niveau.push_back(l);
            mot.push_back(gardes.size() - 1);
            decalage.push_back(64 - libre);
            gardes.back() |= Mot{1} << (64 - libre + largeur - 1);
            libre -= largeur;
        }
    }

    // Only for vectors with 0 <= v[l] <= effectifs[l].
    Mots coder(const Comptes& v) const {
        Mots m(gardes.size(), 0);
        for (std::size_t f = 0; f < niveau.size(); ++f) m[mot[f]] |= static_cast<Mot>(v[niveau[f]]) << decalage[f];
        return m;
    }
};

bool soustraire(Mot a, Mot b, Mot gardes, Mot& difference) {
    const Mot d = (a | gardes) - b;
    difference = d & ~gardes;
    return (d & gardes) == gardes;
}

bool soustraire(const Mots& a, const Mots& b, const Mots& gardes, Mots& difference) {
    difference.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!soustraire(a[i], b[i], gardes[i], difference[i])) return false;
    return true;
}

template <class Cle>
Cle en_cle(const Mots& m);
template <>
Mot en_cle<Mot>(const Mots& m) {
    return m.empty() ? 0 : m.front();
}
template <>
Mots en_cle<Mots>(const Mots& m) {
    return m;
}

struct Hachage {
    static std::size_t melanger(Mot x) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        return static_cast<std::size_t>(x ^ (x >> 33));
    }
    static std::size_t melanger(const Mot* m, std::size_t n) {
        std::size_t h = 0;
        for (std::size_t i = 0; i < n; ++i) h = melanger(h ^ m[i]);
        return h;
    }
    std::size_t operator()(Mot m) const { return melanger(m); }
    std::size_t operator()(const Mots& m) const { return melanger(m.data(), m.size()); }
};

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
class Grands {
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
        Somme(Grands& grands, ControleRecherche& controle) : grands_(grands), controle_(controle) {}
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
        Grands& grands_;
        ControleRecherche& controle_;
        NbCompletions petit_ = 0;
        mpz_class grand_;
        bool deborde_ = false;
    };

private:
    std::vector<mpz_class> grands_;
};

template <class Cle>
struct Choix {
    Cle code;
    std::int64_t groupes;
};

// What the teachers from t on take at least and at most, in all and level by
// level: a state outside these bounds has no completion. Bounds beyond a
// level's own count only weaken the cut, never change a count.
template <class Cle>
struct Coupes {
    Cle gardes;
    std::vector<std::int64_t> somme_min, somme_max;
    std::vector<Cle> plafond, plancher;

    Coupes(const Gabarit& gabarit, const Comptes& effectifs, const std::vector<std::vector<Comptes>>& affectations,
           ControleRecherche& controle)
        : gardes(en_cle<Cle>(gabarit.gardes)) {
        const std::size_t nb = affectations.size();
        somme_min.assign(nb + 1, 0);
        somme_max.assign(nb + 1, 0);
        Comptes haut(effectifs.size(), 0), bas(effectifs.size(), 0);
        plafond.resize(nb + 1, en_cle<Cle>(gabarit.coder(haut)));
        plancher.resize(nb + 1, plafond.back());
        for (std::size_t t = nb; t-- > 0;) {
            std::int64_t g_min = INT64_MAX, g_max = 0;
            Comptes a_min(effectifs.size(), INT64_MAX), a_max(effectifs.size(), 0);
            for (const Comptes& a : affectations[t]) {
                controle.point();
                std::int64_t g = 0;
                for (std::size_t l = 0; l < a.size(); ++l) {
                    g = somme_saturee(g, a[l]);
                    a_min[l] = std::min(a_min[l], a[l]);
                    a_max[l] = std::max(a_max[l], a[l]);
                }
                g_min = std::min(g_min, g);
                g_max = std::max(g_max, g);
            }
            somme_min[t] = somme_saturee(somme_min[t + 1], g_min);
            somme_max[t] = somme_saturee(somme_max[t + 1], g_max);
            for (std::size_t l = 0; l < effectifs.size(); ++l) {
                haut[l] = std::min(effectifs[l], haut[l] + a_max[l]);
                bas[l] = std::min(effectifs[l], bas[l] + a_min[l]);
            }
            plafond[t] = en_cle<Cle>(gabarit.coder(haut));
            plancher[t] = en_cle<Cle>(gabarit.coder(bas));
        }
    }

    bool exclu(std::size_t t, const Cle& reste, std::int64_t somme) const {
        Cle poubelle;
        return somme < somme_min[t] || somme > somme_max[t] || !soustraire(plafond[t], reste, gardes, poubelle) ||
               !soustraire(reste, plancher[t], gardes, poubelle);
    }
};

template <class Cle>
std::vector<std::vector<Choix<Cle>>> coder_choix(const Gabarit& gabarit,
                                                 const std::vector<std::vector<Comptes>>& affectations,
                                                 ControleRecherche& controle) {
    const std::size_t octets =
        sizeof(Choix<Cle>) + (std::is_same_v<Cle, Mots> ? gabarit.gardes.size() * sizeof(Mot) + 16 : 0);
    std::vector<std::vector<Choix<Cle>>> choix(affectations.size());
    for (std::size_t t = 0; t < affectations.size(); ++t) {
        controle.reserver(affectations[t].size() * octets, "la liste des répartitions codées");
        for (const Comptes& a : affectations[t]) {
            controle.point();
            std::int64_t g = 0;
            for (std::int64_t x : a) g = somme_saturee(g, x);
            choix[t].push_back({en_cle<Cle>(gabarit.coder(a)), g});
        }
    }
    return choix;
}

// The walks shared by all ways of counting. A counting D offers its root
// state, the child of a state by allocation j of teacher t (false when the
// allocation does not fit), and for a state of teacher t (of the end of the
// list when t is the number of teachers) whether it has completions and
// choisir(t, e, i): true when i is below its completions, else i less them.

// The allocation index of each teacher in solution i (i < the total).
template <class D>
std::vector<std::size_t> chemin_numero(const D& d, mpz_class i) {
    std::vector<std::size_t> chemin;
    typename D::Position etat = d.racine(), enfant;
    for (std::size_t t = 0; t < d.nb_enseignants(); ++t)
        for (std::size_t j = 0;; ++j) {
            if (!d.enfant(t, etat, j, enfant)) continue;
            if (d.choisir(t + 1, enfant, i)) {
                chemin.push_back(j);
                etat = enfant;
                break;
            }
        }
    return chemin;
}

// The next child of state e of teacher t with completions, by allocation j
// or a later one: j becomes its allocation; false when there is none.
template <class D>
bool enfant_suivant_par_defaut(const D& d, std::size_t t, const typename D::Position& e, std::size_t& j,
                               typename D::Position& sortie) {
    for (; j < d.nb_choix(t); ++j)
        if (d.enfant(t, e, j, sortie) && d.a_des_completions(t + 1, sortie)) return true;
    return false;
}

// Hands the first n solutions, in order, as allocation indices: one
// depth-first walk over the teachers that goes from each solution to the
// next, skipping the children without completions.
template <class D, class F>
void premiers_chemins(const D& d, std::uint64_t n, F&& recevoir) {
    if (n == 0 || d.total() == 0) return;
    const std::size_t nb = d.nb_enseignants();
    std::vector<std::size_t> chemin(nb, 0);
    if (nb == 0) {
        recevoir(chemin);
        return;
    }
    // etats[t] is the state before teacher t; chemin[t] its allocation.
    std::vector<typename D::Position> etats(nb + 1);
    etats[0] = d.racine();
    std::size_t t = 0;
    for (;;) {
        if (!d.enfant_suivant(t, etats[t], chemin[t], etats[t + 1])) {
            if (t == 0) return;  // every solution handed
            ++chemin[--t];
            continue;
        }
        if (t + 1 < nb) {
            chemin[++t] = 0;
            continue;
        }
        recevoir(chemin);
        if (--n == 0) return;
        ++chemin[t];
    }
}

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
        : coupes_(gabarit, effectifs, affectations, controle),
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
    const Grands& grands() const { return grands_; }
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
        Grands::Somme total(grands_, controle);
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

    Coupes<Cle> coupes_;
    std::vector<std::vector<Choix<Cle>>> choix_;
    Position racine_;
    std::vector<std::conditional_t<std::is_same_v<Cle, Mot>, TableMot, TableMots>> memo_;
    std::vector<std::vector<Position>> enfants_;  // one buffer per depth
    Grands grands_;
    mpz_class total_;
    ControleRecherche* controle_;  // while counting only
    std::uint32_t appels_ = 0;
    StatistiquesComptage statistiques_;
};

// Fixed-width counts: a number of 64-bit words fixed before each layer is
// counted from an upper bound of its values, least significant word first,
// stored inline in flat arrays. No heap arithmetic in the loops; GMP only at
// the edges.

__extension__ typedef unsigned __int128 MotDouble;

// The set bits of x. Without the popcnt instruction (the baseline x86-64
// build) std::popcount is a library call; this stays inline.
inline unsigned compter_bits(Mot x) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
#else
    return static_cast<unsigned>(std::popcount(x));
#endif
}

// Words needed for values up to the product of the given factors.
std::size_t largeur_produit(const std::vector<std::size_t>& facteurs, std::size_t debut, std::size_t fin) {
    std::size_t bits = 1;
    for (std::size_t u = debut; u < fin; ++u) bits += static_cast<std::size_t>(std::bit_width(facteurs[u]));
    return (bits + 63) / 64;
}

// d (nd words) += s (ns words, ns <= nd); the bound guarantees no overflow.
inline void ajouter_mots(Mot* d, std::size_t nd, const Mot* s, std::size_t ns) {
    if (nd == 1) {
        d[0] += s[0];
        return;
    }
    unsigned char retenue = 0;
    std::size_t i = 0;
    for (; i < ns; ++i) {
        const MotDouble x = static_cast<MotDouble>(d[i]) + s[i] + retenue;
        d[i] = static_cast<Mot>(x);
        retenue = static_cast<unsigned char>(x >> 64);
    }
    for (; retenue && i < nd; ++i) retenue = ++d[i] == 0;
}

// The same when si, else nothing, without a branch on si.
inline void ajouter_mots_si(Mot* d, std::size_t nd, const Mot* s, std::size_t ns, bool si) {
    const Mot masque = Mot{0} - static_cast<Mot>(si);
    if (nd == 1) {
        d[0] += s[0] & masque;
        return;
    }
    unsigned char retenue = 0;
    std::size_t i = 0;
    for (; i < ns; ++i) {
        const MotDouble x = static_cast<MotDouble>(d[i]) + (s[i] & masque) + retenue;
        d[i] = static_cast<Mot>(x);
        retenue = static_cast<unsigned char>(x >> 64);
    }
    for (; retenue && i < nd; ++i) retenue = ++d[i] == 0;
}

// The same for a destination of L words.
template <std::size_t L>
inline void ajouter_mots_si(Mot* d, const Mot* s, std::size_t ns, bool si) {
    const Mot masque = Mot{0} - static_cast<Mot>(si);
    if constexpr (L == 1) {
        d[0] += s[0] & masque;
    } else {
        unsigned char retenue = 0;
        for (std::size_t i = 0; i < L; ++i) {
            const Mot x = i < ns ? s[i] & masque : 0;
            const MotDouble somme = static_cast<MotDouble>(d[i]) + x + retenue;
            d[i] = static_cast<Mot>(somme);
            retenue = static_cast<unsigned char>(somme >> 64);
        }
    }
}

inline bool mots_nuls(const Mot* m, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (m[i] != 0) return false;
    return true;
}

// A read-only GMP view of n words, without allocation.
inline mpz_srcptr vue_mpz(__mpz_struct& vue, const Mot* m, std::size_t n) {
    while (n > 0 && m[n - 1] == 0) --n;
    return mpz_roinit_n(&vue, reinterpret_cast<const mp_limb_t*>(m), static_cast<mp_size_t>(n));
}

// Counts layer by layer over the teachers, with the states of each layer in a
// sorted array of compact indices (the remaining groups of each level as one
// digit of a mixed-radix number, level l in base groups_l + 1: no index is
// wasted, and the index stays linear, so that a child's index is its parent's
// minus its allocation's whenever no level runs short). Going forward, the
// children of a block of states are marked in one bitmap of the index space,
// allocation by allocation: the children of sorted states by one allocation
// are sorted too, so the marks go forward through memory; the marked bits,
// read in order and kept when the next teachers can finish them (groups of
// each level, groups in all and hours, both ways), are the next layer. Going
// back from the last teacher, the completions of each state are the sum of
// its children's, found by rank in the next layer (a plain array of ranks, or
// the bitmap and a count of bits before each word), again block by block and
// allocation by allocation, without branches in the inner loops. Each layer's
// counts take the words that its next layer's largest count times its number
// of allocations needs. States without completions are then dropped. Only for
// departments whose levels fit one word and whose index space is small enough
// for a bitmap.
class DenombrementCouches {
public:
    struct Position {
        Mot reste;
        std::int64_t somme;
        std::uint64_t indice;
    };

    // The number of compact indices, or MAX_INDICES + 1 when there are more.
    static std::uint64_t taille_indices(const Comptes& effectifs) {
        std::uint64_t taille = 1;
        for (const std::int64_t e : effectifs) {
            const std::uint64_t base = static_cast<std::uint64_t>(std::max<std::int64_t>(e, 0)) + 1;
            if (base > MAX_INDICES) return MAX_INDICES + 1;
            taille *= base;  // both factors at most 2^30: no overflow
            if (taille > MAX_INDICES) return MAX_INDICES + 1;
        }
        return taille;
    }
    // Below this many states a layer takes less time than starting a thread.
    static constexpr std::size_t SEUIL_DEUX_FILS = 16384;

    static bool convient(const Gabarit& gabarit, const Comptes& effectifs) {
        return gabarit.gardes.size() <= 1 && taille_indices(effectifs) <= MAX_INDICES;
    }

    // deux_fils: from which layer size the work of a layer is split between
    // two threads (never when no value). rangs_directs: whether a small
    // enough index space finds the next layer's states in a plain array
    // rather than through the bitmap.
    DenombrementCouches(const Gabarit& gabarit, const Comptes& effectifs, const std::vector<double>& heures,
                        const std::vector<std::vector<Comptes>>& affectations, std::int64_t total_groupes,
                        ControleRecherche& controle, std::optional<std::size_t> deux_fils = std::nullopt,
                        bool rangs_directs = true)
        : coupes_(gabarit, effectifs, affectations, controle),
          choix_(coder_choix<Mot>(gabarit, affectations, controle)),
          deux_fils_(deux_fils) {
        // Levels without groups have no field: every base is at least 2.
        std::uint64_t pas = 1;
        for (std::size_t f = 0; f < gabarit.niveau.size(); ++f) {
            const auto effectif = static_cast<std::uint64_t>(effectifs[gabarit.niveau[f]]);
            const auto largeur = static_cast<unsigned>(std::bit_width(effectif));
            const auto base = static_cast<std::uint32_t>(effectif + 1);
            champs_.push_back({gabarit.decalage[f], (Mot{1} << largeur) - 1, pas, base, ~Mot{0} / base + 1});
            pas *= base;
        }
        taille_ = pas;
        for (std::size_t f = 0; f < gabarit.niveau.size(); ++f) heures_champ_.push_back(heures[gabarit.niveau[f]]);
        const std::size_t nb = choix_.size();
        // The hours the teachers from t on take at least and at most.
        heures_min_.assign(nb + 1, 0.0);
        heures_max_.assign(nb + 1, 0.0);
        heures_choix_.resize(nb);
        for (std::size_t t = nb; t-- > 0;) {
            double bas = INFINITY, haut = -INFINITY;
            for (const Comptes& a : affectations[t]) {
                double h = 0.0;
                for (std::size_t l = 0; l < a.size(); ++l)
                    if (a[l] != 0) h += heures[l] * static_cast<double>(a[l]);
                heures_choix_[t].push_back(h);
                bas = std::min(bas, h);
                haut = std::max(haut, h);
            }
            heures_min_[t] = heures_min_[t + 1] + bas - MARGE_HEURES;
            heures_max_[t] = heures_max_[t + 1] + haut + MARGE_HEURES;
        }
        for (std::size_t t = 0; t < nb; ++t) {
            controle.reserver(choix_[t].size() * sizeof(Mot), "la liste des répartitions codées");
            compacts_.emplace_back();
            for (const Choix<Mot>& a : choix_[t]) compacts_.back().push_back(compacter(a.code));
            nb_choix_.push_back(choix_[t].size());
        }
        if (nb > 0) {
            controle.reserver(choix_[nb - 1].size() * sizeof(std::pair<Mot, std::size_t>),
                              "la liste des répartitions codées");
            for (std::size_t j = 0; j < choix_[nb - 1].size(); ++j) derniers_.emplace_back(compacts_[nb - 1][j], j);
            std::sort(derniers_.begin(), derniers_.end());
        }
        racine_ = {en_cle<Mot>(gabarit.coder(effectifs)), total_groupes, 0};
        racine_.indice = compacter(racine_.reste);
        couches_.resize(nb + 1);
        if (coupes_.exclu(0, racine_.reste, racine_.somme)) return;
        {
            std::int64_t somme;
            double h;
            deployer(racine_.indice, somme, h);
            if (h < heures_min_[0] || h > heures_max_[0]) return;
        }

        Marques marques(taille_, controle, "la table des couches du dénombrement", deux_fils_.has_value());
        std::vector<Mot>& bitmap = marques.bits;
        std::vector<Mot>& bitmap_second = marques.bits_second;
        auto avancer = [&](double f) { controle.avancer(PART_ENUMERATION + (1 - PART_ENUMERATION) * f); };
        constexpr double marquage = 0.4;

        couches_[0].cles.push_back(racine_.indice);
        for (std::size_t t = 0; t < nb && !couches_[t].cles.empty(); ++t) {
            avancer(marquage * static_cast<double>(t) / static_cast<double>(nb));
            repartir(t, controle, [&](std::size_t fil, std::size_t, std::uint64_t enfant, Convient c) {
                (fil == 0 ? bitmap : bitmap_second)[enfant / 64] |= static_cast<Mot>(c.ok) << (enfant % 64);
            });
            // Children lie below their parents, by at most the largest allocation.
            const std::vector<std::uint32_t>& cles = couches_[t].cles;
            const std::uint64_t plus_grand = *std::max_element(compacts_[t].begin(), compacts_[t].end());
            const std::uint64_t debut = cles.front() > plus_grand ? cles.front() - plus_grand : 0, fin = cles.back();
            Couche& suivante = couches_[t + 1];
            std::size_t n = 0;
            for (std::size_t w = debut / 64; w <= fin / 64; ++w) {
                if (!bitmap_second.empty()) {
                    bitmap[w] |= bitmap_second[w];
                    bitmap_second[w] = 0;
                }
                n += compter_bits(bitmap[w]);
            }
            controle.reserver(n * sizeof(std::uint32_t), "la table des couches du dénombrement");
            suivante.cles.reserve(n);
            if (n == 0) break;
            for (std::size_t w = debut / 64; w <= fin / 64; ++w) {
                for (Mot m = bitmap[w]; m != 0; m &= m - 1) {
                    const std::uint64_t i = w * 64 + static_cast<std::uint64_t>(std::countr_zero(m));
                    std::int64_t somme;
                    double heures;
                    const Mot reste = deployer(i, somme, heures);
                    if (heures < heures_min_[t + 1] || heures > heures_max_[t + 1] ||
                        coupes_.exclu(t + 1, reste, somme))
                        continue;
                    suivante.cles.push_back(static_cast<std::uint32_t>(i));
                }
                bitmap[w] = 0;
            }
            if (suivante.cles.empty()) break;
            statistiques_.etats += suivante.cles.size();
            prevoir(t + 1, controle);
        }

        // For an index space small enough, the rank of each state of the
        // next layer (plus one, 0 for none) in a plain array: one load per
        // child instead of the bitmap, its rank and a bit count.
        std::vector<std::uint32_t> directs;
        if (rangs_directs && taille_ <= MAX_RANGS_DIRECTS) {
            controle.reserver(taille_ * sizeof(std::uint32_t), "la table des couches du dénombrement");
            directs.assign(taille_, 0);
        }

        // The end of the list: only the state with every group handed out.
        Couche& fin = couches_[nb];
        if (!fin.cles.empty()) fin.comptes.assign(fin.cles.size(), 1);
        for (std::size_t t = nb; t-- > 0;) {
            avancer(marquage + (1 - marquage) * static_cast<double>(nb - 1 - t) / static_cast<double>(nb));
            Couche& couche = couches_[t];
            const Couche& suivante = couches_[t + 1];
            if (couche.cles.empty()) continue;
            // A count is the sum of at most nb_choix_[t] counts of the next
            // layer: its width follows from their largest.
            couche.largeur = (bits_max(suivante) + static_cast<std::size_t>(std::bit_width(nb_choix_[t])) + 63) / 64;
            controle.reserver(couche.cles.size() * couche.largeur * sizeof(Mot),
                              "la table des couches du dénombrement");
            couche.comptes.assign(couche.cles.size() * couche.largeur, 0);
            if (suivante.cles.empty()) {
                compacter_couche(couche);
                continue;
            }
            if (directs.empty()) marques.charger(suivante.cles);
            const std::size_t l = couche.largeur, ls = suivante.largeur;
            const std::vector<Mot>& bits = marques.bits;
            const std::vector<std::uint32_t>& rangs = marques.rangs;
            // The widths of the counts of this layer and the next fixed at
            // compile time for the usual ones, so that the additions unroll.
            auto passe = [&]<std::size_t L, std::size_t LS, bool DIRECT>() {
                repartir(t, controle, [&](std::size_t, std::size_t i, std::uint64_t enfant, Convient c) {
                    bool trouve;
                    std::size_t r;
                    if constexpr (DIRECT) {
                        const std::uint32_t r1 = directs[enfant];
                        trouve = c.ok & (r1 != 0);
                        r = (r1 - 1) & (0 - static_cast<std::size_t>(trouve));
                    } else {
                        const Mot mot = bits[enfant / 64];
                        const Mot bit = Mot{1} << (enfant % 64);
                        trouve = c.ok & ((mot & bit) != 0);
                        r = (rangs[enfant / 64] + compter_bits(mot & (bit - 1))) &
                            (0 - static_cast<std::size_t>(trouve));
                    }
                    if constexpr (L == 0)
                        ajouter_mots_si(&couche.comptes[i * l], l, &suivante.comptes[r * ls], ls, trouve);
                    else
                        ajouter_mots_si<L>(&couche.comptes[i * L], &suivante.comptes[r * LS], LS, trouve);
                });
            };
            auto lancer = [&]<bool DIRECT>() {
                if (l == 1 && ls == 1)
                    passe.template operator()<1, 1, DIRECT>();
                else if (l == 2 && ls == 1)
                    passe.template operator()<2, 1, DIRECT>();
                else if (l == 2 && ls == 2)
                    passe.template operator()<2, 2, DIRECT>();
                else if (l == 3 && ls == 2)
                    passe.template operator()<3, 2, DIRECT>();
                else if (l == 3 && ls == 3)
                    passe.template operator()<3, 3, DIRECT>();
                else
                    passe.template operator()<0, 0, DIRECT>();
            };
            if (!directs.empty()) {
                for (std::size_t i = 0; i < suivante.cles.size(); ++i)
                    directs[suivante.cles[i]] = static_cast<std::uint32_t>(i + 1);
                lancer.template operator()<true>();
                for (const std::uint32_t c : suivante.cles) directs[c] = 0;
                compacter_couche(couche);
                continue;
            }
            lancer.template operator()<false>();
            marques.effacer(suivante.cles);
            compacter_couche(couche);
        }
        if (!directs.empty()) controle.liberer(directs.size() * sizeof(std::uint32_t));
        __mpz_struct vue;
        if (!couches_[0].cles.empty())
            total_ = mpz_class(vue_mpz(vue, couches_[0].comptes.data(), couches_[0].largeur));
    }

    const mpz_class& total() const { return total_; }
    std::size_t nb_enseignants() const { return choix_.size(); }
    std::size_t nb_choix(std::size_t t) const { return choix_[t].size(); }
    const Position& racine() const { return racine_; }
    const StatistiquesComptage& statistiques() const { return statistiques_; }

    bool enfant(std::size_t t, const Position& e, std::size_t j, Position& sortie) const {
        const Choix<Mot>& a = choix_[t][j];
        sortie.somme = e.somme - a.groupes;
        sortie.indice = e.indice - compacts_[t][j];
        return soustraire(e.reste, a.code, coupes_.gardes, sortie.reste);
    }

    bool a_des_completions(std::size_t t, const Position& e) const { return comptes_de(t, e) != nullptr; }
    // The last teacher's only children with completions take every group
    // left: those whose compact index is the state's, looked up instead of
    // trying every allocation.
    bool enfant_suivant(std::size_t t, const Position& e, std::size_t& j, Position& sortie) const {
        if (t + 1 != choix_.size()) return enfant_suivant_par_defaut(*this, t, e, j, sortie);
        auto it = std::lower_bound(derniers_.begin(), derniers_.end(), std::pair<Mot, std::size_t>{e.indice, j});
        for (; it != derniers_.end() && it->first == e.indice; ++it)
            if (enfant(t, e, it->second, sortie) && a_des_completions(t + 1, sortie)) {
                j = it->second;
                return true;
            }
        j = choix_[t].size();
        return false;
    }
    bool choisir(std::size_t t, const Position& e, mpz_class& i) const {
        const Mot* c = comptes_de(t, e);
        if (c == nullptr) return false;
        __mpz_struct vue;
        const mpz_srcptr n = vue_mpz(vue, c, couches_[t].largeur);
        if (mpz_cmp(i.get_mpz_t(), n) < 0) return true;
        mpz_sub(i.get_mpz_t(), i.get_mpz_t(), n);
        return false;
    }

    // The solutions through each allocation of each teacher: the ways to
    // reach each state, spread forward layer by layer in fixed-width words,
    // times the completions of each child.
    std::vector<std::vector<mpz_class>> solutions_par_choix(ControleRecherche& controle) const {
        const std::size_t nb = choix_.size();
        std::vector<std::vector<mpz_class>> resultat(nb);
        for (std::size_t t = 0; t < nb; ++t) resultat[t].resize(choix_[t].size());
        if (total_ == 0) return resultat;
        Marques marques(taille_, controle, "la synthèse");
        std::uint64_t transitions = 0;
        const std::size_t largeur_somme = largeur_produit(nb_choix_, 0, nb) + 2;
        std::vector<Mot> chemins{1}, suivants, produit(largeur_somme);
        std::size_t largeur_chemins = 1;
        for (std::size_t t = 0; t < nb; ++t) {
            controle.avancer(static_cast<double>(t) / static_cast<double>(nb));
            const Couche& suivante = couches_[t + 1];
            const std::size_t ls = suivante.largeur;
            const std::size_t largeur_suivants = largeur_produit(nb_choix_, 0, t + 1);
            controle.reserver(
                (suivante.cles.size() * largeur_suivants + choix_[t].size() * largeur_somme) * sizeof(Mot),
                "la synthèse");
            suivants.assign(suivante.cles.size() * largeur_suivants, 0);
            std::vector<Mot> sommes(choix_[t].size() * largeur_somme, 0);
            marques.charger(suivante.cles);
            parcourir_enfants(
                t, 0, couches_[t].cles.size(), &controle, nullptr, transitions,
                [&](std::size_t, std::size_t i, std::uint64_t enfant, std::size_t j) {
                    std::size_t r;
                    if (!marques.trouver(enfant, r)) return;
                    const Mot* a = &chemins[i * largeur_chemins];
                    const Mot* b = &suivante.comptes[r * ls];
                    Mot* somme = &sommes[j * largeur_somme];
                    if (largeur_chemins == 1 && ls == 1) {
                        const MotDouble p = static_cast<MotDouble>(a[0]) * b[0];
                        const Mot p2[2] = {static_cast<Mot>(p), static_cast<Mot>(p >> 64)};
                        ajouter_mots(somme, largeur_somme, p2, 2);
                    } else if (largeur_chemins >= ls) {
                        mpn_mul(reinterpret_cast<mp_limb_t*>(produit.data()), reinterpret_cast<const mp_limb_t*>(a),
                                static_cast<mp_size_t>(largeur_chemins), reinterpret_cast<const mp_limb_t*>(b),
                                static_cast<mp_size_t>(ls));
                        ajouter_mots(somme, largeur_somme, produit.data(), largeur_chemins + ls);
                    } else {
                        mpn_mul(reinterpret_cast<mp_limb_t*>(produit.data()), reinterpret_cast<const mp_limb_t*>(b),
                                static_cast<mp_size_t>(ls), reinterpret_cast<const mp_limb_t*>(a),
                                static_cast<mp_size_t>(largeur_chemins));
                        ajouter_mots(somme, largeur_somme, produit.data(), largeur_chemins + ls);
                    }
                    if (t + 1 < nb) ajouter_mots(&suivants[r * largeur_suivants], largeur_suivants, a, largeur_chemins);
                });
            marques.effacer(suivante.cles);
            __mpz_struct vue;
            for (std::size_t j = 0; j < choix_[t].size(); ++j)
                resultat[t][j] = mpz_class(vue_mpz(vue, &sommes[j * largeur_somme], largeur_somme));
            controle.liberer((chemins.size() + sommes.size()) * sizeof(Mot));
            std::swap(chemins, suivants);
            largeur_chemins = largeur_suivants;
        }
        controle.liberer(chemins.size() * sizeof(Mot));
        return resultat;
    }

private:
    // A bitmap of 2^30 bits takes 128 Mo (twice with two threads), and its
    // ranks 64 Mo more; the keys of 32 bits hold every index.
    static constexpr std::uint64_t MAX_INDICES = std::uint64_t{1} << 30;
    // States expanded at once: their children by every allocation are worked
    // out before the next block, so the block stays in the first cache.
    static constexpr std::size_t BLOC = 1024;
    static constexpr std::size_t ECHANTILLON = 32;
    // 2^20 ranks of 4 octets: 4 Mo, which the caches still hold; a larger
    // array is slower than the far denser bitmap.
    static constexpr std::uint64_t MAX_RANGS_DIRECTS = std::uint64_t{1} << 20;
    // Hours are summed in floating point: the bounds on them keep this
    // margin, so that rounding never cuts a state with completions.
    static constexpr double MARGE_HEURES = 1e-6;

    // A pair costs this much more going back than going forward: a rank and
    // an addition of counts against one bit set. Measured from 1.5 to 2;
    // the lower end, so that a count that would end in time is not stopped.
    static constexpr double COUT_RETOUR = 1.5;

    // After the forward pass has reached layer t: the work left guessed from
    // the pairs tried so far. The layers left are taken to shrink steadily
    // from the last one to the end, as the bounds of the teachers left make
    // them do; while layers still grow this guesses low, which errs on the
    // side of counting on. Every pair is tried again going back.
    void prevoir(std::size_t t, ControleRecherche& controle) const {
        const std::size_t nb = choix_.size();
        const double taille = static_cast<double>(couches_[t].cles.size());
        double avant = 0.0;
        for (std::size_t u = t; u < nb; ++u)
            avant +=
                taille * static_cast<double>(nb - u) / static_cast<double>(nb - t) * static_cast<double>(nb_choix_[u]);
        const auto fait = static_cast<double>(statistiques_.transitions);
        controle.prevoir(fait, avant + COUT_RETOUR * (fait + avant));
    }

    // Whether the child handed to a callback without branches fits.
    struct Convient {
        bool ok;
    };
    // A level's field in the wide key (decalage, masque) and its digit in
    // the compact index: pas = the product of the bases before it, and
    // inverse = 2^64 / base rounded up, which divides any 32-bit index by
    // base exactly with one multiplication.
    struct Champ {
        unsigned decalage;
        Mot masque, pas;
        std::uint32_t base;
        Mot inverse;
    };
    // The bitmap of one layer over the index space, with the number of
    // states before each of its words.
    struct Marques {
        std::vector<Mot> bits;
        std::vector<Mot> bits_second;  // the second thread's marks, when it marks
        std::vector<std::uint32_t> rangs;

        Marques(std::size_t taille, ControleRecherche& controle, const char* quoi, bool second = false)
            : octets_((taille + 63) / 64 * (sizeof(Mot) * (second ? 2 : 1) + sizeof(std::uint32_t))),
              controle_(controle) {
            controle.reserver(octets_, quoi);
            bits.assign((taille + 63) / 64, 0);
            if (second) bits_second.assign(bits.size(), 0);
            rangs.assign(bits.size(), 0);
        }
        ~Marques() { controle_.liberer(octets_); }
        Marques(const Marques&) = delete;
        Marques& operator=(const Marques&) = delete;

        void marquer(std::uint64_t i) { bits[i / 64] |= Mot{1} << (i % 64); }
        void marquer(std::size_t fil, std::uint64_t i) {
            (fil == 0 ? bits : bits_second)[i / 64] |= Mot{1} << (i % 64);
        }
        // The rank of i in the layer, or none.
        bool trouver(std::uint64_t i, std::size_t& rang) const {
            const Mot mot = bits[i / 64];
            const Mot bit = Mot{1} << (i % 64);
            if (!(mot & bit)) return false;
            rang = rangs[i / 64] + compter_bits(mot & (bit - 1));
            return true;
        }
        void charger(const std::vector<std::uint32_t>& cles) {
            if (cles.empty()) return;
            for (const std::uint32_t c : cles) marquer(c);
            std::uint32_t n = 0;
            for (std::size_t w = cles.front() / 64; w <= cles.back() / 64; ++w) {
                rangs[w] = n;
                n += compter_bits(bits[w]);
            }
        }
        void effacer(const std::vector<std::uint32_t>& cles) {
            for (const std::uint32_t c : cles) bits[c / 64] = 0;
        }

    private:
        std::size_t octets_;
        ControleRecherche& controle_;
    };
    struct Couche {
        std::vector<std::uint32_t> cles;  // compact indices, ascending
        std::vector<Mot> comptes;         // largeur words per state
        std::size_t largeur = 1;
        std::vector<std::uint32_t> echantillon;  // every ECHANTILLON-th key, to find a key quickly
    };

    Mot compacter(Mot reste) const {
        Mot c = 0;
        for (const Champ& f : champs_) c += ((reste >> f.decalage) & f.masque) * f.pas;
        return c;
    }
    // Digit by digit from the lowest, each a division by a multiplication.
    Mot deployer(Mot compact, std::int64_t& somme, double& heures) const {
        Mot r = 0;
        somme = 0;
        heures = 0.0;
        auto c = static_cast<std::uint32_t>(compact);
        for (std::size_t i = 0; i < champs_.size(); ++i) {
            const Champ& f = champs_[i];
            const auto q = static_cast<std::uint32_t>((static_cast<MotDouble>(f.inverse) * c) >> 64);
            const Mot v = c - q * f.base;
            c = q;
            r |= v << f.decalage;
            somme += static_cast<std::int64_t>(v);
            heures += heures_champ_[i] * static_cast<double>(v);
        }
        return r;
    }

    // parcourir_enfants over all of layer t, split in two halves on two
    // threads when the layer is large enough: recevoir(fil, i, child) with
    // fil 0 or 1 for the thread. Each half gives the same results as alone.
    template <class F>
    void repartir(std::size_t t, ControleRecherche& controle, F&& recevoir) {
        const std::size_t n = couches_[t].cles.size();
        std::uint64_t& transitions = statistiques_.transitions;
        if (!deux_fils_ || n < std::max<std::size_t>(2, *deux_fils_))
            return parcourir_enfants(t, 0, n, &controle, nullptr, transitions, recevoir);
        const std::size_t milieu = n / 2;
        std::atomic<bool> arret{false};
        std::uint64_t transitions_second = 0;
        std::exception_ptr erreur_second;
        std::thread second;
        try {
            second = std::thread([&] {
                try {
                    parcourir_enfants(t, milieu, n, nullptr, &arret, transitions_second, recevoir);
                } catch (...) {
                    erreur_second = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            return parcourir_enfants(t, 0, n, &controle, nullptr, transitions, recevoir);
        }
        try {
            parcourir_enfants(t, 0, milieu, &controle, &arret, transitions, recevoir);
        } catch (...) {
            arret.store(true, std::memory_order_relaxed);
            second.join();
            throw;
        }
        second.join();
        if (erreur_second) std::rethrow_exception(erreur_second);
        transitions += transitions_second;
    }

    // Hands every child of states [premier, fin) of layer t that the
    // teachers from t + 1 can finish, block of states by block, allocation
    // by allocation: recevoir(fil, i, child) or recevoir(fil, i, child, j), i
    // the state's rank in the layer. On the main thread (controle given) it
    // checks cancellation; on the second it stops when arret is set.
    template <class F>
    void parcourir_enfants(std::size_t t, std::size_t premier, std::size_t fin, ControleRecherche* controle,
                           const std::atomic<bool>* arret, std::uint64_t& transitions, F&& recevoir) const {
        const std::vector<std::uint32_t>& cles = couches_[t].cles;
        const std::size_t fil = controle ? 0 : 1;
        const std::vector<Choix<Mot>>& choix = choix_[t];
        const std::vector<Mot>& compacts = compacts_[t];
        Mot restes[BLOC];
        std::int64_t sommes[BLOC];
        double heures[BLOC];
        const double heures_min = heures_min_[t + 1], heures_max = heures_max_[t + 1];
        const Mot plancher = coupes_.plancher[t + 1];
        const std::int64_t somme_min = coupes_.somme_min[t + 1], somme_max = coupes_.somme_max[t + 1];
        for (std::size_t debut = premier; debut < fin; debut += BLOC) {
            if (arret && arret->load(std::memory_order_relaxed)) return;
            const std::size_t n = std::min(BLOC, fin - debut);
            // The most of each level and the fewest groups in all that a state
            // of the block has left: an allocation that takes more than that,
            // or leaves less than the next teachers need, fits none of them.
            std::vector<Mot> hauts(champs_.size(), 0);
            std::int64_t somme_bas = INT64_MAX, somme_haut = 0;
            double heures_bas = INFINITY, heures_haut = -INFINITY;
            for (std::size_t k = 0; k < n; ++k) {
                restes[k] = deployer(cles[debut + k], sommes[k], heures[k]);
                heures_bas = std::min(heures_bas, heures[k]);
                heures_haut = std::max(heures_haut, heures[k]);
                for (std::size_t f = 0; f < champs_.size(); ++f)
                    hauts[f] = std::max(hauts[f], (restes[k] >> champs_[f].decalage) & champs_[f].masque);
                somme_bas = std::min(somme_bas, sommes[k]);
                somme_haut = std::max(somme_haut, sommes[k]);
            }
            Mot haut = 0;
            for (std::size_t f = 0; f < champs_.size(); ++f) haut |= hauts[f] << champs_[f].decalage;
            for (std::size_t j = 0; j < choix.size(); ++j) {
                const Mot code = choix[j].code, compact = compacts[j];
                const std::int64_t groupes = choix[j].groupes;
                const double h = heures_choix_[t][j];
                Mot reste;
                if (somme_haut - groupes < somme_min || somme_bas - groupes > somme_max ||
                    heures_haut - h < heures_min || heures_bas - h > heures_max ||
                    !soustraire(haut, code, coupes_.gardes, reste) ||
                    !soustraire(reste, plancher, coupes_.gardes, reste))
                    continue;
                if (controle) controle->point(n);
                transitions += n;
                if constexpr (std::is_invocable_v<F, std::size_t, std::size_t, std::uint64_t, Convient>) {
                    // Without branches: whether a child fits is a coin toss
                    // the processor cannot guess. Only the groups are checked
                    // here; the bounds of the next teachers are checked once
                    // per child, where the children are gathered. A child
                    // that does not fit is handed as index 0 with ok false.
                    const Mot gardes = coupes_.gardes;
                    for (std::size_t k = 0; k < n; ++k) {
                        const bool ok = (((restes[k] | gardes) - code) & gardes) == gardes;
                        const Mot enfant = (cles[debut + k] - compact) & (Mot{0} - static_cast<Mot>(ok));
                        recevoir(fil, debut + k, enfant, Convient{ok});
                    }
                } else {
                    for (std::size_t k = 0; k < n; ++k) {
                        if (!soustraire(restes[k], code, coupes_.gardes, reste) || heures[k] - h < heures_min ||
                            heures[k] - h > heures_max || coupes_.exclu(t + 1, reste, sommes[k] - groupes))
                            continue;
                        recevoir(fil, debut + k, cles[debut + k] - compact, j);
                    }
                }
            }
        }
    }

    // The bits of the largest count of a layer.
    static std::size_t bits_max(const Couche& couche) {
        const std::size_t l = couche.largeur;
        std::size_t bits = 0;
        for (std::size_t i = 0; i < couche.cles.size(); ++i)
            for (std::size_t w = l; w-- > 0;)
                if (couche.comptes[i * l + w] != 0) {
                    bits = std::max(bits, 64 * w + static_cast<std::size_t>(std::bit_width(couche.comptes[i * l + w])));
                    break;
                }
        return bits;
    }

    // Drops the states without completions.
    static void compacter_couche(Couche& couche) {
        const std::size_t l = couche.largeur;
        std::size_t n = 0;
        for (std::size_t i = 0; i < couche.cles.size(); ++i) {
            if (mots_nuls(&couche.comptes[i * l], l)) continue;
            couche.cles[n] = couche.cles[i];
            std::copy_n(&couche.comptes[i * l], l, &couche.comptes[n * l]);
            ++n;
        }
        couche.cles.resize(n);
        couche.comptes.resize(n * l);
        couche.cles.shrink_to_fit();
        couche.comptes.shrink_to_fit();
        couche.echantillon.clear();
        for (std::size_t i = 0; i < n; i += ECHANTILLON) couche.echantillon.push_back(couche.cles[i]);
        couche.echantillon.shrink_to_fit();
    }

    const Mot* comptes_de(std::size_t t, const Position& e) const {
        if (t == choix_.size()) return e.somme == 0 && e.reste == 0 ? &UN : nullptr;
        if (coupes_.exclu(t, e.reste, e.somme)) return nullptr;
        std::int64_t somme;
        double heures;
        deployer(e.indice, somme, heures);
        if (heures < heures_min_[t] || heures > heures_max_[t]) return nullptr;
        // The sample first, which the caches hold, then one stretch of keys.
        const Couche& couche = couches_[t];
        const std::vector<std::uint32_t>& cles = couche.cles;
        const auto cle = static_cast<std::uint32_t>(e.indice);
        const auto apres = std::upper_bound(couche.echantillon.begin(), couche.echantillon.end(), cle);
        if (apres == couche.echantillon.begin()) return nullptr;
        const std::size_t debut = static_cast<std::size_t>(apres - couche.echantillon.begin() - 1) * ECHANTILLON;
        const auto fin = cles.begin() + static_cast<std::ptrdiff_t>(std::min(cles.size(), debut + ECHANTILLON));
        const auto it = std::lower_bound(cles.begin() + static_cast<std::ptrdiff_t>(debut), fin, cle);
        if (it == fin || *it != cle) return nullptr;
        return &couches_[t].comptes[static_cast<std::size_t>(it - cles.begin()) * couches_[t].largeur];
    }

    static constexpr Mot UN = 1;

    Coupes<Mot> coupes_;
    std::vector<std::vector<Choix<Mot>>> choix_;
    std::vector<std::vector<Mot>> compacts_;  // compact index of each allocation
    // The last teacher's allocations by compact index, then allocation.
    std::vector<std::pair<Mot, std::size_t>> derniers_;
    std::vector<std::size_t> nb_choix_;
    std::vector<Champ> champs_;
    std::vector<double> heures_champ_;               // hours of one group of each field's level
    std::vector<std::vector<double>> heures_choix_;  // hours of each allocation
    std::vector<double> heures_min_, heures_max_;
    std::uint64_t taille_ = 1;  // of the compact index space
    Position racine_{};
    std::vector<Couche> couches_;
    std::optional<std::size_t> deux_fils_;
    StatistiquesComptage statistiques_;
    mpz_class total_;
};

Comptes en_comptes(const Affectation& grp, const std::vector<std::string>& niveaux) {
    Comptes c;
    for (const std::string& niveau : niveaux) c.push_back(groupes_de(grp, niveau));
    return c;
}

using Denombrements = std::variant<DenombrementCouches, DenombrementMemo<Mot>, DenombrementMemo<Mots>>;

}  // namespace

struct ListeSolutions::Contenu {
    std::vector<std::string> niveaux;
    std::vector<double> heures;  // of one group of each level, as at the search
    Comptes effectifs;           // groups of each level, as at the search
    // In canonical order, each with its admissible allocations ascending.
    std::vector<std::string> enseignants;
    std::vector<std::vector<Comptes>> affectations;
    std::optional<Denombrements> denombrement;
    mpz_class total;
    StatistiquesComptage statistiques;

    Solution construire(const std::vector<std::size_t>& chemin) const {
        Solution sol;
        for (std::size_t t = 0; t < enseignants.size(); ++t) {
            // Teachers come in name order: each goes in at the end of the map.
            Affectation& grp = sol.emplace_hint(sol.end(), enseignants[t], Affectation{})->second;
            grp.reserve(niveaux.size());
            const Comptes& a = affectations[t][chemin[t]];
            for (std::size_t l = 0; l < niveaux.size(); ++l) grp.emplace_back(niveaux[l], a[l]);
        }
        return sol;
    }
};

namespace {
const std::shared_ptr<const ListeSolutions::Contenu>& etat_vide() {
    static const auto vide = std::make_shared<const ListeSolutions::Contenu>();
    return vide;
}
}  // namespace

ListeSolutions::ListeSolutions() : etat_(etat_vide()) {}
ListeSolutions::ListeSolutions(std::shared_ptr<const Contenu> etat) : etat_(std::move(etat)) {}

const mpz_class& ListeSolutions::taille() const { return partielle_ ? partielle_->nombre : etat_->total; }
bool ListeSolutions::vide() const { return taille() == 0; }
const StatistiquesComptage& ListeSolutions::statistiques() const { return etat_->statistiques; }

std::optional<std::uint64_t> ListeSolutions::taille_64() const { return u64_depuis_mpz(taille()); }

Solution ListeSolutions::solution(const mpz_class& i) const {
    if (i < 0 || i >= taille())
        throw std::out_of_range("Solution n°" + i.get_str() + " hors de la liste de " + taille().get_str());
    if (partielle_) return partielle_->solution(*u64_depuis_mpz(i));  // the fallback's answer
    if (!etat_->denombrement) return etat_->construire({});
    return std::visit([&](const auto& d) { return etat_->construire(chemin_numero(d, i)); }, *etat_->denombrement);
}

Solution ListeSolutions::operator[](std::uint64_t i) const { return solution(mpz_depuis_u64(i)); }

std::vector<Solution> ListeSolutions::premieres(std::uint64_t n) const {
    std::vector<Solution> resultat;
    if (vide() || n == 0) return resultat;
    if (partielle_) {  // the fallback's answer
        for (std::uint64_t i = 0; i < n && i < partielle_->trouvees.size(); ++i)
            resultat.push_back(partielle_->solution(i));
        return resultat;
    }
    if (!etat_->denombrement) return {etat_->construire({})};
    // Reserved at once, growing would move every solution built so far; up
    // to a bound, since n may be far more than memory holds.
    const std::optional<std::uint64_t> taille = taille_64();
    const std::uint64_t attendues = taille ? std::min(n, *taille) : n;
    resultat.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(attendues, std::uint64_t{1} << 16)));
    std::visit(
        [&](const auto& d) {
            premiers_chemins(
                d, n, [&](const std::vector<std::size_t>& chemin) { resultat.push_back(etat_->construire(chemin)); });
        },
        *etat_->denombrement);
    return resultat;
}

CleSolution solution_to_tuple(const Solution& sol, const std::optional<std::vector<std::string>>& enseignants_liste) {
    const JeuDeDonnees& jd = jeu();
    CleSolution cle;
    for (const std::string& nom : enseignants_liste ? *enseignants_liste : jd.enseignants) {
        auto it = sol.find(nom);
        cle.emplace_back(nom, it == sol.end() ? Comptes(jd.niveaux.size(), 0) : en_comptes(it->second, jd.niveaux));
    }
    std::sort(cle.begin(), cle.end());
    return cle;
}

namespace {

std::atomic<FaconDeCompter> facon_forcee{FaconDeCompter::selon_la_taille};

// The search itself; no state when there is no solution.
std::shared_ptr<ListeSolutions::Contenu> chercher(const ContraintesUtilisateur& contraintes_utilisateur,
                                                  const NiveauxSouhaites& niveaux_souhaites,
                                                  const NbNiveauxMax& nb_niveaux_max,
                                                  const std::optional<std::vector<std::string>>& enseignants_liste,
                                                  ControleRecherche& controle) {
    const JeuDeDonnees& jd = jeu();
    std::optional<EnseignantsRecherche> places =
        enseignants_de_la_recherche(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste);
    if (!places) return nullptr;
    const std::vector<std::string>& liste = places->liste;
    const std::vector<std::vector<std::int64_t>>& possibles = places->possibles;

    auto etat = std::make_shared<ListeSolutions::Contenu>();
    etat->niveaux = jd.niveaux;
    for (const std::string& niveau : jd.niveaux) etat->heures.push_back(jd.horaire_volume.at(niveau));
    Comptes effectifs;
    for (const std::string& niveau : jd.niveaux) effectifs.push_back(jd.effectifs.at(niveau));
    if (std::any_of(effectifs.begin(), effectifs.end(), [](std::int64_t e) { return e < 0; })) return nullptr;
    std::int64_t total_groupes = 0;
    for (const std::int64_t e : effectifs) total_groupes = somme_saturee(total_groupes, e);
    etat->effectifs = effectifs;

    std::vector<std::size_t> canonique(liste.size());
    for (std::size_t i = 0; i < canonique.size(); ++i) canonique[i] = i;
    std::sort(canonique.begin(), canonique.end(), [&](std::size_t a, std::size_t b) { return liste[a] < liste[b]; });
    std::int64_t capacite = 0;  // the most groups the teachers can take together
    for (std::size_t k = 0; k < canonique.size(); ++k) {
        controle.avancer(PART_ENUMERATION * static_cast<double>(k) / static_cast<double>(canonique.size()));
        const std::string& nom = liste[canonique[k]];
        std::vector<Comptes> siennes = affectations_de(nom, possibles[canonique[k]], contraintes_utilisateur,
                                                       nb_niveaux_max.at(nom), niveaux_souhaites.at(nom), effectifs);
        std::sort(siennes.begin(), siennes.end(), [&](const Comptes& a, const Comptes& b) {
            controle.point();
            return a < b;
        });
        siennes.erase(std::unique(siennes.begin(), siennes.end()), siennes.end());
        if (siennes.empty()) return nullptr;
        std::int64_t plus_grande = 0;
        for (const Comptes& a : siennes) {
            std::int64_t g = 0;
            for (const std::int64_t x : a) g = somme_saturee(g, x);
            plus_grande = std::max(plus_grande, g);
        }
        capacite = somme_saturee(capacite, plus_grande);
        etat->enseignants.push_back(nom);
        etat->affectations.push_back(std::move(siennes));
    }

    if (etat->enseignants.empty()) {
        etat->total = std::all_of(effectifs.begin(), effectifs.end(), [](std::int64_t e) { return e == 0; }) ? 1 : 0;
        return etat;
    }
    // Counts of remaining groups are 64-bit; teachers that cannot take every
    // group together have no solution, however many groups there are.
    if (capacite < total_groupes) return nullptr;
    if (total_groupes == INT64_MAX)
        throw std::runtime_error("Le nombre de groupes à répartir dépasse ce que la recherche sait compter");
    controle.avancer(PART_ENUMERATION);
    const Gabarit gabarit(effectifs);
    const FaconDeCompter facon = facon_forcee.load();
    const bool un_mot = gabarit.gardes.size() <= 1;
    const bool couches = DenombrementCouches::convient(gabarit, effectifs);
    if (couches && (facon == FaconDeCompter::selon_la_taille || facon == FaconDeCompter::couches ||
                    facon == FaconDeCompter::couches_deux_fils)) {
        std::optional<std::size_t> deux_fils;
        if (facon == FaconDeCompter::couches_deux_fils)
            deux_fils = 0;
        else if (facon == FaconDeCompter::selon_la_taille && std::thread::hardware_concurrency() >= 2)
            deux_fils = DenombrementCouches::SEUIL_DEUX_FILS;
        etat->denombrement.emplace(std::in_place_type<DenombrementCouches>, gabarit, effectifs, etat->heures,
                                   etat->affectations, total_groupes, controle, deux_fils,
                                   facon == FaconDeCompter::selon_la_taille);
    } else if (un_mot && facon != FaconDeCompter::table_a_plusieurs_mots)
        etat->denombrement.emplace(std::in_place_type<DenombrementMemo<Mot>>, gabarit, effectifs, etat->heures,
                                   etat->affectations, total_groupes, controle);
    else
        etat->denombrement.emplace(std::in_place_type<DenombrementMemo<Mots>>, gabarit, effectifs, etat->heures,
                                   etat->affectations, total_groupes, controle);
    etat->total = std::visit([](const auto& d) { return d.total(); }, *etat->denombrement);
    etat->statistiques = std::visit([](const auto& d) { return d.statistiques(); }, *etat->denombrement);
    etat->statistiques.octets_max = controle.pic();
    return etat;
}

}  // namespace

void forcer_facon_de_compter(FaconDeCompter facon) { facon_forcee.store(facon); }

ListeSolutions rechercher_solutions(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste,
                                    SuiviRecherche* suivi) {
    ControleRecherche controle(suivi);
    const ControleRecherche::Actif actif(controle);
    try {
        auto etat = chercher(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste, controle);
        controle.avancer(1.0);
        return etat ? ListeSolutions(std::move(etat)) : ListeSolutions();
    } catch (const std::bad_alloc&) {
        throw MemoireInsuffisante(controle.message_memoire_epuisee());
    }
}

// The synthesis: for each allocation j of teacher t, the solutions through
// it are, summed over the states s of t reached from the root, the ways to
// reach s times the completions of s's child by j. The ways to reach are
// spread forward layer by layer, over the states with completions only.

namespace {

// A count kept in 64 bits for as long as it fits.
class Poids {
public:
    bool nul() const { return !deborde_ && petit_ == 0; }

    void ajouter(std::uint64_t p) {
        if (!deborde_ && !__builtin_add_overflow(petit_, p, &petit_)) return;
        if (!deborde_) {
            // petit_ holds the wrapped sum: the true one is 2^64 more.
            grand_ = mpz_depuis_u64(petit_);
            grand_ += mpz_class(1) << 64;
            deborde_ = true;
            return;
        }
        grand_ += mpz_depuis_u64(p);
    }
    void ajouter(const Poids& p) {
        if (!p.deborde_) return ajouter(p.petit_);
        basculer();
        grand_ += p.grand_;
    }
    // Adds p times c.
    void ajouter_produit(const Poids& p, NbCompletions c, const Grands& grands) {
        std::uint64_t produit = 0;
        if (!p.deborde_ && !(c & GRAND) && !__builtin_mul_overflow(p.petit_, c, &produit)) return ajouter(produit);
        basculer();
        grand_ += p.valeur() * grands.valeur(c);
    }

    mpz_class valeur() const { return deborde_ ? grand_ : mpz_depuis_u64(petit_); }

private:
    void basculer() {
        if (deborde_) return;
        grand_ = mpz_depuis_u64(petit_);
        deborde_ = true;
    }

    std::uint64_t petit_ = 0;
    mpz_class grand_;
    bool deborde_ = false;
};

template <class D>
auto cle_position(const typename D::Position& e) {
    return e.reste;
}

// The states of one layer with the ways to reach them: open addressing over
// indices into flat arrays, which are then walked in order.
template <class Cle, class Valeur>
class TableAtteints {
public:
    // The entry of cle, made by creer() when it is new.
    template <class Creer>
    Valeur& obtenir(const Cle& cle, Creer&& creer, ControleRecherche& controle) {
        if (2 * (valeurs_.size() + 1) > cases_.size()) agrandir(controle);
        std::size_t i = Hachage{}(cle)&masque_;
        for (;; i = (i + 1) & masque_) {
            const std::uint32_t c = cases_[i];
            if (c == 0) break;
            if (cles_[c - 1] == cle) return valeurs_[c - 1];
        }
        cles_.push_back(cle);
        valeurs_.push_back(creer());
        cases_[i] = static_cast<std::uint32_t>(valeurs_.size());
        return valeurs_.back();
    }

    const std::vector<Valeur>& valeurs() const { return valeurs_; }
    bool vide() const { return valeurs_.empty(); }

    void vider(ControleRecherche& controle) {
        controle.liberer(reserve_);
        reserve_ = 0;
        cases_.clear();
        cases_.shrink_to_fit();
        cles_.clear();
        valeurs_.clear();
        masque_ = 0;
    }

private:
    void agrandir(ControleRecherche& controle) {
        const std::size_t nouvelle = std::max<std::size_t>(64, 2 * cases_.size());
        if (nouvelle > std::size_t{1} << 32) throw std::length_error("table de la synthèse");
        const std::size_t octets =
            nouvelle * sizeof(std::uint32_t) + nouvelle / 2 * (sizeof(Cle) + sizeof(Valeur)) - reserve_;
        controle.reserver(octets, "la synthèse");
        reserve_ += octets;
        cases_.assign(nouvelle, 0);
        masque_ = nouvelle - 1;
        cles_.reserve(nouvelle / 2);
        valeurs_.reserve(nouvelle / 2);
        for (std::size_t k = 0; k < cles_.size(); ++k) {
            controle.point();
            std::size_t i = Hachage{}(cles_[k]) & masque_;
            while (cases_[i] != 0) i = (i + 1) & masque_;
            cases_[i] = static_cast<std::uint32_t>(k + 1);
        }
    }

    std::vector<std::uint32_t> cases_;  // index + 1 of the entry, 0 when free
    std::vector<Cle> cles_;
    std::vector<Valeur> valeurs_;
    std::size_t masque_ = 0, reserve_ = 0;
};

// The solutions through each allocation of each teacher.
template <class D>
std::vector<std::vector<mpz_class>> solutions_par_choix(const D& d, ControleRecherche& controle) {
    using Position = typename D::Position;
    using Cle = decltype(cle_position<D>(std::declval<const Position&>()));
    struct Atteint {
        Position position;
        Poids chemins;
    };
    const std::size_t nb = d.nb_enseignants();
    std::vector<std::vector<Poids>> par_choix(nb);
    for (std::size_t t = 0; t < nb; ++t) {
        controle.reserver(d.nb_choix(t) * sizeof(Poids), "la synthèse");
        par_choix[t].resize(d.nb_choix(t));
    }
    TableAtteints<Cle, Atteint> couche, suivante;
    if (d.total() > 0) {
        Poids un;
        un.ajouter(1);
        couche.obtenir(
            cle_position<D>(d.racine()),
            [&] {
                return Atteint{d.racine(), un};
            },
            controle);
    }
    Position enfant{};
    for (std::size_t t = 0; t < nb && !couche.vide(); ++t) {
        controle.avancer(static_cast<double>(t) / static_cast<double>(nb));
        const bool dernier = t + 1 == nb;
        std::vector<Poids>& siens = par_choix[t];
        for (const Atteint& atteint : couche.valeurs()) {
            for (std::size_t j = 0; j < siens.size(); ++j) {
                controle.point();
                if (!d.enfant(t, atteint.position, j, enfant)) continue;
                const NbCompletions c = d.completions(t + 1, enfant);
                if (c == 0) continue;
                siens[j].ajouter_produit(atteint.chemins, c, d.grands());
                if (dernier) continue;
                suivante
                    .obtenir(
                        cle_position<D>(enfant),
                        [&] {
                            return Atteint{enfant, Poids{}};
                        },
                        controle)
                    .chemins.ajouter(atteint.chemins);
            }
        }
        couche.vider(controle);
        std::swap(couche, suivante);
    }
    couche.vider(controle);
    std::vector<std::vector<mpz_class>> resultat(nb);
    for (std::size_t t = 0; t < nb; ++t)
        for (const Poids& p : par_choix[t]) resultat[t].push_back(p.valeur());
    return resultat;
}

// Adds n to v[i], growing v as needed.
void ajouter_a(std::vector<mpz_class>& v, std::size_t i, const mpz_class& n) {
    if (v.size() <= i) v.resize(i + 1);
    v[i] += n;
}

}  // namespace

Synthese ListeSolutions::synthese(SuiviRecherche* suivi) const {
    if (partielle_) throw std::runtime_error(TEXTE_SYNTHESE_INDISPONIBLE);  // the fallback's answer
    ControleRecherche controle(suivi);
    const ControleRecherche::Actif actif(controle);
    controle.verifier_annulation();
    try {
        const Contenu& e = *etat_;
        Synthese s;
        s.total = e.total;
        s.niveaux = e.niveaux;
        if (e.total == 0) return s;
        std::vector<std::vector<mpz_class>> par_choix;
        if (e.denombrement)
            par_choix = std::visit(
                [&](const auto& d) {
                    if constexpr (requires { d.solutions_par_choix(controle); })
                        return d.solutions_par_choix(controle);
                    else
                        return solutions_par_choix(d, controle);
                },
                *e.denombrement);
        for (std::size_t t = 0; t < e.enseignants.size(); ++t) {
            MargesEnseignant m;
            m.nom = e.enseignants[t];
            m.par_niveau.resize(e.niveaux.size());
            std::vector<std::pair<double, mpz_class>> heures;
            for (std::size_t j = 0; j < e.affectations[t].size(); ++j) {
                controle.point();
                const mpz_class& n = par_choix[t][j];
                if (n == 0) continue;
                const Comptes& a = e.affectations[t][j];
                m.par_affectation.emplace_back(a, n);
                double total = 0.0;
                std::size_t utilises = 0;
                for (std::size_t l = 0; l < a.size(); ++l) {
                    ajouter_a(m.par_niveau[l], static_cast<std::size_t>(a[l]), n);
                    total += e.heures[l] * static_cast<double>(a[l]);
                    utilises += a[l] > 0;
                }
                ajouter_a(m.par_nb_niveaux, utilises, n);
                heures.emplace_back(total, n);
            }
            std::sort(heures.begin(), heures.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [h, n] : heures) {
                if (!m.par_heures.empty() && heures_egales(m.par_heures.back().first, h))
                    m.par_heures.back().second += n;
                else
                    m.par_heures.emplace_back(h, std::move(n));
            }
            s.enseignants.push_back(std::move(m));
        }
        controle.avancer(1.0);
        return s;
    } catch (const std::bad_alloc&) {
        throw MemoireInsuffisante(controle.message_memoire_epuisee());
    }
}

std::optional<std::int64_t> MargesEnseignant::valeur_forcee(std::size_t l) const {
    const auto e = etendue(l);
    if (!e || e->first != e->second) return std::nullopt;
    return e->first;
}

std::optional<std::pair<std::int64_t, std::int64_t>> MargesEnseignant::etendue(std::size_t l) const {
    if (l >= par_niveau.size()) return std::nullopt;
    const std::vector<mpz_class>& v = par_niveau[l];
    std::optional<std::pair<std::int64_t, std::int64_t>> e;
    for (std::size_t k = 0; k < v.size(); ++k)
        if (v[k] != 0) {
            const auto kk = static_cast<std::int64_t>(k);
            e = e ? std::pair{e->first, kk} : std::pair{kk, kk};
        }
    return e;
}

const MargesEnseignant* Synthese::enseignant(const std::string& nom) const {
    for (const MargesEnseignant& m : enseignants)
        if (m.nom == nom) return &m;
    return nullptr;
}

ContraintesUtilisateur appliquer_epingles(const ContraintesUtilisateur& contraintes,
                                          const std::vector<Epingle>& epingles) {
    ContraintesUtilisateur resultat = contraintes;
    std::map<std::pair<std::string, std::string>, std::int64_t> vues;
    for (const Epingle& p : epingles) {
        const std::string nom = "« " + p.enseignant + " : " + p.niveau + " = " + std::to_string(p.groupes) + " »";
        auto e = resultat.find(p.enseignant);
        if (e == resultat.end())
            throw std::runtime_error("Épingle " + nom + " : l'enseignant « " + p.enseignant +
                                     " » ne fait pas partie de la recherche");
        auto c = e->second.find(p.niveau);
        if (c == e->second.end())
            throw std::runtime_error("Épingle " + nom + " : le niveau « " + p.niveau +
                                     " » ne fait pas partie de la recherche");
        if (p.groupes < 0) throw std::runtime_error("Épingle " + nom + " : le nombre de groupes est négatif");
        auto [v, nouvelle] = vues.try_emplace({p.enseignant, p.niveau}, p.groupes);
        if (!nouvelle && v->second != p.groupes)
            throw std::runtime_error("Épingle " + nom + " : une autre épingle fixe " + std::to_string(v->second) +
                                     " groupe(s) au même enseignant pour ce niveau");
        ContrainteNiveau& cn = c->second;
        if (cn.exact && *cn.exact != p.groupes)
            throw std::runtime_error("Épingle " + nom + " : la saisie fixe déjà " + std::to_string(*cn.exact) +
                                     " groupe(s)");
        if (cn.max && *cn.max < p.groupes)
            throw std::runtime_error("Épingle " + nom + " : la saisie limite ce niveau à " + std::to_string(*cn.max) +
                                     " groupe(s)");
        cn.max = p.groupes;
        cn.exact = p.groupes;
    }
    return resultat;
}

ListeSolutions ListeSolutions::epingler(const std::vector<Epingle>& epingles, SuiviRecherche* suivi) const {
    if (partielle_) throw std::runtime_error(TEXTE_SYNTHESE_INDISPONIBLE);  // the fallback's answer
    if (vide()) return *this;
    const Contenu& e = *etat_;
    // The teacher and level of each pin, by position in the list.
    std::vector<std::vector<std::optional<std::int64_t>>> fixes(
        e.enseignants.size(), std::vector<std::optional<std::int64_t>>(e.niveaux.size()));
    for (const Epingle& p : epingles) {
        const std::string nom = "« " + p.enseignant + " : " + p.niveau + " = " + std::to_string(p.groupes) + " »";
        const auto t = std::find(e.enseignants.begin(), e.enseignants.end(), p.enseignant);
        if (t == e.enseignants.end())
            throw std::runtime_error("Épingle " + nom + " : l'enseignant « " + p.enseignant +
                                     " » ne fait pas partie des solutions");
        const auto l = std::find(e.niveaux.begin(), e.niveaux.end(), p.niveau);
        if (l == e.niveaux.end())
            throw std::runtime_error("Épingle " + nom + " : le niveau « " + p.niveau +
                                     " » ne fait pas partie des solutions");
        if (p.groupes < 0) throw std::runtime_error("Épingle " + nom + " : le nombre de groupes est négatif");
        std::optional<std::int64_t>& f =
            fixes[static_cast<std::size_t>(t - e.enseignants.begin())][static_cast<std::size_t>(l - e.niveaux.begin())];
        if (f && *f != p.groupes)
            throw std::runtime_error("Épingle " + nom + " : une autre épingle fixe " + std::to_string(*f) +
                                     " groupe(s) au même enseignant pour ce niveau");
        f = p.groupes;
    }

    ControleRecherche controle(suivi);
    const ControleRecherche::Actif actif(controle);
    controle.verifier_annulation();
    try {
        auto etat = std::make_shared<Contenu>();
        etat->niveaux = e.niveaux;
        etat->heures = e.heures;
        etat->effectifs = e.effectifs;
        etat->enseignants = e.enseignants;
        for (std::size_t t = 0; t < e.enseignants.size(); ++t) {
            std::vector<Comptes> siennes;
            for (const Comptes& a : e.affectations[t]) {
                controle.point();
                bool garde = true;
                for (std::size_t l = 0; l < a.size() && garde; ++l) garde = !fixes[t][l] || *fixes[t][l] == a[l];
                if (garde) siennes.push_back(a);
            }
            if (siennes.empty()) return ListeSolutions();
            etat->affectations.push_back(std::move(siennes));
        }
        if (etat->enseignants.empty()) {
            etat->total = e.total;
            return ListeSolutions(std::move(etat));
        }
        std::int64_t total_groupes = 0;
        for (const std::int64_t g : e.effectifs) total_groupes = somme_saturee(total_groupes, g);
        // Counted the same way as the list it narrows.
        const Gabarit gabarit(e.effectifs);
        std::visit(
            [&](const auto& d) {
                using D = std::decay_t<decltype(d)>;
                etat->denombrement.emplace(std::in_place_type<D>, gabarit, e.effectifs, e.heures, etat->affectations,
                                           total_groupes, controle);
            },
            *e.denombrement);
        etat->total = std::visit([](const auto& d) { return d.total(); }, *etat->denombrement);
        controle.avancer(1.0);
        return etat->total == 0 ? ListeSolutions() : ListeSolutions(std::move(etat));
    } catch (const std::bad_alloc&) {
        throw MemoireInsuffisante(controle.message_memoire_epuisee());
    }
}

}  // namespace orvanel
