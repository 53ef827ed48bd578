// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/affectations.h"

#include <unordered_map>

#include "moteur/combinaisons.h"
#include "moteur/controle.h"

namespace orvanel {

std::vector<Comptes> affectations_de(const std::string& nom, const std::vector<std::int64_t>& possibles,
                                     const ContraintesUtilisateur& cu, std::optional<std::int64_t> nb_max,
                                     const std::optional<std::string>& souhait, const Comptes& effectifs) {
    const std::vector<std::string>& niveaux = jeu().niveaux;
    const std::size_t octets = 2 * sizeof(Comptes) + niveaux.size() * sizeof(std::int64_t) + 16;
    std::unordered_map<std::string, std::size_t> rang;
    for (std::size_t l = 0; l < niveaux.size(); ++l) rang.emplace(niveaux[l], l);
    std::vector<Comptes> resultat;
    for (const std::int64_t g : possibles)
        generer_combinaisons_enseignant(nom, g, cu, nb_max, &effectifs, [&](const Affectation& grp) {
            if (souhait && groupes_de(grp, *souhait) < 1) return;
            reserver_memoire(octets, "la liste des répartitions de chaque enseignant");
            Comptes c(niveaux.size(), 0);
            for (const auto& [niveau, n] : grp) c[rang.at(niveau)] = n;
            resultat.push_back(std::move(c));
        });
    return resultat;
}

}  // namespace orvanel
