// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of a ranking by the criteria: the header, the classes and the
// wishes a solution meets.

#include <string>
#include <vector>

#include "moteur/meilleures.h"
#include "moteur/solveur.h"

namespace orvanel {

// "47", or "47 (moins bien servi : 2)" with the switch.
std::string texte_score(const ClasseScore& c, bool moins_bien_servi_d_abord);

// "Meilleur score 47 : 12 répartitions sur 642"; "Aucune répartition à classer" without solution.
std::string texte_entete_meilleures(const MeilleuresSolutions& m);

// "Meilleure trouvée : score 40 (au plus 3 points sous l'optimum)", or
// "(optimale)" when the bound is the score; "Aucune répartition trouvée"
// without solution. With the switch: "Meilleure trouvée : score 40, moins
// bien servi : 2 (…)", the distance given only once the least served is
// proved served the best possible (« moins bien servi optimal, score au plus
// 3 points sous l'optimum », or « optimale »), else how much better it may
// be served: « le moins bien servi pourrait obtenir jusqu'à 4 ; écart de
// score à l'optimum inconnu ». Without any bound (the deadline came before
// the solver's program): « écart à l'optimum inconnu ».
std::string texte_meilleure_trouvee(const MeilleureTrouvee& m);

// One line per class, best first: "Score 47 : 12 répartitions".
std::string texte_classes(const MeilleuresSolutions& m);

// Per teacher of the solution with a wish, one line: "Ana : ✔ 6e, ✗ 3e"
// (✔ a wished level taught or an avoided level left, ✗ the reverse).
std::string texte_voeux_solution(const Solution& s, const Criteres& c);
// The same for one teacher's allocation, without the name: "✔ 6e, ✗ 3e";
// empty without a wish.
std::string texte_voeux_enseignant(const std::string& enseignant, const Affectation& grp, const Criteres& c);

}  // namespace orvanel
