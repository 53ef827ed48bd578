// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/listes_enseignants.h"

#include <algorithm>

#include "moteur/controle.h"
#include "moteur/entrees_lues.h"
#include "moteur/nombres.h"

namespace orvanel {

// Prepares what a search works on: each teacher's allocations, sorted and without repeats, then
// the bounds drawn from them. listes_de_la_recherche fills the level data, then lists the teachers
// in name order, and gives up at the first sign that nothing can be placed. etendue_de reduces one
// teacher's list to its smallest and largest takings. Coupes adds these up from the last teacher
// back to the first, so that admettent can reject a remainder with a few comparisons.
std::optional<ListesEnseignants> listes_de_la_recherche(
    const ContraintesUtilisateur& cu, const NiveauxSouhaites& ns, const NbNiveauxMax& nnm,
    const std::optional<std::vector<std::string>>& enseignants_liste, ControleRecherche& controle, bool avancer) {
    const JeuDeDonnees& jd = jeu();
    // The count and the fallback both need the lists: they may take the
    // request's margin too. A stop at that deadline says what could not be
    // done, and its size.
    const std::size_t nb_enseignants = enseignants_liste ? enseignants_liste->size() : jd.enseignants.size();
    controle.definir_phase("La préparation des répartitions de " + nombre_en_milliers(nb_enseignants) +
                               " enseignant(s) sur " + nombre_en_milliers(jd.niveaux.size()) + " niveau(x)",
                           MARGE_APRES_ECHEANCE);
    const std::optional<EnseignantsRecherche> places = enseignants_de_la_recherche(cu, ns, nnm, enseignants_liste);
    if (!places) return std::nullopt;
    const std::vector<std::string>& liste = places->liste;

    ListesEnseignants l;
    l.niveaux = jd.niveaux;
    for (const std::string& niveau : jd.niveaux) {
        l.heures.push_back(jd.horaire_volume.at(niveau));
        l.effectifs.push_back(jd.effectifs.at(niveau));
    }
    // Tested before the counts are summed or passed to affectations_de, so both work on counts of
    // zero or more.
    if (std::any_of(l.effectifs.begin(), l.effectifs.end(), [](std::int64_t e) { return e < 0; })) return std::nullopt;
    for (const std::int64_t e : l.effectifs) l.total_groupes = somme_saturee(l.total_groupes, e);

    std::vector<std::size_t> canonique(liste.size());
    for (std::size_t i = 0; i < canonique.size(); ++i) canonique[i] = i;
    // Indices are sorted rather than names because places->possibles follows the order of liste:
    // for the names B, A the result is 1, 0, and each name still finds its own entry.
    std::sort(canonique.begin(), canonique.end(), [&](std::size_t a, std::size_t b) { return liste[a] < liste[b]; });
    for (std::size_t k = 0; k < canonique.size(); ++k) {
        if (avancer)
            controle.avancer(PART_ENUMERATION * static_cast<double>(k) / static_cast<double>(canonique.size()));
        const std::string& nom = liste[canonique[k]];
        std::vector<Comptes> siennes =
            affectations_de(nom, places->possibles[canonique[k]], cu, nnm.at(nom), ns.at(nom), l.effectifs);
        // The comparison calls controle.point() so that a long sort can still be interrupted.
        std::sort(siennes.begin(), siennes.end(), [&](const Comptes& a, const Comptes& b) {
            controle.point();
            return a < b;
        });
        // std::unique removes only neighbours that are equal, hence the sort first. A repeated
        // allocation would make the same solution count twice.
        siennes.erase(std::unique(siennes.begin(), siennes.end()), siennes.end());
        if (siennes.empty()) return std::nullopt;
        l.enseignants.push_back(nom);
        l.affectations.push_back(std::move(siennes));
    }
    return l;
}

EtendueEnseignant etendue_de(const std::vector<Comptes>& affectations) {
    EtendueEnseignant e;
    // front() needs at least one allocation; listes_de_la_recherche never keeps an empty list.
    e.min = affectations.front();
    e.max = affectations.front();
    // Starts at the top because the default 0 would win each std::min below.
    e.groupes_min = INT64_MAX;
    for (const Comptes& a : affectations) {
        point_de_controle();
        std::int64_t g = 0;
        for (std::size_t l = 0; l < a.size(); ++l) {
            // Totals are taken per allocation, which is tighter than adding the level bounds:
            // {1,2} and {3,0} give min {1,0} and max {3,2}, yet both totals are 3.
            g = somme_saturee(g, a[l]);
            e.min[l] = std::min(e.min[l], a[l]);
            e.max[l] = std::max(e.max[l], a[l]);
        }
        e.groupes_min = std::min(e.groupes_min, g);
        e.groupes_max = std::max(e.groupes_max, g);
    }
    return e;
}

Coupes::Coupes(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs) {
    const std::size_t nb = affectations.size(), nl = effectifs.size();
    somme_min.assign(nb + 1, 0);
    somme_max.assign(nb + 1, 0);
    plancher.assign(nb + 1, Comptes(nl, 0));
    plafond.assign(nb + 1, Comptes(nl, 0));
    // Runs backwards since row t builds on row t + 1; row nb stays at zero, as no teacher is left
    // to take anything.
    for (std::size_t t = nb; t-- > 0;) {
        const EtendueEnseignant e = etendue_de(affectations[t]);
        somme_min[t] = somme_saturee(somme_min[t + 1], e.groupes_min);
        somme_max[t] = somme_saturee(somme_max[t + 1], e.groupes_max);
        for (std::size_t l = 0; l < nl; ++l) {
            plancher[t][l] = std::min(effectifs[l], somme_saturee(plancher[t + 1][l], e.min[l]));
            // With 5 groups of a level, 4 as the ceiling of the later teachers and 3 as this
            // teacher's maximum, the sum 7 is capped to 5.
            plafond[t][l] = std::min(effectifs[l], somme_saturee(plafond[t + 1][l], e.max[l]));
        }
    }
}

bool Coupes::admettent(std::size_t t, const Comptes& reste, std::int64_t somme) const {
    // somme must be the sum of reste; it is passed in and not checked here.
    if (somme < somme_min[t] || somme > somme_max[t]) return false;
    for (std::size_t l = 0; l < reste.size(); ++l)
        if (reste[l] < plancher[t][l] || reste[l] > plafond[t][l]) return false;
    // True does not promise a completion, since levels are tested one by one. For a last teacher
    // with {1,2} or {3,0} and effectifs {3,2}, the remainder {2,1} passes although neither
    // allocation matches it.
    return true;
}

}  // namespace orvanel
