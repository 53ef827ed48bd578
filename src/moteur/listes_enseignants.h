// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The teachers' admissible allocations as every way of counting, the
// fallback and the diagnosis work on them, and the cuts they give (what the
// teachers from t on take at least and at most). Built here only.
// Engine-internal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "moteur/affectations.h"
#include "moteur/jeu_de_donnees.h"

namespace orvanel {

class ControleRecherche;

// The department as a search places it.
struct ListesEnseignants {
    std::vector<std::string> niveaux;  // the level table
    std::vector<double> heures;        // of one group of each level
    Comptes effectifs;                 // groups of each level
    std::int64_t total_groupes = 0;    // saturated at INT64_MAX
    // The teachers placed, in canonical order (code points of the names),
    // each with its admissible allocations ascending, without repeats.
    std::vector<std::string> enseignants;
    std::vector<std::vector<Comptes>> affectations;
};

// The lists of the request (enseignants_liste defaults to
// jeu().enseignants). No value when they already show that there is no
// solution: a teacher never placed, a level with a negative count, a teacher
// without any admissible allocation. Throws what enseignants_de_la_recherche
// throws. Checks controle for cancellation and memory; with avancer, moves
// its progress through the first PART_ENUMERATION as the teachers are listed.
// Names its phase on controle, with MARGE_APRES_ECHEANCE, and leaves it
// named: the caller ends it once its own work starts.
std::optional<ListesEnseignants> listes_de_la_recherche(
    const ContraintesUtilisateur& cu, const NiveauxSouhaites& ns, const NbNiveauxMax& nnm,
    const std::optional<std::vector<std::string>>& enseignants_liste, ControleRecherche& controle, bool avancer);

// The share of a search's progress that listing the teachers' allocations
// stands for; counting takes the rest.
inline constexpr double PART_ENUMERATION = 0.1;

// What one teacher's allocations take at least and at most, level by level
// and in all (groups summed with saturation). Only for a non-empty list.
struct EtendueEnseignant {
    Comptes min, max;
    std::int64_t groupes_min = 0, groupes_max = 0;
};
EtendueEnseignant etendue_de(const std::vector<Comptes>& affectations);

// The cuts: what the teachers from t on take at least and at most, in all
// and level by level, for t from 0 to the number of teachers (none then).
// Level bounds are capped at the level's groups: beyond it they only weaken
// the cut. A state outside these bounds has no completion.
struct Coupes {
    std::vector<Comptes> plancher, plafond;          // [t][l]
    std::vector<std::int64_t> somme_min, somme_max;  // [t]

    Coupes() = default;
    Coupes(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs);

    // Whether the teachers from t on may hand out exactly reste, somme in all.
    bool admettent(std::size_t t, const Comptes& reste, std::int64_t somme) const;
};

}  // namespace orvanel
