// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "export/presse_papiers.h"
#include "jeu_temporaire.h"

namespace orvanel {
namespace {

using json = nlohmann::ordered_json;

// Checks the tab-separated text that texte_presse_papiers builds from one solution, a teacher list
// and a level list. SetUp loads the hours per level into the shared dataset first, because the
// hour totals come from there and not from the arguments. The tests then compare the returned
// string, or its first line, character by character.
class PressePapiers : public ::testing::Test {
protected:
    void SetUp() override {
        charger_donnees(json::parse(R"({
            "niveaux": [
                {"nom": "6e", "heures": 5.5, "groupes": 4, "max_par_enseignant": 3},
                {"nom": "5e", "heures": 4.0, "groupes": 2, "max_par_enseignant": 3},
                {"nom": "Quart", "heures": 0.25, "groupes": 5, "max_par_enseignant": 5}
            ]})"));
    }
    test::JeuPropre propre;
};

TEST_F(PressePapiers, EnTeteColonnesEtUneLigneParEnseignant) {
    // A totals 2 × 5.5 + 1 × 4.0 = 15.0 h over two levels, since its zero for Quart is not
    // counted. C is absent from the solution yet gets a row of zeros, while "Hors liste" is in the
    // solution and gets no row.
    const Solution s{{"A", {{"6e", 2}, {"5e", 1}, {"Quart", 0}}}, {"B", {{"Quart", 5}}}, {"Hors liste", {{"6e", 2}}}};
    // B's 1.25 h is a binary tie: one decimal rounds it to the even digit.
    EXPECT_EQ(texte_presse_papiers(s, {"A", "B", "C"}, {"6e", "5e", "Quart"}, "E", "M"),
              "E - M - Solution\n"
              "\n"
              "Enseignant\t6e\t5e\tQuart\tTotal\tNbNiv\n"
              "------------------------------------------------------------\n"
              "A\t2\t1\t0\t15.0h\t2\n"
              "B\t0\t0\t5\t1.2h\t1\n"
              "C\t0\t0\t0\t0.0h\t0\n");
}

TEST_F(PressePapiers, EnTeteSelonEtablissementEtMatiere) {
    const Solution s{{"A", {{"6e", 1}}}};
    struct Cas {
        std::string etablissement, matiere, premiere_ligne;
    };
    for (const Cas& c : {Cas{"E", "", "E - Solution\n"}, Cas{"", "M", "M - Solution\n"}, Cas{"", "", "Solution\n"}}) {
        const std::string texte = texte_presse_papiers(s, {"A"}, {"6e"}, c.etablissement, c.matiere);
        EXPECT_EQ(texte.substr(0, texte.find('\n') + 1), c.premiere_ligne) << c.etablissement << "|" << c.matiere;
    }
}

TEST_F(PressePapiers, SansNiveauDeuxTabulationsDeSuite) {
    // The empty level list leaves an empty field in the header only; A's row has none.
    EXPECT_EQ(texte_presse_papiers(Solution{}, {"A"}, {}, "", ""),
              "Solution\n\nEnseignant\t\tTotal\tNbNiv\n" + std::string(60, '-') + "\nA\t0.0h\t0\n");
}

}  // namespace
}  // namespace orvanel
