// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/synthese.h"

#include <algorithm>
#include <cmath>

#include "export/commun.h"
#include "moteur/nombres.h"

namespace orvanel {

namespace {

// n / total rounded to the nearest multiple of 1 / echelle, in those units.
mpz_class arrondi(const mpz_class& n, const mpz_class& total, unsigned long echelle) {
    // Adding half of the divisor before an integer division rounds to the nearest, halves going
    // up, without any floating point: 2 out of 3 in hundredths is (400 + 3) / 6 = 67. It expects n
    // >= 0 and total > 0; the callers rule out a zero total first.
    return (2 * n * echelle + total) / (2 * total);
}

// The shares of the counts of v that occur, after the range.
std::string repartition(const std::vector<mpz_class>& v, const mpz_class& total) {
    // -1 means that no count with a solution has been met yet; it stays so when v is empty or all
    // zeros, and the text is then empty.
    std::int64_t premier = -1, dernier = -1;
    for (std::size_t k = 0; k < v.size(); ++k)
        if (v[k] != 0) {
            if (premier < 0) premier = static_cast<std::int64_t>(k);
            dernier = static_cast<std::int64_t>(k);
        }
    if (premier < 0) return "";
    if (premier == dernier) return std::to_string(premier) + " 🔒";
    std::string texte = std::to_string(premier) + "–" + std::to_string(dernier);
    // The range may have holes, so only the counts that occur are listed: {0, 0, 4, 0, 6} out of
    // 10 gives "2–4 · 2 : 40 % · 4 : 60 %".
    for (std::size_t k = 0; k < v.size(); ++k)
        if (v[k] != 0) texte += " · " + std::to_string(k) + " : " + texte_part(v[k], total);
    return texte;
}

}  // namespace

std::string texte_part(const mpz_class& n, const mpz_class& total) {
    if (total <= 0) return "";
    const mpz_class p = arrondi(n, total, 100);
    // 1 out of 1000 rounds to 0 and 999 out of 1000 to 100, which would read as never and as in
    // every solution; both are shown as bounds instead. 5 out of 1000 already rounds up to "1 %".
    if (p == 0 && n > 0) return "< 1 %";
    if (p == 100 && n < total) return "> 99 %";
    return p.get_str() + " %";
}

std::string texte_cellule_niveau(const MargesEnseignant& m, std::size_t niveau, const mpz_class& total) {
    if (niveau >= m.par_niveau.size()) return "";
    return repartition(m.par_niveau[niveau], total);
}

std::string texte_heures(const MargesEnseignant& m) {
    if (m.par_heures.empty()) return "";
    // The bounds are the first and the last entries, which relies on par_heures being in ascending
    // order of hours.
    const std::string bas = une_decimale(m.par_heures.front().first) + "h";
    if (m.par_heures.size() == 1) return bas + " 🔒";
    return bas + "–" + une_decimale(m.par_heures.back().first) + "h";
}

namespace {

// Counts and names are matched by position, and the shorter of the two lists sets the end.
Affectation affectation_de(const std::vector<std::int64_t>& comptes, const std::vector<std::string>& niveaux) {
    Affectation grp;
    for (std::size_t l = 0; l < comptes.size() && l < niveaux.size(); ++l) grp.emplace_back(niveaux[l], comptes[l]);
    return grp;
}

}  // namespace

std::string texte_service(const MargesEnseignant& m, const std::vector<std::string>& niveaux,
                          const RegleService& regle) {
    if (!regle.active() || m.par_affectation.empty()) return "";
    // Starting from the infinities lets the first service set both bounds. The test above
    // guarantees at least one entry, so neither infinity reaches the text.
    double bas = INFINITY, haut = -INFINITY;
    for (const auto& [comptes, n] : m.par_affectation) {
        const double s = service_pondere(regle, affectation_de(comptes, niveaux));
        bas = std::min(bas, s);
        haut = std::max(haut, s);
    }
    // The services are sums of doubles, so they are compared with heures_egales rather than ==;
    // otherwise a tiny difference would print a range with the same figure twice.
    if (heures_egales(bas, haut)) return " (" + une_decimale(bas) + "h pondérées)";
    return " (" + une_decimale(bas) + "h–" + une_decimale(haut) + "h pondérées)";
}

std::optional<double> hsa_inevitables(const MargesEnseignant& m, const std::vector<std::string>& niveaux,
                                      const RegleService& regle, const Horaire& horaire) {
    std::optional<double> moins;
    for (const auto& [comptes, n] : m.par_affectation) {
        // An allocation that no solution uses must not lower the minimum.
        if (n == 0) continue;
        const double s = service_pondere(regle, affectation_de(comptes, niveaux));
        // A service that heures_au_plus accepts counts as exactly 0, so neither a negative margin
        // nor a rounding residue enters the minimum. With HP at 18, services of 18.5 and 19.1 give
        // 0.5 and 1.1, and the result is 0.5.
        const double au_dessus = heures_au_plus(s, horaire.hp) ? 0.0 : s - horaire.hp;
        moins = moins ? std::min(*moins, au_dessus) : au_dessus;
    }
    return moins;
}

std::string texte_hsa_inevitables(double hsa) {
    if (heures_au_plus(hsa, 0.0)) return "aucune HSA n'est nécessaire";
    return "HSA inévitables : au moins " + une_decimale(hsa) + "h dans toutes les répartitions";
}

std::string lignes_hsa_inevitables(const Synthese& synthese) {
    const RegleService regle(jeu());
    if (!regle.active()) return "";
    std::string texte;
    for (const MargesEnseignant& m : synthese.enseignants) {
        const Enseignant* e = jeu().enseignant(m.nom);
        // HP comes from the teacher's record, so without one there is nothing to compare the
        // service with.
        if (e == nullptr) continue;
        if (const auto hsa = hsa_inevitables(m, synthese.niveaux, regle, e->horaire))
            texte += m.nom + " : " + texte_hsa_inevitables(*hsa) + "\n";
    }
    return texte;
}

std::string texte_nb_niveaux(const MargesEnseignant& m, const mpz_class& total) {
    return repartition(m.par_nb_niveaux, total);
}

std::string texte_synthese(const Synthese& synthese) {
    std::string texte = "Synthèse des " + synthese.total.get_str() + " solution(s)\n";
    if (synthese.total == 0) return texte;
    texte += "\nEnseignant";
    for (const std::string& niveau : synthese.niveaux) texte += "\t" + niveau;
    texte += "\tHeures\tNbNiv\n";
    const RegleService regle(jeu());
    for (const MargesEnseignant& m : synthese.enseignants) {
        texte += m.nom;
        // Each level adds its TAB even when its cell is empty, which keeps the fields under their
        // headings.
        for (std::size_t l = 0; l < synthese.niveaux.size(); ++l)
            texte += "\t" + texte_cellule_niveau(m, l, synthese.total);
        // The weighted service joins the hours in the same field, so the number of columns does
        // not depend on the weighting.
        texte += "\t" + texte_heures(m) + texte_service(m, synthese.niveaux, regle) + "\t" +
                 texte_nb_niveaux(m, synthese.total) + "\n";
    }
    return texte;
}

void ecrire_synthese_csv(std::ostream& sortie, const Synthese& synthese) {
    // The byte-order mark is a literal of its own: a hexadecimal escape takes in every hexadecimal
    // digit that follows, and the E of Enseignant is one.
    sortie << "\xEF\xBB\xBF"
           << "Enseignant,Niveau,Groupes,Solutions,Part\r\n";
    if (synthese.total == 0) return;
    for (const MargesEnseignant& m : synthese.enseignants)
        for (std::size_t l = 0; l < synthese.niveaux.size() && l < m.par_niveau.size(); ++l)
            for (std::size_t k = 0; k < m.par_niveau[l].size(); ++k) {
                const mpz_class& n = m.par_niveau[l][k];
                if (n == 0) continue;
                std::string part = arrondi(n, synthese.total, 1000000).get_str();
                // The share is a whole number of millionths, padded to seven digits so that one is
                // left before the point: 1 out of 3 gives 333333, then 0333333, then 0.333333. A
                // count found in every solution gives 1.000000.
                part.insert(0, part.size() < 7 ? 7 - part.size() : 0, '0');
                part.insert(part.size() - 6, ".");
                sortie << detail::cellule_csv(m.nom) << ',' << detail::cellule_csv(synthese.niveaux[l]) << ',' << k
                       << ',' << n.get_str() << ',' << part << "\r\n";
            }
}

void sauvegarder_synthese_csv(const Synthese& synthese, const std::filesystem::path& chemin) {
    detail::ecrire_fichier(chemin, [&](std::ostream& o) { ecrire_synthese_csv(o, synthese); });
}

}  // namespace orvanel
