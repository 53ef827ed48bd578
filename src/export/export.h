// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reports of a search: default export file names, the text report and the
// CSV report. The writers read jeu() at the moment of the call (not as it was
// when the search ran) and take the lazy solution list: they rebuild only the
// solutions they detail, 50 in the text report and 1000 in the CSV report, and
// print the exact count whatever its size.
//
// Each report exists as a stream writer, which tests drive into memory, and
// as a file writer that builds the report, then replaces the file atomically
// and throws std::runtime_error with a French message when the file cannot be
// created or written. Nothing is caught; whatever fails, the previous file at
// the path is left as it was.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "moteur/jeu_de_donnees.h"
#include "moteur/recherche.h"

namespace orvanel {

// A local date and time, broken down; the reports take it as a parameter so
// that a test can fix it.
struct DateHeure {
    int annee = 1970;
    int mois = 1;
    int jour = 1;
    int heure = 0;  // 0 to 23
    int minute = 0;
    int seconde = 0;
    friend bool operator==(const DateHeure&, const DateHeure&) = default;
};

// The local date and time now.
DateHeure date_heure_locale();

// "15/03/2026 14:30:05".
std::string date_rapport(const DateHeure& d);

// A file name without directory: "orvanel_YYYYMMDD-HHMM.{extension}" without
// a subject, else the subject's letters and numeric characters of any script,
// spaces, hyphens and underscores, then "_YYYYMMDD-HHMM.{extension}".
// extension is given without the point.
std::string get_nom_fichier_defaut(const std::string& extension, const std::string& matiere = "",
                                   const DateHeure& date = date_heure_locale());

// The name offered when the user's preferences must go to a new file:
// "<matière>_<établissement>.json" with the characters get_nom_fichier_defaut
// keeps, an empty part left out, "departement.json" when both are empty.
std::string nom_fichier_preferences_suggere(const std::string& matiere, const std::string& etablissement);

inline constexpr int LIMITE_SOLUTIONS_TEXTE = 50;
inline constexpr int LIMITE_SOLUTIONS_CSV = 1000;

// The text report, lines ended by '\n'. niveaux_souhaites and
// nb_niveaux_max_utilisateur are part of the request but are not written.
void ecrire_rapport_texte(std::ostream& sortie, const ListeSolutions& solutions,
                          const ContraintesUtilisateur& contraintes_utilisateur, const std::string& etablissement,
                          const std::string& matiere, const DateHeure& date);

// The CSV report: byte-order mark, comma-separated cells quoted only when
// needed, every row ended by CR LF.
void ecrire_rapport_csv(std::ostream& sortie, const ListeSolutions& solutions,
                        const ContraintesUtilisateur& contraintes_utilisateur, const std::string& etablissement,
                        const std::string& matiere, const DateHeure& date);

// The same report for a French spreadsheet opened by double-click: ';'
// between cells, the comma as decimal mark in the number cells, every cell
// through texte_protege; byte-order mark and CR LF as above.
void ecrire_rapport_csv_fr(std::ostream& sortie, const ListeSolutions& solutions,
                           const ContraintesUtilisateur& contraintes_utilisateur, const std::string& etablissement,
                           const std::string& matiere, const DateHeure& date);

// A text that a spreadsheet would run as a formula (first character = + - @,
// TAB or CR) with a leading apostrophe, so that it stays text; any other
// text unchanged.
std::string texte_protege(const std::string& texte);

// Write the report to chemin, or, when none is given, to the default name for
// "txt" (or "csv") and matiere in the current directory. Return the path
// written when there is at least one solution, no value when there is none
// (the file is complete all the same).
std::optional<std::filesystem::path> sauvegarder_texte(
    const ListeSolutions& solutions, const ContraintesUtilisateur& contraintes_utilisateur,
    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max_utilisateur,
    const std::optional<std::filesystem::path>& chemin = std::nullopt, const std::string& etablissement = "",
    const std::string& matiere = "", const DateHeure& date = date_heure_locale());

std::optional<std::filesystem::path> sauvegarder_csv(
    const ListeSolutions& solutions, const ContraintesUtilisateur& contraintes_utilisateur,
    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max_utilisateur,
    const std::optional<std::filesystem::path>& chemin = std::nullopt, const std::string& etablissement = "",
    const std::string& matiere = "", const DateHeure& date = date_heure_locale());

std::optional<std::filesystem::path> sauvegarder_csv_fr(
    const ListeSolutions& solutions, const ContraintesUtilisateur& contraintes_utilisateur,
    const std::optional<std::filesystem::path>& chemin = std::nullopt, const std::string& etablissement = "",
    const std::string& matiere = "", const DateHeure& date = date_heure_locale());

}  // namespace orvanel
