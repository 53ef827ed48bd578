// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "partition_reference.h"

#include <algorithm>
#include <functional>

namespace orvanel::test {

namespace {

// The excess over the blocks must be a whole 0, 1 or 2 hours; the sums are
// floating point, so representation error alone must not decide.
bool exces_admis(double total_groupes, double total_blocs) {
    return heures_egales(total_groupes, total_blocs) || heures_egales(total_groupes, total_blocs + 1.0) ||
           heures_egales(total_groupes, total_blocs + 2.0);
}

}  // namespace

bool peut_partitionner(const std::vector<double>& groupes, const std::vector<std::size_t>& indices,
                       const std::vector<double>& blocs_restants, MemoPartition& memo) {
    auto cle = std::make_pair(indices, blocs_restants);
    if (auto it = memo.find(cle); it != memo.end()) return it->second;
    if (blocs_restants.empty()) return indices.empty();
    if (indices.empty()) return false;

    const double cible = blocs_restants.front();
    // Each block in turn must be able to take the largest group left, even if
    // a later block could: that is the rule, not a shortcut.
    if (groupes[indices.front()] - cible > TOLERANCE_HEURES) return memo[cle] = false;

    const std::vector<double> blocs_suivants(blocs_restants.begin() + 1, blocs_restants.end());
    const std::size_t m = indices.size();
    std::vector<std::size_t> choix;
    std::vector<std::size_t> reste;
    for (std::size_t r = 1; r <= m; ++r) {
        choix.resize(r);
        for (std::size_t k = 0; k < r; ++k) choix[k] = k;
        while (true) {
            double somme = 0.0;
            for (std::size_t k : choix) somme += groupes[indices[k]];
            if (heures_proches(somme, cible)) {
                reste.clear();
                for (std::size_t p = 0, k = 0; p < m; ++p) {
                    if (k < r && choix[k] == p)
                        ++k;
                    else
                        reste.push_back(indices[p]);
                }
                if (peut_partitionner(groupes, reste, blocs_suivants, memo)) return memo[cle] = true;
            }
            // Next subset of size r in lexicographic order.
            std::size_t k = r;
            while (k > 0 && choix[k - 1] == m - r + k - 1) --k;
            if (k == 0) break;
            ++choix[k - 1];
            for (std::size_t j = k; j < r; ++j) choix[j] = choix[j - 1] + 1;
        }
    }
    return memo[cle] = false;
}

bool verifier_blocs_reference(const Affectation& d, const std::optional<std::vector<Nombre>>& contrainte_blocs) {
    if (!contrainte_blocs) return true;

    const JeuDeDonnees& jd = jeu();
    std::vector<double> groupes;
    for (const auto& [niveau, nombre] : d)
        for (std::int64_t k = 0; k < nombre; ++k) groupes.push_back(jd.horaire_volume.at(niveau));

    double total_blocs = 0.0;
    for (const Nombre& b : *contrainte_blocs) total_blocs += b.valeur();
    if (groupes.empty()) return heures_egales(total_blocs, 0.0);

    double total_groupes = 0.0;
    for (double h : groupes) total_groupes += h;
    if (!exces_admis(total_groupes, total_blocs)) return false;
    // With one or two groups only the totals are compared: no overtime allowed.
    if (groupes.size() <= 2) return heures_egales(total_groupes, total_blocs);

    std::vector<double> blocs;
    for (const Nombre& b : *contrainte_blocs) blocs.push_back(b.valeur());
    if (!blocs.empty() && !heures_au_plus(total_groupes, total_blocs)) {
        const double part = (total_groupes - total_blocs) / static_cast<double>(blocs.size());
        for (double& b : blocs) b += part;
    }

    std::sort(groupes.begin(), groupes.end(), std::greater<>());
    std::vector<std::size_t> indices(groupes.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    MemoPartition memo;
    return peut_partitionner(groupes, indices, blocs, memo);
}

}  // namespace orvanel::test
