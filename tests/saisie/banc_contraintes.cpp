// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "banc_contraintes.h"

#include <stdexcept>

#include "preferences/fichier_preferences.h"

namespace orvanel::test {

// Builds the bench the constraint tests run on: a sample department, a main window model loaded
// from it, and a constraint model opened over that. A test calls demarrer or demarrer_depuis
// first, then ouvrir, and only then ligne, case_niveau or saisir, because these go through modele,
// which stays null until ouvrir. An unknown teacher or level throws std::out_of_range, so a
// mistyped key ends the test with its name in the message.
Preferences departement() {
    return Preferences::parse(R"({
        "enseignants": {
            "Alice": {"hp": "19", "hsa": "0", "bloc1": "", "bloc2": "", "contrainte_repartition": null},
            "Bruno": {"hp": "19", "hsa": "0"},
            "Chloé": {"hp": "16", "hsa": "0"}
        },
        "niveaux": [
            {"nom": "6e", "heures": 5.5, "groupes": 4, "max_par_enseignant": 3},
            {"nom": "5e", "heures": 4.0, "groupes": 4, "max_par_enseignant": 3, "salle": "B12"},
            {"nom": "4e", "heures": 4.0, "groupes": 4, "max_par_enseignant": 3}
        ],
        "nb_niveaux_max_global": 3,
        "version": "2.0",
        "enseignants_liste": ["Alice", "Bruno", "Chloé"],
        "etablissement": "Collège Jean Moulin",
        "matiere": "Mathématiques"
    })");
}

BancContraintes::BancContraintes() {
    // The callback keeps this, so a bench must stay at the address where it was built.
    principal.sur_affichage = [this] { ++affichages_principal; };
}

void BancContraintes::demarrer(const Preferences& p, const std::string& nom_fichier) {
    if (nom_fichier.empty()) {
        principal.appliquer_preferences(p);
    } else {
        ecrire_preferences(dossier / nom_fichier, p);
        principal.charger_fichier(dossier / nom_fichier);
    }
    // Loading may redraw the table; the reset leaves only redraws made after start-up to be
    // counted.
    affichages_principal = 0;
}

void BancContraintes::demarrer_depuis(const std::filesystem::path& chemin) {
    principal.charger_fichier(chemin);
    affichages_principal = 0;
}

ModeleContraintes& BancContraintes::ouvrir() {
    // Calling this again destroys the former model, so references obtained from it, including rows
    // and cells, must not be kept.
    modele = std::make_unique<ModeleContraintes>(principal, dialogues);
    return *modele;
}

SaisieEnseignant& BancContraintes::ligne(const std::string& nom) {
    SaisieEnseignant* s = modele->vars.trouver(nom);
    if (s == nullptr) throw std::out_of_range("pas de ligne pour " + nom);
    return *s;
}

SaisieNiveau& BancContraintes::case_niveau(const std::string& enseignant, const std::string& niveau) {
    SaisieNiveau* s = ligne(enseignant).niveaux.trouver(niveau);
    if (s == nullptr) throw std::out_of_range("pas de case " + niveau + " pour " + enseignant);
    return *s;
}

void BancContraintes::saisir(const std::string& nom, const std::string& hp, const std::string& hsa) {
    // The two writes notify separately: listeners see the new HP beside the old HSA first.
    ligne(nom).hp.ecrire(hp);
    ligne(nom).hsa.ecrire(hsa);
}

}  // namespace orvanel::test
