// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every way of counting shares: the groups still to hand out packed in
// words (key layout), the cuts in that form, the allocations coded the same
// way, the protocol a counter offers, and the walks over a counter that
// rebuild solutions. Engine-internal.

#include <gmpxx.h>

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "moteur/controle.h"
#include "moteur/liste_solutions.h"
#include "moteur/listes_enseignants.h"
#include "moteur/nombres.h"

namespace orvanel::denombrement {

using Mot = std::uint64_t;
using Mots = std::vector<Mot>;

static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == sizeof(Mot), "vue_mpz reads words as GMP limbs");

// A count of completions: the value itself below 2^63, else the index of a
// multiprecision value. Most states have small counts; only those near the
// first teachers overflow.
using NbCompletions = std::uint64_t;
inline constexpr NbCompletions GRAND = NbCompletions{1} << 63;

// A solution hands out every group of every level. States carry the groups
// still to hand out, each level's within its bounds (never below 0), so the
// rule reads on their total.
constexpr bool tous_les_groupes_distribues(std::int64_t groupes_restants) { return groupes_restants == 0; }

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

inline bool soustraire(Mot a, Mot b, Mot gardes, Mot& difference) {
    const Mot d = (a | gardes) - b;
    difference = d & ~gardes;
    return (d & gardes) == gardes;
}

inline bool soustraire(const Mots& a, const Mots& b, const Mots& gardes, Mots& difference) {
    difference.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!soustraire(a[i], b[i], gardes[i], difference[i])) return false;
    return true;
}

template <class Cle>
Cle en_cle(const Mots& m);
template <>
inline Mot en_cle<Mot>(const Mots& m) {
    return m.empty() ? 0 : m.front();
}
template <>
inline Mots en_cle<Mots>(const Mots& m) {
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

template <class Cle>
struct Choix {
    Cle code;
    std::int64_t groupes;
};

// The cuts of moteur/affectations.h coded as keys, for the counters: a
// state outside them has no completion.
template <class Cle>
struct CoupesCodees {
    Cle gardes;
    std::vector<std::int64_t> somme_min, somme_max;
    std::vector<Cle> plafond, plancher;

    CoupesCodees(const Gabarit& gabarit, const Comptes& effectifs,
                 const std::vector<std::vector<Comptes>>& affectations)
        : gardes(en_cle<Cle>(gabarit.gardes)) {
        const Coupes coupes(affectations, effectifs);
        somme_min = coupes.somme_min;
        somme_max = coupes.somme_max;
        for (std::size_t t = 0; t < coupes.plafond.size(); ++t) {
            plafond.push_back(en_cle<Cle>(gabarit.coder(coupes.plafond[t])));
            plancher.push_back(en_cle<Cle>(gabarit.coder(coupes.plancher[t])));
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

// The protocol of a counter, which the list, its ranks and the walks below
// use: the count, its teachers and their allocations, its root state, the
// child of a state by allocation j of teacher t (false when the allocation
// does not fit), and for a state of teacher t (of the end of the list when t
// is the number of teachers) whether it has completions, the next child
// with completions, and choisir(t, e, i): true when i is below its
// completions, else i less them.
template <class D>
concept Denombrement = requires(const D& d, std::size_t t, const typename D::Position& e, typename D::Position& sortie,
                                std::size_t& j, mpz_class& i) {
    { d.total() } -> std::convertible_to<const mpz_class&>;
    { d.statistiques() } -> std::convertible_to<const StatistiquesComptage&>;
    { d.nb_enseignants() } -> std::same_as<std::size_t>;
    { d.nb_choix(t) } -> std::same_as<std::size_t>;
    { d.racine() } -> std::convertible_to<const typename D::Position&>;
    { d.enfant(t, e, j, sortie) } -> std::same_as<bool>;
    { d.a_des_completions(t, e) } -> std::same_as<bool>;
    { d.enfant_suivant(t, e, j, sortie) } -> std::same_as<bool>;
    { d.choisir(t, e, i) } -> std::same_as<bool>;
};

// The walks shared by all ways of counting.
// state, the child of a state by allocation j of teacher t (false when the
// allocation does not fit), and for a state of teacher t (of the end of the
// list when t is the number of teachers) whether it has completions and
// choisir(t, e, i): true when i is below its completions, else i less them.

// The allocation index of each teacher in solution i (i < the total).
template <Denombrement D>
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
template <Denombrement D, class F>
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

}  // namespace orvanel::denombrement
