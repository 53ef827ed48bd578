// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The overview's texts and its CSV: shares rounded to the nearest, the ends
// kept visible, and cells quoted whenever a spreadsheet would split them.

#include "export/synthese.h"

#include <gtest/gtest.h>

#include <sstream>

#include "jeu_temporaire.h"

namespace orvanel {
namespace {

// Checks the text of a share and the CSV of an overview through two parameterised tests and one
// file test. The share cases pass a count and a total and compare the text that comes back. The
// CSV tests share one small hand-built overview, first written to a string and compared byte for
// byte, then saved over an existing file and compared with that same writer's output.
struct CasPart {
    long n, total;
    const char* texte;
};

void PrintTo(const CasPart& c, std::ostream* os) { *os << c.n << "/" << c.total; }

class PartDesSolutions : public ::testing::TestWithParam<CasPart> {};

TEST_P(PartDesSolutions, ArrondieAuPlusProche) {
    EXPECT_EQ(texte_part(GetParam().n, GetParam().total), GetParam().texte);
}

INSTANTIATE_TEST_SUITE_P(Parts, PartDesSolutions,
                         ::testing::Values(CasPart{2, 3, "67 %"},         // 66.7: up, not cut
                                           CasPart{1, 3, "33 %"},         // 33.3: down
                                           CasPart{1, 200, "1 %"},        // 0.5: half up
                                           CasPart{1, 150, "1 %"},        // 0.67: a rounding to 1, not "< 1 %"
                                           CasPart{1, 1000, "< 1 %"},     // rounds to 0 but happens
                                           CasPart{0, 1000, "0 %"},       // never happens
                                           CasPart{149, 150, "99 %"},     // 99.3
                                           CasPart{999, 1000, "> 99 %"},  // rounds to 100 but not always
                                           CasPart{1000, 1000, "100 %"}));

// One teacher, one level, two counts: 2 of 3 solutions give 1 group, 1 gives 2.
Synthese synthese_de(const std::string& enseignant, const std::string& niveau) {
    // The index in par_niveau is the number of groups and the value the number of solutions, so 0
    // + 2 + 1 adds up to the total of 3. The zero at index 0 gets no CSV row; the others give 2/3
    // and 1/3.
    Synthese s;
    s.total = 3;
    s.niveaux = {niveau};
    MargesEnseignant m;
    m.nom = enseignant;
    m.par_niveau = {{0, 2, 1}};
    s.enseignants.push_back(m);
    return s;
}

struct CasCellule {
    const char* nom;
    std::string enseignant;
    std::string cellule;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type.
void PrintTo(const CasCellule& c, std::ostream* os) { *os << c.nom; }

class CelluleCsv : public ::testing::TestWithParam<CasCellule> {};

TEST_P(CelluleCsv, GuillemetsQuandUnTableurCouperaitLaCellule) {
    std::ostringstream sortie;
    ecrire_synthese_csv(sortie, synthese_de(GetParam().enseignant, "6e"));
    const std::string c = GetParam().cellule;
    // The byte order mark stays a literal of its own: joined to the next one, the E of
    // "Enseignant" would be read as another hex digit of the last escape.
    EXPECT_EQ(sortie.str(),
              "\xEF\xBB\xBF"
              "Enseignant,Niveau,Groupes,Solutions,Part\r\n" +
                  c + ",6e,1,2,0.666667\r\n" + c + ",6e,2,1,0.333333\r\n");
}

// The short name becomes part of the test's name, which must be unique and cannot hold the commas,
// quotes or line breaks of the teacher names.
INSTANTIATE_TEST_SUITE_P(Noms, CelluleCsv,
                         ::testing::Values(CasCellule{"simple", "Anne", "Anne"},
                                           CasCellule{"virgule", "Dupont, Anne", "\"Dupont, Anne\""},
                                           CasCellule{"guillemet", "Anne \"A\"", "\"Anne \"\"A\"\"\""},
                                           CasCellule{"retour_chariot", "Anne\rB", "\"Anne\rB\""},
                                           CasCellule{"saut_de_ligne", "Anne\nB", "\"Anne\nB\""}),
                         [](const ::testing::TestParamInfo<CasCellule>& info) { return std::string(info.param.nom); });

TEST(SyntheseCsv, RemplaceLeFichierEntier) {
    test::DossierTemporaire dossier;
    const auto cible = dossier / "synthese.csv";
    // The target exists beforehand, so leftover or appended old content would break the comparison
    // below.
    test::ecrire_fichier(cible, "ancien");
    sauvegarder_synthese_csv(synthese_de("Anne", "6e"), cible);
    std::ostringstream attendu;
    ecrire_synthese_csv(attendu, synthese_de("Anne", "6e"));
    EXPECT_EQ(test::lire_fichier(cible), attendu.str());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.chemin()), {}), 1);  // no temporary left
}

}  // namespace
}  // namespace orvanel
