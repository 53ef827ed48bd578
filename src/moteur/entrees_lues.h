// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which entries of a search request the search reads.
//
// The request is consulted lazily: the search places the teachers one by
// one, fewest candidate combinations first (estimate: over the teacher's
// possible counts g, the product over the allowed levels of min(g, bound) + 1;
// equal estimates keep the list's order), and reads a teacher's entries of
// nb_niveaux_max and niveaux_souhaites only once it gets to that teacher. A
// missing entry is an error exactly when that order reaches it; when it does
// not, the teacher is never placed and the search has no solution.
// Engine-internal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

// Called when some teacher of liste lacks an entry of nns or ns (possibles:
// each teacher's possible counts, in list order). Throws std::runtime_error
// naming the first such teacher when placing the teachers in that order
// would read the missing entry: the cap once the teachers before it can be
// placed and it has a possible count, the wish once it has an allocation.
// Returns normally otherwise: then there is no solution.
void verifier_entrees_lues(const std::vector<std::string>& liste,
                           const std::vector<std::vector<std::int64_t>>& possibles, const ContraintesUtilisateur& cu,
                           const NiveauxSouhaites& ns, const NbNiveauxMax& nnm);

// The teachers a search places, in the list's order, each with its possible
// group counts.
struct EnseignantsRecherche {
    std::vector<std::string> liste;
    std::vector<std::vector<std::int64_t>> possibles;
};

// The teachers of enseignants_liste (default jeu().enseignants) once the
// request is checked as the search reads it: throws std::runtime_error for a
// teacher named twice, for a teacher with a possible count but no entry of a
// level, and as verifier_entrees_lues does. No value when a teacher lacks an
// entry that the search would never read: then there is no solution.
std::optional<EnseignantsRecherche> enseignants_de_la_recherche(
    const ContraintesUtilisateur& cu, const NiveauxSouhaites& ns, const NbNiveauxMax& nnm,
    const std::optional<std::vector<std::string>>& enseignants_liste);

}  // namespace orvanel
