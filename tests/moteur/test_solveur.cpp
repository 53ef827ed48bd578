// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The mixed-integer solver against the exact search on small departments:
// the same verdict, solutions from the exact list only, the same errors; and
// departments whose block split rejects what the solver first proposes.

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "departement.h"
#include "departement_aleatoire.h"
#include "jeu_temporaire.h"
#include "moteur/recherche.h"
#include "moteur/solveur.h"

namespace orvanel {
namespace {

// Far beyond what these departments need: the answer never depends on the clock.
std::chrono::steady_clock::time_point sans_limite() {
    return std::chrono::steady_clock::now() + std::chrono::minutes(10);
}

// listees: the most allocations of a teacher the program lists (0: the rows
// of the compact model for every teacher, and the block split only checked).
ReponseSolveur resoudre(const test::Requete& r, const std::optional<std::vector<std::string>>& liste,
                        std::size_t voulues, std::size_t listees) {
    return resoudre_par_solveur(r.contraintes, r.souhaits, r.nb_max, liste, nullptr, sans_limite(), voulues, listees);
}

// A solution of the solver as the exact list keys it.
CleSolution cle(const ReponseSolveur& r, const std::vector<Comptes>& s) {
    CleSolution c;
    for (std::size_t t = 0; t < s.size(); ++t) c.emplace_back(r.enseignants[t], s[t]);
    return c;
}

// What the answer must be, given every solution (keys) and how many were asked.
void comparer(const ReponseSolveur& r, const std::set<CleSolution>& exactes, std::size_t voulues) {
    if (exactes.empty()) {
        EXPECT_EQ(r.verdict, ReponseSolveur::Verdict::sans_solution);
        EXPECT_TRUE(r.solutions.empty());
        EXPECT_TRUE(r.toutes);
        return;
    }
    ASSERT_EQ(r.verdict, ReponseSolveur::Verdict::solutions);
    ASSERT_EQ(r.solutions.size(), std::min(voulues, exactes.size()));
    std::set<CleSolution> vues;
    for (const std::vector<Comptes>& s : r.solutions) {
        const CleSolution c = cle(r, s);
        EXPECT_TRUE(exactes.contains(c)) << "solution hors de la liste exacte";
        vues.insert(c);
    }
    EXPECT_EQ(vues.size(), r.solutions.size()) << "solutions répétées";
    EXPECT_TRUE(std::is_sorted(r.solutions.begin(), r.solutions.end()));
    // Asked for more than there are, the solver runs out of them and says so.
    EXPECT_EQ(r.toutes, exactes.size() < voulues);
    if (r.toutes) {
        EXPECT_EQ(vues, exactes);
    }
}

struct Modele {
    const char* nom;
    std::size_t listees;
};

void PrintTo(const Modele& m, std::ostream* os) { *os << m.nom; }

class Solveur : public ::testing::TestWithParam<Modele> {};

TEST_P(Solveur, MemeVerdictEtSolutionsDeLaListeExacte) {
    test::JeuPropre propre;
    const std::size_t listees = GetParam().listees;
    test::Tirage t(2718);
    int sans_solution = 0, avec_solutions = 0, toutes = 0, erreurs = 0;
    std::size_t rejets = 0;
    for (int essai = 0; essai < 300; ++essai) {
        SCOPED_TRACE("essai " + std::to_string(essai));
        const test::Departement d = test::tirer_departement(t);
        const test::Requete& r = d.requete;
        const auto voulues = static_cast<std::size_t>(t.entier(1, 6));
        ListeSolutions exacte;
        try {
            exacte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, d.liste);
        } catch (const std::runtime_error& e) {
            // A missing entry: the same error, word for word.
            try {
                resoudre(r, d.liste, voulues, listees);
                ADD_FAILURE() << "attendu : " << e.what();
            } catch (const std::runtime_error& f) {
                EXPECT_STREQ(f.what(), e.what());
            }
            ++erreurs;
            continue;
        }
        ASSERT_LT(exacte.taille(), 100000);
        std::set<CleSolution> exactes;
        for (const Solution& s : exacte.premieres(*exacte.taille_64())) exactes.insert(solution_to_tuple(s, d.liste));
        const ReponseSolveur reponse = resoudre(r, d.liste, voulues, listees);
        ASSERT_NO_FATAL_FAILURE(comparer(reponse, exactes, voulues));
        rejets += reponse.rejets;
        sans_solution += exactes.empty();
        avec_solutions += !exactes.empty();
        toutes += reponse.toutes && !exactes.empty();
    }
    // The draw covers every case; the compact model leaves the block split
    // to the engine's check, which rejects some of its proposals.
    EXPECT_GT(sans_solution, 20);
    EXPECT_GT(avec_solutions, 100);
    EXPECT_GT(toutes, 20);
    EXPECT_GT(erreurs, 5);
    if (listees == 0) {
        EXPECT_GT(rejets, 0u);
    } else {
        EXPECT_EQ(rejets, 0u) << "listed allocations all pass the engine's check";
    }
}

INSTANTIATE_TEST_SUITE_P(Modeles, Solveur,
                         ::testing::Values(Modele{"compact", 0}, Modele{"listes", AFFECTATIONS_LISTEES_MAX},
                                           Modele{"listes_courtes", 3}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Levels B of 4 h and A of 2 h, up to 6 groups each; a teacher of 12 h split into two blocks of
// 6 h cannot take three B (4 + 4 then 4 overflows the first block), which
// the model itself allows.
struct CasBlocs {
    const char* nom;
    std::int64_t groupes_b, groupes_a;
    bool second_enseignant;              // of 12 h without blocks
    std::optional<std::int64_t> fixe_b;  // the request's exact count of B for the first teacher
    std::size_t solutions;               // of the exact count
};

void PrintTo(const CasBlocs& c, std::ostream* os) { *os << c.nom; }

class SolveurBlocs : public ::testing::TestWithParam<CasBlocs> {};

TEST_P(SolveurBlocs, L_affectationRefuseeParLesBlocsEstCoupee) {
    test::JeuPropre propre;
    const CasBlocs& c = GetParam();
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("A", 2.0, c.groupes_a, 6), test::niveau("B", 4.0, c.groupes_b, 6)});
    test::ajouter_enseignant("Bloc", 12.0, 0.0, test::blocs({6.0, 6.0}));
    if (c.second_enseignant) test::ajouter_enseignant("Libre", 12.0, 0.0);
    test::Requete r = test::requete_libre(2);
    if (c.fixe_b) r.contraintes["Bloc"]["B"].exact = c.fixe_b;

    const ListeSolutions exacte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    std::set<CleSolution> exactes;
    for (const Solution& s : exacte.premieres(100)) exactes.insert(solution_to_tuple(s));
    const ReponseSolveur reponse = resoudre(r, std::nullopt, 10, 0);
    ASSERT_NO_FATAL_FAILURE(comparer(reponse, exactes, 10));
    // The model admits three B for the first teacher: asked for more
    // solutions than there are, the solver proposes them before it can prove
    // there is no other.
    EXPECT_GE(reponse.rejets, 1u);
    EXPECT_EQ(exactes.size(), c.solutions);
}

INSTANTIATE_TEST_SUITE_P(Cas, SolveurBlocs,
                         ::testing::Values(CasBlocs{"seul_trois_B", 3, 0, false, std::nullopt, 0},
                                           CasBlocs{"trois_B_fixes", 3, 6, true, 3, 0},
                                           CasBlocs{"trois_solutions_et_un_refus", 3, 6, true, std::nullopt, 3}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(SolveurArret, AnnuleOuHorsDelai) {
    test::JeuPropre propre;
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux(test::niveaux_par_defaut());
    for (int e = 0; e < 6; ++e) test::ajouter_enseignant("E" + std::to_string(e), 18.0, 2.0);
    const test::Requete r = test::requete_libre(3);

    SuiviRecherche annule;
    annule.annuler();
    EXPECT_THROW(resoudre_par_solveur(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &annule, sans_limite()),
                 RechercheAnnulee);

    const ReponseSolveur passe = resoudre_par_solveur(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr,
                                                      std::chrono::steady_clock::now() - std::chrono::seconds(1));
    EXPECT_EQ(passe.verdict, ReponseSolveur::Verdict::inconnu);
    EXPECT_TRUE(passe.solutions.empty());
}

}  // namespace
}  // namespace orvanel
