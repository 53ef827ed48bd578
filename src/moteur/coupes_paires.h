// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A cut finer than Coupes for the fallback's draws and walk: for each level,
// the exact set of pairs (groups of that level, groups in all) that the
// teachers from t on can take together. The level-by-level bounds and the
// bounds in all are each met by some completion, but not always by the same
// one: in a collège whose 6e groups weigh 5.5 h, the teachers who must take
// their fewest 6e groups to leave the others enough must also take their
// most groups in all to reach their hours, which the separate bounds miss.
// Draws that drift there die only at the last teachers, all of them at
// once, and leave no estimate. Engine-internal.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "moteur/affectations.h"

namespace orvanel {

class ControleRecherche;

class CoupesPaires {
public:
    // No cut (admettent is always true).
    CoupesPaires() = default;
    // The sets of affectations (teachers in order) for the groups effectifs,
    // total_groupes in all; no cut when they would take more than
    // max_octets. Checks controle.
    CoupesPaires(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs,
                 std::int64_t total_groupes, std::size_t max_octets, ControleRecherche& controle);

    // The most word shifts a cut may cost to build: about a tenth of a
    // second, where a real department's cut takes a few milliseconds; a
    // level of thousands of groups would take minutes.
    static constexpr double TRAVAIL_MAX = 2e8;

    bool actives() const { return !bits_.empty(); }
    std::size_t octets() const { return bits_.size() * sizeof(std::uint64_t); }

    // Whether the teachers from t on may take, for every level l, reste[l]
    // groups of it together with somme in all.
    bool admettent(std::size_t t, const Comptes& reste, std::int64_t somme) const;

private:
    bool contient(std::size_t t, std::size_t ligne, std::int64_t somme) const {
        const std::size_t i = (t * lignes_ + ligne) * mots_ + static_cast<std::size_t>(somme) / 64;
        return (bits_[i] >> (static_cast<std::size_t>(somme) % 64) & 1u) != 0;
    }

    Comptes effectifs_;
    std::int64_t total_ = 0;
    std::vector<std::size_t> premiere_ligne_;  // of each level
    std::size_t lignes_ = 0;                   // per teacher: the groups of each level, 0 to effectifs[l]
    std::size_t mots_ = 0;                     // per line: the groups in all, 0 to total
    std::vector<std::uint64_t> bits_;          // [t][line][word]
};

}  // namespace orvanel
