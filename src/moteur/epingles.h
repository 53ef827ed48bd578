// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pins: a teacher's count of one level fixed for one search, either as a
// narrower request or as the narrower list of an existing one.

#include <vector>

#include "moteur/jeu_de_donnees.h"
#include "moteur/liste_solutions.h"

namespace orvanel {

// The request with each pin as a "Fixe" maximum of its count, so that the
// pinned search's solutions are exactly those of the request that give each
// pinned teacher the pinned count. Throws std::runtime_error, with a French
// message naming the pin, when a pin names a teacher or a level that the
// request lacks, has a negative count, disagrees with another pin, or asks
// more than the entry's maximum or other than its fixed count (the pin would
// widen the request instead of narrowing it).
ContraintesUtilisateur appliquer_epingles(const ContraintesUtilisateur& contraintes,
                                          const std::vector<Epingle>& epingles);

}  // namespace orvanel
