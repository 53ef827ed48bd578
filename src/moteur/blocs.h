#pragma once
// The block split check: can one teacher's allocation be shared out among
// the blocks of the teacher's service?

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

// Whether the groups of d (hours from jeu().horaire_volume, taken in d's own
// entry order) fit the blocks: true without a split; with no group, whether
// the blocks add up to 0; otherwise the groups must exceed the blocks' total
// by 0, 1 or 2 hours (exactly 0 when there are at most two groups), the
// excess is spread evenly over the blocks, and the groups, largest first,
// must be dealt out to the blocks in block order with every block met within
// 0.01 h and no block more than 0.01 h below the largest group not yet dealt.
// Throws std::out_of_range for a level of d that has no hours.
bool verifier_contrainte_blocs_rapide(const Affectation& d, const std::optional<std::vector<Nombre>>& contrainte_blocs);

// (remaining positions, remaining blocks) -> answer, for one check.
using MemoPartition = std::map<std::pair<std::vector<std::size_t>, std::vector<double>>, bool>;

// The partition search of the check over groupes sorted in decreasing order:
// whether the groups at indices (increasing positions) can be dealt out to
// blocs_restants in order, trying for each block the subsets of the smallest
// size first, in lexicographic order of positions.
bool peut_partitionner(const std::vector<double>& groupes, const std::vector<std::size_t>& indices,
                       const std::vector<double>& blocs_restants, MemoPartition& memo);

}  // namespace orvanel
