// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block split check written straight from its rule, trying subsets of
// groups one size at a time: the reference the engine's check is compared
// with. Exponential in the number of groups, so for small allocations only.

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "moteur/jeu_de_donnees.h"

namespace orvanel::test {

// (remaining positions, remaining blocks) -> answer, for one check.
using MemoPartition = std::map<std::pair<std::vector<std::size_t>, std::vector<double>>, bool>;

// Over groupes sorted in decreasing order: whether the groups at indices
// (increasing positions) can be dealt out to blocs_restants in order, trying
// for each block the subsets of the smallest size first, in lexicographic
// order of positions.
bool peut_partitionner(const std::vector<double>& groupes, const std::vector<std::size_t>& indices,
                       const std::vector<double>& blocs_restants, MemoPartition& memo);

// verifier_contrainte_blocs_rapide through peut_partitionner.
bool verifier_blocs_reference(const Affectation& d, const std::optional<std::vector<Nombre>>& contrainte_blocs);

}  // namespace orvanel::test
