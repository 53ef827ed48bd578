// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The request of a fixture department as the constraint window builds it,
// without searching: the file is in jeu() afterwards.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "dialogues_banc.h"
#include "moteur/jeu_de_donnees.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"

namespace orvanel {

inline RequeteRecherche requete_banc(const std::filesystem::path& chemin) {
    jeu() = JeuDeDonnees{};
    ModelePrincipal principal;
    principal.charger_fichier(chemin);
    DialoguesBanc dialogues;
    ModeleContraintes contraintes(principal, dialogues);
    std::optional<LancementRecherche> lancement = contraintes.preparer_recherche();
    if (!lancement) throw std::runtime_error("recherche refusée : " + chemin.string());
    return std::move(lancement->requete);
}

// The departments of the benchmark directory, sorted by name.
inline std::vector<std::filesystem::path> departements_du_banc() {
    std::vector<std::filesystem::path> fichiers;
    for (const auto& entree : std::filesystem::directory_iterator(ORVANEL_DEPARTEMENTS_DIR))
        if (entree.path().extension() == ".json") fichiers.push_back(entree.path());
    std::sort(fichiers.begin(), fichiers.end());
    return fichiers;
}

}  // namespace orvanel
