// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>

#include "export/commun.h"
#include "export/export.h"
#include "jeu_temporaire.h"

namespace orvanel {
namespace {

using json = nlohmann::ordered_json;

// Checks the text and CSV reports, first as strings and then as saved files. Tests load a dataset,
// usually search it through chercher, and pass the solutions to rapport_texte or rapport_csv,
// which write to a string stream with this fixed date. The writers also read the shared dataset at
// the time they write, so a test can change jeu() after the search and see the effect. Expected
// reports are put together line by line with texte and csv, which supply the line endings. The
// later tests cover the display limits, the default file names and failed writes.
const DateHeure DATE{2026, 3, 5, 4, 7, 9};

// Ends each line with a newline, the last one included, so an empty string in the list stands for
// a blank line and a final "" for a blank line at the end of the report.
std::string texte(std::initializer_list<std::string_view> lignes) {
    std::string r;
    for (std::string_view l : lignes) r.append(l).append("\n");
    return r;
}

// Starts with the UTF-8 byte order mark and ends each row with CRLF. Rows are taken as they are,
// without quoting, so a caller must write separators and doubled quotes itself.
std::string csv(std::initializer_list<std::string_view> rangs) {
    std::string r = "\xEF\xBB\xBF";
    for (std::string_view l : rangs) r.append(l).append("\r\n");
    return r;
}

// Compared as whole lines, so the rules must be exactly 70 characters long. The rules inside a
// solution block have another length, which depends on the number of levels.
const std::string TIRETS(70, '-');
const std::string EGAUX(70, '=');

// Every teacher of the list without limit, no wish, cap 3.
ListeSolutions chercher(const std::vector<std::string>& enseignants) {
    ContraintesUtilisateur c;
    NiveauxSouhaites s;
    NbNiveauxMax m;
    for (const std::string& e : enseignants) {
        // The levels come from the dataset in force, so the data must be loaded before this is
        // called. The empty entry means neither a maximum nor an exact value for that teacher and
        // level.
        for (const std::string& n : jeu().niveaux) c[e][n] = {};
        // No value means no wish; the key is still set for each teacher searched.
        s[e] = std::nullopt;
        m[e] = 3;
    }
    return rechercher_solutions(c, s, m, enseignants);
}

// Runs the text writer into a string with the fixed date, so that two calls on the same solutions
// and dataset can be compared exactly. The defaults stand for no entered constraint, no school and
// no subject.
std::string rapport_texte(const ListeSolutions& l, const ContraintesUtilisateur& c = {}, const std::string& e = "",
                          const std::string& m = "") {
    std::ostringstream o;
    ecrire_rapport_texte(o, l, c, e, m, DATE);
    return o.str();
}

// CSV twin of rapport_texte, with the same arguments and defaults; the result starts with the byte
// order mark, which tests using starts_with must include.
std::string rapport_csv(const ListeSolutions& l, const ContraintesUtilisateur& c = {}, const std::string& e = "",
                        const std::string& m = "") {
    std::ostringstream o;
    ecrire_rapport_csv(o, l, c, e, m, DATE);
    return o.str();
}

// Base of the fixtures that need no parameter. It loads nothing itself: each test or derived SetUp
// calls charger_donnees when it needs levels or teachers.
class Rapports : public ::testing::Test {
protected:
    test::JeuPropre propre;
};

TEST_F(Rapports, JeuVideEtAucuneSolution) {
    // Nothing is loaded, so each section falls back to its "Aucun…" line. The effective maximum
    // stays at 3 although no level is defined: it is not lowered to 0. Without a school or a
    // subject their header lines are left out, not printed empty.
    EXPECT_EQ(rapport_texte(ListeSolutions{}), texte({EGAUX,
                                                      "ORVANEL",
                                                      EGAUX,
                                                      "Date : 05/03/2026 04:07:09",
                                                      "",
                                                      TIRETS,
                                                      "CONSTANTES GLOBALES",
                                                      TIRETS,
                                                      "  Nombre max de niveaux par enseignant (structure) : 3",
                                                      "  Nombre total de niveaux définis : 0",
                                                      "  Nombre max effectif : 3",
                                                      "",
                                                      TIRETS,
                                                      "NIVEAUX",
                                                      TIRETS,
                                                      "Aucun niveau défini",
                                                      "",
                                                      TIRETS,
                                                      "ENSEIGNANTS ET LEURS CONTRAINTES",
                                                      TIRETS,
                                                      "Aucun enseignant défini",
                                                      "",
                                                      TIRETS,
                                                      "CONTRAINTES SAISIES PAR NIVEAU",
                                                      TIRETS,
                                                      "Aucune contrainte saisie",
                                                      "",
                                                      TIRETS,
                                                      "RÉSULTATS",
                                                      TIRETS,
                                                      "Nombre total de solutions : 0",
                                                      "",
                                                      "AUCUNE SOLUTION TROUVÉE"}));
    // Same sections in the same order as the text report, but without rules or indentation, and
    // with a comma in place of " : ".
    EXPECT_EQ(rapport_csv(ListeSolutions{}), csv({"ORVANEL - EXPORT CSV",
                                                  "Date,05/03/2026 04:07:09",
                                                  "",
                                                  "CONSTANTES GLOBALES",
                                                  "Nombre max de niveaux par enseignant (structure),3",
                                                  "Nombre total de niveaux définis,0",
                                                  "Nombre max effectif,3",
                                                  "",
                                                  "NIVEAUX",
                                                  "Aucun niveau défini",
                                                  "",
                                                  "ENSEIGNANTS ET CONTRAINTES",
                                                  "Aucun enseignant défini",
                                                  "",
                                                  "CONTRAINTES SAISIES PAR NIVEAU",
                                                  "Aucune contrainte saisie",
                                                  "",
                                                  "RÉSULTATS",
                                                  "Nombre total de solutions,0",
                                                  "",
                                                  "AUCUNE SOLUTION TROUVÉE"}));
}

// Two levels of 4.0 h (one written as the integer 4) and one of 5.5 h; two
// teachers who each need two groups of 5.5 h and two of 4.0 h: three solutions.
class RapportsTroisSolutions : public Rapports {
protected:
    void SetUp() override {
        // Both teachers must reach 19 h, and with 5.5 h and 4 h groups only 2 × 5.5 + 2 × 4 does
        // it. The 6e is therefore shared 2 and 2, and the three solutions differ by Alain's 0, 1
        // or 2 groups of 5e. Bérénice's "hp" is a string on purpose: it is read as 18.
        charger_donnees(json::parse(R"({
            "niveaux": [
                {"nom": "6e", "heures": 5.5, "groupes": 4, "max_par_enseignant": 3},
                {"nom": "5e", "heures": 4.0, "groupes": 2, "max_par_enseignant": 3},
                {"nom": "4e", "heures": 4, "groupes": 2, "max_par_enseignant": 3}
            ],
            "nb_niveaux_max_global": 3,
            "enseignants_liste": ["Alain", "Bérénice-Alexandra", "Chloé"],
            "enseignants": {
                "Alain": {"hp": 19, "hsa": 0},
                "Bérénice-Alexandra": {"hp": "18", "hsa": 1}
            }})"));
        // Chloé is listed without a record and is not searched: she is in no solution.
        solutions = chercher({"Alain", "Bérénice-Alexandra"});
        // The reports show the dataset as it is when they write, not as it was searched.
        jeu().data.at("Alain")->contrainte_repartition = std::vector{Nombre::decimal(9.5), Nombre::decimal(9.5)};
        // The first value is the maximum and the second the exact count, so {2, 2} prints as "=2"
        // and {1, std::nullopt} as "<=1". They are only printed, not searched: solution 3 gives
        // Alain two groups of 5e in spite of the maximum of 1.
        contraintes = {{"Alain", {{"6e", {2, 2}}, {"5e", {1, std::nullopt}}, {"4e", {}}}},
                       {"Bérénice-Alexandra", {{"6e", {}}}}};
    }
    ListeSolutions solutions;
    ContraintesUtilisateur contraintes;
};

TEST_F(RapportsTroisSolutions, RapportTexteComplet) {
    // The expected text below holds three blocks, so the test stops here if the search gives
    // another number.
    ASSERT_EQ(solutions.taille(), 3);
    // The inner rule grows by six characters per level: 44 for the three levels here, 32 for the
    // single level used in the limit tests.
    const std::string tirets_solution(44, '-');
    // Names are padded to 12 characters and counts right-aligned on 6. Padding counts characters
    // and not bytes, or "Chloé" would shift its row. "Bérénice-Alexandra" has 18 characters, so it
    // is not cut and pushes its row right by six. Trailing spaces are part of the expected lines.
    // Hours keep the form they were given in: 4.0 and 4 print differently. Chloé, who has no
    // record, is missing from the teacher section but has a row in the tables that follow the
    // list.
    EXPECT_EQ(rapport_texte(solutions, contraintes, "Collège Jean Moulin", "Histoire/Géo"),
              texte({EGAUX,
                     "ORVANEL",
                     EGAUX,
                     "Établissement : Collège Jean Moulin",
                     "Matière : Histoire/Géo",
                     "Date : 05/03/2026 04:07:09",
                     "",
                     TIRETS,
                     "CONSTANTES GLOBALES",
                     TIRETS,
                     "  Nombre max de niveaux par enseignant (structure) : 3",
                     "  Nombre total de niveaux définis : 3",
                     "  Nombre max effectif : 3",
                     "",
                     TIRETS,
                     "NIVEAUX",
                     TIRETS,
                     "Niveau   Heures   Groupes    Max/enseignant ",
                     "6e       5.5      4          3              ",
                     "5e       4.0      2          3              ",
                     "4e       4        2          3              ",
                     "Total             8         ",
                     "",
                     TIRETS,
                     "ENSEIGNANTS ET LEURS CONTRAINTES",
                     TIRETS,
                     "",
                     "Alain :",
                     "  Horaire : 19.0h",
                     "  Contrainte répartition : 9.5h + 9.5h",
                     "",
                     "Bérénice-Alexandra :",
                     "  Horaire : 18.0h + 1.0h supp.",
                     "",
                     TIRETS,
                     "CONTRAINTES SAISIES PAR NIVEAU",
                     TIRETS,
                     "Enseignant      6e    5e    4e",
                     "Alain           =2   <=1      ",
                     "Bérénice-Alexandra                  ",
                     "Chloé                         ",
                     "",
                     TIRETS,
                     "RÉSULTATS",
                     TIRETS,
                     "Nombre total de solutions : 3",
                     "",
                     "--- Solution 1 ---",
                     "Enseignant      6e    5e    4e   Total  NbNiv",
                     tirets_solution,
                     "Alain            2     0     2    19.0       2",
                     "Bérénice-Alexandra     2     2     0    19.0       2",
                     "Chloé            0     0     0     0.0       0",
                     tirets_solution,
                     "Effectifs        4     2     2",
                     "Attendu          4     2     2",
                     "",
                     "--- Solution 2 ---",
                     "Enseignant      6e    5e    4e   Total  NbNiv",
                     tirets_solution,
                     "Alain            2     1     1    19.0       3",
                     "Bérénice-Alexandra     2     1     1    19.0       3",
                     "Chloé            0     0     0     0.0       0",
                     tirets_solution,
                     "Effectifs        4     2     2",
                     "Attendu          4     2     2",
                     "",
                     "--- Solution 3 ---",
                     "Enseignant      6e    5e    4e   Total  NbNiv",
                     tirets_solution,
                     "Alain            2     2     0    19.0       2",
                     "Bérénice-Alexandra     2     0     2    19.0       2",
                     "Chloé            0     0     0     0.0       0",
                     tirets_solution,
                     "Effectifs        4     2     2",
                     "Attendu          4     2     2",
                     ""}));
}

TEST_F(RapportsTroisSolutions, RapportCsvComplet) {
    // Solution rows start with an empty cell, and the totals rows end with two empty ones to keep
    // the column count. The "Observations" column repeats exact values only: Alain's 6e=2 appears
    // there, his maximum of 1 for 5e does not. Where the text report leaves out a missing split
    // constraint, this one writes "Aucune".
    EXPECT_EQ(rapport_csv(solutions, contraintes, "Collège Jean Moulin", "Histoire/Géo"),
              csv({"ORVANEL - EXPORT CSV",
                   "Établissement,Collège Jean Moulin",
                   "Matière,Histoire/Géo",
                   "Date,05/03/2026 04:07:09",
                   "",
                   "CONSTANTES GLOBALES",
                   "Nombre max de niveaux par enseignant (structure),3",
                   "Nombre total de niveaux définis,3",
                   "Nombre max effectif,3",
                   "",
                   "NIVEAUX",
                   "Niveau,Heures,Groupes,Max par enseignant",
                   "6e,5.5,4,3",
                   "5e,4.0,2,3",
                   "4e,4,2,3",
                   "Total,,8,",
                   "",
                   "ENSEIGNANTS ET CONTRAINTES",
                   "Nom,Horaire,Contrainte répartition",
                   "Alain,19.0h,9.5h + 9.5h",
                   "Bérénice-Alexandra,18.0h + 1.0h supp.,Aucune",
                   "",
                   "CONTRAINTES SAISIES PAR NIVEAU",
                   "Enseignant,6e,5e,4e,Observations",
                   "Alain,exact=2,max=1,,6e=2",
                   "Bérénice-Alexandra,,,,",
                   "Chloé,,,,",
                   "",
                   "RÉSULTATS",
                   "Nombre total de solutions,3",
                   "",
                   "SOLUTION 1",
                   ",Enseignant,6e,5e,4e,Total heures,Nb niveaux",
                   ",Alain,2,0,2,19.0,2",
                   ",Bérénice-Alexandra,2,2,0,19.0,2",
                   ",Chloé,0,0,0,0.0,0",
                   ",TOTAUX,4,2,2,,",
                   ",ATTENDUS,4,2,2,,",
                   "",
                   "SOLUTION 2",
                   ",Enseignant,6e,5e,4e,Total heures,Nb niveaux",
                   ",Alain,2,1,1,19.0,3",
                   ",Bérénice-Alexandra,2,1,1,19.0,3",
                   ",Chloé,0,0,0,0.0,0",
                   ",TOTAUX,4,2,2,,",
                   ",ATTENDUS,4,2,2,,",
                   "",
                   "SOLUTION 3",
                   ",Enseignant,6e,5e,4e,Total heures,Nb niveaux",
                   ",Alain,2,2,0,19.0,2",
                   ",Bérénice-Alexandra,2,0,2,19.0,2",
                   ",Chloé,0,0,0,0.0,0",
                   ",TOTAUX,4,2,2,,",
                   ",ATTENDUS,4,2,2,,"}));
}

TEST_F(RapportsTroisSolutions, EnseignantHorsListeNiCompteNiEcrit) {
    // Replaces the list after the search: the solutions still hold Bérénice-Alexandra, but rows
    // follow this list, in its new order.
    jeu().enseignants = {"Chloé", "Alain"};
    const std::string t = rapport_texte(solutions);
    // The five spaces and the 2 aim at her solution rows, where her 6e count is 2 in each of the
    // three solutions, and not at other places where her name may stand.
    EXPECT_EQ(t.find("Bérénice-Alexandra     2"), std::string::npos);
    // The totals add up the listed teachers only: in solution 1 they fall from 4, 2, 2 to Alain's
    // own 2, 0, 2.
    EXPECT_NE(t.find("Effectifs        2     0     2\n"), std::string::npos) << t;
    const std::string c = rapport_csv(solutions);
    // One search string over three rows proves both the order, Chloé before Alain, and that the
    // totals follow directly.
    EXPECT_NE(c.find(",Chloé,0,0,0,0.0,0\r\n,Alain,2,0,2,19.0,2\r\n,TOTAUX,2,0,2,,\r\n"), std::string::npos) << c;
}

TEST_F(RapportsTroisSolutions, NomDeNiveauLongRepousseLaSuite) {
    // Works on a separate copy of the level table; the rename takes effect only once
    // definir_niveaux puts it back.
    auto table = jeu().niveaux_data;
    table[0].modifier("Sixième", Nombre::decimal(5.5), 4, 3);
    jeu().definir_niveaux(table);
    const std::string t = rapport_texte(solutions);
    // The level the solutions know as "6e" is gone: it counts 0 and leaves the hours.
    EXPECT_NE(t.find("Sixième  5.5      4          3              \n"), std::string::npos) << t;
    // "Sixième" has seven characters in a column of six, so the rest of the header moves right by
    // one while the rows below keep their places.
    EXPECT_NE(t.find("Enseignant  Sixième    5e    4e   Total  NbNiv\n"), std::string::npos) << t;
    // In solution 1 Alain had 2 groups of 6e and 2 of 4e. With the 6e unknown only 2 × 4 = 8.0 h
    // remain, but the level count still shows 2.
    EXPECT_NE(t.find("Alain            0     0     2     8.0       2\n"), std::string::npos) << t;
}

TEST_F(RapportsTroisSolutions, SansEffectifsNiLigneAttendus) {
    // The "Attendu" and "ATTENDUS" rows are drawn from effectifs; when it is empty the row is left
    // out altogether, not filled with zeros.
    jeu().effectifs.clear();
    EXPECT_EQ(rapport_texte(solutions).find("Attendu"), std::string::npos);
    EXPECT_EQ(rapport_csv(solutions).find("ATTENDUS"), std::string::npos);
}

TEST_F(RapportsTroisSolutions, ChaqueBlocDeRepartitionEstEcrit) {
    // A list of one block is written as that block alone, with no "+".
    jeu().data.at("Alain")->contrainte_repartition = std::vector{Nombre::decimal(19.0)};
    EXPECT_NE(rapport_texte(solutions).find("\nAlain :\n  Horaire : 19.0h\n  Contrainte répartition : 19.0h\n"),
              std::string::npos);
    EXPECT_NE(rapport_csv(solutions).find("Alain,19.0h,19.0h\r\n"), std::string::npos);

    // Mixes both kinds of number to show that each block keeps its own form: decimal(6.0) gives
    // "6.0h" and entier(6) gives "6h".
    jeu().data.at("Alain")->contrainte_repartition =
        std::vector{Nombre::decimal(6.0), Nombre::entier(6), Nombre::decimal(7.0)};
    EXPECT_NE(rapport_texte(solutions).find("  Contrainte répartition : 6.0h + 6h + 7.0h\n"), std::string::npos);
    EXPECT_NE(rapport_csv(solutions).find("Alain,19.0h,6.0h + 6h + 7.0h\r\n"), std::string::npos);

    // An empty list counts as no constraint: the text report drops the line and the CSV writes
    // "Aucune".
    jeu().data.at("Alain")->contrainte_repartition = std::vector<Nombre>{};
    EXPECT_EQ(rapport_texte(solutions).find("Contrainte répartition"), std::string::npos);
    EXPECT_NE(rapport_csv(solutions).find("Alain,19.0h,Aucune\r\n"), std::string::npos);
}

// Levels but no teacher: one solution, empty, with nothing to show.
TEST_F(Rapports, DonneesManquantesPourLesSolutions) {
    charger_donnees(
        json::parse(R"({"niveaux": [{"nom": "6e", "heures": 5.5, "groupes": 0, "max_par_enseignant": 3}]})"));
    // With 0 groups to place, giving nothing to nobody meets the requirement, so the list holds
    // one solution and not none.
    const ListeSolutions une = chercher({});
    ASSERT_EQ(une.taille(), 1);
    const std::string t = rapport_texte(une);
    // The single solution keeps its title, and a notice replaces its table. This differs from an
    // empty list, which ends with "AUCUNE SOLUTION TROUVÉE" and has no solution block.
    EXPECT_TRUE(t.ends_with(texte({TIRETS, "ENSEIGNANTS ET LEURS CONTRAINTES", TIRETS, "Aucun enseignant défini", "",
                                   TIRETS, "CONTRAINTES SAISIES PAR NIVEAU", TIRETS, "Aucune contrainte saisie", "",
                                   TIRETS, "RÉSULTATS", TIRETS, "Nombre total de solutions : 1", "",
                                   "--- Solution 1 ---", "  Données manquantes pour afficher la solution", ""})))
        << t;
    const std::string c = rapport_csv(une);
    EXPECT_TRUE(
        c.ends_with("\r\nENSEIGNANTS ET CONTRAINTES\r\nAucun enseignant défini\r\n\r\n"
                    "CONTRAINTES SAISIES PAR NIVEAU\r\nAucune contrainte saisie\r\n\r\n"
                    "RÉSULTATS\r\nNombre total de solutions,1\r\n\r\n"
                    "SOLUTION 1\r\nDonnées manquantes pour afficher la solution\r\n"))
        << c;
}

TEST_F(Rapports, CsvGuillemetsSeulementQuandIlLeFaut) {
    charger_donnees(json::parse(R"({
        "niveaux": [
            {"nom": "6e", "heures": 5.5, "groupes": 2, "max_par_enseignant": 3},
            {"nom": "5e", "heures": 4.0, "groupes": 1, "max_par_enseignant": 3}
        ],
        "enseignants_liste": ["Martin, \"Jo\"", "Lé\"a"],
        "enseignants": {"Martin, \"Jo\"": {"hp": 18, "hsa": 2, "contrainte_repartition": [9, 9]}, "Lé\"a": {}}
    })"));
    // Covers the three forms of a cell: two exact values, a maximum of 0, which is a real limit
    // and prints as "max=0", and a level without an entry, which stays empty.
    const ContraintesUtilisateur c{{"Martin, \"Jo\"", {{"6e", {2, 2}}, {"5e", {1, 1}}}},
                                   {"Lé\"a", {{"6e", {0, std::nullopt}}}}};
    // No search is needed, because the fields under test all come before the results section.
    const std::string r = rapport_csv(ListeSolutions{}, c, "Lycée A, B", "Maths \"renforcées\"");
    // A field is quoted when it holds a comma or a quote, and inner quotes are doubled: Maths
    // "renforcées" becomes "Maths ""renforcées""". The first row, which has neither, stays bare.
    EXPECT_TRUE(
        r.starts_with("\xEF\xBB\xBFORVANEL - EXPORT CSV\r\nÉtablissement,\"Lycée A, B\"\r\n"
                      "Matière,\"Maths \"\"renforcées\"\"\"\r\n"))
        << r;
    // The second teacher has an empty record, which gives 18.0h and no overtime. The split was
    // given as the integers [9, 9] and therefore prints as 9h, not 9.0h.
    EXPECT_NE(r.find("\r\n\"Martin, \"\"Jo\"\"\",18.0h + 2.0h supp.,9h + 9h\r\n\"Lé\"\"a\",18.0h,Aucune\r\n"),
              std::string::npos)
        << r;
    // Two exact values are joined by a comma and a space, so that observation must itself be
    // quoted; a lone "6e=2" would not be.
    EXPECT_NE(r.find("\r\nEnseignant,6e,5e,Observations\r\n"
                     "\"Martin, \"\"Jo\"\"\",exact=2,exact=1,\"6e=2, 5e=1\"\r\n"
                     "\"Lé\"\"a\",max=0,,\r\n"),
              std::string::npos)
        << r;
}

TEST(TexteProtege, SeulementCeQuUnTableurPrendraitPourUneFormule) {
    // Only the first character decides: =, +, -, @, tab or carriage return brings a leading
    // apostrophe. An equals sign further on, or after a space, changes nothing, a text that
    // already starts with an apostrophe gets no second one, and an empty text stays empty.
    const std::pair<std::string, std::string> cas[] = {
        {"=SOMME(A1)", "'=SOMME(A1)"},
        {"+33 1", "'+33 1"},
        {"-Léa", "'-Léa"},
        {"@Lycée", "'@Lycée"},
        {"\tA", "'\tA"},
        {"\rA", "'\rA"},
        {"", ""},
        {"A=B", "A=B"},
        {"'A", "'A"},
        {" =A", " =A"},
        {"Éric", "Éric"},
    };
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(texte_protege(texte), attendu) << texte;
}

TEST_F(Rapports, CsvTableurFrancaisPointVirguleEtVirguleDecimale) {
    charger_donnees(json::parse(R"({
        "niveaux": [{"nom": "=6e", "heures": 5.5, "groupes": 1, "max_par_enseignant": 3}],
        "enseignants_liste": ["Martin; Jo"],
        "enseignants": {"Martin; Jo": {"hp": 5.5, "hsa": 0}}
    })"));
    // One 5.5 h group for a teacher who owes 5.5 h: exactly one way to share it, so a single
    // solution row is expected.
    const ListeSolutions l = chercher({"Martin; Jo"});
    std::ostringstream o;
    ecrire_rapport_csv_fr(o, l, {}, "Lycée A, B", "", DATE);
    const std::string r = o.str();
    // With the semicolon as separator, the comma in the school name no longer calls for quotes.
    EXPECT_TRUE(r.starts_with("\xEF\xBB\xBFORVANEL - EXPORT CSV\r\nÉtablissement;Lycée A, B\r\n")) << r;
    // The decimal comma stands unquoted here, and the level name "=6e" gets its apostrophe.
    EXPECT_NE(r.find("\r\nNiveau;Heures;Groupes;Max par enseignant\r\n'=6e;5,5;1;3\r\n"), std::string::npos) << r;
    // The level name is protected in the column header too, and now it is the semicolon in the
    // teacher's name that forces quotes.
    EXPECT_NE(r.find("\r\n;Enseignant;'=6e;Total heures;Nb niveaux\r\n;\"Martin; Jo\";1;5,5;1\r\n"), std::string::npos)
        << r;
}

// One level of 1.0 h, two teachers free between 0 and 1000 hours: G groups
// give G + 1 solutions, solution k giving A k - 1 groups.
struct CasLimite {
    // Also serves as the suffix of the test name, where GoogleTest accepts only letters, digits
    // and underscores, and must be unique among the cases.
    const char* nom;
    int groupes;
    bool en_csv;
    // Text expected right after the solution count, up to the first block title. It shows whether
    // the notice about a shortened display is there or not.
    std::string apres_le_nombre;
    // Exact end of the report: the last block shown and, when solutions are left over, the line
    // that counts them.
    std::string fin;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name;
// without it, a failure would show the bytes of the struct.
void PrintTo(const CasLimite& c, std::ostream* os) { *os << c.nom; }

class RapportsLimites : public ::testing::TestWithParam<CasLimite> {
protected:
    test::JeuPropre propre;
};

TEST_P(RapportsLimites, BlocsEtLignesDeLimite) {
    const CasLimite& c = GetParam();
    // No base hours and up to 1000 of overtime make each total from 0 to 1000 acceptable, so the
    // number of groups alone sets the number of solutions.
    charger_donnees(
        json{{"niveaux",
              json::array({json{{"nom", "N"}, {"heures", 1.0}, {"groupes", c.groupes}, {"max_par_enseignant", 1000}}})},
             {"enseignants_liste", json::array({"A", "B"})},
             {"enseignants", {{"A", {{"hp", 0}, {"hsa", 1000}}}, {"B", {{"hp", 0}, {"hsa", 1000}}}}}});
    const ListeSolutions l = chercher({"A", "B"});
    // A may take 0 to G groups and B the rest, which makes G + 1; the cases rely on this to land
    // on a limit or just past it.
    ASSERT_EQ(l.taille(), c.groupes + 1);
    const std::string r = c.en_csv ? rapport_csv(l) : rapport_texte(l);
    const std::string compte = c.en_csv ? "Nombre total de solutions," : "Nombre total de solutions : ";
    EXPECT_NE(r.find(compte + std::to_string(c.groupes + 1) + c.apres_le_nombre), std::string::npos) << c.nom;
    // On failure only the last 400 bytes are printed; the minimum keeps the start position from
    // going below zero for a shorter report.
    EXPECT_TRUE(r.ends_with(c.fin)) << r.substr(r.size() - std::min<std::size_t>(r.size(), 400));
    // The leading newline ties the match to the start of a line, so that other mentions of
    // solutions in the report are not counted.
    const std::string titre = c.en_csv ? "\nSOLUTION " : "\n--- Solution ";
    std::size_t blocs = 0;
    // Restarts one character past the last match; restarting at the match itself would find it
    // again without end.
    for (auto p = r.find(titre); p != std::string::npos; p = r.find(titre, p + 1)) ++blocs;
    // Holds because each case has at least as many solutions as its limit: 50 and 51 solutions
    // both give 50 text blocks.
    EXPECT_EQ(blocs, static_cast<std::size_t>(c.en_csv ? LIMITE_SOLUTIONS_CSV : LIMITE_SOLUTIONS_TEXTE));
}

// Each format is tried at its limit and one solution past it. At the limit there is no notice and
// no closing line. Past it, 50 groups give 51 solutions: the report ends with solution 50, where A
// has 49 and B the last one, and then counts 1 solution not shown. The function at the end names
// each case after its nom.
INSTANTIATE_TEST_SUITE_P(
    Cas, RapportsLimites,
    ::testing::Values(CasLimite{"texte50", 49, false, "\n\n--- Solution 1 ---\n",
                                "--- Solution 50 ---\n"
                                "Enseignant       N   Total  NbNiv\n" +
                                    std::string(32, '-') +
                                    "\n"
                                    "A               49    49.0       1\n"
                                    "B                0     0.0       0\n" +
                                    std::string(32, '-') +
                                    "\n"
                                    "Effectifs       49\nAttendu         49\n\n"},
                      CasLimite{"texte51", 50, false,
                                "\n\nAffichage des 50 premières solutions sur 51\n\n--- Solution 1 ---\n",
                                "--- Solution 50 ---\n"
                                "Enseignant       N   Total  NbNiv\n" +
                                    std::string(32, '-') +
                                    "\n"
                                    "A               49    49.0       1\n"
                                    "B                1     1.0       1\n" +
                                    std::string(32, '-') +
                                    "\n"
                                    "Effectifs       50\nAttendu         50\n\n"
                                    "... 1 autres solutions non affichées\n"},
                      CasLimite{"csv1000", 999, true, "\r\n\r\nSOLUTION 1\r\n",
                                "\r\n\r\nSOLUTION 1000\r\n,Enseignant,N,Total heures,Nb niveaux\r\n"
                                ",A,999,999.0,1\r\n,B,0,0.0,0\r\n,TOTAUX,999,,\r\n,ATTENDUS,999,,\r\n"},
                      CasLimite{"csv1001", 1000, true,
                                "\r\n\r\nAffichage des 1000 premières solutions sur 1001\r\n\r\nSOLUTION 1\r\n",
                                "\r\n\r\nSOLUTION 1000\r\n,Enseignant,N,Total heures,Nb niveaux\r\n"
                                ",A,999,999.0,1\r\n,B,1,1.0,1\r\n,TOTAUX,1000,,\r\n,ATTENDUS,1000,,\r\n"
                                "\r\n... 1 autres solutions non affichées\r\n"}),
    [](const ::testing::TestParamInfo<CasLimite>& info) { return std::string(info.param.nom); });

// 25 teachers sharing 60 groups of one level: C(84, 24) solutions, far beyond
// 64 bits; the reports print the exact count and detail only their limit.
TEST_F(Rapports, NombreDeSolutionsAuDelaDe64Bits) {
    json enseignants = json::object();
    std::vector<std::string> liste;
    for (int i = 1; i <= 25; ++i) {
        // Pads to two digits, giving E01 to E25.
        const std::string nom = (i < 10 ? "E0" : "E") + std::to_string(i);
        liste.push_back(nom);
        // Sixty hours of overtime on a base of zero let a teacher take from none to all of the 60
        // groups.
        enseignants[nom] = {{"hp", 0}, {"hsa", 60}};
    }
    charger_donnees(json{
        {"niveaux", json::array({json{{"nom", "N"}, {"heures", 1.0}, {"groupes", 60}, {"max_par_enseignant", 60}}})},
        {"enseignants_liste", liste},
        {"enseignants", enseignants}});
    const ListeSolutions l = chercher(liste);
    // The count is built from a string because no 64-bit integer literal can hold it. It must be
    // known without listing the solutions, which could not be done at this size.
    ASSERT_EQ(l.taille(), mpz_class("641953325024894839320"));
    const std::string t = rapport_texte(l);
    EXPECT_NE(t.find("Nombre total de solutions : 641953325024894839320\n\n"
                     "Affichage des 50 premières solutions sur 641953325024894839320\n\n"),
              std::string::npos);
    // The remainder is exact too: the count less the 50 blocks shown ends in 270, and less the
    // 1000 shown in the CSV it ends in 838320.
    EXPECT_TRUE(t.ends_with("\n\n... 641953325024894839270 autres solutions non affichées\n"));
    const std::string c = rapport_csv(l);
    EXPECT_TRUE(c.ends_with("\r\n\r\n... 641953325024894838320 autres solutions non affichées\r\n"));
}

// Adds a temporary folder to the base fixture. As a member of the derived class, the folder is
// destroyed before the dataset helper of the base.
class SauvegarderRapports : public Rapports {
protected:
    test::DossierTemporaire dossier;
};

TEST_F(SauvegarderRapports, FichierIdentiqueAuFluxEtCheminRendu) {
    charger_donnees(json::parse(R"({"niveaux": [{"nom": "6e", "heures": 4, "groupes": 0, "max_par_enseignant": 3}]})"));
    const ListeSolutions une = chercher({});
    const ListeSolutions aucune;

    const auto txt = dossier / "r.txt";
    // With at least one solution the path given comes back, which tells the caller that the file
    // holds results.
    EXPECT_EQ(sauvegarder_texte(une, {}, {}, {}, txt, "E", "M", DATE), txt);
    // Same school, subject and date as the saved file, so the file must match the stream output,
    // line endings included.
    EXPECT_EQ(test::lire_fichier(txt), rapport_texte(une, {}, "E", "M"));
    const auto csv_ = dossier / "r.csv";
    EXPECT_EQ(sauvegarder_csv(une, {}, {}, {}, csv_, "E", "M", DATE), csv_);
    EXPECT_EQ(test::lire_fichier(csv_), rapport_csv(une, {}, "E", "M"));

    // An empty list writes the whole file (over the old one) and returns no value.
    EXPECT_EQ(sauvegarder_texte(aucune, {}, {}, {}, txt, "", "", DATE), std::nullopt);
    EXPECT_EQ(test::lire_fichier(txt), rapport_texte(aucune));
    EXPECT_EQ(sauvegarder_csv(aucune, {}, {}, {}, csv_, "", "", DATE), std::nullopt);
    EXPECT_EQ(test::lire_fichier(csv_), rapport_csv(aucune));
}

TEST_F(SauvegarderRapports, SansCheminNomParDefautDansLeDossierCourant) {
    charger_donnees(json::parse(R"({"niveaux": [{"nom": "6e", "heures": 4, "groupes": 0, "max_par_enseignant": 3}]})"));
    const ListeSolutions une = chercher({});
    const auto avant = std::filesystem::current_path();
    // The default names are relative, so the test moves into the temporary folder to keep the
    // files there.
    std::filesystem::current_path(dossier.chemin());
    // Goes back to the previous folder when the test body is left, even by an exception. This
    // happens before the fixture destroys the temporary folder, which is then no longer the
    // current one.
    struct Retour {
        std::filesystem::path p;
        ~Retour() { std::filesystem::current_path(p); }
    } retour{avant};

    // The name is the subject, without the slash that would split the path, followed by the date,
    // hour and minute; the seconds are dropped. With no subject, the next check shows "orvanel" in
    // its place.
    EXPECT_EQ(sauvegarder_texte(une, {}, {}, {}, std::nullopt, "", "Histoire/Géo", DATE),
              std::filesystem::path("HistoireGéo_20260305-0407.txt"));
    EXPECT_EQ(sauvegarder_csv(une, {}, {}, {}, std::nullopt, "", "", DATE),
              std::filesystem::path("orvanel_20260305-0407.csv"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dossier / "HistoireGéo_20260305-0407.txt"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dossier / "orvanel_20260305-0407.csv"));
}

// A report that fails part-way leaves the previous report whole, and no temporary file.
TEST_F(SauvegarderRapports, EchecEnCoursLaisseLAncienRapport) {
    test::ecrire_fichier(dossier / "r.txt", "ancien rapport");
    EXPECT_THROW(detail::ecrire_fichier(dossier / "r.txt",
                                        [](std::ostream& o) {
                                            // Writes something before throwing, so that the
                                            // failure comes after output has begun and not at
                                            // opening.
                                            o << "début du nouveau rapport\n";
                                            throw std::runtime_error("échec en cours d'écriture");
                                        }),
                 std::runtime_error);
    EXPECT_EQ(test::lire_fichier(dossier / "r.txt"), "ancien rapport");
    // The empty braces become a default-built directory iterator, which marks the end. A count of
    // 1 means that only r.txt is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.chemin()), {}), 1);
}

TEST_F(SauvegarderRapports, FichierImpossibleACreer) {
    // An empty list is enough, since saving it still writes a file and so meets the same errors.
    const ListeSolutions aucune;
    struct Cas {
        std::filesystem::path chemin;
        std::string message;
    };
    // Two different causes: a parent folder that does not exist, and a path that is itself a
    // folder. Each must give its own reason, the same for both formats.
    for (const Cas& c :
         {Cas{dossier / "absent" / "r.txt", "le dossier n'existe pas"}, Cas{dossier.chemin(), "c'est un dossier"}}) {
        for (bool en_csv : {false, true}) {
            try {
                if (en_csv)
                    sauvegarder_csv(aucune, {}, {}, {}, c.chemin);
                else
                    sauvegarder_texte(aucune, {}, {}, {}, c.chemin);
                // Reached only if nothing was thrown; it records the failure and lets the other
                // combinations run.
                ADD_FAILURE() << "pas d'erreur pour " << c.chemin;
            } catch (const std::runtime_error& e) {
                // The whole message is compared because std::filesystem::filesystem_error is also
                // a std::runtime_error: the catch alone would accept a bare library error.
                EXPECT_EQ(std::string(e.what()),
                          "Impossible de créer le fichier « " + c.chemin.string() + " » : " + c.message);
            }
        }
    }
}

}  // namespace
}  // namespace orvanel
