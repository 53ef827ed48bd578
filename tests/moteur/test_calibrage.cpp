// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration of the fallback's estimate on departments far larger than
// the random ones of test_secours.cpp, whose exact counts took seconds to
// minutes and gigaoctets once and are kept with them in donnees/.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>

#include "dialogues_scriptes.h"
#include "jeu_temporaire.h"
#include "moteur/controle.h"
#include "moteur/coupes_paires.h"
#include "moteur/secours.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"

namespace orvanel {
namespace {

const std::filesystem::path DONNEES = std::filesystem::path(ORVANEL_TESTS_DIR) / "donnees";

// The request as the constraint window builds it from the file.
RequeteRecherche requete_du_fichier(const std::filesystem::path& chemin) {
    jeu() = JeuDeDonnees{};
    ModelePrincipal principal;
    principal.charger_fichier(chemin);
    test::DialoguesScriptes dialogues;
    ModeleContraintes contraintes(principal, dialogues);
    std::optional<LancementRecherche> lancement = contraintes.preparer_recherche();
    if (!lancement) throw std::runtime_error("recherche refusée : " + chemin.string());
    return std::move(lancement->requete);
}

// The pair cut admits exactly the states that some completion reaches, level
// by level: for each level, its groups and the groups in all that the
// teachers from t on can take together, as a plain enumeration finds them.
TEST(Calibrage, LaCoupeParPairesAdmetCeQu_uneCompletionAtteint) {
    std::mt19937 alea(31);
    auto entier = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
    ControleRecherche controle(nullptr);
    int admis = 0, refuses = 0;
    for (int essai = 0; essai < 40; ++essai) {
        // Every fourth, sums past a 64-bit word, on one level.
        const bool large = essai % 4 == 3;
        const std::size_t nl = large ? 1 : static_cast<std::size_t>(entier(1, 3));
        const std::size_t nb = static_cast<std::size_t>(entier(1, 4));
        std::vector<std::vector<Comptes>> affectations(nb);
        for (auto& siennes : affectations)
            for (int k = entier(1, 4); k > 0; --k) {
                Comptes a(nl);
                for (auto& x : a) x = large ? entier(0, 40) : entier(0, 3);
                siennes.push_back(a);
            }
        Comptes effectifs(nl);
        for (auto& x : effectifs) x = large ? entier(40, 90) : entier(2, 7);
        const std::int64_t total = large ? entier(70, 150) : entier(3, 14);
        const CoupesPaires coupes(affectations, effectifs, total, 1 << 20, controle);
        ASSERT_TRUE(coupes.actives());
        // atteints[t][l]: the pairs the teachers from t on take, by enumeration.
        std::vector<std::vector<std::set<std::pair<std::int64_t, std::int64_t>>>> atteints(
            nb + 1, std::vector<std::set<std::pair<std::int64_t, std::int64_t>>>(nl));
        for (std::size_t l = 0; l < nl; ++l) atteints[nb][l].insert({0, 0});
        for (std::size_t t = nb; t-- > 0;)
            for (std::size_t l = 0; l < nl; ++l)
                for (const auto& [x, y] : atteints[t + 1][l])
                    for (const Comptes& a : affectations[t]) {
                        std::int64_t g = 0;
                        for (const std::int64_t v : a) g += v;
                        atteints[t][l].insert({x + a[l], y + g});
                    }
        for (std::size_t t = 0; t <= nb; ++t) {
            Comptes reste(nl, 0);
            // Every state of the box, each level from 0 to its groups, by a mixed-radix counter.
            for (bool fin = false; !fin;) {
                for (std::int64_t somme = -1; somme <= total + 1; ++somme) {
                    bool attendu = somme >= 0 && somme <= total;
                    for (std::size_t l = 0; l < nl; ++l)
                        attendu = attendu && atteints[t][l].contains({reste[l], somme});
                    EXPECT_EQ(coupes.admettent(t, reste, somme), attendu) << "essai " << essai << ", t = " << t;
                    (attendu ? admis : refuses) += 1;
                }
                std::size_t l = 0;
                while (l < nl && ++reste[l] > effectifs[l]) reste[l++] = 0;
                fin = l == nl;
            }
        }
    }
    EXPECT_GT(admis, 100);
    EXPECT_GT(refuses, 100);
    // Beyond its memory, no cut at all.
    const CoupesPaires sans({{{1}}}, {1}, 1, 8, controle);
    EXPECT_FALSE(sans.actives());
    EXPECT_TRUE(sans.admettent(0, {5}, 9));
    // Beyond its work, none either: two teachers sharing a level of 12 344
    // groups would take minutes of shifts for a cut of a few megabytes.
    std::vector<Comptes> toutes;
    for (std::int64_t g = 0; g <= 12344; ++g) toutes.push_back({g});
    const CoupesPaires trop_longue({toutes, toutes}, {12344}, 12344, std::size_t{1} << 30, controle);
    EXPECT_FALSE(trop_longue.actives());
}

// With the program's options and several seeds: an interval stated as a
// percentage covers the count, and an estimate said to be an order of
// magnitude is one. The same on any machine: the draws end on their steps,
// never on the clock. Before the pair cuts, no draw of the 100-teacher
// collège reached a solution and the fallback gave no estimate at all.
TEST(Calibrage, L_intervalleTientSurLesGrandsDepartementsComptesUneFois) {
    test::JeuPropre propre;
    std::ifstream flux(DONNEES / "comptes_exacts.json");
    const nlohmann::json comptes = nlohmann::json::parse(flux);
    int en_pourcentage = 0;
    for (const nlohmann::json& d : comptes.at("departements")) {
        const std::string fichier = d.at("fichier");
        const RequeteRecherche r = requete_du_fichier(DONNEES / fichier);
        const mpz_class exact(d.at("solutions").get<std::string>());
        const double l = std::log10(exact.get_d());
        for (std::uint64_t graine = OptionsSecours{}.graine; graine < OptionsSecours{}.graine + 3; ++graine) {
            SCOPED_TRACE(fichier + ", graine " + std::to_string(graine));
            OptionsSecours options;
            options.graine = graine;
            options.duree_parcours = std::chrono::minutes(10);
            options.duree_estimation = std::chrono::minutes(10);
            const ListeSolutions s = solutions_de_secours(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max,
                                                          r.enseignants, nullptr, "Arrêt.", options);
            ASSERT_FALSE(s.exacte());
            ASSERT_TRUE(s.estimation()) << "aucune estimation";
            const EstimationSolutions& e = *s.estimation();
            const std::string texte = texte_estimation(e);
            if (texte.find('%') != std::string::npos) {
                ++en_pourcentage;
                EXPECT_TRUE(e.log10_bas <= l && l <= e.log10_haut) << exact.get_d() << " hors de " << texte;
            } else if (texte.ends_with("(ordre de grandeur)")) {
                EXPECT_LT(std::abs(l - e.log10_valeur), 1.0) << exact.get_d() << " pour " << texte;
            } else {
                // Draws too few or too skewed to bound the count from below:
                // said to be uncertain even as an order of magnitude.
                EXPECT_TRUE(texte.ends_with("(ordre de grandeur incertain)")) << texte;
            }
        }
    }
    // The interval itself is put to the test, not only the labels.
    EXPECT_GT(en_pourcentage, 0);
}

// A lycée of 120 teachers and 6 levels (n_lycee_120x6 of the benches, seed
// 12007 of bench/generer_departements.py), too large to count even once:
// with the teachers in canonical order every draw died at the last teachers
// and the fallback gave no estimate at all; with those of fewest
// allocations first, some reach solutions.
TEST(Calibrage, LeLyceeDe120EnseignantsEstEstime) {
    test::JeuPropre propre;
    const RequeteRecherche r = requete_du_fichier(DONNEES / "lycee_120x6.json");
    for (std::uint64_t graine = OptionsSecours{}.graine; graine < OptionsSecours{}.graine + 3; ++graine) {
        SCOPED_TRACE("graine " + std::to_string(graine));
        OptionsSecours options;
        options.graine = graine;
        options.duree_parcours = std::chrono::minutes(10);
        options.duree_estimation = std::chrono::minutes(10);
        const ListeSolutions s = solutions_de_secours(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max,
                                                      r.enseignants, nullptr, "Arrêt.", options);
        ASSERT_FALSE(s.exacte());
        EXPECT_EQ(s.taille(), options.premieres);
        ASSERT_TRUE(s.estimation()) << "aucune estimation";
        // Far more than the solutions the walk listed.
        EXPECT_GT(s.estimation()->log10_valeur, 100.0);
    }
}

}  // namespace
}  // namespace orvanel
