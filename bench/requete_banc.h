// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The request of a fixture department as the constraint window builds it,
// without searching: the file is in jeu() afterwards.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>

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

}  // namespace orvanel
