// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/presse_papiers.h"

namespace orvanel {

// Builds the tab-separated table of one solution for pasting elsewhere. texte_presse_papiers
// writes the heading and then a line per teacher, whose hours cell comes from
// texte_heures_et_service. The weighting rule is read from jeu() once per call and shared by the
// lines.
std::string texte_heures_et_service(const RegleService& regle, const Affectation& grp) {
    const std::string heures = une_decimale(total_heures(grp)) + "h";
    if (!regle.active()) return heures;
    return heures + " (" + une_decimale(service_pondere(regle, grp)) + "h pondérées)";
}

std::string texte_presse_papiers(const Solution& solution, const std::vector<std::string>& enseignants,
                                 const std::vector<std::string>& niveaux, const std::string& etablissement,
                                 const std::string& matiere) {
    std::string texte;
    if (!etablissement.empty()) texte += etablissement + " - ";
    if (!matiere.empty()) texte += matiere + " - ";
    texte += "Solution\n\n";

    texte += "Enseignant\t";
    for (std::size_t i = 0; i < niveaux.size(); ++i) {
        if (i > 0) texte += '\t';
        texte += niveaux[i];
    }
    texte += "\tTotal\tNbNiv\n";
    texte += std::string(60, '-') + "\n";

    // An empty allocation that outlives the loop, so grp can refer to it for a teacher absent from
    // the solution, who then gets zeros.
    static const Affectation aucune;
    const RegleService regle(jeu());
    for (const std::string& nom : enseignants) {
        auto it = solution.find(nom);
        const Affectation& grp = it == solution.end() ? aucune : it->second;
        texte += nom + "\t";
        // Each count brings its own trailing TAB, so the hours follow without another separator.
        for (const std::string& niveau : niveaux) texte += std::to_string(groupes_de(grp, niveau)) + "\t";
        texte += texte_heures_et_service(regle, grp) + "\t" + std::to_string(nb_niveaux_utilises(grp)) + "\n";
    }
    return texte;
}

}  // namespace orvanel
