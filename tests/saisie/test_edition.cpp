// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Level and teacher edits of the working copy: the checks of the two level
// forms in their order, removals, teachers, and what the user typed kept
// across the grid rebuild.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "banc_contraintes.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

using test::BancContraintes;
using Tentative = test::DialoguesScriptes::Tentative;

// These tests drive the edits of levels and teachers through the constraint window's model, with
// scripted dialogues in place of a user. A test starts the bench on a sample department, opens the
// model, queues the answers and calls an edit, which consumes them in order; it then compares the
// dialogues shown, the working copy and the grid. Answers must be queued before the call, because
// the edit runs to its end inside it. Edits change the working copy and leave the shared data set
// alone, and what was typed in the grid has to survive the rebuild that follows.
std::vector<std::string> noms(const std::vector<Niveau>& table) {
    std::vector<std::string> resultat;
    for (const Niveau& n : table) resultat.push_back(n.nom());
    return resultat;
}

// One attempt at the add form with the error it must produce. The nom member also becomes part of
// the generated test name, so it has to be unique and made of letters, digits and underscores.
struct CasAjout {
    const char* nom;
    std::string niveau, heures, groupes;
    std::string erreur;  // empty: accepted
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name in its
// messages; without it the report would show the raw bytes of the structure.
void PrintTo(const CasAjout& cas, std::ostream* os) { *os << cas.nom; }

class AjoutNiveau : public ::testing::TestWithParam<CasAjout> {};

TEST_P(AjoutNiveau, VerifieDansLOrdreEtLaisseLeFormulaireOuvert) {
    const CasAjout& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    // The attempt of the case, then "❌ Annuler" when it is refused.
    banc.dialogues.reponses_formulaire = {Tentative{cas.niveau, cas.heures, cas.groupes}, Tentative{}};
    m.ajouter_niveau();

    // A refusal does not open a second form: the error appears over the first one, which then
    // receives the next queued answer.
    const auto formulaires = banc.dialogues.de_genre("formulaire");
    ASSERT_EQ(formulaires.size(), 1u);
    EXPECT_EQ(formulaires[0].titre, "Ajouter un niveau");
    // The fields are joined by bars: an empty name, 4.0 hours and 0 groups are what the form
    // proposes.
    EXPECT_EQ(formulaires[0].texte, "|4.0|0");
    if (cas.erreur.empty()) {
        EXPECT_TRUE(banc.dialogues.de_genre("erreur").empty());
        EXPECT_EQ(banc.dialogues.dernier().titre, "Info");
        // The department starts with three levels, so 4 means added and 3, in the other branch,
        // means untouched.
        EXPECT_EQ(m.copie().niveaux_data_liste.size(), 4u);
    } else {
        const auto erreurs = banc.dialogues.de_genre("erreur");
        ASSERT_EQ(erreurs.size(), 1u);
        EXPECT_EQ(erreurs[0].titre, "Erreur");
        EXPECT_EQ(erreurs[0].texte, cas.erreur);
        EXPECT_EQ(m.copie().niveaux_data_liste.size(), 3u);
        EXPECT_TRUE(banc.dialogues.de_genre("information").empty());
    }
}

// The cases fix both the rules and their order. Names are trimmed before the duplicate test, which
// respects case: " 6e " is refused, "6E" is not. Hours accept a decimal comma but must be finite
// and positive. Groups must be a whole number, so "2.0" is refused, while an empty field is
// accepted. With hours "0" and groups "abc" the hours error wins, so the hours are checked before
// the groups are parsed.
INSTANTIATE_TEST_SUITE_P(
    Cas, AjoutNiveau,
    ::testing::Values(CasAjout{"accepte", "2nde", "4", "3", ""}, CasAjout{"virgule", "2nde", "4,5", "", ""},
                      CasAjout{"nom_vide", "  ", "4", "3", "Veuillez entrer un nom"},
                      CasAjout{"doublon_entre_blancs", " 6e ", "4", "3", "Le niveau '6e' existe déjà"},
                      CasAjout{"casse_differente", "6E", "4", "3", ""},
                      CasAjout{"heures_nulles", "2nde", "0", "3", "Les heures doivent être > 0"},
                      CasAjout{"heures_negatives", "2nde", "-2", "3", "Les heures doivent être > 0"},
                      CasAjout{"heures_deux_virgules", "2nde", "4,5,0", "3", "Veuillez entrer des nombres valides"},
                      CasAjout{"heures_infinies", "2nde", "inf", "3", "Veuillez entrer des nombres valides"},
                      CasAjout{"groupes_lettres", "2nde", "4", "abc", "Veuillez entrer des nombres valides"},
                      CasAjout{"heures_avant_groupes", "2nde", "0", "abc", "Les heures doivent être > 0"},
                      CasAjout{"groupes_decimaux", "2nde", "4", "2.0", "Veuillez entrer des nombres valides"},
                      CasAjout{"groupes_negatifs", "2nde", "4", "-1", "Le nombre de groupes doit être >= 0"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(EditionNiveaux, AjoutDonneUnDecimalEtTroisParEnseignant) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    // An absent value leaves the field as it stands in the open form, whereas an empty string
    // clears it. The second attempt gives just the name, so the 4.5 hours and the empty group
    // field come from the first.
    banc.dialogues.reponses_formulaire = {Tentative{"", "4,5", ""}, Tentative{"2nde", std::nullopt, std::nullopt}};
    m.ajouter_niveau();

    // The refused attempt left the form open; the second closed it.
    EXPECT_EQ(banc.dialogues.de_genre("validation").size(), 2u);
    ASSERT_EQ(m.copie().niveaux_data_liste.size(), 4u);
    const Niveau& n = m.copie().niveaux_data_liste.back();
    EXPECT_EQ(n.nom(), "2nde");
    // The comma typed in the form has become a decimal number, written with a point from here on.
    EXPECT_EQ(forme_simple(n.heures()), "4.5");
    EXPECT_EQ(n.groupes(), 0);
    // The add form has no field for the maximum per teacher; a new level gets 3.
    EXPECT_EQ(n.max_par_enseignant(), 3);
    EXPECT_EQ(m.texte_niveaux(),
              "6e (5.5h, 4 groupes) | 5e (4.0h, 4 groupes) | 4e (4.0h, 4 groupes) | 2nde (4.5h, 0 groupes)");
    EXPECT_EQ(m.copie().niveaux_liste().back(), "2nde");
    // The grid is rebuilt with a column for the new level, in the rows that already existed too.
    EXPECT_TRUE(banc.ligne("Alice").niveaux.contient("2nde"));
    EXPECT_EQ(m.entete_max("2nde"), "(max 3)");
    // After the edit the removal list points to the first level, although nothing was selected
    // when the window opened.
    EXPECT_EQ(m.niveau_a_supprimer, std::optional<std::string>("6e"));
    EXPECT_EQ(banc.dialogues.dernier().texte, "Niveau '2nde' ajouté avec succès");
    EXPECT_EQ(jeu().niveaux.size(), 3u) << "le jeu de données ne change pas";
}

// One attempt at the edit form. Fields left absent keep what the form loaded from the chosen
// level, so a case states just the values it changes.
struct CasModification {
    const char* nom;
    Tentative tentative;  // old name, new name, hours, groups, max
    std::string erreur;
};

void PrintTo(const CasModification& cas, std::ostream* os) { *os << cas.nom; }

class ModificationNiveau : public ::testing::TestWithParam<CasModification> {};

TEST_P(ModificationNiveau, VerifieDansLOrdre) {
    const CasModification& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.dialogues.reponses_formulaire = {cas.tentative, Tentative{}};
    // This is a copy by value, since a reference would follow the edit and the comparison below
    // could not fail.
    const std::vector<Niveau> avant = m.copie().niveaux_data_liste;
    m.modifier_niveau();

    const auto erreurs = banc.dialogues.de_genre("erreur");
    if (cas.erreur.empty()) {
        EXPECT_TRUE(erreurs.empty());
        EXPECT_EQ(banc.dialogues.dernier().texte, "Niveau modifié avec succès");
    } else {
        ASSERT_EQ(erreurs.size(), 1u);
        EXPECT_EQ(erreurs[0].texte, cas.erreur);
        // Comparing the whole table shows that a refused attempt leaves no partial change, such as
        // a new name beside the old hours.
        EXPECT_EQ(m.copie().niveaux_data_liste, avant);
    }
}

// Keeping the level's own name is not a duplicate, but taking another level's is. Some cases hold
// several errors to fix the order: hours "0" are reported before groups "x", and groups "2.0"
// before a maximum of "0", so number format comes before the range of the maximum. An empty group
// field or maximum is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cas, ModificationNiveau,
    ::testing::Values(
        CasModification{"garde_son_nom", {"5e", std::nullopt, "4,5", std::nullopt, std::nullopt}, ""},
        CasModification{"max_vide_vaut_trois", {"5e", std::nullopt, std::nullopt, std::nullopt, ""}, ""},
        CasModification{
            "nom_d_un_autre", {"5e", "6e", std::nullopt, std::nullopt, std::nullopt}, "Le niveau '6e' existe déjà"},
        CasModification{"nom_vide", {"5e", " ", std::nullopt, std::nullopt, std::nullopt}, "Veuillez entrer un nom"},
        CasModification{"heures_nulles", {"5e", std::nullopt, "0", "x", "0"}, "Les heures doivent être > 0"},
        CasModification{"groupes_vides", {"5e", std::nullopt, std::nullopt, "", std::nullopt}, ""},
        CasModification{
            "groupes_decimaux", {"5e", std::nullopt, std::nullopt, "2.0", "0"}, "Veuillez entrer des nombres valides"},
        CasModification{"max_nul", {"5e", std::nullopt, std::nullopt, std::nullopt, "0"}, "Le max doit être >= 1"},
        CasModification{"max_lettres",
                        {"5e", std::nullopt, std::nullopt, std::nullopt, "trois"},
                        "Veuillez entrer des nombres valides"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(EditionNiveaux, ModificationChargeLeNiveauChoisiEtGardeSaPlace) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    // Groups are left absent to show that they come from the chosen level, and the maximum is
    // cleared to show its fallback value.
    banc.dialogues.reponses_formulaire = {Tentative{"5e", "5ème", "4", std::nullopt, ""}};
    m.modifier_niveau();

    // Opened on the first level, then reloaded from the chosen one.
    EXPECT_EQ(banc.dialogues.de_genre("formulaire").at(0).texte, "6e|6e|5.5|4|3");
    EXPECT_EQ(banc.dialogues.de_genre("validation").at(0).texte, "5e|5ème|4|4|");
    // The renamed level stays in second place; removing it and adding it again would have moved it
    // to the end.
    EXPECT_EQ(noms(m.copie().niveaux_data_liste), (std::vector<std::string>{"6e", "5ème", "4e"}));
    const Niveau& n = m.copie().niveaux_data_liste[1];
    EXPECT_EQ(forme_simple(n.heures()), "4.0");
    EXPECT_EQ(n.max_par_enseignant(), 3);
    // The level's object carries members that the form does not show. Rebuilding the level from
    // the form fields alone would lose this one.
    EXPECT_EQ(n.objet().value("salle", ""), "B12") << "les autres membres restent";
    EXPECT_NE(m.copie().niveau("5ème"), nullptr);
    EXPECT_EQ(m.copie().niveau("5e"), nullptr);
}

// The wishes and the retained allocation name levels: a renamed level keeps them.
TEST(EditionNiveaux, RenommageGardeVoeuxEtRepartitionRetenue) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    const std::string enseignant = m.copie().enseignants_liste.at(0);
    Criteres c = m.copie().criteres;
    c.definir_voeu(enseignant, "5e", Voeu::souhaite);
    c.definir_voeu(enseignant, "6e", Voeu::a_eviter);
    c.retenue = RepartitionRetenue{{enseignant, {{"5e", 2}, {"6e", 1}}}};
    // The criteria are changed on a copy of the working copy, which is then handed back whole, so
    // the model works from the new wishes when the rename runs.
    CopieDeTravail copie = m.copie();
    copie.criteres = c;
    m.definir_copie(copie);
    banc.dialogues.reponses_formulaire = {Tentative{"5e", "5ème", std::nullopt, std::nullopt, std::nullopt}};
    m.modifier_niveau();

    const Criteres& apres = m.copie().criteres;
    EXPECT_EQ(apres.voeu(enseignant, "5ème"), Voeu::souhaite);
    // The old name must fall back to neutral: a wish left under it would refer to a level that no
    // longer exists.
    EXPECT_EQ(apres.voeu(enseignant, "5e"), Voeu::neutre);
    EXPECT_EQ(apres.voeu(enseignant, "6e"), Voeu::a_eviter) << "les autres niveaux ne bougent pas";
    // The group counts, 2 and 1, stay with their levels; just the key of the renamed level
    // changes.
    EXPECT_EQ(apres.retenue, (RepartitionRetenue{{enseignant, {{"5ème", 2}, {"6e", 1}}}}));
}

TEST(EditionNiveaux, ModificationSansNiveau) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    CopieDeTravail sans_niveau = m.copie();
    sans_niveau.niveaux_data_liste.clear();
    m.definir_copie(sans_niveau);
    m.modifier_niveau();
    // One call in total means that the message replaced the form, which would have had no level to
    // load.
    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().texte, "Aucun niveau à modifier");
}

TEST(EditionNiveaux, Suppression) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();

    m.supprimer_niveau();
    EXPECT_EQ(banc.dialogues.dernier().texte, "Veuillez sélectionner un niveau") << "rien de choisi au départ";

    m.niveau_a_supprimer = "5e";
    // A refused confirmation changes nothing and keeps the selection, which is why the next call
    // removes 5e without choosing it again.
    banc.dialogues.reponses_question = {false};
    m.supprimer_niveau();
    EXPECT_EQ(banc.dialogues.dernier().titre, "Confirmation");
    EXPECT_EQ(banc.dialogues.dernier().texte, "Supprimer le niveau '5e' ?");
    EXPECT_EQ(m.copie().niveaux_data_liste.size(), 3u);

    // Two answers are queued for the two removals that follow, one for 5e and one for 4e.
    banc.dialogues.reponses_question = {true, true};
    m.supprimer_niveau();
    EXPECT_EQ(noms(m.copie().niveaux_data_liste), (std::vector<std::string>{"6e", "4e"}));
    EXPECT_FALSE(banc.ligne("Alice").niveaux.contient("5e"));
    EXPECT_EQ(banc.dialogues.dernier().genre, "question") << "pas de boîte Info";
    m.niveau_a_supprimer = "4e";
    m.supprimer_niveau();
    EXPECT_EQ(noms(m.copie().niveaux_data_liste), std::vector<std::string>{"6e"});

    // The count is taken first to show that the last level is protected before any confirmation:
    // the message is the one new dialogue.
    const std::size_t appels = banc.dialogues.appels.size();
    m.supprimer_niveau();
    EXPECT_EQ(banc.dialogues.dernier().texte, "Il doit rester au moins un niveau");
    EXPECT_EQ(banc.dialogues.appels.size(), appels + 1);
}

TEST(EditionEnseignants, AjoutEtSuppression) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.principal.mettre_a_jour_donnees();

    banc.dialogues.reponses_saisie = {std::nullopt};  // cancelled
    m.ajouter_enseignant();
    // The calls below take these in order. An empty answer is ignored, blanks give an error,
    // "Bruno" is a duplicate, and "Bruno " with its trailing blank is accepted as a different
    // name. Teacher names are thus kept as typed, whereas level names are trimmed.
    banc.dialogues.reponses_saisie = {"", "   ", "Bruno", "Bruno ", "Émilie \"Mimi\", 📐\tK"};
    m.ajouter_enseignant();
    // The two calls counted are the prompts themselves, the cancelled one and the empty one; no
    // message followed either.
    EXPECT_EQ(banc.dialogues.appels.size(), 2u) << "annulé ou vide : rien ne s'affiche";
    m.ajouter_enseignant();
    EXPECT_EQ(banc.dialogues.dernier().texte, "Veuillez entrer un nom") << "des blancs seuls ne sont pas un nom";
    m.ajouter_enseignant();
    EXPECT_EQ(banc.dialogues.dernier().texte, "L'enseignant 'Bruno' existe déjà");
    m.ajouter_enseignant();
    EXPECT_EQ(banc.dialogues.dernier().titre, "Info");
    EXPECT_EQ(banc.dialogues.dernier().texte, "Enseignant 'Bruno ' ajouté");
    m.ajouter_enseignant();
    const std::string curieux = "Émilie \"Mimi\", 📐\tK";
    EXPECT_EQ(m.copie().enseignants_liste, (std::vector<std::string>{"Alice", "Bruno", "Chloé", "Bruno ", curieux}));
    // The main model's teacher list follows the copy at once, after an addition as after a
    // removal.
    EXPECT_EQ(banc.principal.enseignants_liste, m.copie().enseignants_liste);
    EXPECT_EQ(m.texte_nb_enseignants(), "(5 enseignants)");
    EXPECT_EQ(m.enseignant_a_supprimer, std::optional<std::string>("Alice"));
    // A new teacher's row starts with 18 hours due and no overtime.
    EXPECT_EQ(banc.ligne(curieux).hp.valeur(), "18");
    EXPECT_EQ(banc.ligne(curieux).hsa.valeur(), "0");

    m.enseignant_a_supprimer = "Bruno";
    banc.dialogues.reponses_question = {true};
    m.supprimer_enseignant();
    EXPECT_EQ(banc.dialogues.dernier().texte, "Enseignant 'Bruno' supprimé");
    EXPECT_EQ(m.copie().enseignants_liste, (std::vector<std::string>{"Alice", "Chloé", "Bruno ", curieux}));
    EXPECT_EQ(banc.principal.enseignants_liste, m.copie().enseignants_liste);
    // The row leaves the grid together with the name; the data set's record, checked next, is not
    // removed.
    EXPECT_FALSE(m.vars.contient("Bruno"));
    EXPECT_NE(jeu().enseignant("Bruno"), nullptr) << "l'enregistrement reste dans le jeu de données";

    m.enseignant_a_supprimer = "Alice";
    banc.dialogues.reponses_question = {false};
    m.supprimer_enseignant();
    EXPECT_EQ(m.copie().enseignants_liste.size(), 4u);
}

// Names are the user's text: quotes, commas, tabs, emoji, 200 characters
// go through the grid, the saved file and the search unchanged.
TEST(EditionEnseignants, NomsQuelconques) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    // The local name hides the helper function declared at the top, which this test does not use.
    const std::vector<std::string> noms = {"Émilie \"Mimi\", 📐\tK", std::string(200, 'n'), "O'Brien; \\ {}"};
    for (const std::string& nom : noms) {
        banc.dialogues.reponses_saisie = {nom};
        m.ajouter_enseignant();
        banc.ligne(nom).hp.ecrire("0");  // keeps the totals compatible
        banc.case_niveau(nom, "6e").max.ecrire("0");
    }
    // The hours must fit before the search is launched; failing here shows the totals instead of a
    // less direct search error later.
    ASSERT_TRUE(m.compatible_globale()) << m.texte_total_heures();
    banc.dialogues.reponses_fichier = {banc.dossier / "noms.json"};
    m.sauvegarder_sous();
    // Reading the file back shows that quotes, backslashes and tabs were escaped when written and
    // restored as the same keys.
    const Preferences p = lire_preferences(banc.dossier / "noms.json");
    for (const std::string& nom : noms) {
        EXPECT_TRUE(p["enseignants"].contains(nom)) << nom;
        EXPECT_EQ(p["enseignants"][nom]["niveaux"]["6e"]["max"], "0") << nom;
    }

    m.lancer_recherche();
    EXPECT_TRUE(banc.dialogues.de_genre("erreur").empty()) << banc.dialogues.dernier().texte;
    for (const std::string& nom : noms) EXPECT_TRUE(banc.principal.contraintes_utilisateur.contains(nom)) << nom;
}

TEST(EditionEnseignants, SuppressionRefusee) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    m.supprimer_enseignant();
    EXPECT_EQ(banc.dialogues.dernier().texte, "Veuillez sélectionner un enseignant");
    // The copy is cut down to one teacher directly, which reaches the limit without confirming two
    // removals.
    CopieDeTravail seule = m.copie();
    seule.enseignants_liste = {"Alice"};
    m.definir_copie(seule);
    m.enseignant_a_supprimer = "Alice";
    m.supprimer_enseignant();
    EXPECT_EQ(banc.dialogues.dernier().texte, "Il doit rester au moins un enseignant");
}

// What was typed survives every edit in the rows and columns that remain.
class SaisiesGardees : public ::testing::Test {
protected:
    BancContraintes banc;
    // A pointer, because the model is known only once the bench has started, too late to bind a
    // reference member.
    ModeleContraintes* m = nullptr;

    void SetUp() override {
        banc.demarrer(test::departement());
        m = &banc.ouvrir();
        // The typed values differ from the ones loaded, here 21 in place of 18, so a row rebuilt
        // from the data set would be noticed.
        banc.ligne("Alice").hp.ecrire("21");
        banc.case_niveau("Alice", "5e").max.ecrire("2");
        banc.case_niveau("Alice", "5e").fixe.ecrire(true);
        banc.case_niveau("Bruno", "4e").max.ecrire("1");
        banc.ligne("Bruno").niveau_souhait.ecrire("5e");
        // Just the first block is typed. The second is worked out from Chloé's 16 hours: 16 - 10 =
        // 6.0.
        banc.ligne("Chloé").bloc1.ecrire("10");
        banc.ligne("Chloé").nb_niveaux_max.ecrire("2");
    }

    // hp_total: with the rows the edit added.
    void verifier_saisies(const std::string& cinquieme = "5e", const std::string& hp_total = "56.0") {
        EXPECT_EQ(banc.ligne("Alice").hp.valeur(), "21");
        EXPECT_EQ(banc.case_niveau("Alice", cinquieme).max.valeur(), "2");
        EXPECT_TRUE(banc.case_niveau("Alice", cinquieme).fixe.valeur());
        EXPECT_EQ(banc.case_niveau("Bruno", "4e").max.valeur(), "1");
        // The wish is stored as a level name, so after a rename it must show the new one.
        EXPECT_EQ(banc.ligne("Bruno").niveau_souhait.valeur(), cinquieme);
        EXPECT_EQ(banc.ligne("Chloé").bloc1.valeur(), "10");
        EXPECT_EQ(banc.ligne("Chloé").bloc2.valeur(), "6.0");
        EXPECT_EQ(banc.ligne("Chloé").nb_niveaux_max.valeur(), "2");
        // The checks ran on what is shown: 21 + 19 + 16 hours, and the new rows.
        EXPECT_NE(m->texte_total_heures().find("HP: " + hp_total + "h"), std::string::npos) << m->texte_total_heures();
    }
};

TEST_F(SaisiesGardees, AjoutDUnEnseignant) {
    banc.dialogues.reponses_saisie = {"Damien"};
    m->ajouter_enseignant();
    // The new row brings its 18 hours: 56 + 18 = 74.
    verifier_saisies("5e", "74.0");
    EXPECT_EQ(banc.ligne("Damien").hp.valeur(), "18");
}

TEST_F(SaisiesGardees, AjoutDUnNiveau) {
    banc.dialogues.reponses_formulaire = {Tentative{"2nde", "4", "0"}};
    m->ajouter_niveau();
    verifier_saisies();
    EXPECT_EQ(banc.case_niveau("Alice", "2nde").max.valeur(), "");
}

// The column is found again under its new name with the maximum and the fixed mark typed before.
// Treating the rename as a removal and an addition would empty both.
TEST_F(SaisiesGardees, NiveauRenommeGardeSaColonne) {
    banc.dialogues.reponses_formulaire = {Tentative{"5e", "5ème", std::nullopt, std::nullopt, std::nullopt}};
    m->modifier_niveau();
    EXPECT_FALSE(banc.ligne("Alice").niveaux.contient("5e"));
    verifier_saisies("5ème");
}

TEST_F(SaisiesGardees, SuppressionDUnAutreEnseignant) {
    banc.dialogues.reponses_saisie = {"Damien"};
    m->ajouter_enseignant();
    m->enseignant_a_supprimer = "Damien";
    banc.dialogues.reponses_question = {true};
    m->supprimer_enseignant();
    // The total returns to 74 - 18 = 56, the default expected here, so the removed row no longer
    // counts.
    verifier_saisies();
}

TEST_F(SaisiesGardees, NiveauSupprimeEmporteSesSaisies) {
    m->niveau_a_supprimer = "5e";
    banc.dialogues.reponses_question = {true};
    m->supprimer_niveau();
    EXPECT_FALSE(banc.ligne("Alice").niveaux.contient("5e"));
    // Bruno's wish named the removed level and would otherwise point to nothing, while his maximum
    // for 4e remains.
    EXPECT_EQ(banc.ligne("Bruno").niveau_souhait.valeur(), "") << "le souhait part avec son niveau";
    EXPECT_EQ(banc.ligne("Alice").hp.valeur(), "21");
    EXPECT_EQ(banc.case_niveau("Bruno", "4e").max.valeur(), "1");
    // A level added afterwards under the same name starts empty.
    banc.dialogues.reponses_formulaire = {Tentative{"5e", "4", "4"}};
    m->ajouter_niveau();
    // The 2 typed earlier must not come back: values are dropped with the level, not kept aside
    // under its name.
    EXPECT_EQ(banc.case_niveau("Alice", "5e").max.valeur(), "");
}

TEST_F(SaisiesGardees, ReinitialiserRemetToutAZero) {
    banc.dialogues.reponses_saisie = {"Damien"};
    m->ajouter_enseignant();
    // Resetting asks for a confirmation first, so the answer has to be queued before the call.
    banc.dialogues.reponses_question = {true};
    m->reinitialiser();
    // Alice's hours return to the department's 18, whereas the maximum and the wish return to
    // empty.
    EXPECT_EQ(banc.ligne("Alice").hp.valeur(), "18");
    EXPECT_EQ(banc.case_niveau("Alice", "5e").max.valeur(), "");
    EXPECT_EQ(banc.ligne("Bruno").niveau_souhait.valeur(), "");
}

}  // namespace
}  // namespace orvanel
