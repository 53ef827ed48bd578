// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One teacher's side of the search: which total group counts can fill the
// service at all, and every admissible allocation for one such count.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "moteur/jeu_de_donnees.h"
#include "moteur/service.h"

namespace orvanel {

// A level's structural bound: its max_par_enseignant in jeu(), else
// MAX_PAR_ENSEIGNANT_DEFAUT.
std::int64_t borne_structurelle(const std::string& niveau);

// The distinct total group counts, ascending, of the combinations of counts
// (each level from 0 to its structural bound) whose
// service (service_pondere) fits the teacher's: within 0.01 h of HP when HSA is 0, else
// from HP to HP + HSA. {4, 5} for a teacher without a record.
std::vector<std::int64_t> get_nb_groupes_possibles(const std::string& nom);

// The request entry of one teacher for one level. Throws std::runtime_error
// naming the teacher, and the level when only the level is missing.
const ContrainteNiveau& contrainte_niveau(const ContraintesUtilisateur& contraintes_utilisateur, const std::string& nom,
                                          const std::string& niveau);

// Hands recevoir, one at a time, every admissible allocation of the teacher
// with nb_groupes_total groups: counts bounded by max_par_enseignant, the
// request's max and the total; the request's exact values met;
// verifier_horaire true; at most nb_niveaux_max (when given) and
// jeu().nb_niveaux_max_effectif levels used; the block split met.
// Each allocation holds the allowed levels (max no value or above 0) by
// decreasing hours, equal hours in table order, then the closed levels with
// 0 in table order. Order: odometer over the allowed levels in that order,
// the first changing slowest. Throws std::runtime_error, before producing
// anything, when the request lacks the teacher or one of the table's levels.
void generer_combinaisons_enseignant(const std::string& nom, std::int64_t nb_groupes_total,
                                     const ContraintesUtilisateur& contraintes_utilisateur,
                                     std::optional<std::int64_t> nb_niveaux_max,
                                     const std::function<void(const Affectation&)>& recevoir);

// The same with each level's count also at most plafonds[l] (levels in table
// order; no cap when plafonds is null): exactly the allocations of the form
// above whose counts stay within plafonds, in the same order. The search caps
// each level at its groups, so that a level without groups costs nothing and
// no bound past a level's groups is ever enumerated.
void generer_combinaisons_enseignant(const std::string& nom, std::int64_t nb_groupes_total,
                                     const ContraintesUtilisateur& contraintes_utilisateur,
                                     std::optional<std::int64_t> nb_niveaux_max,
                                     const std::vector<std::int64_t>* plafonds,
                                     const std::function<void(const Affectation&)>& recevoir);

// The same allocations, in the same order, each as its counts in
// level-table order: what the search keeps, without building the level
// names of every allocation.
void generer_comptes_enseignant(const std::string& nom, std::int64_t nb_groupes_total,
                                const ContraintesUtilisateur& contraintes_utilisateur,
                                std::optional<std::int64_t> nb_niveaux_max, const std::vector<std::int64_t>* plafonds,
                                const std::function<void(const std::vector<std::int64_t>&)>& recevoir);

}  // namespace orvanel
