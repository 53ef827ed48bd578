// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search as a plain depth-first exploration that keeps every solution:
// the reference the counting search is checked against. It holds every
// solution in memory, so it is for small departments only.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "moteur/recherche.h"

namespace orvanel::test {

// The canonical keys of every solution of the request on jeu(), ascending.
// Throws whatever a missing request entry makes the exploration throw.
std::set<CleSolution> exploration_reference(
    const ContraintesUtilisateur& contraintes_utilisateur, const NiveauxSouhaites& niveaux_souhaites,
    const NbNiveauxMax& nb_niveaux_max,
    const std::optional<std::vector<std::string>>& enseignants_liste = std::nullopt);

}  // namespace orvanel::test
