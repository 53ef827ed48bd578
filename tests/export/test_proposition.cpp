// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>

#include "export/proposition.h"
#include "jeu_temporaire.h"
#include "moteur/secours.h"

namespace orvanel {
namespace {

using json = nlohmann::ordered_json;

// Checks the proposal built for one chosen solution, and the helpers that turn per-level tallies
// into sentences and openness figures. The helper tests make their tallies by hand with marges.
// The fixture instead loads a small dataset, searches it, and passes the resulting list and its
// synthesis to construire_proposition. The data must be loaded before the search, and the fixed
// date keeps the printed day predictable.
const DateHeure DATE{2026, 3, 5, 4, 7, 9};

// In each inner vector the index is a number of groups and the value is how many solutions give
// that number. {0, 0, 5} thus means that five solutions out of five give two groups.
MargesEnseignant marges(std::vector<std::vector<int>> par_niveau) {
    MargesEnseignant m;
    m.nom = "Zoé";
    for (const auto& v : par_niveau) m.par_niveau.emplace_back(v.begin(), v.end());
    return m;
}

TEST(PhraseChoixCommuns, UnePhraseParEnseignant) {
    const std::vector<std::string> niveaux{"6e", "5e", "4e"};
    // A level is named only when a single entry of its tally is non-zero, so {2, 3} is left out.
    // Of two "aucun" in a row the second drops the word "groupe"; after a positive count, as in
    // the first case, the full form is used.
    const std::pair<MargesEnseignant, std::string> cas[] = {
        {marges({{0, 0, 5}, {0, 5}, {5}}),
         "Zoé : 2 groupes de 6e, 1 groupe de 5e et aucun groupe de 4e dans toutes les répartitions."},
        {marges({{5}, {5}, {0, 5}}),
         "Zoé : aucun groupe de 6e, aucun de 5e et 1 groupe de 4e dans toutes les répartitions."},
        {marges({{2, 3}, {0, 5}, {1, 4}}), "Zoé : 1 groupe de 5e dans toutes les répartitions."},
        {marges({{2, 3}, {3, 2}, {1, 4}}), "Zoé : aucun choix commun à toutes les répartitions."},
    };
    for (const auto& [m, attendu] : cas) EXPECT_EQ(phrase_choix_communs(m, niveaux), attendu);
}

TEST(OuvertureCellule, ZeroQuandToutesLesSolutionsSAccordent) {
    // The expected values equal one minus the largest tally over the total: {2, 6} gives 1 - 6/8 =
    // 0.25 and {2, 2, 4} gives 1 - 4/8 = 0.5.
    const MargesEnseignant m = marges({{0, 8}, {4, 4}, {2, 6}, {2, 2, 4}});
    const mpz_class total = 8;
    EXPECT_EQ(ouverture_cellule(m, 0, total), 0.0);
    EXPECT_DOUBLE_EQ(ouverture_cellule(m, 1, total), 0.5);
    EXPECT_DOUBLE_EQ(ouverture_cellule(m, 2, total), 0.25);
    EXPECT_DOUBLE_EQ(ouverture_cellule(m, 3, total), 0.5);
    EXPECT_EQ(ouverture_cellule(m, 4, total), 0.0);  // no such level
}

// A 2 h + 1 h supp., B 1 h and never 4e: B takes the 6e or the 5e group, A
// the rest, 4e included. Two solutions.
class PropositionDeuxSolutions : public ::testing::Test {
protected:
    void SetUp() override {
        charger_donnees(json::parse(R"({
            "niveaux": [
                {"nom": "6e", "heures": 1, "groupes": 2, "max_par_enseignant": 3},
                {"nom": "5e", "heures": 1, "groupes": 1, "max_par_enseignant": 3},
                {"nom": "4e", "heures": 1, "groupes": 1, "max_par_enseignant": 3}
            ],
            "enseignants_liste": ["A", "B"],
            "enseignants": {"A": {"hp": 2, "hsa": 1}, "B": {"hp": 1, "hsa": 0}}
        })"));
        // An empty entry sets no limit; {0, std::nullopt} is a maximum of 0 without an exact
        // value, which keeps B out of 4e.
        ContraintesUtilisateur c{{"A", {{"6e", {}}, {"5e", {}}, {"4e", {}}}},
                                 {"B", {{"6e", {}}, {"5e", {}}, {"4e", {0, std::nullopt}}}}};
        solutions = rechercher_solutions(c, {{"A", std::nullopt}, {"B", std::nullopt}}, {{"A", 3}, {"B", 3}},
                                         std::vector<std::string>{"A", "B"});
        // A fatal failure in SetUp keeps the test body from running, so the tests may index
        // solutions 0 and 1.
        ASSERT_EQ(solutions.taille(), 2);
    }
    test::JeuPropre propre;
    ListeSolutions solutions;
};

TEST_F(PropositionDeuxSolutions, TableauApercuEtChoixCommuns) {
    for (std::uint64_t i : {0u, 1u}) {
        const Proposition p = construire_proposition(solutions, solutions.synthese(), i, "Collège", "Maths", DATE);
        EXPECT_EQ(p.titre, "Proposition de répartition");
        EXPECT_EQ(p.date, "05/03/2026");
        EXPECT_EQ(p.solution, "Solution " + std::to_string(i + 1) + " sur 2");
        EXPECT_EQ(p.nombre, "2 répartition(s) admissible(s)");
        EXPECT_EQ(p.niveaux, (std::vector<std::string>{"6e", "5e", "4e"}));
        ASSERT_EQ(p.lignes.size(), 2u);
        // Expected counts are read from the solution itself, so the test does not depend on which
        // of the two comes first.
        const Solution s = solutions[i];
        for (std::size_t e = 0; e < 2; ++e) {
            const LigneProposition& l = p.lignes[e];
            EXPECT_EQ(l.enseignant, e == 0 ? "A" : "B");
            for (std::size_t n = 0; n < 3; ++n) EXPECT_EQ(l.groupes[n], groupes_de(s.at(l.enseignant), p.niveaux[n]));
        }
        // A has three groups of 1 h against a base of 2 h, hence 1.0h of overtime. B's single hour
        // equals its base, and the overtime text is then empty rather than "0.0h".
        EXPECT_EQ(p.lignes[0].heures, "3.0h");
        EXPECT_EQ(p.lignes[0].service, "2.0h + 1.0h supp.");
        EXPECT_EQ(p.lignes[0].heures_sup, "1.0h");
        EXPECT_EQ(p.lignes[1].heures, "1.0h");
        EXPECT_EQ(p.lignes[1].heures_sup, "");

        ASSERT_EQ(p.apercu.size(), 2u);
        // A keeps one 6e group when B takes the other, and both when B takes the 5e. The two
        // values occur once each, so the openness is 1 - 1/2 = 0.5.
        EXPECT_EQ(p.apercu[0][0].texte, "1–2");
        EXPECT_FALSE(p.apercu[0][0].forcee);
        EXPECT_DOUBLE_EQ(p.apercu[0][0].ouverture, 0.5);
        EXPECT_EQ(p.apercu[0][2].texte, "1");
        EXPECT_TRUE(p.apercu[0][2].forcee);
        EXPECT_EQ(p.apercu[1][2].texte, "0");
        EXPECT_TRUE(p.apercu[1][2].forcee);
        EXPECT_EQ(p.choix_communs, (std::vector<std::string>{
                                       "A : 1 groupe de 4e dans toutes les répartitions.",
                                       "B : aucun groupe de 4e dans toutes les répartitions.",
                                   }));
    }
}

TEST_F(PropositionDeuxSolutions, SansSyntheseNiApercuNiChoixCommuns) {
    // Without a synthesis the table is still built; the overview and the common choices stay
    // empty, and a fixed text stands in for the overview.
    const Proposition p = construire_proposition(solutions, std::nullopt, 0, "", "", DATE);
    EXPECT_EQ(p.lignes.size(), 2u);
    EXPECT_TRUE(p.apercu.empty());
    EXPECT_TRUE(p.choix_communs.empty());
    EXPECT_EQ(p.apercu_absent, TEXTE_SYNTHESE_INDISPONIBLE);
}

TEST_F(PropositionDeuxSolutions, SolutionAbsente) {
    // Indices start at 0, so with two solutions 2 is the first one out of range.
    EXPECT_THROW(construire_proposition(solutions, std::nullopt, 2, "", "", DATE), std::out_of_range);
}

}  // namespace
}  // namespace orvanel
