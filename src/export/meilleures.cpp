// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/meilleures.h"

namespace orvanel {

namespace {
// Turns the results of a ranking into French text. The header and the class list both go through
// texte_score and repartitions, so a score and its count read the same in each. The best solution
// found has its own function, since its score may come with a gap to the optimum. The wishes of a
// solution are put together teacher by teacher from texte_voeux_enseignant.
std::string repartitions(const mpz_class& n) { return n.get_str() + (n == 1 ? " répartition" : " répartitions"); }
}  // namespace

std::string texte_score(const ClasseScore& c, bool moins_bien_servi_d_abord) {
    std::string t = std::to_string(c.score);
    if (moins_bien_servi_d_abord) t += " (moins bien servi : " + std::to_string(c.moins_bien_servi) + ")";
    return t;
}

std::string texte_entete_meilleures(const MeilleuresSolutions& m) {
    if (m.classes().empty()) return "Aucune répartition à classer";
    // The header takes the front class as the best one, so it relies on classes() being ordered
    // best first.
    const ClasseScore& c = m.classes().front();
    return "Meilleur score " + texte_score(c, m.moins_bien_servi_d_abord()) + " : " + repartitions(c.nombre) + " sur " +
           m.total().get_str();
}

std::string texte_meilleure_trouvee(const MeilleureTrouvee& m) {
    if (!m.solution) return "Aucune répartition trouvée";
    const auto points = [](std::int64_t n) { return std::to_string(n) + (n == 1 ? " point" : " points"); };
    const std::optional<std::int64_t> ecart = m.ecart();
    const bool sans_borne = m.borne == MeilleureTrouvee::SANS_BORNE;
    std::string distance;
    // A known gap is tested first: 0 gives "optimale", and 3 gives "au plus 3 points sous
    // l'optimum". Without a gap, SANS_BORNE must be ruled out before borne_moins_bien_servi is
    // printed as a limit.
    if (ecart)
        distance = *ecart == 0 ? "optimale"
                   : m.moins_bien_servi_d_abord
                       ? "moins bien servi optimal, score au plus " + points(*ecart) + " sous l'optimum"
                       : "au plus " + points(*ecart) + " sous l'optimum";
    else if (sans_borne)
        distance = "écart à l'optimum inconnu";
    else
        distance = "le moins bien servi pourrait obtenir jusqu'à " + std::to_string(m.borne_moins_bien_servi) +
                   " ; écart de score à l'optimum inconnu";
    if (!m.moins_bien_servi_d_abord)
        return "Meilleure trouvée : score " + std::to_string(m.score) + " (" + distance + ")";
    return "Meilleure trouvée : score " + std::to_string(m.score) +
           ", moins bien servi : " + std::to_string(m.moins_bien_servi) + " (" + distance + ")";
}

std::string texte_classes(const MeilleuresSolutions& m) {
    std::string t;
    for (const ClasseScore& c : m.classes())
        t += "Score " + texte_score(c, m.moins_bien_servi_d_abord()) + " : " + repartitions(c.nombre) + "\n";
    return t;
}

std::string texte_voeux_enseignant(const std::string& enseignant, const Affectation& grp, const Criteres& c) {
    std::string ligne;
    for (const auto& [niveau, g] : grp) {
        // The loop follows the entries of grp, so a wish about a level with no entry there yields
        // no mark, even an unmet one.
        const Voeu v = c.voeu(enseignant, niveau);
        if (v == Voeu::neutre) continue;
        // The two tests must agree: a wished level with 0 groups gives true == false, hence ✗,
        // while an avoided level with 0 groups gives false == false, hence ✔.
        const bool tenu = (v == Voeu::souhaite) == (g > 0);
        ligne += std::string(ligne.empty() ? "" : ", ") + (tenu ? "✔ " : "✗ ") + niveau;
    }
    return ligne;
}

std::string texte_voeux_solution(const Solution& s, const Criteres& c) {
    std::string t;
    for (const auto& [enseignant, grp] : s)
        if (const std::string ligne = texte_voeux_enseignant(enseignant, grp, c); !ligne.empty())
            t += enseignant + " : " + ligne + "\n";
    return t;
}

}  // namespace orvanel
