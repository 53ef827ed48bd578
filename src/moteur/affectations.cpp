// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/affectations.h"

#include <algorithm>

#include "moteur/combinaisons.h"
#include "moteur/controle.h"

namespace orvanel {

std::vector<Comptes> affectations_de(const std::string& nom, const std::vector<std::int64_t>& possibles,
                                     const ContraintesUtilisateur& cu, std::optional<std::int64_t> nb_max,
                                     const std::optional<std::string>& souhait, const Comptes& effectifs) {
    const std::vector<std::string>& niveaux = jeu().niveaux;
    const std::size_t octets = 2 * sizeof(Comptes) + niveaux.size() * sizeof(std::int64_t) + 16;
    // The wished level's place in the table; a name the table lacks is never given a group.
    std::optional<std::size_t> rang_souhait;
    if (souhait) {
        const auto it = std::find(niveaux.begin(), niveaux.end(), *souhait);
        if (it == niveaux.end()) return {};
        rang_souhait = static_cast<std::size_t>(it - niveaux.begin());
    }
    std::vector<Comptes> resultat;
    for (const std::int64_t g : possibles)
        generer_comptes_enseignant(nom, g, cu, nb_max, &effectifs, [&](const Comptes& c) {
            if (rang_souhait && c[*rang_souhait] < 1) return;
            reserver_memoire(octets, "la liste des répartitions de chaque enseignant");
            resultat.push_back(c);
        });
    return resultat;
}

}  // namespace orvanel
