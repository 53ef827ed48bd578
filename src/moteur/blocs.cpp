// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/blocs.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>

#include "moteur/controle.h"

namespace orvanel {

namespace {

// The excess over the blocks must be a whole 0, 1 or 2 hours; the sums are
// floating point, so representation error alone must not decide.
bool exces_admis(double total_groupes, double total_blocs) {
    return heures_egales(total_groupes, total_blocs) || heures_egales(total_groupes, total_blocs + 1.0) ||
           heures_egales(total_groupes, total_blocs + 2.0);
}

// Groups per distinct hours, not per level.
using ComptesParHeure = std::vector<std::int64_t>;

// Deals out the groups, as counts per distinct hours sorted in decreasing
// order, to the blocks in order. A block's sum is the hours of its groups
// added largest first, one group at a time, as the rule adds them.
class Repartition {
public:
    Repartition(std::vector<double> heures, std::vector<double> blocs)
        : heures_(std::move(heures)),
          blocs_(std::move(blocs)),
          // With hours above 0 a partial sum only grows, so one past the
          // block's tolerance ends that branch.
          croissant_(std::all_of(heures_.begin(), heures_.end(), [](double h) { return h > 0.0; })) {}

    bool possible(std::size_t bloc, const ComptesParHeure& reste) {
        if (bloc == blocs_.size())
            return std::all_of(reste.begin(), reste.end(), [](std::int64_t c) { return c == 0; });
        const auto plus_grand = std::find_if(reste.begin(), reste.end(), [](std::int64_t c) { return c > 0; });
        if (plus_grand == reste.end()) return false;
        const double cible = blocs_[bloc];
        // Each block in turn must be able to take the largest group left, even
        // if a later block could: that is the rule, not a shortcut.
        if (heures_[static_cast<std::size_t>(plus_grand - reste.begin())] - cible > TOLERANCE_HEURES) return false;
        // The last block takes every group left.
        if (bloc + 1 == blocs_.size()) return heures_proches(somme(reste), cible);
        if (echecs_.contains({bloc, reste})) return false;
        ComptesParHeure prise(reste.size(), 0), suite = reste;
        if (choisir(bloc, 0, 0.0, false, prise, suite)) return true;
        reserver_memoire(96 + reste.size() * sizeof(std::int64_t), "la vérification des blocs");
        echecs_.insert({bloc, reste});
        return false;
    }

private:
    // Tries every count of the hours from i on for the block, with the sum so
    // far; suite is what the later blocks get.
    bool choisir(std::size_t bloc, std::size_t i, double sous_total, bool non_vide, ComptesParHeure& prise,
                 ComptesParHeure& suite) {
        if (i == heures_.size())
            return non_vide && heures_proches(sous_total, blocs_[bloc]) && possible(bloc + 1, suite);
        const std::int64_t disponible = suite[i];
        for (std::int64_t c = 0;; ++c) {
            point_de_controle();
            prise[i] = c;
            suite[i] = disponible - c;
            if (choisir(bloc, i + 1, sous_total, non_vide || c > 0, prise, suite)) return true;
            if (c == disponible) break;
            sous_total += heures_[i];
            if (croissant_ && sous_total - blocs_[bloc] >= TOLERANCE_HEURES) break;
        }
        prise[i] = 0;
        suite[i] = disponible;
        return false;
    }

    double somme(const ComptesParHeure& comptes) const {
        double s = 0.0;
        for (std::size_t i = 0; i < comptes.size(); ++i)
            for (std::int64_t k = 0; k < comptes[i]; ++k) s += heures_[i];
        return s;
    }

    std::vector<double> heures_;
    std::vector<double> blocs_;
    bool croissant_;
    std::set<std::pair<std::size_t, ComptesParHeure>> echecs_;
};

}  // namespace

bool verifier_contrainte_blocs_rapide(const Affectation& d,
                                      const std::optional<std::vector<Nombre>>& contrainte_blocs) {
    if (!contrainte_blocs) return true;

    const JeuDeDonnees& jd = jeu();
    // Groups per distinct hours, largest first; the total in d's own order.
    std::map<double, std::int64_t, std::greater<>> par_heures;
    std::int64_t nb_groupes = 0;
    double total_groupes = 0.0;
    for (const auto& [niveau, nombre] : d) {
        if (nombre <= 0) continue;
        const double h = jd.horaire_volume.at(niveau);
        par_heures[h] += nombre;
        nb_groupes += nombre;
        for (std::int64_t k = 0; k < nombre; ++k) total_groupes += h;
    }

    double total_blocs = 0.0;
    for (const Nombre& b : *contrainte_blocs) total_blocs += b.valeur();
    if (nb_groupes == 0) return heures_egales(total_blocs, 0.0);

    if (!exces_admis(total_groupes, total_blocs)) return false;
    // With one or two groups only the totals are compared: no overtime allowed.
    if (nb_groupes <= 2) return heures_egales(total_groupes, total_blocs);

    std::vector<double> blocs;
    for (const Nombre& b : *contrainte_blocs) blocs.push_back(b.valeur());
    if (!blocs.empty() && !heures_au_plus(total_groupes, total_blocs)) {
        const double part = (total_groupes - total_blocs) / static_cast<double>(blocs.size());
        for (double& b : blocs) b += part;
    }

    std::vector<double> heures;
    ComptesParHeure comptes;
    for (const auto& [h, n] : par_heures) {
        heures.push_back(h);
        comptes.push_back(n);
    }
    return Repartition(std::move(heures), std::move(blocs)).possible(0, comptes);
}

}  // namespace orvanel
