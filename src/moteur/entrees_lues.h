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

}  // namespace orvanel
