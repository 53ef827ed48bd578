// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/combinaisons.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

#include "moteur/blocs.h"
#include "moteur/controle.h"
#include "moteur/service.h"

namespace orvanel {

namespace {

// Counts are enumerated one by one, so a bound above this is never reached
// before the search is stopped; below it, no sum of the counts of all the
// levels (one more than their number bounds it) passes 64 bits.
constexpr std::int64_t BORNE_ENUMERABLE = INT64_MAX / 2;

// The possible counts when a weighting is set: the same walk over the levels
// in table order, whose state is the service so far and the hours of the
// capped levels so far (the two decide what the levels left add).
std::vector<std::int64_t> nb_groupes_possibles_ponderes(const Enseignant& e, const RegleService& regle) {
    const JeuDeDonnees& jd = jeu();
    const double hp = e.horaire.hp, hsa = e.horaire.hsa;
    const std::size_t n = jd.niveaux.size();
    std::vector<std::int64_t> bornes(n);
    for (std::size_t l = 0; l < n; ++l) {
        bornes[l] = borne_structurelle(jd.niveaux[l]);
        if (bornes[l] < 0) return {};
    }
    // Every group adds at least par_groupe_min > 0 hours of service: past the
    // top of the window no count fits whatever the other levels add.
    const double fenetre_haute = std::max(hp, hp + hsa) + TOLERANCE_HEURES + 1.0;
    for (std::size_t l = 0; l < n; ++l) {
        const double plus = std::floor(std::max(0.0, fenetre_haute) / regle.par_groupe_min(l)) + 1.0;
        if (plus < static_cast<double>(bornes[l])) bornes[l] = static_cast<std::int64_t>(plus);
        bornes[l] = std::min(bornes[l], BORNE_ENUMERABLE / static_cast<std::int64_t>(n + 1));
    }
    std::vector<double> ajout_max(n + 1, 0.0);
    for (std::size_t l = n; l-- > 0;)
        ajout_max[l] = ajout_max[l + 1] + static_cast<double>(bornes[l]) * regle.par_groupe_max(l);
    const bool exact = heures_egales(hsa, 0.0);
    const double marge = TOLERANCE_HEURES + 1e-6 + 1e-9 * (std::fabs(hp) + std::fabs(hsa) + ajout_max[0]);
    const double fenetre_min = std::min(hp, hp + hsa) - marge;
    const double fenetre_max = std::max(hp, hp + hsa) + marge;

    using Ajouts = std::vector<std::int64_t>;
    std::map<std::tuple<std::size_t, std::uint64_t, std::uint64_t>, Ajouts> memo;
    std::function<const Ajouts&(std::size_t, RegleService::Cumul)> ajouts =
        [&](std::size_t l, RegleService::Cumul c) -> const Ajouts& {
        const auto cle =
            std::make_tuple(l, std::bit_cast<std::uint64_t>(c.service), std::bit_cast<std::uint64_t>(c.plafonnees));
        if (auto it = memo.find(cle); it != memo.end()) return it->second;
        Ajouts r;
        const double h = regle.heures(c);
        const bool atteignable = !(h + ajout_max[l] < fenetre_min || h > fenetre_max);
        if (atteignable && l == n) {
            if (exact ? heures_proches(h, hp) : service_admis(e.horaire, h)) r.push_back(0);
        } else if (atteignable) {
            for (std::int64_t k = 0; k <= bornes[l]; ++k) {
                point_de_controle();
                for (std::int64_t x : ajouts(l + 1, regle.ajouter(c, l, k))) r.push_back(k + x);
            }
            std::sort(r.begin(), r.end());
            r.erase(std::unique(r.begin(), r.end()), r.end());
        }
        reserver_memoire(96 + r.size() * sizeof(std::int64_t), "le calcul des nombres de groupes possibles");
        return memo.emplace(cle, std::move(r)).first->second;
    };
    return ajouts(0, RegleService::Cumul{});
}

}  // namespace

std::int64_t borne_structurelle(const std::string& niveau) {
    const JeuDeDonnees& jd = jeu();
    auto it = jd.max_par_enseignant.find(niveau);
    return it == jd.max_par_enseignant.end() ? MAX_PAR_ENSEIGNANT_DEFAUT : it->second;
}

std::vector<std::int64_t> get_nb_groupes_possibles(const std::string& nom) {
    const JeuDeDonnees& jd = jeu();
    const Enseignant* e = jd.enseignant(nom);
    if (e == nullptr) return {4, 5};
    if (const RegleService regle(jd); regle.active()) return nb_groupes_possibles_ponderes(*e, regle);
    const double hp = e->horaire.hp, hsa = e->horaire.hsa;

    const std::size_t n = jd.niveaux.size();
    std::vector<std::int64_t> bornes(n);
    std::vector<double> heures(n);
    for (std::size_t l = 0; l < n; ++l) {
        bornes[l] = borne_structurelle(jd.niveaux[l]);
        heures[l] = jd.horaire_volume.at(jd.niveaux[l]);
        if (bornes[l] < 0) return {};
    }
    // Hours the levels from l on can still add, at least and at most.
    std::vector<double> ajout_min(n + 1, 0.0), ajout_max(n + 1, 0.0);
    for (std::size_t l = n; l-- > 0;) {
        const double extreme = static_cast<double>(bornes[l]) * heures[l];
        ajout_min[l] = ajout_min[l + 1] + std::min(0.0, extreme);
        ajout_max[l] = ajout_max[l + 1] + std::max(0.0, extreme);
    }
    // No count above what the hours allow is ever enumerated: with every
    // level's hours above 0, partial sums only grow, so a level's groups past
    // the top of the window cannot fit whatever the other levels add.
    const double fenetre_haute = std::max(hp, hp + hsa) + TOLERANCE_HEURES + 1.0;
    if (std::all_of(heures.begin(), heures.end(), [](double h) { return h > 0.0; }))
        for (std::size_t l = 0; l < n; ++l) {
            const double plus = std::floor(std::max(0.0, fenetre_haute) / heures[l]) + 1.0;
            if (plus < static_cast<double>(bornes[l])) bornes[l] = static_cast<std::int64_t>(plus);
        }
    for (std::int64_t& b : bornes) b = std::min(b, BORNE_ENUMERABLE / static_cast<std::int64_t>(n + 1));
    const bool exact = heures_egales(hsa, 0.0);
    // The pruning window is wider than any fitting total, so that rounding in
    // the partial sums never cuts a combination that fits.
    const double marge =
        TOLERANCE_HEURES + 1e-6 + 1e-9 * (std::fabs(hp) + std::fabs(hsa) + ajout_max[0] - ajout_min[0]);
    const double fenetre_min = std::min(hp, hp + hsa) - marge;
    const double fenetre_max = std::max(hp, hp + hsa) + marge;

    // Hours are added level by level in table order, as the rule sums them,
    // so what the levels from l on can add depends only on l and the exact
    // partial sum: prefixes that reach the same sum share their answer.
    using Ajouts = std::vector<std::int64_t>;
    std::map<std::pair<std::size_t, std::uint64_t>, Ajouts> memo;
    std::function<const Ajouts&(std::size_t, double)> ajouts = [&](std::size_t l, double h) -> const Ajouts& {
        const auto cle = std::make_pair(l, std::bit_cast<std::uint64_t>(h));
        if (auto it = memo.find(cle); it != memo.end()) return it->second;
        Ajouts r;
        const bool atteignable = !(h + ajout_max[l] < fenetre_min || h + ajout_min[l] > fenetre_max);
        if (atteignable && l == n) {
            if (exact ? heures_proches(h, hp) : heures_au_plus(hp, h) && heures_au_plus(h, hp + hsa)) r.push_back(0);
        } else if (atteignable) {
            for (std::int64_t c = 0; c <= bornes[l]; ++c) {
                point_de_controle();
                for (std::int64_t x : ajouts(l + 1, h + static_cast<double>(c) * heures[l])) r.push_back(c + x);
            }
            std::sort(r.begin(), r.end());
            r.erase(std::unique(r.begin(), r.end()), r.end());
        }
        reserver_memoire(96 + r.size() * sizeof(std::int64_t), "le calcul des nombres de groupes possibles");
        return memo.emplace(cle, std::move(r)).first->second;
    };
    return ajouts(0, 0.0);
}

const ContrainteNiveau& contrainte_niveau(const ContraintesUtilisateur& contraintes_utilisateur, const std::string& nom,
                                          const std::string& niveau) {
    auto e = contraintes_utilisateur.find(nom);
    if (e == contraintes_utilisateur.end())
        throw std::runtime_error("Contraintes manquantes pour l'enseignant « " + nom + " »");
    auto c = e->second.find(niveau);
    if (c == e->second.end())
        throw std::runtime_error("Contraintes manquantes pour l'enseignant « " + nom + " », niveau « " + niveau + " »");
    return c->second;
}

void generer_combinaisons_enseignant(const std::string& nom, std::int64_t nb_groupes_total,
                                     const ContraintesUtilisateur& contraintes_utilisateur,
                                     std::optional<std::int64_t> nb_niveaux_max,
                                     const std::function<void(const Affectation&)>& recevoir) {
    generer_combinaisons_enseignant(nom, nb_groupes_total, contraintes_utilisateur, nb_niveaux_max, nullptr, recevoir);
}

namespace {

// The odometer of generer_combinaisons_enseignant. Hands trouver each
// admissible allocation as its counts over the allowed levels (in their
// sorted order) with the allowed and closed levels' table indices; the
// hours, the level caps and the blocks are checked by level index, so that
// the work of a candidate grows with the levels it uses, not with the table
// or the length of the level names.
template <class Trouver>
void parcourir_combinaisons(const std::string& nom, std::int64_t nb_groupes_total,
                            const ContraintesUtilisateur& contraintes_utilisateur,
                            std::optional<std::int64_t> nb_niveaux_max, const std::vector<std::int64_t>* plafonds,
                            Trouver&& trouver) {
    const JeuDeDonnees& jd = jeu();
    const Enseignant* e = jd.enseignant(nom);
    const std::optional<std::vector<Nombre>> blocs = e ? e->contrainte_repartition : std::nullopt;

    std::vector<const ContrainteNiveau*> contraintes;
    std::vector<std::size_t> autorises, fermes;
    std::vector<double> heures_table(jd.niveaux.size());
    for (std::size_t l = 0; l < jd.niveaux.size(); ++l) {
        point_de_controle();
        const ContrainteNiveau& c = contrainte_niveau(contraintes_utilisateur, nom, jd.niveaux[l]);
        contraintes.push_back(&c);
        (!c.max || *c.max > 0 ? autorises : fermes).push_back(l);
        heures_table[l] = jd.horaire_volume.at(jd.niveaux[l]);
    }
    if (autorises.empty()) return;
    std::stable_sort(autorises.begin(), autorises.end(),
                     [&](std::size_t a, std::size_t b) { return heures_table[a] > heures_table[b]; });

    const std::size_t n = autorises.size();
    // Counts each allowed level may take, in the sorted order: 0..bound, or
    // only the exact value when the request fixes one.
    std::vector<std::int64_t> premier(n), dernier(n);
    for (std::size_t p = 0; p < n; ++p) {
        const ContrainteNiveau& c = *contraintes[autorises[p]];
        std::int64_t borne = borne_structurelle(jd.niveaux[autorises[p]]);
        if (c.max) borne = std::min(borne, *c.max);
        if (plafonds) borne = std::min(borne, (*plafonds)[autorises[p]]);
        borne = std::min({borne, nb_groupes_total, BORNE_ENUMERABLE / static_cast<std::int64_t>(n + 1)});
        if (borne < 0) return;
        premier[p] = 0;
        dernier[p] = borne;
        if (c.exact) {
            if (*c.exact < 0 || *c.exact > borne) return;
            premier[p] = dernier[p] = *c.exact;
        }
    }
    for (std::size_t l : fermes)
        if (contraintes[l]->exact && *contraintes[l]->exact != 0) return;
    std::vector<std::int64_t> reste_max(n + 1, 0);
    for (std::size_t p = n; p-- > 0;) reste_max[p] = reste_max[p + 1] + dernier[p];
    if (reste_max[0] < nb_groupes_total) return;
    std::int64_t plafond = jd.nb_niveaux_max_effectif;
    if (nb_niveaux_max) plafond = std::min(plafond, *nb_niveaux_max);

    // Hours window of verifier_horaire, widened so that summing in this order
    // rather than in table order never cuts an allocation that passes. With a
    // weighting, a group adds between its level's least and most service per
    // group, so the walk keeps the lowest and the highest service so far.
    const RegleService regle(jd);
    std::vector<double> bas(n), haut(n), ajout_min(n + 1, 0.0), ajout_max(n + 1, 0.0);
    for (std::size_t p = n; p-- > 0;) {
        bas[p] = haut[p] = heures_table[autorises[p]];
        if (regle.active()) {
            bas[p] = regle.par_groupe_min(autorises[p]);
            haut[p] = regle.par_groupe_max(autorises[p]);
        }
        const double a = static_cast<double>(premier[p]) * bas[p], b = static_cast<double>(dernier[p]) * haut[p];
        ajout_min[p] = ajout_min[p + 1] + std::min(a, b);
        ajout_max[p] = ajout_max[p + 1] + std::max(a, b);
    }
    double fenetre_min = -INFINITY, fenetre_max = INFINITY;
    if (e != nullptr) {
        const auto [hp, hsa] = e->horaire;
        const double marge = 1e-6 + 1e-9 * (std::fabs(hp) + std::fabs(hsa) + ajout_max[0] - ajout_min[0]);
        fenetre_min = std::min(hp, hp + hsa) - marge;
        fenetre_max = std::max(hp, hp + hsa) + marge;
    }
    // A level whose only count is 0 changes no candidate: the odometer
    // steps over it, and a table of many levels without groups costs little.
    std::vector<std::size_t> suivant(n + 1, n);
    for (std::size_t p = n; p-- > 0;) suivant[p] = dernier[p] == 0 ? suivant[p + 1] : p;

    // What the levels from p on can add at most with k more levels used: the
    // k largest of their services and of their counts. A prefix that may use
    // few more levels is cut as soon as those cannot make the hours or the
    // total, however many levels are left: a table of many levels costs
    // what the teacher's few levels do.
    const auto k_max = static_cast<std::size_t>(std::clamp<std::int64_t>(plafond, 0, static_cast<std::int64_t>(n)));
    const bool heures_positives = std::all_of(haut.begin(), haut.end(), [](double x) { return x >= 0.0; });
    std::vector<std::vector<double>> meilleures_heures(n + 1, std::vector<double>(k_max + 1, 0.0));
    std::vector<std::vector<std::int64_t>> meilleurs_groupes(n + 1, std::vector<std::int64_t>(k_max + 1, 0));
    {
        std::vector<double> plus_hautes;  // the k_max largest so far, descending
        std::vector<std::int64_t> plus_grands;
        for (std::size_t p = n; p-- > 0;) {
            point_de_controle();
            const double plus_haute = static_cast<double>(dernier[p]) * haut[p];
            plus_hautes.insert(std::upper_bound(plus_hautes.begin(), plus_hautes.end(), plus_haute, std::greater<>()),
                               plus_haute);
            plus_grands.insert(std::upper_bound(plus_grands.begin(), plus_grands.end(), dernier[p], std::greater<>()),
                               dernier[p]);
            if (plus_hautes.size() > k_max) plus_hautes.pop_back();
            if (plus_grands.size() > k_max) plus_grands.pop_back();
            for (std::size_t k = 1; k <= k_max; ++k) {
                meilleures_heures[p][k] =
                    meilleures_heures[p][k - 1] + (k <= plus_hautes.size() ? plus_hautes[k - 1] : 0.0);
                meilleurs_groupes[p][k] =
                    meilleurs_groupes[p][k - 1] + (k <= plus_grands.size() ? plus_grands[k - 1] : 0);
            }
        }
    }

    std::vector<std::int64_t> compte(n, 0);
    std::vector<std::size_t> utilises;  // positions of the counts above 0
    Affectation pour_blocs;
    // The service in table order, as service_pondere counts it (the levels at
    // 0 add exactly nothing), checked as verifier_horaire checks it; the level
    // caps; the blocks on the levels used, which are all the check reads.
    std::vector<std::pair<std::size_t, std::int64_t>> dans_la_table;
    auto essayer = [&] {
        if (e != nullptr) {
            dans_la_table.clear();
            for (const std::size_t p : utilises) dans_la_table.emplace_back(autorises[p], compte[p]);
            std::sort(dans_la_table.begin(), dans_la_table.end());
            double service = 0.0;
            if (regle.active()) {
                RegleService::Cumul cumul;
                for (const auto& [l, c] : dans_la_table) cumul = regle.ajouter(cumul, l, c);
                service = regle.heures(cumul);
            } else {
                for (const auto& [l, c] : dans_la_table) service += heures_table[l] * static_cast<double>(c);
            }
            if (!service_admis(e->horaire, service)) return;
        }
        const auto k = static_cast<std::int64_t>(utilises.size());
        if (nb_niveaux_max && k > *nb_niveaux_max) return;
        if (k > jd.nb_niveaux_max_effectif) return;
        if (blocs && !blocs->empty()) {
            pour_blocs.clear();
            for (const std::size_t p : utilises) pour_blocs.emplace_back(jd.niveaux[autorises[p]], compte[p]);
            if (!verifier_contrainte_blocs_rapide(pour_blocs, blocs)) return;
        }
        trouver(compte, autorises, fermes);
    };
    // Odometer order, cutting every prefix that can no longer make the total
    // or the hours, or that already uses more levels than allowed.
    std::function<void(std::size_t, std::int64_t, double, double)> parcourir = [&](std::size_t p, std::int64_t somme,
                                                                                   double h_bas, double h_haut) {
        if (h_haut + ajout_max[p] < fenetre_min || h_bas + ajout_min[p] > fenetre_max) return;
        const std::size_t encore = k_max - std::min(k_max, utilises.size());
        if (somme + meilleurs_groupes[p][encore] < nb_groupes_total) return;
        if (heures_positives && h_haut + meilleures_heures[p][encore] < fenetre_min) return;
        p = suivant[p];
        if (p == n) {
            if (somme == nb_groupes_total) essayer();
            return;
        }
        for (std::int64_t c = premier[p]; c <= dernier[p]; ++c) {
            point_de_controle();
            const std::int64_t s = somme + c;
            if (s > nb_groupes_total) break;
            if (s + reste_max[p + 1] < nb_groupes_total) continue;
            if (c > 0 && static_cast<std::int64_t>(utilises.size()) + 1 > plafond) continue;
            compte[p] = c;
            if (c > 0) utilises.push_back(p);
            const double x = static_cast<double>(c);
            parcourir(p + 1, s, h_bas + x * bas[p], h_haut + x * haut[p]);
            if (c > 0) utilises.pop_back();
        }
        compte[p] = 0;
    };
    parcourir(0, 0, 0.0, 0.0);
}

}  // namespace

void generer_combinaisons_enseignant(const std::string& nom, std::int64_t nb_groupes_total,
                                     const ContraintesUtilisateur& contraintes_utilisateur,
                                     std::optional<std::int64_t> nb_niveaux_max,
                                     const std::vector<std::int64_t>* plafonds,
                                     const std::function<void(const Affectation&)>& recevoir) {
    const JeuDeDonnees& jd = jeu();
    parcourir_combinaisons(nom, nb_groupes_total, contraintes_utilisateur, nb_niveaux_max, plafonds,
                           [&](const std::vector<std::int64_t>& compte, const std::vector<std::size_t>& autorises,
                               const std::vector<std::size_t>& fermes) {
                               Affectation grp;
                               for (std::size_t p = 0; p < autorises.size(); ++p)
                                   grp.emplace_back(jd.niveaux[autorises[p]], compte[p]);
                               for (std::size_t l : fermes) grp.emplace_back(jd.niveaux[l], 0);
                               recevoir(grp);
                           });
}

void generer_comptes_enseignant(const std::string& nom, std::int64_t nb_groupes_total,
                                const ContraintesUtilisateur& contraintes_utilisateur,
                                std::optional<std::int64_t> nb_niveaux_max, const std::vector<std::int64_t>* plafonds,
                                const std::function<void(const std::vector<std::int64_t>&)>& recevoir) {
    std::vector<std::int64_t> comptes(jeu().niveaux.size(), 0);
    parcourir_combinaisons(nom, nb_groupes_total, contraintes_utilisateur, nb_niveaux_max, plafonds,
                           [&](const std::vector<std::int64_t>& compte, const std::vector<std::size_t>& autorises,
                               const std::vector<std::size_t>&) {
                               for (std::size_t p = 0; p < autorises.size(); ++p) comptes[autorises[p]] = compte[p];
                               recevoir(comptes);
                           });
}

}  // namespace orvanel
