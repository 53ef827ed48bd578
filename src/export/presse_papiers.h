// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text that "📋 Copier" puts on the clipboard for one solution.

#include <string>
#include <vector>

#include "moteur/jeu_de_donnees.h"
#include "moteur/service.h"

namespace orvanel {

// A heading ("{etablissement} - {matiere} - Solution", the empty parts left
// out) and an empty line, the column line, 60 hyphens, then one line per
// teacher of enseignants: name, the count of each level of niveaux (0 when
// missing), the total hours with one decimal and "h", the number of levels
// used; fields separated by TABs, every line ended by '\n'. The total hours
// read jeu() (texte_heures_et_service).
// The hours taught as a table cell shows them ("17.5h"), followed by the
// service when the rule sets a weighting ("17.5h (18.0h pondérées)").
std::string texte_heures_et_service(const RegleService& regle, const Affectation& grp);

std::string texte_presse_papiers(const Solution& solution, const std::vector<std::string>& enseignants,
                                 const std::vector<std::string>& niveaux, const std::string& etablissement,
                                 const std::string& matiere);

}  // namespace orvanel
