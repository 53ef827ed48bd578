// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The count in a teacher order chosen for the count. The number of
// solutions does not depend on the order in which the teachers are placed,
// but the states each layer holds do: a level that the placed teachers and
// the teachers left both take has a digit that ranges over many values,
// while a level that no teacher left can take, or that no placed teacher has
// taken yet, has its digit fixed by the cuts. The list of solutions keeps
// the canonical order, whose ranks only the canonical tables give; a count in
// another order gives the total and solutions in its own order.
// Engine-internal.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "moteur/affectations.h"
#include "moteur/liste_solutions.h"

namespace orvanel {

class ControleRecherche;

// The order of the teachers for the count, as indices of the canonical
// lists: each next the teacher whose placing leaves the fewest values to the
// digits of the levels still open (taken by a placed teacher and by one
// left), ties to the canonical order; the canonical order itself when the
// same measure, summed over the layers times each teacher's allocations,
// finds it no costlier.
std::vector<std::size_t> ordre_de_comptage(const std::vector<std::vector<Comptes>>& affectations,
                                           const Comptes& effectifs);

// The logarithm of the work that measure foresees for the count in ordre:
// the sum over the teachers of the values of the state before each,
// estimated level by level (the groups left of each level lie between what
// the placed teachers leave and what the teachers left can take), cut down
// to the share whose groups in all both sides allow, times its allocations.
double travail_prevu(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs,
                     const std::vector<std::size_t>& ordre);

// What a count in another order gives.
struct CompteReordonne {
    mpz_class total;
    // The first solutions in the count's order (at most the number asked),
    // each teacher's allocation in canonical order of the teachers, sorted
    // in canonical order: solutions, not the first ones in canonical order.
    std::vector<std::vector<Comptes>> solutions;
    StatistiquesComptage statistiques;
};

// The count of the canonical lists (teachers in canonical order, each with
// its allocations) taken in ordre, a permutation of their indices, with the
// way of counting the search would choose; the first premieres solutions
// in that order. Throws what the count throws on controle: MemoireInsuffisante,
// LimiteDeTempsAtteinte (its own projection too), RechercheAnnulee.
CompteReordonne compter_dans_l_ordre(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs,
                                     const std::vector<double>& heures, std::int64_t total_groupes,
                                     const std::vector<std::size_t>& ordre, std::uint64_t premieres,
                                     ControleRecherche& controle);

}  // namespace orvanel
