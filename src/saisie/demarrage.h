// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Start-up loading: the first preferences file of six fixed places that
// loads, or else the built-in record. Nothing is asked and no box is shown:
// only the status line tells what happened.

#include <filesystem>
#include <optional>
#include <vector>

#include "saisie/modele_principal.h"

namespace orvanel {

// The three directories searched, given by the program (or by a test).
struct DossiersDemarrage {
    // Where the program finds its shipped preferences_defaut.json.
    std::filesystem::path application;
    std::filesystem::path courant;
    std::filesystem::path maison;
    // The last preferences file the user opened or saved, remembered between
    // runs: tried before the six places, which follow when it does not load.
    std::optional<std::filesystem::path> dernier_fichier = std::nullopt;
};

// The shipped file's name; it lies in the application directory.
inline constexpr const char* NOM_PREFERENCES_LIVREES = "preferences_defaut.json";

// The application directory of a program that lies in dossier_programme:
// that directory itself when the shipped file is there (the build tree, a
// copy beside the program); for an installed layout, where the shipped file
// lies in ../share/orvanel (/usr/bin and /usr/share/orvanel), the user's own
// data folder (dossier_utilisateur, $XDG_DATA_HOME/orvanel) when it holds a
// preferences file, else ../share/orvanel; else the program's directory.
std::filesystem::path dossier_application(const std::filesystem::path& dossier_programme,
                                          const std::filesystem::path& dossier_utilisateur = {});

// The shipped folder of an installed layout (../share/orvanel holding the
// shipped file, none beside the program); no value in the build tree. Its
// files are examples for every user: a save never replaces them.
std::optional<std::filesystem::path> dossier_livre_installe(const std::filesystem::path& dossier_programme);

// The six candidates in search order: application, current and home
// directory, each with preferences_defaut.json then preferences.json. Two
// equal directories give the same paths twice.
std::vector<std::filesystem::path> chemins_possibles(const DossiersDemarrage& dossiers);

// Loads dernier_fichier when it loads, else the first candidate that exists (a directory of that name counts)
// and loads without failure; a failing candidate only writes
// "⚠️ Erreur de chargement : ..." to the status line. When none loads,
// creer_donnees_defaut.
void charger_preferences_defaut(ModelePrincipal& modele, const DossiersDemarrage& dossiers);

// Loads the built-in record (preferences_par_defaut); there is then no current file.
void creer_donnees_defaut(ModelePrincipal& modele);

}  // namespace orvanel
