// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A large department for the wishes' dialog: 16 teachers, 10 levels of 5
// groups of 4 h; 200 h for 16 services of 12.5 h (HSA 2), so it can be saved.

#include <string>

#include "moteur/jeu_de_donnees.h"

namespace orvanel::test {

// avec_voeux: each teacher wishes one level, one in three avoids another,
// and three criteria are weighted.
inline Preferences seize_sur_dix(bool avec_voeux) {
    const char* noms[] = {"Anne Castagnet",  "Julien Perrichon", "Sophie Vasseur",   "Thomas Albaret",
                          "Nadia Kerbrat",   "Hélène Morvan",    "Marc Delorme",     "Claire Fontanel",
                          "Yves Brunetière", "Inès Lagarde",     "Paul Ostermann",   "Léa Rivoallan",
                          "Bruno Tessier",   "Agnès Villaret",   "Karim Benslimane", "Odile Marchetti"};
    const char* niveaux[] = {"6e", "5e", "4e", "3e", "2nde", "1re spé", "1re STMG", "Tle spé", "Tle STMG", "BTS 1"};
    Preferences p = Preferences::object();
    p["niveaux"] = Preferences::array();
    for (const char* n : niveaux)
        p["niveaux"].push_back({{"nom", n}, {"heures", 4.0}, {"groupes", 5}, {"max_par_enseignant", 3}});
    p["enseignants_liste"] = Preferences::array();
    p["enseignants"] = Preferences::object();
    Preferences voeux = Preferences::object();
    for (int i = 0; i < 16; ++i) {
        p["enseignants_liste"].push_back(noms[i]);
        p["enseignants"][noms[i]] = {{"hp", "12.5"}, {"hsa", "2"}};
        voeux[noms[i]][niveaux[i % 10]] = "souhaité";
        if (i % 3 == 0) voeux[noms[i]][niveaux[(i + 4) % 10]] = "à éviter";
    }
    if (avec_voeux) {
        p["voeux"] = voeux;
        p["criteres"] = {
            {"voeux", 2}, {"hsa", 1}, {"niveaux", 1}, {"continuite", 0}, {"moins_bien_servi_d_abord", false}};
    }
    return p;
}

}  // namespace orvanel::test
