// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The block split check: can one teacher's allocation be shared out among
// the blocks of the teacher's service?

#include <optional>
#include <vector>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

// Whether the groups of d (hours from jeu().horaire_volume, taken in d's own
// entry order) fit the blocks: true without a split; with no group, whether
// the blocks add up to 0; otherwise the groups must exceed the blocks' total
// by 0, 1 or 2 hours (exactly 0 when there are at most two groups), the
// excess is spread evenly over the blocks, and the groups, largest first,
// must be dealt out to the blocks in block order with every block receiving
// at least one group, met within 0.01 h (the hours of a block's groups added
// largest first), and no block more than 0.01 h below the largest group not
// yet dealt. Throws std::out_of_range for a level of d that has no hours.
//
// Groups of equal hours are interchangeable, so the check deals out counts
// per distinct hours rather than subsets of groups: its work grows with the
// product of (count + 1) over the distinct hours, not with 2^groups.
bool verifier_contrainte_blocs_rapide(const Affectation& d, const std::optional<std::vector<Nombre>>& contrainte_blocs);

}  // namespace orvanel
