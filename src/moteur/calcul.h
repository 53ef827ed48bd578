// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The allocation engine in one include.
//
// Data flow: a preferences record -> charger_donnees -> jeu(), the one
// dataset (levels, teachers, derived maps). A search request (three maps
// built by the constraint window) -> rechercher_solutions, which takes for
// each teacher the possible group counts (get_nb_groupes_possibles) and the
// admissible allocations of each count (generer_combinaisons_enseignant,
// which checks hours with verifier_horaire and block splits with
// verifier_contrainte_blocs_rapide), then counts the ways to hand out every
// group and returns a lazy list of solutions in canonical-key order
// (solution_to_tuple). The windows and reports read jeu() and the list;
// nothing here reads a file or keeps a solution it does not need.

#include "moteur/blocs.h"
#include "moteur/combinaisons.h"
#include "moteur/jeu_de_donnees.h"
#include "moteur/nombres.h"
#include "moteur/recherche.h"
