// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/entrees_lues.h"

#include <gmpxx.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "moteur/affectations.h"
#include "moteur/combinaisons.h"
#include "moteur/controle.h"

namespace orvanel {

namespace {

// The rough count of candidate combinations of a teacher, which orders the
// teachers. Reads the request's max of every level.
mpz_class estimation(const std::string& nom, const std::vector<std::int64_t>& possibles,
                     const ContraintesUtilisateur& cu) {
    const JeuDeDonnees& jd = jeu();
    // Stays 0 for a teacher without possible counts, who therefore sorts ahead of those with a
    // positive estimate.
    mpz_class total = 0;
    for (const std::int64_t g : possibles) {
        mpz_class produit = 1;
        bool autorise = false;
        for (const std::string& niveau : jd.niveaux) {
            const ContrainteNiveau& c = contrainte_niveau(cu, nom, niveau);
            // A barred level adds no factor and leaves autorise unchanged. Skipping it also keeps
            // a negative max from turning the product to zero or below.
            if (c.max && *c.max <= 0) continue;
            autorise = true;
            std::int64_t borne = borne_structurelle(niveau);
            if (c.max) borne = std::min(borne, *c.max);
            // Each level can take 0 up to min(g, borne) groups, hence the + 1: with g = 4 and two
            // levels bounded by 2 and 6, the product is 3 * 5 = 15. The total number of groups is
            // not required to equal g, so this is a rough count.
            produit *= static_cast<long>(std::min(g, borne) + 1);
        }
        // Without this test, a count g whose levels are all barred would add the empty product, 1,
        // instead of nothing.
        if (autorise) total += produit;
    }
    return total;
}

}  // namespace

void verifier_entrees_lues(const std::vector<std::string>& liste,
                           const std::vector<std::vector<std::int64_t>>& possibles, const ContraintesUtilisateur& cu,
                           const NiveauxSouhaites& ns, const NbNiveauxMax& nnm) {
    std::vector<mpz_class> estimations;
    for (std::size_t i = 0; i < liste.size(); ++i) estimations.push_back(estimation(liste[i], possibles[i], cu));
    // Ranks are sorted as indexes into liste, which keeps liste, possibles and estimations
    // aligned.
    std::vector<std::size_t> ordre(liste.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](std::size_t a, std::size_t b) { return estimations[a] < estimations[b]; });

    // k becomes the rank of the first teacher lacking a cap or a wish. All those ranked before
    // have both, so the at() calls below find their entries.
    std::size_t k = 0;
    while (k < ordre.size() && nnm.contains(liste[ordre[k]]) && ns.contains(liste[ordre[k]])) ++k;
    if (k == ordre.size()) return;

    const JeuDeDonnees& jd = jeu();
    Comptes effectifs;
    for (const std::string& niveau : jd.niveaux) effectifs.push_back(jd.effectifs.at(niveau));
    // The allocations of the teachers placed before the k-th; those that pass
    // a level's groups fail the capacity test anyway.
    std::vector<std::vector<Comptes>> avant;
    for (std::size_t p = 0; p < k; ++p) {
        const std::string& nom = liste[ordre[p]];
        avant.push_back(affectations_de(nom, possibles[ordre[p]], cu, nnm.at(nom), ns.at(nom), effectifs));
    }
    // Whether the teachers from p on can be placed in what remains.
    std::set<std::pair<std::size_t, Comptes>> impasses;
    // Depth-first search over ranks p to k - 1, where reste holds the groups still free per level.
    // Different choices can lead to the same remainder: taking {1,0} then {0,1} leaves what {0,1}
    // then {1,0} leaves, so a failed pair (p, reste) is explored once.
    std::function<bool(std::size_t, const Comptes&)> atteint = [&](std::size_t p, const Comptes& reste) {
        if (p == k) return true;
        if (impasses.contains({p, reste})) return false;
        for (const Comptes& a : avant[p]) {
            point_de_controle();
            Comptes suite = reste;
            bool tient = true;
            // Stops at the first level that goes negative. suite is then half updated, but it is a
            // copy made for this allocation alone.
            for (std::size_t l = 0; l < a.size() && tient; ++l) tient = (suite[l] -= a[l]) >= 0;
            if (tient && atteint(p + 1, suite)) return true;
        }
        reserver_memoire(96 + reste.size() * sizeof(std::int64_t), "la vérification des entrées de la requête");
        // Only failures are stored, since a success returns straight through every caller.
        impasses.insert({p, reste});
        return false;
    };
    const std::string& nom = liste[ordre[k]];
    const std::vector<std::int64_t>& siens = possibles[ordre[k]];
    // In both cases the search never gets to the missing entry, so its absence is no error. With k
    // = 0, atteint succeeds at once.
    if (siens.empty() || !atteint(0, effectifs)) return;
    auto nb_max = nnm.find(nom);
    // The cap is tested before the wish, so a teacher lacking both is reported for the cap.
    if (nb_max == nnm.end())
        throw std::runtime_error("Nombre maximal de niveaux manquant pour l'enseignant « " + nom + " »");
    // Its first allocation reads the wish, whatever the level counts.
    for (const std::int64_t g : siens)
        generer_combinaisons_enseignant(nom, g, cu, nb_max->second, [&](const Affectation&) {
            throw std::runtime_error("Niveau souhaité manquant pour l'enseignant « " + nom + " »");
        });
}

std::optional<EnseignantsRecherche> enseignants_de_la_recherche(
    const ContraintesUtilisateur& cu, const NiveauxSouhaites& ns, const NbNiveauxMax& nnm,
    const std::optional<std::vector<std::string>>& enseignants_liste) {
    const JeuDeDonnees& jd = jeu();
    EnseignantsRecherche e{enseignants_liste ? *enseignants_liste : jd.enseignants, {}};
    std::set<std::string> vus;
    for (const std::string& nom : e.liste)
        if (!vus.insert(nom).second)
            throw std::runtime_error("L'enseignant « " + nom + " » figure deux fois dans la liste des enseignants");
    // The possible counts depend on the service alone: teachers of the same
    // service share them, computed once.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<std::int64_t>> par_service;
    for (const std::string& nom : e.liste) {
        point_de_controle();
        const Enseignant* f = jd.enseignant(nom);
        // A name without a record has no service to serve as a key, so its counts bypass the
        // shared map.
        if (f == nullptr) {
            e.possibles.push_back(get_nb_groupes_possibles(nom));
            continue;
        }
        // Keying on the bit patterns compares the hours exactly and gives a strict order for any
        // double, NaN included. 0.0 and -0.0 get separate keys, which only costs a second
        // computation.
        const auto service =
            std::make_pair(std::bit_cast<std::uint64_t>(f->horaire.hp), std::bit_cast<std::uint64_t>(f->horaire.hsa));
        auto it = par_service.find(service);
        if (it == par_service.end()) it = par_service.emplace(service, get_nb_groupes_possibles(nom)).first;
        e.possibles.push_back(it->second);
    }
    // Every teacher with a possible count needs its request entries for every level.
    for (std::size_t i = 0; i < e.liste.size(); ++i)
        if (!e.possibles[i].empty())
            for (const std::string& niveau : jd.niveaux) {
                point_de_controle();
                // Called only for its exception on a missing entry; the result is dropped.
                // Teachers without possible counts are exempt, and estimation reads no level for
                // them either.
                contrainte_niveau(cu, e.liste[i], niveau);
            }
    for (const std::string& nom : e.liste)
        if (!nnm.contains(nom) || !ns.contains(nom)) {
            // One call covers the whole list, whichever teacher triggered it, because the check
            // finds the first incomplete one in search order itself.
            verifier_entrees_lues(e.liste, e.possibles, cu, ns, nnm);
            return std::nullopt;
        }
    return e;
}

}  // namespace orvanel
