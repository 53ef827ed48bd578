// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/proposition.h"

#include <algorithm>
#include <stdexcept>

#include "export/commun.h"
#include "moteur/nombres.h"
#include "moteur/secours.h"
#include "moteur/service.h"

namespace orvanel {

namespace {

// Assembles the data of a proposal: first the header texts, then a row per teacher of the
// solution, then the overview grid. The grid and the shared choices come from the synthesis when
// there is one, and are otherwise replaced by a text saying it is unavailable. The overload taking
// an index only checks it, fetches the solution and words its label before handing over to the
// other.
std::string groupes(std::int64_t k) { return k == 1 ? "1 groupe" : std::to_string(k) + " groupes"; }

// "a", "a et b", "a, b et c".
std::string enumeration(const std::vector<std::string>& parts) {
    std::string r;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before each part but the first, and " et " before the last: three
        // parts give "a, b et c", two give "a et b", and one stands alone.
        if (i > 0) r += i + 1 == parts.size() ? " et " : ", ";
        r += parts[i];
    }
    return r;
}

// Returns the first record bearing this name, skipping null entries, or nullptr when there is
// none. The pointer is borrowed from d, so it must not outlive the data set.
const Enseignant* fiche(const JeuDeDonnees& d, const std::string& nom) {
    for (const auto& e : d.enseignants_data)
        if (e && e->nom == nom) return e.get();
    return nullptr;
}

}  // namespace

double ouverture_cellule(const MargesEnseignant& m, std::size_t niveau, const mpz_class& total) {
    // The total is checked here because it is the divisor below; a settled cell is closed whatever
    // its counts.
    if (niveau >= m.par_niveau.size() || total <= 0 || m.valeur_forcee(niveau)) return 0.0;
    const auto& v = m.par_niveau[niveau];
    const mpz_class plus_frequent = *std::max_element(v.begin(), v.end());
    // With 120 solutions of which 90 share the most frequent count, the result is 1 - 90/120 =
    // 0.25. The big integers are divided as a fraction, so they are not rounded to doubles
    // beforehand.
    return 1.0 - mpq_class(plus_frequent, total).get_d();
}

std::string phrase_choix_communs(const MargesEnseignant& m, const std::vector<std::string>& niveaux) {
    std::vector<std::string> parts;
    bool premier_zero = true;
    // The position l serves both m and niveaux, so niveaux must be in the order of the synthesis.
    for (std::size_t l = 0; l < niveaux.size(); ++l) {
        const std::optional<std::int64_t> k = m.valeur_forcee(l);
        if (!k) continue;
        if (*k > 0) {
            parts.push_back(groupes(*k) + " de " + niveaux[l]);
        } else {
            // Only the first level at zero spells out the word "groupe": two such levels give
            // "aucun groupe de 4e et aucun de 3e".
            parts.push_back((premier_zero ? "aucun groupe de " : "aucun de ") + niveaux[l]);
            premier_zero = false;
        }
    }
    if (parts.empty()) return m.nom + " : aucun choix commun à toutes les répartitions.";
    return m.nom + " : " + enumeration(parts) + " dans toutes les répartitions.";
}

Proposition construire_proposition(const ListeSolutions& solutions, const std::optional<Synthese>& synthese,
                                   const mpz_class& index, const std::string& etablissement, const std::string& matiere,
                                   const DateHeure& date) {
    const std::string numero = mpz_class(index + 1).get_str();
    // The check comes before solution(index) is called; the message uses the number counted from
    // 1, so index 120 in a list of 120 reports "Solution 121 absente".
    if (solutions.taille() <= index) throw std::out_of_range("Solution " + numero + " absente");
    return construire_proposition(solutions, synthese, solutions.solution(index),
                                  "Solution " + numero + " sur " + texte_nombre_solutions(solutions), etablissement,
                                  matiere, date);
}

Proposition construire_proposition(const ListeSolutions& solutions, const std::optional<Synthese>& synthese,
                                   const Solution& solution, std::string libelle, const std::string& etablissement,
                                   const std::string& matiere, const DateHeure& date) {
    const JeuDeDonnees& d = jeu();
    Proposition p;
    p.titre = "Proposition de répartition";
    p.etablissement = etablissement;
    p.matiere = matiere;
    // The first ten characters of "15/03/2026 14:30:05" are the day alone.
    p.date = date_rapport(date).substr(0, 10);
    p.solution = std::move(libelle);
    // Solutions found out of canonical order may come without an estimate.
    const bool estimee = solutions.estimation() || solutions.premieres_en_ordre();
    // From the most certain wording to the least: the list's own exact count, then an exact count
    // obtained separately, then a labelled estimate, and last the plain text of the list.
    p.nombre = solutions.exacte() ? texte_nombre_solutions(solutions) + " répartition(s) admissible(s)"
               : solutions.compte_exact()
                   ? solutions.compte_exact()->get_str() + " répartitions admissibles (compte exact)"
               : estimee ? "Répartitions admissibles (estimation) : " + texte_nombre_solutions(solutions)
                         : "Répartitions admissibles : " + texte_nombre_solutions(solutions);
    p.niveaux = d.niveaux;

    const RegleService regle(d);
    for (const std::string& nom : d.enseignants) {
        auto it = solution.find(nom);
        // A teacher absent from the solution gets no row at all, so lignes can be shorter than the
        // list of teachers.
        if (it == solution.end()) continue;
        LigneProposition ligne;
        ligne.enseignant = nom;
        for (const std::string& niveau : d.niveaux) ligne.groupes.push_back(groupes_de(it->second, niveau));
        ligne.heures = une_decimale(total_heures(it->second)) + "h";
        // Overtime is counted on the service, weighted when a weighting is set.
        const double service = service_pondere(regle, it->second);
        if (const Enseignant* e = fiche(d, nom)) {
            ligne.service = detail::horaire_rapport(*e);
            // The comparison uses the weighted service: 19.0 against an HP of 18 gives "1.0h".
            // Without a record both service and heures_sup stay empty.
            if (!heures_au_plus(service, e->horaire.hp)) ligne.heures_sup = une_decimale(service - e->horaire.hp) + "h";
        }
        p.lignes.push_back(std::move(ligne));
    }

    if (!synthese) {
        p.apercu_absent = TEXTE_SYNTHESE_INDISPONIBLE;
        return p;
    }
    // Going through p.lignes rather than the synthesis keeps the grid's rows aligned with the
    // allocation, and p.niveaux does the same for its columns.
    for (const LigneProposition& ligne : p.lignes) {
        std::vector<CaseApercu> rang;
        const MargesEnseignant* m = synthese->enseignant(ligne.enseignant);
        for (const std::string& niveau : p.niveaux) {
            CaseApercu c;
            // The level is looked up by name, as its position in the synthesis is what
            // valeur_forcee and etendue expect. A level not found gives the size of the list,
            // which the next test turns into a blank cell.
            const auto l = static_cast<std::size_t>(
                std::find(synthese->niveaux.begin(), synthese->niveaux.end(), niveau) - synthese->niveaux.begin());
            if (m != nullptr && l < synthese->niveaux.size()) {
                if (const auto k = m->valeur_forcee(l)) {
                    c.texte = std::to_string(*k);
                    c.forcee = true;
                } else if (const auto e = m->etendue(l)) {
                    c.texte = std::to_string(e->first) + "–" + std::to_string(e->second);
                    c.ouverture = ouverture_cellule(*m, l, synthese->total);
                }
            }
            rang.push_back(std::move(c));
        }
        p.apercu.push_back(std::move(rang));
        // The levels passed are those of the synthesis, not p.niveaux, because the sentence reads
        // them by position. A teacher unknown to the synthesis has blank cells and no sentence, so
        // choix_communs is not indexed like lignes.
        if (m != nullptr) p.choix_communs.push_back(phrase_choix_communs(*m, synthese->niveaux));
    }
    return p;
}

}  // namespace orvanel
