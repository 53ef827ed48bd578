// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One teacher's admissible allocations as the search works on them: count
// vectors in level-table order. Engine-internal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

// Groups per level, in level-table order.
using Comptes = std::vector<std::int64_t>;

// Every allocation that generer_combinaisons_enseignant produces for the
// teacher, over each of the possible counts in turn, that gives the wished
// level at least one group and no level more than its groups (effectifs, in
// table order): as count vectors in table order, in the order produced.
// Without nb_max, no cap on the number of levels. Takes its memory from the
// current search's budget.
std::vector<Comptes> affectations_de(const std::string& nom, const std::vector<std::int64_t>& possibles,
                                     const ContraintesUtilisateur& cu, std::optional<std::int64_t> nb_max,
                                     const std::optional<std::string>& souhait, const Comptes& effectifs);

// The same, when there are at most max of them; no value otherwise.
std::optional<std::vector<Comptes>> affectations_au_plus(const std::string& nom,
                                                         const std::vector<std::int64_t>& possibles,
                                                         const ContraintesUtilisateur& cu,
                                                         std::optional<std::int64_t> nb_max,
                                                         const std::optional<std::string>& souhait,
                                                         const Comptes& effectifs, std::size_t max);

// Whether the allocation c (counts in table order) is one of those
// affectations_de lists for the same arguments: the same generator, capped at
// c itself, so that it checks one allocation without listing the others.
bool affectation_admissible(const std::string& nom, const std::vector<std::int64_t>& possibles,
                            const ContraintesUtilisateur& cu, std::optional<std::int64_t> nb_max,
                            const std::optional<std::string>& souhait, const Comptes& effectifs, const Comptes& c);

}  // namespace orvanel
