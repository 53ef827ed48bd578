// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search: every allocation of all groups of all levels to the teachers in
// which each teacher's allocation is admissible and every level's groups are
// all handed out.
//
// How: the admissible allocations of each teacher are listed once; the ways
// to finish from each state (teacher index, groups still to hand out) are
// counted over the teachers in canonical order (code-point order of names),
// layer by layer: the states each teacher can reach from the start and the
// teachers after can still finish, then their counts from the last teacher
// back, in fixed-width words sized beforehand. The result is a lazy
// random-access list in ascending canonical-key order whose size is the
// exact count; solution i is rebuilt on demand by walking the counts, so
// nothing ever holds every solution.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "moteur/epingles.h"
#include "moteur/jeu_de_donnees.h"
#include "moteur/liste_solutions.h"
#include "moteur/suivi.h"

namespace orvanel {

// The canonical key of a solution: one item per teacher of the list, sorted
// ascending by name (code point) then counts; each item is the name and the
// teacher's count of each level of the table, in table order (0 when absent).
using CleSolution = std::vector<std::pair<std::string, std::vector<std::int64_t>>>;

// enseignants_liste defaults to jeu().enseignants.
CleSolution solution_to_tuple(const Solution& sol,
                              const std::optional<std::vector<std::string>>& enseignants_liste = std::nullopt);

// Searches jeu() for every solution of the request. enseignants_liste
// defaults to jeu().enseignants. Throws std::runtime_error naming the teacher
// (and the level) when the request lacks an entry the search needs: none for
// a teacher without any possible group count, and the entries of
// nb_niveaux_max and niveaux_souhaites only for a teacher that placing the
// teachers one by one, fewest candidates first, would reach (when it would
// not, there is no solution). Also throws when the list names a teacher twice.
// It may be run on a worker thread as long as nothing changes jeu()
// meanwhile. With a suivi it throws RechercheAnnulee once the suivi is
// cancelled (also when it already is at the call), and MemoireInsuffisante
// rather than pass the suivi's budget; without one it cannot be cancelled and
// stops at BUDGET_MEMOIRE_DEFAUT. Either way it never lets std::bad_alloc out,
// and after a throw the next search starts afresh.
ListeSolutions rechercher_solutions(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste = std::nullopt,
                                    SuiviRecherche* suivi = nullptr);

// How the search counts. By default it goes by the department's size: layer
// by layer over sorted arrays of states when the remaining groups have a
// small enough index space (the next layer's states found through a plain
// array of ranks when the space is smaller still, else through a bitmap; a
// layer's work split between two threads when the machine has them and the
// layer is large), else in hash tables keyed by one 64-bit word, or by
// several when the levels' counts do not fit in one. All give the same
// list. Forced, couches finds states through the bitmap on one thread, and
// couches_deux_fils the same with every layer split between two threads.
enum class FaconDeCompter { selon_la_taille, couches, couches_deux_fils, table_a_un_mot, table_a_plusieurs_mots };

// For tests, which compare the ways on the same departments: the searches
// that follow, on every thread, count the given way wherever it can hold the
// department (the layers and the one-word tables cannot always), and
// by size elsewhere.
void forcer_facon_de_compter(FaconDeCompter facon);

}  // namespace orvanel
