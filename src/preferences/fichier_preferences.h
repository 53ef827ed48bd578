#pragma once
// Reading and writing preferences files (one JSON object, UTF-8).

#include <filesystem>
#include <string>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

// Parses a preferences text. Throws std::runtime_error with the parser's own
// message for invalid JSON or UTF-8, for a leading byte-order mark, and with a
// clear message when the top level is not an object.
Preferences analyser_preferences(const std::string& texte);

// Reads the whole file and parses it as above; also throws when the file
// cannot be read (missing, a directory, no permission).
Preferences lire_preferences(const std::filesystem::path& chemin);

// The file layout: 4-space indent, ": " after keys, member order kept,
// non-ASCII written as is, integers and decimals as held, no final line end.
// Throws std::runtime_error when a text is not valid UTF-8.
std::string texte_preferences(const Preferences& p);

// Writes through a temporary file in the target's directory renamed over the
// target, creating missing parent directories first. Throws
// std::runtime_error on failure; the previous file is then left intact.
void ecrire_preferences(const std::filesystem::path& chemin, const Preferences& p);

// The built-in record used when no preferences file can be read.
Preferences preferences_par_defaut();

}  // namespace orvanel
