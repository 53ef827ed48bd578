// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small random departments around a planted allocation, with random
// requests, lists and missing entries: what the searches are compared on.

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "departement.h"
#include "moteur/jeu_de_donnees.h"

namespace orvanel::test {

// Draws a small department into jeu() and a request on it, from one seeded generator, so a seed
// replays the same case with the same standard library. tirer_departement resets jeu(), plants an
// allocation, derives each level's groups and each recorded teacher's hours from it, and then
// draws limits, wishes, an optional list and a missing entry. Every draw advances the state held
// by Tirage, so adding, removing or moving one changes what follows it. The returned Departement
// carries only the request and the list: it goes with the jeu() of that moment, which the next
// call replaces.
class Tirage {
public:
    explicit Tirage(unsigned graine) : alea_(graine) {}
    int entier(int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea_); }
    // True once in sur on average: chance(15) draws from 0 to 14 and keeps only 0. sur must be at
    // least 1.
    bool chance(int sur) { return entier(0, sur - 1) == 0; }
    template <class T>
    const T& parmi(const std::vector<T>& v) {
        // v must not be empty, or the bounds would be 0 and -1. The result refers into v, so v has
        // to outlive it.
        return v[static_cast<std::size_t>(entier(0, static_cast<int>(v.size()) - 1))];
    }
    std::mt19937& moteur() { return alea_; }

private:
    std::mt19937 alea_;
};

struct Departement {
    Requete requete;
    // Unset in most draws; otherwise a shuffled copy of the teachers, perhaps one short or with an
    // extra name.
    std::optional<std::vector<std::string>> liste;
};

// Levels and teachers built around a planted allocation, so that most
// departments have solutions, then a random request around it.
inline Departement tirer_departement(Tirage& t) {
    jeu() = JeuDeDonnees{};
    const std::vector<std::string> noms_niveaux{"6e", "5e", "4e", "3e"};
    // Repeated hours make interchangeable levels, hence several solutions.
    const std::vector<double> heures{1.5, 2.0, 4.0, 4.0, 4.0, 4.1, 5.5};
    const std::vector<std::string> noms{"Ana", "bob", "Zoé", "Élodie", "Émile", "chloé", "Yann"};

    const int nb_niveaux = t.chance(15) ? 0 : t.entier(2, 4);
    std::vector<std::string> choisis = noms;
    std::shuffle(choisis.begin(), choisis.end(), t.moteur());
    choisis.resize(static_cast<std::size_t>(t.chance(15) ? 0 : t.entier(1, 4)));

    std::vector<double> h(static_cast<std::size_t>(nb_niveaux));
    std::vector<std::int64_t> bornes(h.size()), groupes(h.size(), 0);
    for (std::size_t l = 0; l < h.size(); ++l) {
        h[l] = t.parmi(heures);
        bornes[l] = t.entier(2, 3);
    }
    // Needs at least one level, hence the h.empty() and nb_niveaux tests around its callers.
    auto un_niveau = [&] { return static_cast<std::size_t>(t.entier(0, nb_niveaux - 1)); };
    struct Plan {
        double hp;
        std::optional<std::vector<Nombre>> blocs;
        bool fiche;
    };
    std::vector<Plan> plans;
    for (std::size_t e = 0; e < choisis.size(); ++e) {
        std::vector<std::int64_t> c(h.size(), 0);
        // A teacher without a record takes 4 or 5 groups: plant 4 of them.
        const bool fiche = h.empty() || !t.chance(5);
        // Ends because there is always room: at least two levels with a bound of at least 2 hold
        // the 4 groups. A draw that hits a full level is simply repeated.
        for (int reste = fiche ? 0 : 4; reste > 0;) {
            const std::size_t l = un_niveau();
            if (c[l] < bornes[l]) ++c[l], --reste;
        }
        // One or two levels, so that the caps on distinct levels seldom refuse the plan.
        for (int k = fiche && !h.empty() && !t.chance(12) ? t.entier(1, 2) : 0; k > 0; --k)
            c[un_niveau()] = t.entier(1, 2);
        double hp = 0.0, premier_bloc = 0.0;
        for (std::size_t l = 0; l < h.size(); ++l) {
            groupes[l] += c[l];
            hp += static_cast<double>(c[l]) * h[l];
            // Levels of even index fill the first block, the others the second, so the split
            // exists by construction: counts {1, 2} at 4.0 and 1.5 hours give hp 7.0 and blocks
            // 4.0 and 3.0.
            if (l % 2 == 0) premier_bloc += static_cast<double>(c[l]) * h[l];
        }
        std::optional<std::vector<Nombre>> blocs;
        if (t.chance(4)) blocs = test::blocs({premier_bloc, hp - premier_bloc});
        plans.push_back({hp, blocs, fiche});
    }
    // One group more than the plan covers, so the planted allocation alone no longer fits.
    if (!h.empty() && t.chance(10)) ++groupes[un_niveau()];
    std::vector<Niveau> table;
    for (std::size_t l = 0; l < h.size(); ++l) table.push_back(niveau(noms_niveaux[l], h[l], groupes[l], bornes[l]));
    jeu().definir_niveaux(table);
    jeu().nb_niveaux_max_effectif = t.chance(6) ? 1 : t.entier(2, 3);
    for (std::size_t e = 0; e < choisis.size(); ++e) {
        if (!plans[e].fiche) {
            ajouter_sans_fiche(choisis[e]);
            continue;
        }
        const double hsa = std::vector<double>{0, 1, 2, 4, 4}[static_cast<std::size_t>(t.entier(0, 4))];
        // Half the time, when hsa is not zero, hp is one hour under the plan. The smallest nonzero
        // hsa is 1, so the planted hours stay within hp + hsa.
        ajouter_enseignant(choisis[e], plans[e].hp - (hsa > 0 && t.chance(2) ? 1.0 : 0.0), hsa, plans[e].blocs);
    }

    Departement d;
    d.requete = requete_libre();
    // Half the departments keep the request open, so that many have several solutions.
    if (t.chance(2)) return d;
    for (auto& [nom, niveaux] : d.requete.contraintes)
        for (auto& [niveau, c] : niveaux) {
            if (t.chance(8)) c.max = t.entier(0, 3);
            // exact is set only on a positive max and equals it, so the two limits never
            // contradict each other.
            if (c.max && *c.max > 0 && t.chance(5)) c.exact = c.max;
        }
    for (auto& [nom, souhait] : d.requete.souhaits) {
        if (nb_niveaux > 0 && t.chance(6))
            souhait = noms_niveaux[static_cast<std::size_t>(t.entier(0, nb_niveaux - 1))];
        // A level that no department has; it replaces any wish drawn just above.
        if (t.chance(20)) souhait = "2nde";
    }
    for (auto& [nom, cap] : d.requete.nb_max) cap = t.chance(6) ? 1 : t.entier(2, 3);

    if (t.chance(4)) {
        std::vector<std::string> liste = jeu().enseignants;
        std::shuffle(liste.begin(), liste.end(), t.moteur());
        if (!liste.empty() && t.chance(4)) liste.pop_back();
        if (t.chance(3)) {
            liste.push_back("Inconnu");  // no record, but a full request
            for (const std::string& n : jeu().niveaux) d.requete.contraintes["Inconnu"][n] = {};
            d.requete.souhaits["Inconnu"] = std::nullopt;
            d.requete.nb_max["Inconnu"] = 3;
        }
        d.liste = liste;
    }
    // At most one entry is removed, for one listed teacher, so each kind of gap is met on its own.
    if (!jeu().enseignants.empty() && t.chance(8)) {
        const std::string& nom = t.parmi(jeu().enseignants);
        switch (t.entier(0, 3)) {
            case 0:
                d.requete.contraintes.erase(nom);
                break;
            case 1:
                if (nb_niveaux > 0) d.requete.contraintes[nom].erase(noms_niveaux[0]);
                break;
            case 2:
                d.requete.nb_max.erase(nom);
                break;
            default:
                d.requete.souhaits.erase(nom);
                break;
        }
    }
    return d;
}

}  // namespace orvanel::test
