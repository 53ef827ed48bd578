// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The results window's decisions: texts, navigation, the marks, the solution
// number entry, the copy and the exports.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../moteur/departement.h"
#include "dialogues_scriptes.h"
#include "export/export.h"
#include "jeu_temporaire.h"
#include "moteur/meilleures.h"
#include "moteur/secours.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_principal.h"
#include "saisie/modele_resultats.h"
#include "saisie/modele_synthese.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

// Two teachers sharing n - 1 groups of one level, each able to take them all:
// exactly n solutions.
ListeSolutions n_solutions(std::int64_t n) {
    // Starts from an empty dataset, so whatever a test put in jeu() before this call is lost, and
    // the two teachers stay there afterwards. With n = 5 there are 4 groups and A takes 0, 1, 2, 3
    // or 4 of them, B the rest. The later tests count on the search listing them in that order, so
    // that index k is the solution where A has k groups. With n = 1 there are no groups, and the
    // one solution gives nobody anything.
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("6e", 1.0, n - 1, n - 1)});
    test::ajouter_enseignant("A", 0.0, 1000.0);
    test::ajouter_enseignant("B", 0.0, 1000.0);
    const test::Requete r = test::requete_libre();
    ListeSolutions solutions = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    // An ASSERT can't be used here, because it returns without a value and this function has to
    // return one.
    EXPECT_EQ(solutions.taille(), n);
    return solutions;
}

ModeleResultats modele(ListeSolutions solutions, const std::string& etablissement = "",
                       const std::string& matiere = "") {
    // The list is taken by value and only that copy is moved on, so a test can build several
    // models from the same solutions.
    return ModeleResultats(std::move(solutions), {}, {}, {}, etablissement, matiere);
}

std::vector<std::string> joindre(const std::vector<std::vector<std::string>>& lignes) {
    std::vector<std::string> resultat;
    for (const auto& cellules : lignes) {
        std::string ligne;
        // The bar is added only once the line has some text, so an empty first cell would lose its
        // separator. The rows joined here begin with a teacher's name, which avoids that.
        for (const std::string& c : cellules) ligne += (ligne.empty() ? "" : "|") + c;
        resultat.push_back(ligne);
    }
    return resultat;
}

TEST(TextesResultats, TitreEtEntete) {
    struct Cas {
        std::string etablissement, matiere, titre, entete;
    };
    const mpz_class n(12);
    // The two texts treat a missing name differently. The window's title depends on the school:
    // without it the subject is dropped too, and with it an empty subject still leaves its place
    // between the dashes. The header simply skips whichever part is empty.
    for (const Cas& c : {Cas{"", "", "Résultats", "12 solution(s) trouvée(s)"},
                         Cas{"E", "M", "Résultats - M - E", "E - M - 12 solution(s) trouvée(s)"},
                         Cas{"E", "", "Résultats -  - E", "E - 12 solution(s) trouvée(s)"},
                         Cas{"", "M", "Résultats", "M - 12 solution(s) trouvée(s)"}}) {
        EXPECT_EQ(titre_resultats(c.etablissement, c.matiere), c.titre) << c.etablissement << "|" << c.matiere;
        EXPECT_EQ(texte_entete_resultats(c.etablissement, c.matiere, n), c.entete)
            << c.etablissement << "|" << c.matiere;
    }
}

// The windows group the digits of a count; the powers of an estimate are superscripts.
TEST(TextesResultats, NombresLisibles) {
    // This count has 36 digits, far beyond 64 bits, hence the mpz_class built from a string. The
    // separator is U+202F, the narrow no-break space, which keeps a number from being split over
    // two lines.
    const mpz_class immense("420374343101068834086874366716130656");
    EXPECT_EQ(texte_entete_resultats("", "", immense),
              "420\u202F374\u202F343\u202F101\u202F068\u202F834\u202F086\u202F874\u202F366\u202F716\u202F130\u202F656 "
              "solution(s) trouvée(s)");
    EXPECT_EQ(nombre_lisible(mpz_class(642)), "642");
    // Four digits stay together, while five are grouped: 4800 is left alone and 12000 is split.
    EXPECT_EQ(nombre_lisible(mpz_class(4800)), "4800");
    EXPECT_EQ(nombre_lisible(mpz_class(12000)), "12\u202F000");
    // Here the numbers sit inside a sentence: 1000000 is grouped and ^22 is raised, while the
    // "3,2" and the "15" around them must come through untouched.
    EXPECT_EQ(texte_lisible("au moins 1000000 solution(s) trouvée(s), environ 3,2 × 10^22 solutions (± 15 %)"),
              "au moins 1\u202F000\u202F000 solution(s) trouvée(s), environ 3,2 × 10²² solutions (± 15 %)");
    EXPECT_EQ(texte_lisible("1,25 × 10^-3"), "1,25 × 10⁻³");
}

TEST(MarqueHoraire, ComparaisonsAuMilliardiemeDHeure) {
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("6e", 4.1, 3)});
    // total_heures takes the hours per group from jeu(), so the level has to be defined first.
    // Three times 4.1 is not exactly 12.3 in binary floating point, and the check that follows
    // makes sure that the case still exercises this.
    const double trois_fois_4_1 = total_heures({{"6e", 3}});
    ASSERT_NE(trois_fois_4_1, 12.3) << "le cas ne montre plus l'erreur de représentation";

    struct Cas {
        const char* nom;
        Horaire horaire;
        double total;
        const char* marque;
    };
    // Without overtime only a total equal to the due hours passes. With 18 h due and 2 h of
    // overtime, both ends of the range from 18 to 20 count as good: 18, 19 and 20 pass, 17.5 and
    // 20.5 don't. The tolerance forgives 1e-12 h but not a hundredth of an hour. Negative overtime
    // fails even when the total equals the due hours.
    const Cas cas[] = {
        {"HSA 0, égal à HP", {18.0, 0.0}, 18.0, "✅"},
        {"HSA 0, en dessous", {18.0, 0.0}, 17.5, "❌"},
        {"HSA 0, au-dessus", {18.0, 0.0}, 18.5, "❌"},
        {"HSA 2, HP + HSA", {18.0, 2.0}, 20.0, "✅"},
        {"HSA 2, au-delà", {18.0, 2.0}, 20.5, "❌"},
        {"HSA 2, HP", {18.0, 2.0}, 18.0, "✅"},
        {"HSA 2, entre les deux", {18.0, 2.0}, 19.0, "✅"},
        {"HSA 2, en dessous de HP", {18.0, 2.0}, 17.5, "❌"},
        {"3 × 4.1 h contre 12.3 h", {12.3, 0.0}, trois_fois_4_1, "✅"},
        {"un soupçon sous HP", {18.0, 2.0}, 18.0 - 1e-12, "✅"},
        {"un centième sous HP", {18.0, 2.0}, 17.99, "❌"},
        {"HSA négative", {18.0, -1.0}, 18.0, "❌"},
    };
    for (const Cas& c : cas) {
        const Enseignant e{"X", c.horaire, std::nullopt};
        EXPECT_EQ(marque_horaire(&e, c.total), c.marque) << c.nom;
    }
    // A null record means a teacher who is listed without one: there are no due hours to compare
    // with, hence a third mark rather than a failure.
    EXPECT_EQ(marque_horaire(nullptr, 18.0), "❓");
}

// A table of cases for the navigation row: the commands in order, then the
// solution on show and the state of the buttons.
struct CasParcours {
    const char* nom;
    std::int64_t n;
    // Pointers to the model's own navigation methods, so a case can list its clicks as data and
    // the test replays them in order.
    std::vector<void (ModeleResultats::*)()> commandes;
    std::int64_t index;
    EtatNavigation navigation;
    std::string nombre;
};

// GoogleTest finds this function through the parameter's namespace and prints the case's name with
// it; without it a failure would show the raw bytes of the struct.
void PrintTo(const CasParcours& cas, std::ostream* os) { *os << cas.nom; }

class Parcours : public ::testing::TestWithParam<CasParcours> {
protected:
    test::JeuPropre propre;
};

TEST_P(Parcours, BoutonsDeNavigation) {
    const CasParcours& cas = GetParam();
    ModeleResultats m = modele(n_solutions(cas.n));
    for (auto commande : cas.commandes) (m.*commande)();
    EXPECT_EQ(m.index_actuel(), cas.index);
    // The index counts from 0 and the entry's text from 1.
    EXPECT_EQ(m.texte_index(), std::to_string(cas.index + 1));
    EXPECT_EQ(m.navigation(), cas.navigation);
    EXPECT_EQ(m.texte_nombre(), cas.nombre);
    EXPECT_EQ(m.entete(), std::to_string(cas.n) + " solution(s) trouvée(s)");
    // The row on show is the solution at that position of the list.
    const Solution attendue = m.solutions()[static_cast<std::uint64_t>(cas.index)];
    // Row 0 is A and cell 1 is the only level, so this cell tells the solutions apart. Comparing
    // it with the list at the same index catches rows that were not refreshed after a move.
    EXPECT_EQ(m.lignes()[0][1], std::to_string(groupes_de(attendue.at("A"), "6e")));
}

using M = ModeleResultats;
// The first two flags are the buttons that go back, the last two those that go forward. On the
// first solution only the forward pair is live, on the last only the backward pair, and with a
// single solution none.
const EtatNavigation AUCUN{false, false, false, false};
const EtatNavigation VERS_LA_FIN{false, false, true, true};
const EtatNavigation VERS_LE_DEBUT{true, true, false, false};
const EtatNavigation TOUS{true, true, true, true};

// The moves past either end check that a command is ignored there even when it is called without
// its button. The lists of 250 check that browsing does not stop at 100. The names become part of
// the test names, so they must be unique and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Cas, Parcours,
    ::testing::Values(
        CasParcours{"une_seule", 1, {}, 0, AUCUN, "/ 1"},
        CasParcours{"une_seule_rien_ne_bouge", 1, {&M::aller_suivant, &M::aller_dernier}, 0, AUCUN, "/ 1"},
        CasParcours{"ouverture", 5, {}, 0, VERS_LA_FIN, "/ 5"},
        CasParcours{"precedent_au_debut", 5, {&M::aller_precedent}, 0, VERS_LA_FIN, "/ 5"},
        CasParcours{"suivant_suivant_precedent",
                    5,
                    {&M::aller_suivant, &M::aller_suivant, &M::aller_precedent},
                    1,
                    TOUS,
                    "/ 5"},
        CasParcours{"dernier_puis_premier", 5, {&M::aller_dernier, &M::aller_premier}, 0, VERS_LA_FIN, "/ 5"},
        CasParcours{"cent_toutes_parcourues", 100, {&M::aller_dernier}, 99, VERS_LE_DEBUT, "/ 100"},
        CasParcours{"deux_cent_cinquante_dernier", 250, {&M::aller_dernier}, 249, VERS_LE_DEBUT, "/ 250"},
        CasParcours{"au_dela_de_cent", 250, {&M::aller_dernier, &M::aller_precedent}, 248, TOUS, "/ 250"},
        CasParcours{
            "suivant_au_bout_ignore", 250, {&M::aller_dernier, &M::aller_suivant}, 249, VERS_LE_DEBUT, "/ 250"}),
    [](const auto& info) { return std::string(info.param.nom); });

struct CasAller {
    const char* nom;
    std::int64_t n;
    std::string texte;
    IssueAller issue;
    std::int64_t index;  // on show afterwards; the cases start on solution 3
    // Left empty for the accepted numbers, which must bring up no box.
    std::string avertissement;
};

void PrintTo(const CasAller& cas, std::ostream* os) { *os << cas.nom; }

class Aller : public ::testing::TestWithParam<CasAller> {
protected:
    test::JeuPropre propre;
};

TEST_P(Aller, NumeroSaisi) {
    const CasAller& cas = GetParam();
    ModeleResultats m = modele(n_solutions(cas.n));
    // Two steps forward from the first solution lead to index 2. Every refused case therefore
    // expects index 2: the solution on show has not moved.
    m.aller_suivant();
    m.aller_suivant();
    test::DialoguesScriptes dialogues;
    EXPECT_EQ(m.aller_index(cas.texte, dialogues), cas.issue);
    EXPECT_EQ(m.index_actuel(), cas.index);
    if (cas.issue == IssueAller::affichee) {
        EXPECT_TRUE(dialogues.appels.empty());
        // An accepted entry is rewritten in its plain form: " 7 " becomes "7" and "+1" becomes
        // "1".
        EXPECT_EQ(m.texte_index(), std::to_string(cas.index + 1));
    } else {
        ASSERT_EQ(dialogues.appels.size(), 1u);
        EXPECT_EQ(dialogues.dernier().genre, "avertissement");
        EXPECT_EQ(dialogues.dernier().titre, "Attention");
        EXPECT_EQ(dialogues.dernier().texte, cas.avertissement);
        EXPECT_EQ(m.texte_index(), cas.texte) << "l'entrée garde ce que l'utilisateur a tapé";
    }
}

const std::string PAS_UN_NOMBRE = "Veuillez entrer un nombre valide.";

// Blanks around the number and a plus sign are accepted. A whole number too large for 64 bits is
// still a number, so it is out of range rather than invalid. "2,0" is refused as text although its
// value is whole, and an entry of blanks counts as no number at all.
INSTANTIATE_TEST_SUITE_P(
    Cas, Aller,
    ::testing::Values(
        CasAller{"sept_entoure_de_blancs", 10, " 7 ", IssueAller::affichee, 6, ""},
        CasAller{"signe_plus", 10, "+1", IssueAller::affichee, 0, ""},
        CasAller{"cent_sur_deux_cent_cinquante", 250, "100", IssueAller::affichee, 99, ""},
        CasAller{"deux_cent_cinquante_sur_deux_cent_cinquante", 250, "250", IssueAller::affichee, 249, ""},
        CasAller{"deux_cent_cinquante_et_un", 250, "251", IssueAller::hors_limites, 2,
                 "Numéro de solution invalide (1 à 250)"},
        CasAller{"zero", 10, "0", IssueAller::hors_limites, 2, "Numéro de solution invalide (1 à 10)"},
        CasAller{"negatif", 10, "-3", IssueAller::hors_limites, 2, "Numéro de solution invalide (1 à 10)"},
        CasAller{"au_dela_de_64_bits", 10, "123456789012345678901234567890", IssueAller::hors_limites, 2,
                 "Numéro de solution invalide (1 à 10)"},
        CasAller{"lettres", 10, "abc", IssueAller::pas_un_nombre, 2, PAS_UN_NOMBRE},
        CasAller{"decimal", 10, "2.5", IssueAller::pas_un_nombre, 2, PAS_UN_NOMBRE},
        CasAller{"virgule", 10, "2,0", IssueAller::pas_un_nombre, 2, PAS_UN_NOMBRE},
        CasAller{"vide", 10, "  ", IssueAller::pas_un_nombre, 2, PAS_UN_NOMBRE}),
    [](const auto& info) { return std::string(info.param.nom); });

// One solution found, then the dataset changed under it (as after opening
// another file from the constraint window): the rows follow the dataset at
// the window's opening.
class LignesDuTableau : public ::testing::Test {
protected:
    void SetUp() override {
        // Three groups of 4.1 h make exactly the 12.3 h Alice owes, and she is the only teacher
        // when the search runs, so there is one solution. The others must be added after it: Zoé
        // owes 18 h, more than the level table has to give. They are missing from the solution and
        // reach the table through jeu() alone.
        jeu().definir_niveaux({test::niveau("6e", 4.1, 3), test::niveau("5e", 4.0, 0)});
        test::ajouter_enseignant("Alice", 12.3, 0.0);
        const test::Requete r = test::requete_libre();
        solutions = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        // A fatal failure in SetUp also skips the test's body, which would otherwise read a
        // solution that isn't there.
        ASSERT_EQ(solutions.taille(), 1);
        test::ajouter_sans_fiche("Sans fiche");
        test::ajouter_enseignant("Zoé", 18.0, 0.0);
        test::ajouter_enseignant("Libre", 0.0, 0.0);
    }
    test::JeuPropre propre;
    ListeSolutions solutions;
};

TEST_F(LignesDuTableau, ComptesTotalMarqueEtNiveauxUtilises) {
    ModeleResultats m = modele(solutions, "Collège Nord", "Maths");
    EXPECT_EQ(m.colonnes(), (std::vector<std::string>{"Enseignant", "6e", "5e", "Total", "NbNiv"}));
    // A teacher missing from the solution gets zeros, and the mark then depends on the record:
    // unknown without one, bad for Zoé's 18 h, good for Libre who owes nothing. The last column
    // counts levels with at least one group, so Alice's 3 and 0 make 1.
    EXPECT_EQ(joindre(m.lignes()), (std::vector<std::string>{"Alice|3|0|12.3h ✅|1", "Sans fiche|0|0|0.0h ❓|0",
                                                             "Zoé|0|0|0.0h ❌|0", "Libre|0|0|0.0h ✅|0"}));
    EXPECT_EQ(m.titre(), "Résultats - Maths - Collège Nord");
    EXPECT_EQ(m.entete(), "Collège Nord - Maths - 1 solution(s) trouvée(s)");
}

TEST_F(LignesDuTableau, LesFichesSontCellesDeLOuverture) {
    ModeleResultats m = modele(solutions);
    // Both changes would show if the rows read the live dataset: with no hours due, Zoé's 0.0 h
    // would turn good, and Alice without a record would get the question mark. The model therefore
    // has to hold its own copy of the records, taken when it is built.
    jeu().enseignant("Zoé")->horaire = {0.0, 0.0};
    jeu().data.erase("Alice");
    m.aller_premier();
    EXPECT_EQ(m.lignes()[0].back(), "1");
    EXPECT_EQ(m.lignes()[0][3], "12.3h ✅");
    EXPECT_EQ(m.lignes()[2][3], "0.0h ❌");
}

TEST_F(LignesDuTableau, CopierMetLeTexteExactPuisLeDit) {
    ModeleResultats m = modele(solutions, "Collège Nord", "Maths");
    test::DialoguesScriptes dialogues;
    std::vector<std::string> presse_papiers;
    m.copier(dialogues, [&](const std::string& texte) {
        // Checked inside the callback, while the copy is under way: the box says that the text has
        // been copied, so it must not come first.
        EXPECT_TRUE(dialogues.appels.empty()) << "le texte est copié avant la boîte";
        presse_papiers.push_back(texte);
    });
    // The copied text is the table without its marks: the total reads "12.3h" alone, as the mark
    // belongs to the window. Cells are parted by tabs, so they fall into columns when pasted into
    // a spreadsheet.
    EXPECT_EQ(presse_papiers, std::vector<std::string>{"Collège Nord - Maths - Solution\n\n"
                                                       "Enseignant\t6e\t5e\tTotal\tNbNiv\n" +
                                                       std::string(60, '-') +
                                                       "\n"
                                                       "Alice\t3\t0\t12.3h\t1\n"
                                                       "Sans fiche\t0\t0\t0.0h\t0\n"
                                                       "Zoé\t0\t0\t0.0h\t0\n"
                                                       "Libre\t0\t0\t0.0h\t0\n"});
    ASSERT_EQ(dialogues.appels.size(), 1u);
    EXPECT_EQ(dialogues.dernier().genre, "information");
    EXPECT_EQ(dialogues.dernier().titre, "Copié");
    EXPECT_EQ(dialogues.dernier().texte, "La solution a été copiée dans le presse-papiers.");
}

// The level table emptied after the search: no level column at all.
TEST(SansNiveau, DeuxTabulationsDansLaLigneDesColonnes) {
    test::JeuPropre propre;
    ListeSolutions solutions = n_solutions(1);
    jeu().definir_niveaux({});
    ModeleResultats m = modele(solutions);
    EXPECT_EQ(m.colonnes(), (std::vector<std::string>{"Enseignant", "Total", "NbNiv"}));
    EXPECT_EQ(joindre(m.lignes()), (std::vector<std::string>{"A|0.0h ✅|0", "B|0.0h ✅|0"}));
    // With no level, the heading line keeps the empty place of the level names between two tabs,
    // while the teachers' rows have one tab there. The text is compared byte for byte, so both
    // forms are fixed here.
    EXPECT_EQ(m.texte_copie(),
              "Solution\n\nEnseignant\t\tTotal\tNbNiv\n" + std::string(60, '-') + "\nA\t0.0h\t0\nB\t0.0h\t0\n");
}

TEST(SansSolution, RienAMontrerNiACopier) {
    test::JeuPropre propre;
    test::ajouter_enseignant("A", 0.0, 0.0);
    // jeu() holds a teacher, yet an empty list gives no rows at all: rows need a solution to show.
    // Copying then does nothing, with neither the callback nor a box.
    ModeleResultats m = modele(ListeSolutions());
    EXPECT_TRUE(m.lignes().empty());
    EXPECT_EQ(m.navigation(), AUCUN);
    EXPECT_EQ(m.texte_nombre(), "/ 0");
    test::DialoguesScriptes dialogues;
    bool copie = false;
    m.copier(dialogues, [&](const std::string&) { copie = true; });
    EXPECT_FALSE(copie);
    EXPECT_TRUE(dialogues.appels.empty());
}

// Both exports through the dialogs: what is asked, what is written, what is said.
struct CasExport {
    const char* nom;
    FormatExport format;
    // The field total is the fragment expected in the written file, with the line ending and
    // separator of its format: a bare newline for the text, CR LF for both CSV forms, and a
    // semicolon instead of the comma in the French one. The two CSV forms share filters and
    // extension, so only the title tells their dialogs apart.
    std::string titre, filtres, extension, fichier, total;
};

void PrintTo(const CasExport& cas, std::ostream* os) { *os << cas.nom; }

class Export : public ::testing::TestWithParam<CasExport> {
protected:
    test::JeuPropre propre;
    test::DossierTemporaire dossier;
    test::DialoguesScriptes dialogues;
};

TEST_P(Export, AnnulerNeFaitRien) {
    const CasExport& cas = GetParam();
    // The subject holds a slash, which would cut the proposed file name into a folder and a file;
    // the name must come out as "HistoireGéo".
    ModeleResultats m = modele(n_solutions(3), "Collège Nord", "Histoire/Géo");
    dialogues.reponses_fichier.push_back(std::nullopt);
    m.exporter(cas.format, dialogues);
    ASSERT_EQ(dialogues.appels.size(), 1u);
    const auto appel = dialogues.dernier();
    EXPECT_EQ(appel.genre, "enregistrer");
    EXPECT_EQ(appel.titre, cas.titre);
    EXPECT_EQ(appel.texte, cas.filtres);
    EXPECT_EQ(appel.extension_defaut, cas.extension);
    // "HistoireGéo_YYYYMMDD-HHMM.txt", the stamp of now.
    EXPECT_TRUE(appel.nom_initial.starts_with("HistoireGéo_")) << appel.nom_initial;
    EXPECT_TRUE(appel.nom_initial.ends_with(cas.extension)) << appel.nom_initial;
    // Comparing lengths checks the shape of the time stamp without depending on the clock. Both
    // sides are counted in bytes and contain the same "é", so its two bytes cancel out.
    EXPECT_EQ(appel.nom_initial.size(), std::string("HistoireGéo_20261215-0800").size() + cas.extension.size());
    EXPECT_TRUE(fs::is_empty(dossier.chemin()));
}

TEST_P(Export, ToutesLesSolutionsVontAuRapport) {
    const CasExport& cas = GetParam();
    ModeleResultats m = modele(n_solutions(250), "Collège Nord", "Maths");
    const fs::path chemin = dossier / cas.fichier;
    dialogues.reponses_fichier.push_back(chemin);
    m.exporter(cas.format, dialogues);
    // The save dialog, then the box that reports the end. The box names the file without its
    // folder.
    ASSERT_EQ(dialogues.appels.size(), 2u);
    EXPECT_EQ(dialogues.dernier().genre, "information");
    EXPECT_EQ(dialogues.dernier().titre, "Export terminé");
    EXPECT_EQ(dialogues.dernier().texte, "Export terminé : " + cas.fichier);
    const std::string contenu = test::lire_fichier(chemin);
    EXPECT_NE(contenu.find(cas.total), std::string::npos) << contenu.substr(0, 2000);
}

TEST_P(Export, CheminImpossibleDonneUneErreur) {
    const CasExport& cas = GetParam();
    ModeleResultats m = modele(n_solutions(3));
    // The parent folder doesn't exist, so the file can't be opened. The export must not create the
    // folder to get round this, which the last check verifies.
    dialogues.reponses_fichier.push_back(dossier / "absent" / cas.fichier);
    m.exporter(cas.format, dialogues);
    ASSERT_EQ(dialogues.appels.size(), 2u);
    EXPECT_EQ(dialogues.dernier().genre, "erreur");
    EXPECT_EQ(dialogues.dernier().titre, "Erreur");
    EXPECT_TRUE(dialogues.dernier().texte.starts_with("Erreur lors de l'export : ")) << dialogues.dernier().texte;
    // Longer than the prefix alone, so some reason follows; its wording is left free, as it may
    // come from the system.
    EXPECT_GT(dialogues.dernier().texte.size(), std::string("Erreur lors de l'export : ").size());
    EXPECT_FALSE(fs::exists(dossier / "absent"));
}

INSTANTIATE_TEST_SUITE_P(Formats, Export,
                         ::testing::Values(CasExport{"texte", FormatExport::texte, "Exporter en TXT",
                                                     "Fichiers texte (*.txt);;Tous les fichiers (*.*)", ".txt",
                                                     "rapport.txt", "Nombre total de solutions : 250\n"},
                                           CasExport{"csv", FormatExport::csv, "Exporter en CSV",
                                                     "Fichiers CSV (*.csv);;Tous les fichiers (*.*)", ".csv",
                                                     "rapport.csv", "Nombre total de solutions,250\r\n"},
                                           CasExport{"csv_francais", FormatExport::csv_francais,
                                                     "Exporter en CSV (tableur français)",
                                                     "Fichiers CSV (*.csv);;Tous les fichiers (*.*)", ".csv",
                                                     "rapport.csv", "Nombre total de solutions;250\r\n"}),
                         [](const auto& info) { return std::string(info.param.nom); });

// The fallback's answer when the exact count stopped: the first 120 of 250
// solutions and an estimate, labelled everywhere the count shows.
class ListeNonExacte : public ::testing::Test {
protected:
    void SetUp() override {
        // Called for the dataset it leaves in jeu(); the exact list it returns is dropped, and the
        // fallback answers the same request below.
        n_solutions(250);
        const test::Requete r = test::requete_libre();
        OptionsSecours options;
        // The cap on listed solutions is below the 250 that exist, so the list has to be partial
        // and its total an estimate.
        options.premieres = 120;
        options.tirages_max = 500;
        solutions = solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr,
                                         "Le dénombrement exact dépasse la limite de temps de 10 s.", options);
        ASSERT_FALSE(solutions.exacte());
    }
    test::JeuPropre propre;
    test::DossierTemporaire dossier;
    ListeSolutions solutions;
};

TEST_F(ListeNonExacte, EnteteAvertissementCopieEtStatut) {
    ModeleResultats m = modele(solutions, "Collège Nord", "Maths");
    // Every draw gives A one of 250 counts and B the rest: the estimate is exact.
    const std::string compte = "au moins 120 solution(s) trouvée(s), environ 250 solutions (± moins de 1 %)";
    EXPECT_EQ(m.entete(), "Collège Nord - Maths - " + compte);
    EXPECT_EQ(m.solutions_affichees(), 120) << "toutes les solutions de la liste se parcourent";
    // The reason handed to solutions_de_secours comes back word for word at the head of the
    // warning. What is listed and what the total is worth follow, and then, on a line of its own,
    // the note that the overview is not available.
    EXPECT_EQ(m.avertissement(),
              "Le dénombrement exact dépasse la limite de temps de 10 s. Seules les 120 premières solutions sont "
              "listées ; le nombre total est une estimation, pas un compte exact.\n" +
                  std::string(TEXTE_SYNTHESE_INDISPONIBLE));
    // The last position is the last one listed, 120, and not the estimated 250. The copy adds a
    // line that says so, since pasted text no longer has the window's header above it.
    m.aller_dernier();
    EXPECT_TRUE(
        m.texte_copie().ends_with("\nSolution 120 parmi les premières en ordre canonique ; nombre de "
                                  "solutions : au moins 120, environ 250 solutions (± moins de 1 %)\n"))
        << m.texte_copie();

    // An overview needs the complete set of solutions, so a partial list gives an empty one rather
    // than figures drawn from 120 of them.
    ModeleSynthese synthese(solutions, {});
    EXPECT_FALSE(synthese.disponible());
    EXPECT_TRUE(synthese.synthese().enseignants.empty());

    ModelePrincipal principal;
    principal.set_solutions(solutions, {}, {}, {}, "", "");
    // The main window's status uses the same count text as the results header, so the two windows
    // can't disagree about how sure the number is.
    EXPECT_EQ(principal.statut, "✅ " + compte);
}

// Solutions the draws found are not the first ones: the warning and the copy say so.
TEST_F(ListeNonExacte, SolutionsDesTiragesDitesCommeTelles) {
    // The dataset is still the one SetUp left in jeu(), so the same request can be built again
    // with other options.
    const test::Requete r = test::requete_libre();
    OptionsSecours options;
    options.premieres = 20;
    options.pas_parcours = 1;
    options.premieres_solveur = 0;
    options.tirages_max = 500;
    const ListeSolutions tirees =
        solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr,
                             "Le dénombrement exact dépasse la limite de temps de 10 s.", options);
    ASSERT_FALSE(tirees.premieres_en_ordre());
    ModeleResultats m = modele(tirees);
    // The fragment starts after the number of solutions, which is left out of the comparison
    // because it depends on what the draws find.
    EXPECT_NE(m.avertissement().find(
                  " solutions listées sont celles trouvées, pas forcément les premières en ordre canonique ; "),
              std::string::npos)
        << m.avertissement();
    // The copy line must say "parmi celles trouvées" here, where the ordered list of the previous
    // test says "parmi les premières": position 1 is no rank in the canonical order.
    EXPECT_NE(m.texte_copie().find("\nSolution 1 parmi celles trouvées ; nombre de solutions : "
                                   "au moins "),
              std::string::npos)
        << m.texte_copie();
}

TEST_F(ListeNonExacte, LesRapportsDisentAuMoinsEtEnviron) {
    struct Cas {
        FormatExport format;
        std::string fichier, total, suite;
    };
    // The count text contains a comma, so the CSV cell has to be quoted or it would split in two.
    // In the text report the estimate's own brackets sit inside those of the total, hence the
    // double closing bracket.
    for (const Cas& c :
         {Cas{FormatExport::texte, "r.txt",
              "Nombre total de solutions : au moins 120, environ 250 solutions (± moins de 1 %)\n",
              "... autres solutions non affichées (nombre total : au moins 120, environ 250 solutions (± moins de 1 "
              "%))\n"},
          Cas{FormatExport::csv, "r.csv",
              "Nombre total de solutions,\"au moins 120, environ 250 solutions (± moins de 1 %)\"\r\n",
              "Affichage des 120 premières solutions sur au moins 120, environ 250 solutions (± moins de 1 %)"}}) {
        test::DialoguesScriptes dialogues;
        dialogues.reponses_fichier.push_back(dossier / c.fichier);
        // A new model for each format, built from a copy of the list, so that one export can't
        // affect the next.
        modele(solutions).exporter(c.format, dialogues);
        const std::string contenu = test::lire_fichier(dossier / c.fichier);
        EXPECT_NE(contenu.find(c.total), std::string::npos) << contenu.substr(0, 3000);
        EXPECT_NE(contenu.find(c.suite), std::string::npos) << contenu.substr(0, 3000);
    }
}

}  // namespace
}  // namespace orvanel

namespace orvanel {
namespace {

// A wishes the level: the more groups A takes, the better. Best first the
// order is the search's turned over; the switch goes back to it.
TEST(OrdreResultats, MeilleuresDAbordPuisOrdreDeLaRecherche) {
    const ListeSolutions solutions = n_solutions(5);
    ModeleResultats m = modele(solutions);
    EXPECT_EQ(m.ordre(), OrdreResultats::recherche);
    // Without a ranking there is nothing to sort by, so the request is ignored and the search
    // order stays, with empty ranking and score texts.
    m.choisir_ordre(OrdreResultats::meilleures_d_abord);
    EXPECT_EQ(m.ordre(), OrdreResultats::recherche) << "sans classement";
    EXPECT_EQ(m.texte_classement(), "");
    EXPECT_EQ(m.texte_score(), "");

    Criteres c;
    c.definir_voeu("A", "6e", Voeu::souhaite);
    c.poids.voeux = 1;
    c.poids.niveaux = 1;
    // Moves off the first solution, so that the return to index 0 is seen to come from
    // definir_classement, which also switches to best first.
    m.aller_suivant();
    // The 2 is the number of score classes kept, not of solutions. Here each of the two best
    // scores, 3 and 1, belongs to one solution, so two can be browsed, while the ranking text
    // still counts all 5.
    m.definir_classement(classer_solutions(solutions, c, 2), c);
    EXPECT_EQ(m.ordre(), OrdreResultats::meilleures_d_abord);
    EXPECT_EQ(m.index_actuel(), 0);
    EXPECT_EQ(m.texte_classement(), "Meilleur score 3 : 1 répartition sur 5");
    EXPECT_EQ(m.solutions_affichees(), 2) << "les solutions des classes gardées";
    EXPECT_EQ(m.texte_nombre(), "/ 2 (les 2 meilleurs scores)");
    // Best first starts with A at 4 groups, which is the last solution in the search's order.
    EXPECT_EQ(joindre(m.lignes())[0], "A|4|4.0h ✅|1");
    // The proposal prints the allocation on show, under its rank best first.
    const Proposition meilleure = m.proposition(std::nullopt, DateHeure{});
    EXPECT_EQ(meilleure.solution, "Solution 1 (meilleures d'abord) sur 5");
    ASSERT_EQ(meilleure.lignes.at(0).enseignant, "A");
    EXPECT_EQ(meilleure.lignes.at(0).groupes, std::vector<std::int64_t>{4});
    EXPECT_EQ(m.texte_score(), "Score 3\nA : ✔ 6e\n");
    m.aller_suivant();
    EXPECT_EQ(joindre(m.lignes())[0], "A|3|3.0h ✅|1");
    EXPECT_EQ(m.texte_score(), "Score 1\nA : ✔ 6e\n");
    // The end of the kept classes is the end of the browsing in this order, although three more
    // solutions exist.
    EXPECT_FALSE(m.navigation().suivant);

    // Going back to the search order brings all 5 solutions back and starts again at the first
    // one, where A has nothing.
    m.choisir_ordre(OrdreResultats::recherche);
    EXPECT_EQ(m.solutions_affichees(), 5);
    EXPECT_EQ(m.texte_nombre(), "/ 5");
    EXPECT_EQ(joindre(m.lignes())[0], "A|0|0.0h ✅|0");
    const Proposition recherche = m.proposition(std::nullopt, DateHeure{});
    EXPECT_EQ(recherche.solution, "Solution 1 sur 5");
    EXPECT_EQ(recherche.lignes.at(0).groupes, std::vector<std::int64_t>{0});
    // This score is not among the kept classes, 3 and 1, yet it is shown: a solution outside them
    // is still scored against the criteria.
    EXPECT_EQ(m.texte_score(), "Score -1\nA : ✗ 6e\n");
    // A level with no group is written out with its 0, not left out; the retained allocation is
    // stored in this same form.
    EXPECT_EQ(m.repartition_affichee(), (RepartitionRetenue{{"A", {{"6e", 0}}}, {"B", {{"6e", 4}}}}));
}

// Per teacher, the wishes of the solution on show, and its score alone.
TEST(OrdreResultats, VoeuxParEnseignantEtScore) {
    const ListeSolutions solutions = n_solutions(3);
    ModeleResultats m = modele(solutions);
    EXPECT_EQ(m.voeux_de("A"), "") << "sans classement";
    EXPECT_EQ(m.score_affiche(), "");
    Criteres c;
    c.definir_voeu("A", "6e", Voeu::souhaite);
    c.definir_voeu("B", "6e", Voeu::a_eviter);
    c.poids.voeux = 1;
    // Three classes are kept so that aller_dernier can reach the opposite of the best solution.
    // With A at 2 groups and B at 0 both wishes are met and the score is 2; with A at 0 and B at 2
    // both are missed and it is -2.
    m.definir_classement(classer_solutions(solutions, c, 3), c);
    ASSERT_EQ(joindre(m.lignes())[0], "A|2|2.0h ✅|1");
    EXPECT_EQ(m.score_affiche(), "Score 2");
    EXPECT_EQ(m.voeux_de("A"), "✔ 6e");
    EXPECT_EQ(m.voeux_de("B"), "✔ 6e") << "B évite le niveau et n'en a aucun groupe";
    // A name with no wish gives an empty text, the same answer as without a ranking.
    EXPECT_EQ(m.voeux_de("Z"), "");
    m.aller_dernier();
    EXPECT_EQ(m.score_affiche(), "Score -2");
    EXPECT_EQ(m.voeux_de("A"), "✗ 6e");
    EXPECT_EQ(m.voeux_de("B"), "✗ 6e");

    // The best class alone, for its overview, within a cap.
    const std::optional<std::vector<Solution>> meilleures = m.solutions_meilleures(1);
    // The best class holds one solution, which just fits the cap of 1. An empty optional means
    // there is no ranking to draw from, as the model without one shows below.
    ASSERT_TRUE(meilleures);
    ASSERT_EQ(meilleures->size(), 1u);
    EXPECT_EQ(groupes_de(meilleures->front().at("A"), "6e"), 2);
    EXPECT_FALSE(modele(solutions).solutions_meilleures(10)) << "sans classement";
    EXPECT_EQ(m.texte_synthese_meilleures(), "Synthèse des meilleures (1 répartition)");
    EXPECT_EQ(modele(solutions).texte_synthese_meilleures(), "Synthèse des meilleures");
}

// « ⭐ Retenir cette répartition »: into the file, its other members kept,
// and into jeu(); the solution on show is then marked; replacing it is asked.
TEST(RetenirRepartition, DansLeFichierEtLeJeuDeDonnees) {
    test::DossierTemporaire dossier;
    const fs::path fichier = dossier.chemin() / "departement.json";
    const Preferences autre =
        Preferences::parse(R"({"version": "2.0", "matiere": "Maths", "voeux": {"A": {"6e": "souhaité"}}})");
    // The file starts with members that have nothing to do with the retained allocation, so that
    // losing or changing one of them while writing would show.
    ecrire_preferences(fichier, autre);

    const ListeSolutions solutions = n_solutions(4);
    ModeleResultats m = modele(solutions);
    // Nothing is retained at first, because n_solutions has just put an empty dataset in jeu().
    EXPECT_FALSE(m.retenue());
    EXPECT_FALSE(m.retenue_affichee());
    m.aller_suivant();
    test::DialoguesScriptes dialogues;
    ASSERT_TRUE(m.retenir(fichier, dialogues));
    // Index 1 out of 4 solutions: A has 1 of the 3 groups and B the other 2.
    const RepartitionRetenue premiere{{"A", {{"6e", 1}}}, {"B", {{"6e", 2}}}};
    // The expected file is the old content plus one key, so the comparison covers the members that
    // must survive as well as the new one.
    Preferences attendu = autre;
    attendu[CLE_RETENUE] = Preferences::parse(R"({"A": {"6e": 1}, "B": {"6e": 2}})");
    EXPECT_EQ(lire_preferences(fichier), attendu);
    EXPECT_EQ(jeu().criteres.retenue, premiere);
    EXPECT_TRUE(m.retenue_affichee());
    ASSERT_EQ(dialogues.appels.size(), 1u);
    EXPECT_EQ(dialogues.appels[0].titre, "Répartition retenue");
    EXPECT_NE(dialogues.appels[0].texte.find(fichier.string()), std::string::npos);

    // The same again: said, nothing written.
    EXPECT_FALSE(m.retenir(fichier, dialogues));
    EXPECT_NE(dialogues.appels.back().texte.find("déjà"), std::string::npos);

    // Another one: asked first; a no keeps the file and the mark.
    m.aller_suivant();
    EXPECT_FALSE(m.retenue_affichee());
    // The answer has to be queued before the call. After a no, the file must still equal the first
    // version, which is why attendu is changed only after the yes.
    dialogues.reponses_question.push_back(false);
    EXPECT_FALSE(m.retenir(fichier, dialogues));
    EXPECT_EQ(dialogues.appels.back().genre, "question");
    EXPECT_EQ(lire_preferences(fichier), attendu);
    dialogues.reponses_question.push_back(true);
    ASSERT_TRUE(m.retenir(fichier, dialogues));
    attendu[CLE_RETENUE] = Preferences::parse(R"({"A": {"6e": 2}, "B": {"6e": 1}})");
    EXPECT_EQ(lire_preferences(fichier), attendu) << "remplacée à sa place";

    // A new window finds it in jeu() and marks it on its solution.
    ModeleResultats suivant = modele(solutions);
    EXPECT_FALSE(suivant.retenue_affichee());
    // Counts from 0: index 2 is the solution where A has 2 groups, the one retained last. The
    // model opened on index 0 has no mark until it gets there.
    suivant.afficher_solution(2);
    EXPECT_TRUE(suivant.retenue_affichee());
}

TEST(RetenirRepartition, SansFichierPourLaSessionEtEchecDEcriture) {
    const ListeSolutions solutions = n_solutions(2);
    ModeleResultats m = modele(solutions);
    test::DialoguesScriptes dialogues;
    // Without a file the allocation goes into jeu() alone and the box says that it lasts for the
    // session. No question is asked, since nothing was retained before.
    ASSERT_TRUE(m.retenir(std::nullopt, dialogues));
    EXPECT_EQ(jeu().criteres.retenue, (RepartitionRetenue{{"A", {{"6e", 0}}}, {"B", {{"6e", 1}}}}));
    EXPECT_NE(dialogues.appels.back().texte.find("pour cette session"), std::string::npos);

    // A file that does not parse: the error box, nothing retained.
    test::DossierTemporaire dossier;
    const fs::path casse = dossier.chemin() / "casse.json";
    { std::ofstream(casse) << "{ pas du json"; }
    // Another solution is needed, or the call would stop at the one already retained. Answering
    // yes to the replacement makes sure that the refusal comes from the broken file and not from
    // the user.
    m.aller_suivant();
    dialogues.reponses_question.push_back(true);
    EXPECT_FALSE(m.retenir(casse, dialogues));
    EXPECT_EQ(dialogues.appels.back().genre, "erreur");
    // rfind with position 0 can only match at the very start, so this checks the prefix and leaves
    // the reason free.
    EXPECT_EQ(dialogues.appels.back().texte.rfind("Erreur lors de la sauvegarde : ", 0), 0u);
    EXPECT_EQ(test::lire_fichier(casse), "{ pas du json");
    // The broken file keeps its bytes and jeu() keeps the earlier allocation: a failed save must
    // leave both sides as they were, so jeu() can't be updated for good before the file is
    // written.
    EXPECT_EQ(jeu().criteres.retenue, (RepartitionRetenue{{"A", {{"6e", 0}}}, {"B", {{"6e", 1}}}}));
}

}  // namespace
}  // namespace orvanel
