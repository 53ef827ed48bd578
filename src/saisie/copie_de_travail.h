// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The constraint window's working copy of the dataset: the teacher list, the
// level table and the global maximum that the grid shows, the edits change,
// and a save or a search launch takes. The level names and the lookup by
// name are computed from the table, so they always agree with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

struct CopieDeTravail {
    std::vector<std::string> enseignants_liste;
    // Copies of the dataset's records: editing them leaves the dataset alone.
    std::vector<Niveau> niveaux_data_liste;
    std::int64_t nb_niveaux_max_effectif = NB_NIVEAUX_MAX_DEFAUT;
    // The establishment's REP+ coefficient; no value when none is set.
    std::optional<Nombre> coefficient_rep_plus;
    // Wishes, weights and retained allocation, saved with the department.
    Criteres criteres;

    // The teachers, levels, global maximum, REP+ coefficient and criteria of d, copied.
    static CopieDeTravail depuis(const JeuDeDonnees& d);

    // The names of niveaux_data_liste, in order.
    std::vector<std::string> niveaux_liste() const;
    // The first level of that name, or null.
    const Niveau* niveau(const std::string& nom) const;
    Niveau* niveau(const std::string& nom);
    bool contient_enseignant(const std::string& nom) const;

    friend bool operator==(const CopieDeTravail&, const CopieDeTravail&) = default;
};

}  // namespace orvanel
