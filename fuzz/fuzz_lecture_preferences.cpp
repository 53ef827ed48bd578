// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes -> preferences reading -> dataset loading -> the main window's tables.
// Properties: nothing but a French std::runtime_error ever comes out; a
// refused record leaves the dataset as it was; a record read is written and
// read back unchanged; the tables draw whatever loaded; what the constraint
// window saves from a loaded record loads again.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string>

#include "moteur/jeu_de_donnees.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"
#include "silencieux.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
    const std::string texte(reinterpret_cast<const char*>(octets), taille);
    Preferences p;
    try {
        p = analyser_preferences(texte);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (analyser_preferences(texte_preferences(p)) != p) fuzz::echec("écrire puis relire redonne l'enregistrement");

    jeu() = JeuDeDonnees{};
    ModelePrincipal principal;
    fuzz::TablesEnMemoire tables;
    principal.vue_tables = &tables;
    try {
        principal.appliquer_preferences(p);
    } catch (const std::runtime_error&) {
        const JeuDeDonnees& d = jeu();
        if (!d.niveaux.empty() || !d.enseignants.empty() || !d.data.empty() || d.nb_niveaux_max_effectif != 3)
            fuzz::echec("un enregistrement refusé ne change rien");
        return 0;
    }
    if (principal.statut.find("Erreur") != std::string::npos) fuzz::echec("les tables d'un jeu chargé se dessinent");
    if (tables.niveaux.size() != jeu().niveaux.size() + 1) fuzz::echec("une ligne par niveau et le total");

    fuzz::DialoguesSilencieux dialogues;
    ModeleContraintes contraintes(principal, dialogues);
    const Preferences sauve = analyser_preferences(texte_preferences(contraintes.construire_preferences()));
    jeu() = JeuDeDonnees{};
    try {
        charger_donnees(sauve);
    } catch (const std::runtime_error& e) {
        std::cerr << e.what() << '\n';
        fuzz::echec("ce que la fenêtre des contraintes enregistre se recharge");
    }
    return 0;
}
