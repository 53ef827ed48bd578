// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The credit line of the main window and the "À propos" text, kept together.

#include <string>

namespace orvanel::credits {

inline constexpr const char* AUTEUR = "L'équipe Orvanel";
inline constexpr const char* ETABLISSEMENT = "Pour les équipes disciplinaires des collèges et lycées";
inline constexpr const char* VILLE = "France";
inline constexpr const char* ANNEE = "2026";
inline constexpr const char* TECHNIQUE = "Écrit en C++ avec la bibliothèque graphique Qt 6";
inline constexpr const char* LICENCE =
    "Logiciel libre sous licence GNU GPL version 3 ou ultérieure (GPL-3.0-or-later), sans aucune garantie.";

// "{auteur} - {établissement} ({ville})".
std::string ligne_credits();
// The lines of an "À propos" box; the first names the window and the version,
// the last the licence.
std::string texte_a_propos(const std::string& fenetre = "Orvanel");

}  // namespace orvanel::credits
