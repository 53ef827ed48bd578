// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/ordre_comptage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "moteur/contenu_liste.h"
#include "moteur/controle.h"
#include "moteur/listes_enseignants.h"
#include "moteur/nombres.h"

namespace orvanel {

namespace {

// What the placed teachers and the teachers left take at least and at most,
// level by level, as teachers move from the second to the first.
class Partage {
public:
    Partage(const std::vector<EtendueEnseignant>& etendues, const Comptes& effectifs)
        : effectifs_(effectifs),
          etendues_(etendues),
          places_min_(effectifs.size(), 0),
          places_max_(effectifs.size(), 0),
          restants_min_(effectifs.size(), 0),
          restants_max_(effectifs.size(), 0) {
        for (const EtendueEnseignant& e : etendues) {
            for (std::size_t l = 0; l < effectifs.size(); ++l) {
                restants_min_[l] = somme_saturee(restants_min_[l], e.min[l]);
                restants_max_[l] = somme_saturee(restants_max_[l], e.max[l]);
            }
            restants_gmin_ = somme_saturee(restants_gmin_, e.groupes_min);
            restants_gmax_ = somme_saturee(restants_gmax_, e.groupes_max);
        }
    }

    // The logarithm of the values the state would take once teacher t is
    // placed too, level by level: the remaining groups of a level lie
    // between what the placed teachers leave and what the teachers left can
    // take.
    double apres(std::size_t t) const {
        double s = 0.0;
        std::int64_t etendue = 0;
        const EtendueEnseignant& e = etendues_[t];
        for (std::size_t l = 0; l < effectifs_.size(); ++l) {
            const std::int64_t pmin = somme_saturee(places_min_[l], e.min[l]);
            const std::int64_t pmax = somme_saturee(places_max_[l], e.max[l]);
            s += valeurs(l, pmin, pmax, restants_min_[l] - e.min[l], restants_max_[l] - e.max[l], etendue);
        }
        return s + bande(somme_saturee(places_gmax_, e.groupes_max) - somme_saturee(places_gmin_, e.groupes_min),
                         (restants_gmax_ - e.groupes_max) - (restants_gmin_ - e.groupes_min), etendue);
    }
    // The same before any further teacher is placed.
    double maintenant() const {
        double s = 0.0;
        std::int64_t etendue = 0;
        for (std::size_t l = 0; l < effectifs_.size(); ++l)
            s += valeurs(l, places_min_[l], places_max_[l], restants_min_[l], restants_max_[l], etendue);
        return s + bande(places_gmax_ - places_gmin_, restants_gmax_ - restants_gmin_, etendue);
    }

    void placer(std::size_t t) {
        const EtendueEnseignant& e = etendues_[t];
        for (std::size_t l = 0; l < effectifs_.size(); ++l) {
            places_min_[l] = somme_saturee(places_min_[l], e.min[l]);
            places_max_[l] = somme_saturee(places_max_[l], e.max[l]);
            restants_min_[l] -= e.min[l];
            restants_max_[l] -= e.max[l];
        }
        places_gmin_ = somme_saturee(places_gmin_, e.groupes_min);
        places_gmax_ = somme_saturee(places_gmax_, e.groupes_max);
        restants_gmin_ -= e.groupes_min;
        restants_gmax_ -= e.groupes_max;
    }

private:
    // Adds the width of level l to etendue.
    double valeurs(std::size_t l, std::int64_t pmin, std::int64_t pmax, std::int64_t rmin, std::int64_t rmax,
                   std::int64_t& etendue) const {
        const std::int64_t e = effectifs_[l];
        const std::int64_t bas = std::max({e - std::min(pmax, e), rmin, std::int64_t{0}});
        const std::int64_t haut = std::min({e - std::min(pmin, e), rmax, e});
        if (haut <= bas) return 0.0;
        etendue += haut - bas;
        return std::log1p(static_cast<double>(haut - bas));
    }
    // The share of the states whose groups in all lie within what both the
    // placed teachers and the teachers left allow, about.
    static double bande(std::int64_t places, std::int64_t restants, std::int64_t etendue) {
        const std::int64_t largeur = std::min(places, restants);
        return largeur >= etendue ? 0.0 : std::log(static_cast<double>(largeur + 1) / static_cast<double>(etendue + 1));
    }

    const Comptes& effectifs_;
    const std::vector<EtendueEnseignant>& etendues_;
    Comptes places_min_, places_max_, restants_min_, restants_max_;
    std::int64_t places_gmin_ = 0, places_gmax_ = 0, restants_gmin_ = 0, restants_gmax_ = 0;
};

// log(exp(a) + exp(b)) without overflow.
double ajouter_log(double a, double b) {
    if (a == -std::numeric_limits<double>::infinity()) return b;
    const double m = std::max(a, b);
    return m + std::log(std::exp(a - m) + std::exp(b - m));
}

// The department as the order is chosen for it.
struct Mesure {
    const Comptes& effectifs;
    std::vector<EtendueEnseignant> etendues;
    std::vector<double> log_choix;  // of each teacher's number of allocations

    Mesure(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs) : effectifs(effectifs) {
        for (const std::vector<Comptes>& siennes : affectations) {
            etendues.push_back(etendue_de(siennes));
            log_choix.push_back(std::log(static_cast<double>(siennes.size())));
        }
    }

    double travail(const std::vector<std::size_t>& ordre) const {
        Partage partage(etendues, effectifs);
        double total = -std::numeric_limits<double>::infinity();
        for (const std::size_t t : ordre) {
            point_de_controle();
            total = ajouter_log(total, partage.maintenant() + log_choix[t]);
            partage.placer(t);
        }
        return total;
    }

    // Each next the teacher whose placing leaves the state the fewest values.
    std::vector<std::size_t> glouton() const {
        const std::size_t nb = etendues.size();
        Partage partage(etendues, effectifs);
        std::vector<std::size_t> ordre;
        std::vector<bool> place(nb, false);
        for (std::size_t rang = 0; rang < nb; ++rang) {
            std::size_t choisi = nb;
            double meilleur = std::numeric_limits<double>::infinity();
            for (std::size_t t = 0; t < nb; ++t) {
                if (place[t]) continue;
                point_de_controle();
                const double s = partage.apres(t);
                if (s < meilleur) {
                    meilleur = s;
                    choisi = t;
                }
            }
            place[choisi] = true;
            partage.placer(choisi);
            ordre.push_back(choisi);
        }
        return ordre;
    }

    // Moves one teacher elsewhere while that lowers the work foreseen, until
    // no move does or about pas level steps are spent: a number of steps,
    // not of seconds, so that a department always gets the same order.
    std::vector<std::size_t> ameliorer(std::vector<std::size_t> ordre, std::uint64_t pas) const {
        const std::size_t nb = ordre.size();
        const std::uint64_t par_essai = static_cast<std::uint64_t>(nb) * (effectifs.size() + 1);
        double cout = travail(ordre);
        for (bool mieux = true; mieux;) {
            mieux = false;
            for (std::size_t i = 0; i < nb; ++i)
                for (std::size_t j = 0; j < nb; ++j) {
                    if (j == i) continue;
                    if (pas < par_essai) return ordre;
                    pas -= par_essai;
                    std::vector<std::size_t> essai = ordre;
                    const std::size_t t = essai[i];
                    essai.erase(essai.begin() + static_cast<std::ptrdiff_t>(i));
                    essai.insert(essai.begin() + static_cast<std::ptrdiff_t>(j), t);
                    const double c = travail(essai);
                    if (c < cout - 1e-9) {
                        cout = c;
                        ordre = std::move(essai);
                        mieux = true;
                    }
                }
        }
        return ordre;
    }
};

// The level steps the choice of an order may take: about 20 ns each, so
// some 0,2 s at most, spent only on departments of a hundred teachers and more.
constexpr std::uint64_t PAS_ORDRE = 10'000'000;

}  // namespace

double travail_prevu(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs,
                     const std::vector<std::size_t>& ordre) {
    return Mesure(affectations, effectifs).travail(ordre);
}

std::vector<std::size_t> ordre_de_comptage(const std::vector<std::vector<Comptes>>& affectations,
                                           const Comptes& effectifs) {
    const Mesure mesure(affectations, effectifs);
    std::vector<std::size_t> canonique(affectations.size());
    for (std::size_t t = 0; t < canonique.size(); ++t) canonique[t] = t;
    const double cout_canonique = mesure.travail(canonique);
    std::vector<std::size_t> ordre = mesure.ameliorer(mesure.glouton(), PAS_ORDRE);
    return mesure.travail(ordre) < cout_canonique ? ordre : canonique;
}

CompteReordonne compter_dans_l_ordre(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs,
                                     const std::vector<double>& heures, std::int64_t total_groupes,
                                     const std::vector<std::size_t>& ordre, std::uint64_t premieres,
                                     ControleRecherche& controle) {
    std::vector<std::vector<Comptes>> dans_l_ordre;
    dans_l_ordre.reserve(ordre.size());
    for (const std::size_t t : ordre) dans_l_ordre.push_back(affectations.at(t));
    std::optional<Denombrements> d;
    denombrer(d, effectifs, heures, dans_l_ordre, total_groupes, controle);
    CompteReordonne compte;
    compte.total = std::visit([](const auto& x) { return x.total(); }, *d);
    compte.statistiques = std::visit([](const auto& x) { return x.statistiques(); }, *d);
    compte.statistiques.octets_max = controle.pic();
    std::visit(
        [&](const auto& x) {
            denombrement::premiers_chemins(x, premieres, [&](const std::vector<std::size_t>& chemin) {
                controle.point();
                std::vector<Comptes> solution(ordre.size());
                for (std::size_t i = 0; i < ordre.size(); ++i) solution[ordre[i]] = dans_l_ordre[i][chemin[i]];
                compte.solutions.push_back(std::move(solution));
            });
        },
        *d);
    std::sort(compte.solutions.begin(), compte.solutions.end());
    return compte;
}

}  // namespace orvanel
