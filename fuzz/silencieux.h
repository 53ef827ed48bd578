// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: dialogs that answer nothing and a table view
// that keeps the cells it is given.

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "saisie/dialogues.h"
#include "saisie/modele_principal.h"

namespace orvanel::fuzz {

class DialoguesSilencieux : public DialoguesSansReponse {
public:
    std::vector<std::string> erreurs;

    void information(const std::string&, const std::string&) override {}
    void avertissement(const std::string&, const std::string&) override {}
    void avertissement_detaille(const std::string&, const std::string&, const std::string&) override {}
    void erreur(const std::string&, const std::string& texte) override { erreurs.push_back(texte); }
};

class TablesEnMemoire : public VueTables {
public:
    std::vector<std::vector<std::string>> niveaux;
    std::vector<std::vector<std::string>> enseignants;
    std::string info;

    void vider() override {
        niveaux.clear();
        enseignants.clear();
    }
    void ajouter_niveau(const std::vector<std::string>& cellules) override { niveaux.push_back(cellules); }
    void ajouter_enseignant(const std::vector<std::string>& cellules) override { enseignants.push_back(cellules); }
    void definir_info(const std::string& texte) override { info = texte; }
};

// A broken property: say which and stop, so that libFuzzer keeps the input.
[[noreturn]] inline void echec(const char* propriete) {
    std::cerr << "Propriété violée : " << propriete << '\n';
    std::abort();
}

}  // namespace orvanel::fuzz
