// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A department loaded as at start-up, the main window's model on it, and a
// constraint window model built over both.

#include <filesystem>
#include <memory>
#include <string>

#include "dialogues_scriptes.h"
#include "jeu_temporaire.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"

namespace orvanel::test {

// Three teachers and three levels whose hours match exactly: 4 x 5.5 + 4 x 4.0
// + 4 x 4.0 = 54 = 19 + 19 + 16. The level "5e" carries an extra member.
Preferences departement();

struct BancContraintes {
    JeuPropre propre;
    DossierTemporaire dossier;
    DialoguesScriptes dialogues;
    ModelePrincipal principal;
    std::unique_ptr<ModeleContraintes> modele;
    int affichages_principal = 0;  // calls of the main window's table redraw

    BancContraintes();

    // Start-up loading: the record into jeu() and the main window; with a
    // file name the record is written there first and becomes the current file.
    void demarrer(const Preferences& p, const std::string& nom_fichier = "");
    // Start-up loading of an existing file, which becomes the current file.
    void demarrer_depuis(const std::filesystem::path& chemin);
    ModeleContraintes& ouvrir();
    SaisieEnseignant& ligne(const std::string& nom);
    SaisieNiveau& case_niveau(const std::string& enseignant, const std::string& niveau);
    // Writes HP, then HSA, as the user would.
    void saisir(const std::string& nom, const std::string& hp, const std::string& hsa);
};

}  // namespace orvanel::test
