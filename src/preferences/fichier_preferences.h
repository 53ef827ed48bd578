// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing preferences files (one JSON object, UTF-8).

#include <filesystem>
#include <string>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

// The format version that saves write in "version".
inline constexpr const char* VERSION_PREFERENCES = "2.0";

// The most JSON values (numbers, texts, lists, objects, each counted once) a
// file may hold: about four times what a department at the load limits
// holds with its wishes, weights and retained allocation (some 258,000), so
// that no file's record takes much more than 150 MB.
inline constexpr std::size_t VALEURS_JSON_MAX = 1000000;

// Parses a preferences text. Throws std::runtime_error with a French message
// giving the line and column ("JSON invalide, ligne 3, colonne 14 : fin de
// fichier inattendue") for invalid JSON or UTF-8, nesting deeper than 64,
// more than VALEURS_JSON_MAX values, a key given twice in one object and an
// integer beyond 64 bits or a number beyond a double; also for a leading
// byte-order mark, a UTF-16 text, a NUL byte and a top level that is not an
// object.
Preferences analyser_preferences(const std::string& texte);

// The reason a read fails when memory runs out.
inline constexpr const char* MESSAGE_MEMOIRE_LECTURE =
    "mémoire insuffisante pour lire ce fichier : fermez d'autres programmes, ou retirez du fichier les "
    "données qu'Orvanel n'utilise pas";

// Reads the file once and parses it as above; also throws ErreurFichier when
// the path is not a regular file of at most 16 MB that can be read, and
// std::runtime_error with MESSAGE_MEMOIRE_LECTURE when memory runs out.
Preferences lire_preferences(const std::filesystem::path& chemin);

// The file layout: 4-space indent, ": " after keys, member order kept,
// non-ASCII written as is, integers and decimals as held, no final line end.
// Throws std::runtime_error when a text is not valid UTF-8.
std::string texte_preferences(const Preferences& p);

// Writes atomically (ecrire_fichier_atomique), creating missing parent
// directories first; a symbolic link keeps leading to the new content.
// Throws std::runtime_error on failure; the previous file is then left intact.
void ecrire_preferences(const std::filesystem::path& chemin, const Preferences& p);

// The built-in record used when no preferences file can be read.
Preferences preferences_par_defaut();

}  // namespace orvanel
