// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The fallback of a search whose exact count is out of reach, on random
// departments small enough for the exact count: its first solutions and its
// feasibility against the count and the plain exploration, the calibration
// of its estimate, and searches stopped by a tiny budget or time limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "departement.h"
#include "dialogues_scriptes.h"
#include "exploration_reference.h"
#include "jeu_temporaire.h"
#include "moteur/secours.h"
#include "moteur/service.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"

namespace orvanel {
namespace {

// A department built around a planted allocation, so that it has solutions
// unless the request's maxima and wishes rule them out.
test::Requete tirer_departement(std::mt19937& alea, int nb_enseignants, int nb_niveaux, bool restreindre) {
    auto entier = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
    jeu() = JeuDeDonnees{};
    // Equal hours make interchangeable levels, hence many solutions.
    const std::vector<double> heures{2.0, 3.0, 4.0, 4.0, 5.5};
    std::vector<double> h;
    for (int l = 0; l < nb_niveaux; ++l) h.push_back(heures[static_cast<std::size_t>(entier(0, 4))]);
    std::vector<std::int64_t> groupes(h.size(), 0);
    std::vector<std::pair<double, double>> services;
    for (int e = 0; e < nb_enseignants; ++e) {
        double hp = 0.0;
        for (int k = entier(3, 5); k > 0; --k) {
            const auto l = static_cast<std::size_t>(entier(0, nb_niveaux - 1));
            ++groupes[l];
            hp += h[l];
        }
        const double hsa = entier(0, 2) == 0 ? 2.0 : 0.0;
        services.emplace_back(hp - (hsa > 0 && entier(0, 1) == 0 ? 1.0 : 0.0), hsa);
    }
    std::vector<Niveau> table;
    for (std::size_t l = 0; l < h.size(); ++l) table.push_back(test::niveau("N" + std::to_string(l), h[l], groupes[l]));
    jeu().definir_niveaux(table);
    for (int e = 0; e < nb_enseignants; ++e)
        test::ajouter_enseignant("E" + std::to_string(e), services[static_cast<std::size_t>(e)].first,
                                 services[static_cast<std::size_t>(e)].second);
    test::Requete r = test::requete_libre(3);
    if (!restreindre) return r;
    for (auto& [nom, niveaux] : r.contraintes)
        for (auto& [niveau, c] : niveaux)
            if (entier(0, 7) == 0) c.max = entier(0, 2);
    for (auto& [nom, souhait] : r.souhaits)
        if (entier(0, 5) == 0) souhait = "N" + std::to_string(entier(0, nb_niveaux - 1));
    return r;
}

ListeSolutions secours(const test::Requete& r, std::uint64_t premieres, std::uint64_t tirages = 4000,
                       std::size_t queue = std::numeric_limits<std::size_t>::max(), std::size_t population = 1) {
    OptionsSecours options;
    options.premieres = premieres;
    options.tirages_max = tirages;
    options.longueur_queue_max = queue;
    options.population = population;
    // Far beyond what these departments need: the answer never depends on the clock.
    options.duree_parcours = std::chrono::minutes(10);
    options.duree_estimation = std::chrono::minutes(10);
    return solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr, "Arrêt.", options);
}

std::vector<CleSolution> cles(const std::vector<Solution>& solutions) {
    std::vector<CleSolution> resultat;
    for (const Solution& s : solutions) resultat.push_back(solution_to_tuple(s));
    return resultat;
}

TEST(Secours, PremieresSolutionsEtExistenceCommeLaRechercheExacte) {
    test::JeuPropre propre;
    std::mt19937 alea(4242);
    int sans_solution = 0, partielles = 0, completes = 0;
    for (int essai = 0; essai < 60; ++essai) {
        SCOPED_TRACE("essai " + std::to_string(essai));
        const test::Requete r = tirer_departement(alea, 2 + essai % 4, 2 + essai % 3, essai % 2 == 1);
        const std::set<CleSolution> reference = test::exploration_reference(r.contraintes, r.souhaits, r.nb_max);
        const ListeSolutions exacte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        ASSERT_EQ(exacte.taille(), reference.size());
        const std::uint64_t n = 1 + static_cast<std::uint64_t>(essai % 7) * 5;
        const ListeSolutions s = secours(r, n);

        EXPECT_EQ(s.vide(), reference.empty());
        const std::vector<Solution> trouvees = s.premieres(n);
        ASSERT_EQ(trouvees.size(), std::min<std::size_t>(n, reference.size()));
        EXPECT_EQ(cles(trouvees), cles(exacte.premieres(n)));
        // Every teacher, every level of the table, zeros included, as the exact list gives them.
        for (std::size_t i = 0; i < trouvees.size(); ++i) EXPECT_EQ(trouvees[i], exacte[i]);
        if (reference.size() < n) {
            // The walk saw every solution: the count is exact.
            EXPECT_TRUE(s.exacte());
            EXPECT_EQ(s.taille(), reference.size());
            EXPECT_FALSE(s.estimation());
        } else {
            EXPECT_FALSE(s.exacte());
            EXPECT_EQ(s.taille(), n);
            EXPECT_EQ(s.raison_inexacte(), "Arrêt.");
            EXPECT_FALSE(s.synthese_disponible());
            EXPECT_THROW(s.synthese(), std::runtime_error);
            EXPECT_THROW(s.epingler({}), std::runtime_error);
        }
        sans_solution += reference.empty();
        partielles += !s.exacte();
        completes += s.exacte() && !reference.empty();
    }
    // The draw covers every case.
    EXPECT_GT(sans_solution, 2);
    EXPECT_GT(partielles, 10);
    EXPECT_GT(completes, 5);
}

// A walk stopped by its steps before its first solution (the same stop at
// any speed) leaves the first solutions to the draws of the estimate: each
// is a solution of the exact list, distinct and in canonical order, and
// there is at least one whenever the department has some and a draw reaches
// them. Plain draws, draws with an exact tail of two, populations, and the
// default (the whole department counted as the tail, finished at its first
// completion), with the draws in canonical order and in their own order
// (the teachers of fewest allocations first, the default), whose solutions
// map back to the canonical order.
TEST(Secours, UnParcoursSansSolutionLaisseLesPremieresAuxTirages) {
    test::JeuPropre propre;
    struct Facon {
        const char* nom;
        std::size_t queue, population;
        std::uint64_t tirages;
        bool canonique = false;
    };
    std::mt19937 alea(3030);
    int avec_solutions = 0, plusieurs = 0;
    for (int essai = 0; essai < 24; ++essai) {
        const test::Requete r = tirer_departement(alea, 4 + essai % 4, 2 + essai % 3, essai % 2 == 1);
        const ListeSolutions exacte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        const std::vector<Solution> toutes = exacte.premieres(static_cast<std::size_t>(exacte.taille().get_ui()));
        const std::vector<CleSolution> cles_exactes = cles(toutes);
        for (const Facon& f : {Facon{"tirages", 0, 1, 400}, Facon{"queue", 2, 1, 400}, Facon{"populations", 0, 16, 50},
                               Facon{"défaut", std::numeric_limits<std::size_t>::max(), 1, 50},
                               Facon{"canonique", std::numeric_limits<std::size_t>::max(), 1, 50, true}}) {
            SCOPED_TRACE("essai " + std::to_string(essai) + ", " + f.nom);
            OptionsSecours options;
            options.premieres = 20;
            options.pas_parcours = 1;
            options.premieres_solveur = 0;
            options.tirages_max = f.tirages;
            options.longueur_queue_max = f.queue;
            options.population = f.population;
            options.tirages_contraints_d_abord = !f.canonique;
            options.duree_parcours = std::chrono::minutes(10);
            options.duree_estimation = std::chrono::minutes(10);
            if (exacte.vide()) {
                // Known at once from the cuts (an exact empty list), or nothing found to show.
                try {
                    const ListeSolutions s = solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt,
                                                                  nullptr, "Arrêt.", options);
                    EXPECT_TRUE(s.exacte());
                    EXPECT_TRUE(s.vide());
                } catch (const std::runtime_error& e) {
                    EXPECT_NE(std::string(e.what()).find("Aucune solution n'a été trouvée"), std::string::npos);
                }
                continue;
            }
            const ListeSolutions s =
                solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr, "Arrêt.", options);
            EXPECT_FALSE(s.exacte());
            EXPECT_EQ(s.raison_inexacte(), "Arrêt.");
            ASSERT_TRUE(s.estimation());
            ASSERT_GE(s.taille(), 1);
            EXPECT_LE(s.taille(), options.premieres);
            // They are not the first in canonical order, and the warning does not say they are.
            EXPECT_FALSE(s.premieres_en_ordre());
            const std::string listees =
                s.taille() == 1 ? "La solution listée est la seule trouvée, pas forcément la première"
                                : "Les " + s.taille().get_str() +
                                      " solutions listées sont celles trouvées, pas forcément les premières";
            EXPECT_EQ(
                texte_avertissement_inexacte(s),
                "Arrêt. " + listees + " en ordre canonique ; le nombre total est une estimation, pas un compte exact.");
            const std::vector<Solution> trouvees = s.premieres(1000);
            const std::vector<CleSolution> cles_trouvees = cles(trouvees);
            for (std::size_t i = 0; i < trouvees.size(); ++i) {
                const auto it = std::find(toutes.begin(), toutes.end(), trouvees[i]);
                ASSERT_NE(it, toutes.end()) << "pas une solution : n° " << i;
                // Canonical order and distinct: the positions in the exact list grow.
                if (i > 0) {
                    const auto avant = std::find(toutes.begin(), toutes.end(), trouvees[i - 1]);
                    EXPECT_LT(avant, it);
                }
            }
            EXPECT_TRUE(std::is_sorted(cles_trouvees.begin(), cles_trouvees.end()));
            // In canonical order, the first completion of a tail that covers
            // everything is the first solution.
            if (f.canonique) {
                EXPECT_EQ(trouvees.front(), toutes.front());
            }
            ++avec_solutions;
            plusieurs += trouvees.size() > 1;
        }
    }
    EXPECT_GT(avec_solutions, 50);
    EXPECT_GT(plusieurs, 25);
}

// Plain draws, draws with the last two teachers counted exactly, and
// populations of draws resampled teacher by teacher; the tail is bounded,
// or the small departments would be counted whole.
struct FaconDEstimer {
    const char* nom;
    std::size_t queue, population;
    std::uint64_t tirages;
};

void PrintTo(const FaconDEstimer& f, std::ostream* os) { *os << f.nom; }

class Calibration : public ::testing::TestWithParam<FaconDEstimer> {};

TEST_P(Calibration, L_intervalleDeL_estimationCouvreLeCompteExact) {
    test::JeuPropre propre;
    std::mt19937 alea(2026);
    int departements = 0, couverts = 0;
    double ecart_max = 0.0;
    while (departements < 20) {
        const test::Requete r = tirer_departement(alea, 5 + departements % 4, 3 + departements % 2, false);
        const mpz_class exact = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).taille();
        if (exact < 50) continue;  // a walk of one solution must leave the count to the estimate
        ++departements;
        const FaconDEstimer& f = GetParam();
        const ListeSolutions s = secours(r, 1, f.tirages, f.queue, f.population);
        ASSERT_FALSE(s.exacte());
        ASSERT_TRUE(s.estimation());
        const EstimationSolutions& e = *s.estimation();
        const double log10_exact = std::log10(exact.get_d());
        const bool couvert = e.log10_bas <= log10_exact && log10_exact <= e.log10_haut;
        couverts += couvert;
        ecart_max = std::max(ecart_max, std::pow(10.0, e.log10_haut - e.log10_valeur) - 1.0);
        // A 99 % interval misses one count in a hundred: one miss in twenty is
        // no fault (the bound below), and is named.
        if (!couvert)
            std::cout << "hors de l'intervalle : " << exact.get_str() << " pour " << texte_estimation(e) << '\n';
        // The labelled count gives the estimate, never as exact.
        EXPECT_EQ(texte_nombre_solutions(s).rfind("au moins 1, environ ", 0), 0u) << texte_nombre_solutions(s);
    }
    EXPECT_GE(couverts, 19);
    // An interval that wide would cover anything.
    EXPECT_LT(ecart_max, 0.25);
}

INSTANTIATE_TEST_SUITE_P(Facons, Calibration,
                         ::testing::Values(FaconDEstimer{"tirages", 0, 1, 16000}, FaconDEstimer{"queue", 2, 1, 16000},
                                           FaconDEstimer{"populations", 0, 16, 1000}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The interval on the generated departments of the benchmark that the
// exact count still reaches: 40 and 60 teachers of a collège, 16 of a lycée
// of 6 levels. Stated as a percentage, it covers the count; said to be an
// order of magnitude, it is one.
TEST(Secours, L_intervalleTientSurLesGrandsDepartements) {
    test::JeuPropre propre;
    for (const char* nom : {"e_lycee_16x6", "h_college_40", "i_college_60"}) {
        SCOPED_TRACE(nom);
        jeu() = JeuDeDonnees{};
        ModelePrincipal principal;
        principal.charger_fichier(std::filesystem::path(ORVANEL_TESTS_DIR) / ".." / ".." / "bench" / "departements" /
                                  (std::string(nom) + ".json"));
        test::DialoguesScriptes dialogues;
        ModeleContraintes contraintes(principal, dialogues);
        std::optional<LancementRecherche> lancement = contraintes.preparer_recherche();
        ASSERT_TRUE(lancement);
        const RequeteRecherche& r = lancement->requete;
        const mpz_class exact =
            rechercher_solutions(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max, r.enseignants).taille();
        ASSERT_GT(exact, 1000000);
        OptionsSecours options;
        options.premieres = 1;
        options.duree_parcours = std::chrono::minutes(10);
        options.duree_estimation = std::chrono::minutes(10);
        const ListeSolutions s = solutions_de_secours(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max,
                                                      r.enseignants, nullptr, "Arrêt.", options);
        ASSERT_TRUE(s.estimation());
        const EstimationSolutions& e = *s.estimation();
        const std::string texte = texte_estimation(e);
        const double l = std::log10(exact.get_d());
        if (texte.find('%') != std::string::npos)
            EXPECT_TRUE(e.log10_bas <= l && l <= e.log10_haut) << exact.get_str() << " hors de " << texte;
        else
            EXPECT_LT(std::abs(l - e.log10_valeur), 1.0) << exact.get_str() << " pour " << texte;
    }
}

TEST(Secours, SansLimiteDeQueueLePetitDepartementEstCompteEnEntier) {
    test::JeuPropre propre;
    std::mt19937 alea(7);
    const test::Requete r = tirer_departement(alea, 6, 4, false);
    const mpz_class exact = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).taille();
    ASSERT_GT(exact, 100);
    const ListeSolutions s = secours(r, 1, 50);
    ASSERT_TRUE(s.estimation());
    EXPECT_NEAR(s.estimation()->log10_valeur, std::log10(exact.get_d()), 1e-9);
    EXPECT_LT(s.estimation()->log10_haut - s.estimation()->log10_bas, 1e-8);
}

TEST(Secours, TexteDeLEstimation) {
    struct Cas {
        double log10_valeur, log10_bas, log10_haut;
        const char* attendu;
        double efficaces = std::numeric_limits<double>::infinity();
    };
    const double l = std::log10(1.15);
    const double l63 = std::log10(1.63);
    for (const Cas& c : std::vector<Cas>{
             {19.0 + std::log10(3.2), 19.0 + std::log10(3.2) - l, 19.0 + std::log10(3.2) + l,
              "environ 3,2 × 10^19 solutions (± 15 %)"},
             {std::log10(4812.0), std::log10(4700.0), std::log10(4812.0 * 1.03), "environ 4 800 solutions (± 3 %)"},
             {6.0 + std::log10(9.99), 6.0, 7.5, "environ 1,0 × 10^7 solutions (ordre de grandeur incertain)"},
             {3.0, -INFINITY, 3.2, "environ 1 000 solutions (ordre de grandeur incertain)"},
             // Wider than the samples support, or from too few draws of weight.
             {82.0 + std::log10(4.4), 82.0 + std::log10(4.4 / 1.63), 82.0 + std::log10(4.4) + l63,
              "environ 4,4 × 10^82 solutions (ordre de grandeur)"},
             {19.0 + std::log10(3.2), 19.0 + std::log10(3.2) - l, 19.0 + std::log10(3.2) + l,
              "environ 3,2 × 10^19 solutions (ordre de grandeur)", 8.0},
             {19.0 + std::log10(3.2), 19.0 + std::log10(3.2) - l, 19.0 + std::log10(3.2) + l,
              "environ 3,2 × 10^19 solutions (± 15 %)", 25.0},
         }) {
        EstimationSolutions e;
        e.log10_valeur = c.log10_valeur;
        e.log10_bas = c.log10_bas;
        e.log10_haut = c.log10_haut;
        e.tirages_efficaces = c.efficaces;
        EXPECT_EQ(texte_estimation(e), c.attendu);
    }
}

// A department that the exact count needs some time and memory for.
test::Requete grand_departement() {
    std::mt19937 alea(99);
    return tirer_departement(alea, 12, 6, false);
}

TEST(Secours, RechercheArreteeParLeTempsOuLaMemoire) {
    test::JeuPropre propre;
    const test::Requete r = grand_departement();
    const ListeSolutions exacte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    ASSERT_GT(exacte.taille(), 1000);

    struct Arret {
        const char* nom;
        std::size_t budget;
        std::chrono::milliseconds limite;
        const char* message;
    };
    for (const Arret& a : {Arret{"temps", BUDGET_MEMOIRE_DEFAUT, std::chrono::milliseconds(0),
                                 "Le dénombrement exact dépasse la limite de temps de 0 s."},
                           Arret{"mémoire", 256 * 1024, std::chrono::hours(1),
                                 "La recherche demande plus de mémoire que la limite de 256 ko"}}) {
        SCOPED_TRACE(a.nom);
        SuiviRecherche suivi(a.budget);
        suivi.definir_limite_temps(a.limite);
        try {
            rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi);
            ADD_FAILURE() << "le dénombrement exact aurait dû s'arrêter";
        } catch (const LimiteDeTempsAtteinte& e) {
            EXPECT_STREQ(e.what(), a.message);
        } catch (const MemoireInsuffisante& e) {
            EXPECT_EQ(std::string(e.what()).rfind(a.message, 0), 0u) << e.what();
        }

        OptionsSecours options;
        options.tirages_max = 200;
        const ListeSolutions s =
            rechercher_ou_estimer(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi, options);
        EXPECT_FALSE(s.exacte());
        EXPECT_EQ(s.raison_inexacte().rfind(a.message, 0), 0u) << s.raison_inexacte();
        EXPECT_EQ(s.taille(), OptionsSecours{}.premieres);
        EXPECT_EQ(cles(s.premieres(1000)), cles(exacte.premieres(1000)));
        ASSERT_TRUE(s.estimation());
        EXPECT_EQ(texte_solutions_trouvees(s).rfind("au moins 1000 solution(s) trouvée(s), environ ", 0), 0u)
            << texte_solutions_trouvees(s);
        EXPECT_TRUE(s.premieres_en_ordre());
        EXPECT_NE(texte_avertissement_inexacte(s).find(" Seules les 1000 premières solutions sont listées ; "),
                  std::string::npos);
        EXPECT_NE(texte_avertissement_inexacte(s).find("pas un compte exact"), std::string::npos);

        // The engine is usable again: a search without limit counts exactly.
        const ListeSolutions ensuite = rechercher_ou_estimer(r.contraintes, r.souhaits, r.nb_max);
        EXPECT_TRUE(ensuite.exacte());
        EXPECT_EQ(ensuite.taille(), exacte.taille());
    }
}

TEST(Secours, UneRechercheAnnuleeNeTombePasDansLeSecours) {
    test::JeuPropre propre;
    const test::Requete r = grand_departement();
    SuiviRecherche suivi;
    suivi.annuler();
    EXPECT_THROW(rechercher_ou_estimer(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi), RechercheAnnulee);
    EXPECT_THROW(solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi, "Arrêt."),
                 RechercheAnnulee);
}

// The same department gives the same estimate each time: the seed is fixed
// and the draws end after a number of steps of work, not of seconds, so a
// smaller budget of steps alone gives fewer draws. In canonical order; in
// the draws' own order the exact tail covers this department whole, so
// that each draw is its count and the draws end at their number.
TEST(Secours, LeMemeDepartementDonneLaMemeEstimation) {
    test::JeuPropre propre;
    const test::Requete r = grand_departement();
    bool canonique = true;
    auto estimation = [&](std::uint64_t pas) {
        OptionsSecours options;
        options.premieres = 10;
        options.pas_estimation = pas;
        options.tirages_contraints_d_abord = !canonique;
        // Far beyond these steps: only a stop by the clock could make two answers differ.
        options.duree_parcours = std::chrono::minutes(10);
        options.duree_estimation = std::chrono::minutes(10);
        const ListeSolutions s =
            solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr, "Arrêt.", options);
        EXPECT_FALSE(s.exacte());
        return s.estimation().value_or(EstimationSolutions{});
    };
    const EstimationSolutions a = estimation(3'000'000), b = estimation(3'000'000);
    ASSERT_GT(a.tirages, 1u);
    EXPECT_LT(a.tirages, OptionsSecours{}.tirages_max) << "arrêtée par le nombre de pas";
    EXPECT_EQ(a.tirages, b.tirages);
    EXPECT_EQ(a.log10_valeur, b.log10_valeur);
    EXPECT_EQ(a.log10_haut, b.log10_haut);
    EXPECT_EQ(a.log10_bas, b.log10_bas);
    EXPECT_LT(estimation(1'000'000).tirages, a.tirages);

    canonique = false;
    const EstimationSolutions c = estimation(3'000'000), d = estimation(3'000'000);
    EXPECT_EQ(c.tirages, OptionsSecours{}.tirages_max);
    EXPECT_EQ(c.log10_valeur, d.log10_valeur);
    EXPECT_EQ(c.log10_haut, d.log10_haut);
    EXPECT_EQ(c.log10_bas, d.log10_bas);
    const mpz_class compte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).taille();
    EXPECT_NEAR(c.log10_valeur, std::log10(compte.get_d()), 1e-6);
}

// Without time for the walk, the solver answers: on a department the exact
// count can still hold, each of its solutions is one of the count's; on one
// far beyond, each gives every teacher a service that fits and hands out
// every group. The same answer each time: the clock plays no part.
TEST(Secours, SansParcoursLeSolveurDonneDesSolutions) {
    test::JeuPropre propre;
    auto sans_parcours = [](const test::Requete& r, std::size_t budget = 256 * 1024) {
        SuiviRecherche suivi(budget);
        suivi.definir_limite_temps(std::chrono::hours(1));
        OptionsSecours options;
        options.duree_parcours = std::chrono::milliseconds(0);
        options.duree_estimation = std::chrono::minutes(10);
        options.premieres_solveur = 5;
        options.tirages_max = 50;
        return rechercher_ou_estimer(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi, options);
    };
    {
        SCOPED_TRACE("12 enseignants");
        const test::Requete r = grand_departement();
        const ListeSolutions exacte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        const ListeSolutions s = sans_parcours(r);
        EXPECT_FALSE(s.exacte());
        EXPECT_EQ(s.raison_inexacte().rfind("La recherche demande plus de mémoire que la limite de 256 ko", 0), 0u);
        ASSERT_EQ(s.taille(), 5);
        EXPECT_TRUE(s.estimation());
        EXPECT_FALSE(s.premieres_en_ordre()) << "le solveur n'en donne pas les premières";
        const std::vector<Solution> trouvees = s.premieres(5);
        for (const Solution& sol : trouvees) {
            std::vector<Epingle> epingles;
            for (const auto& [nom, affectation] : sol)
                for (const auto& [niveau, groupes] : affectation) epingles.push_back({nom, niveau, groupes});
            EXPECT_EQ(exacte.epingler(epingles).taille(), 1) << "une solution hors de la liste exacte";
        }
        EXPECT_TRUE(std::is_sorted(trouvees.begin(), trouvees.end(), [](const Solution& a, const Solution& b) {
            return solution_to_tuple(a) < solution_to_tuple(b);
        }));
        EXPECT_EQ(cles(sans_parcours(r).premieres(5)), cles(trouvees));

        // Without draws there is no estimate, and the warning does not claim one.
        SuiviRecherche suivi(256 * 1024);
        OptionsSecours sans_tirage;
        sans_tirage.duree_parcours = std::chrono::milliseconds(0);
        sans_tirage.premieres_solveur = 5;
        sans_tirage.tirages_max = 0;
        const ListeSolutions sans_estimation =
            rechercher_ou_estimer(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi, sans_tirage);
        ASSERT_FALSE(sans_estimation.estimation());
        EXPECT_TRUE(
            texte_avertissement_inexacte(sans_estimation)
                .ends_with(" Les 5 solutions listées sont celles trouvées, pas forcément les premières en ordre "
                           "canonique ; le nombre total n'a pu être "
                           "ni compté ni estimé."))
            << texte_avertissement_inexacte(sans_estimation);
    }
    {
        SCOPED_TRACE("60 enseignants");
        std::mt19937 alea(7);
        const test::Requete r = tirer_departement(alea, 60, 6, false);
        // Room for the teachers' lists, not for the count.
        const ListeSolutions s = sans_parcours(r, 2 << 20);
        EXPECT_FALSE(s.exacte());
        ASSERT_EQ(s.taille(), 5);
        const std::vector<Solution> trouvees = s.premieres(5);
        for (const Solution& sol : trouvees) {
            ASSERT_EQ(sol.size(), jeu().enseignants.size());
            std::map<std::string, std::int64_t> totaux;
            for (const auto& [nom, affectation] : sol) {
                EXPECT_TRUE(verifier_horaire(nom, affectation)) << nom;
                std::int64_t niveaux = 0;
                for (const auto& [niveau, groupes] : affectation) {
                    totaux[niveau] += groupes;
                    niveaux += groupes > 0;
                }
                EXPECT_LE(niveaux, 3) << nom;
            }
            for (const auto& [niveau, groupes] : jeu().effectifs) EXPECT_EQ(totaux[niveau], groupes) << niveau;
        }
        EXPECT_EQ(cles(sans_parcours(r, 2 << 20).premieres(5)), cles(trouvees));
    }
}

}  // namespace
}  // namespace orvanel
