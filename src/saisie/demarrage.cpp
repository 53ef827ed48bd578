// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/demarrage.h"

#include "preferences/fichier_preferences.h"

namespace orvanel {

namespace fs = std::filesystem;

namespace {
bool tient_des_preferences(const fs::path& dossier) {
    // With an error code, exists reports a folder that cannot be examined as false instead of
    // throwing.
    std::error_code ec;
    return fs::exists(dossier / NOM_PREFERENCES_LIVREES, ec) || fs::exists(dossier / "preferences.json", ec);
}
}  // namespace

std::optional<fs::path> dossier_livre_installe(const fs::path& dossier_programme) {
    std::error_code ec;
    // A shipped file beside the program wins, even if ../share/orvanel holds one too.
    if (fs::exists(dossier_programme / NOM_PREFERENCES_LIVREES, ec)) return std::nullopt;
    // parent_path works on the text of the path: "/usr/bin" gives "/usr", but "/usr/bin/" would
    // give "/usr/bin", so the folder must come without a trailing separator.
    const fs::path partage = dossier_programme.parent_path() / "share" / "orvanel";
    if (fs::exists(partage / NOM_PREFERENCES_LIVREES, ec)) return partage;
    return std::nullopt;
}

fs::path dossier_application(const fs::path& dossier_programme, const fs::path& dossier_utilisateur) {
    const std::optional<fs::path> livre = dossier_livre_installe(dossier_programme);
    if (!livre) return dossier_programme;
    // An empty folder is ruled out first, because joined to a file name it would give a relative
    // path and test the current directory.
    if (!dossier_utilisateur.empty() && tient_des_preferences(dossier_utilisateur)) return dossier_utilisateur;
    return *livre;
}

std::vector<fs::path> chemins_possibles(const DossiersDemarrage& dossiers) {
    std::vector<fs::path> chemins;
    // Folders form the outer loop, so both names are tried in one folder before the next.
    for (const fs::path* dossier : {&dossiers.application, &dossiers.courant, &dossiers.maison})
        for (const char* nom : {NOM_PREFERENCES_LIVREES, "preferences.json"}) chemins.push_back(*dossier / nom);
    return chemins;
}

void charger_preferences_defaut(ModelePrincipal& modele, const DossiersDemarrage& dossiers) {
    std::vector<fs::path> chemins = chemins_possibles(dossiers);
    if (dossiers.dernier_fichier) chemins.insert(chemins.begin(), *dossiers.dernier_fichier);
    for (const fs::path& chemin : chemins) {
        std::error_code ec;
        if (!fs::exists(chemin, ec)) continue;
        try {
            modele.charger_fichier(chemin);
            modele.definir_statut("✅ Préférences chargées : " + chemin.filename().string());
            return;
        } catch (const std::exception& e) {
            // The loop goes on after a failure; a later success or the built-in record then sets
            // its own status after this one.
            modele.definir_statut(std::string("⚠️ Erreur de chargement : ") + e.what());
        }
    }
    creer_donnees_defaut(modele);
}

void creer_donnees_defaut(ModelePrincipal& modele) {
    // If this throws, the status below is not set.
    modele.appliquer_preferences(preferences_par_defaut());
    modele.definir_statut("⚠️ Aucun fichier de préférences - Données par défaut chargées");
}

}  // namespace orvanel
