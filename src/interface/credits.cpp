// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/credits.h"

#include "orvanel_version.h"

namespace orvanel::credits {

// Joins the constants of credits.h into the texts shown; each sum starts from a std::string,
// because two plain C strings cannot be added with +.
std::string ligne_credits() { return std::string(AUTEUR) + " - " + ETABLISSEMENT + " (" + VILLE + ")"; }

std::string texte_a_propos(const std::string& fenetre) {
    return fenetre + " - v" + VERSION + "\n\nDéveloppé par " + AUTEUR + "\n" + ETABLISSEMENT + " - " + VILLE + "\n" +
           ANNEE + "\n\n" + TECHNIQUE + "\n\n" + LICENCE;
}

}  // namespace orvanel::credits
