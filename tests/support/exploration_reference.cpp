// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "exploration_reference.h"

#include <algorithm>
#include <functional>
#include <map>

#include "moteur/combinaisons.h"

namespace orvanel::test {

// Builds allocations one teacher at a time and keeps those whose totals match d.effectifs for
// every level. Teachers are first sorted by an estimate of their number of combinations, fewest
// first, to keep the tree narrow near its root. explorer then recurses through the callback of
// generer_combinaisons_enseignant, with partielle shared by all depths and the running totals
// passed down.
std::set<CleSolution> exploration_reference(const ContraintesUtilisateur& contraintes_utilisateur,
                                            const NiveauxSouhaites& niveaux_souhaites,
                                            const NbNiveauxMax& nb_niveaux_max,
                                            const std::optional<std::vector<std::string>>& enseignants_liste) {
    const JeuDeDonnees& d = jeu();
    const std::vector<std::string> liste = enseignants_liste ? *enseignants_liste : d.enseignants;

    std::map<std::string, std::vector<std::int64_t>> nb_groupes_par_enseignant;
    for (const std::string& e : liste) nb_groupes_par_enseignant[e] = get_nb_groupes_possibles(e);

    std::map<std::string, long double> total_combos;
    for (const std::string& e : liste) {
        // Floating point because the products can outgrow an integer; the value only serves to
        // sort, so rounding cannot change the solutions.
        long double total = 0;
        for (std::int64_t g : nb_groupes_par_enseignant[e]) {
            std::vector<std::string> autorises;
            for (const std::string& niveau : d.niveaux) {
                const ContrainteNiveau& c = contraintes_utilisateur.at(e).at(niveau);
                // No max, or a positive one, leaves the level open; a max of 0 closes it.
                if (!c.max || *c.max > 0) autorises.push_back(niveau);
            }
            // Otherwise the empty product would count as 1.
            if (autorises.empty()) continue;
            long double produit = 1;
            for (const std::string& niveau : autorises) {
                auto it = d.max_par_enseignant.find(niveau);
                std::int64_t borne = it == d.max_par_enseignant.end() ? MAX_PAR_ENSEIGNANT_DEFAUT : it->second;
                const ContrainteNiveau& c = contraintes_utilisateur.at(e).at(niveau);
                if (c.max) borne = std::min(borne, *c.max);
                // Each level counts its values from 0 to its cap independently: with g = 3, caps
                // of 2 and 5 give 3 * 4 = 12.
                produit *= static_cast<long double>(std::min(g, borne) + 1);
            }
            total += produit;
        }
        total_combos[e] = total;
    }

    std::vector<std::string> ordre_enseignants = liste;
    // Stable, so teachers with equal estimates keep their order in liste.
    std::stable_sort(ordre_enseignants.begin(), ordre_enseignants.end(),
                     [&](const std::string& a, const std::string& b) { return total_combos[a] < total_combos[b]; });

    std::set<CleSolution> solutions_set;
    Solution partielle;
    std::function<void(std::size_t, const std::map<std::string, std::int64_t>&)> explorer =
        [&](std::size_t index, const std::map<std::string, std::int64_t>& totaux) {
            if (index == ordre_enseignants.size()) {
                // The pruning below only stops totals from going over, so those that fall short
                // are rejected here.
                for (const std::string& niveau : d.niveaux)
                    if (totaux.at(niveau) != d.effectifs.at(niveau)) return;
                // The key is built with liste, not the sorted order, so it does not depend on the
                // estimates.
                solutions_set.insert(solution_to_tuple(partielle, liste));
                return;
            }
            const std::string& e = ordre_enseignants[index];
            for (std::int64_t g : nb_groupes_par_enseignant[e]) {
                generer_combinaisons_enseignant(
                    e, g, contraintes_utilisateur, nb_niveaux_max.at(e), [&](const Affectation& combo) {
                        const std::optional<std::string>& souhait = niveaux_souhaites.at(e);
                        if (souhait && groupes_de(combo, *souhait) < 1) return;
                        for (const std::string& niveau : d.niveaux)
                            if (totaux.at(niveau) + groupes_de(combo, niveau) > d.effectifs.at(niveau)) return;
                        std::map<std::string, std::int64_t> nouveaux = totaux;
                        for (const std::string& niveau : d.niveaux) nouveaux[niveau] += groupes_de(combo, niveau);
                        partielle[e] = combo;
                        explorer(index + 1, nouveaux);
                        // Undoes the assignment before the next combination; nouveaux needs no
                        // undo, being a fresh copy each time.
                        partielle.erase(e);
                    });
            }
        };
    std::map<std::string, std::int64_t> zeros;
    // Every level needs an entry, since totaux.at throws on a missing one.
    for (const std::string& niveau : d.niveaux) zeros[niveau] = 0;
    explorer(0, zeros);
    return solutions_set;
}

}  // namespace orvanel::test
