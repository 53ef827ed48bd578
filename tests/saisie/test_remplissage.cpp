// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Construction of the constraint window model: working copy, initial texts,
// the grid build and the fill from the dataset and the preferences file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "banc_contraintes.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

using test::BancContraintes;

// Checks how the constraint window's model is built and filled. Opening it copies the dataset,
// sets the texts and creates one row per teacher; the fill then takes hours and blocks from the
// dataset, and level maxima, fixed marks, the number of levels and the wished level from the
// current preferences file. Two ways of refreshing are told apart: charger_valeurs_depuis_moteur
// writes over the existing rows, while creer_tableau makes new ones and fills them again. Changes
// to the working copy go through definir_copie, which updates the texts and the removal choices.
const std::filesystem::path FICHIER_REMPLISSAGE = std::filesystem::path(ORVANEL_TESTS_DIR) / "remplissage.json";

// Every entry of the grid, so that two states compare in one assertion.
std::vector<std::string> entrees(const ModeleContraintes& m) {
    // Entries are told apart by their position, as the six fields of a row carry the teacher's
    // name alone. Two lists therefore compare only between grids with the same rows and levels in
    // the same order. A fixed maximum of 2 reads "Alice/6e=2 fixe".
    std::vector<std::string> t;
    for (const auto& [nom, s] : m.vars) {
        for (const Champ* c : {&s->hp, &s->hsa, &s->bloc1, &s->bloc2, &s->nb_niveaux_max, &s->niveau_souhait})
            t.push_back(nom + "=" + c->valeur());
        for (const auto& [niveau, n] : s->niveaux)
            t.push_back(nom + "/" + niveau + "=" + n->max.valeur() + (n->fixe.valeur() ? " fixe" : ""));
    }
    return t;
}

TEST(Construction, TextesDeLaFenetre) {
    BancContraintes banc;
    banc.demarrer_depuis(FICHIER_REMPLISSAGE);
    ModeleContraintes& m = banc.ouvrir();

    EXPECT_EQ(m.texte_fichier(), "📁 remplissage.json");
    // Hours appear in the form their number was given: 4h for 4e beside 4.0h for 5e.
    EXPECT_EQ(m.texte_niveaux(), "6e (5.5h, 4 groupes) | 5e (4.0h, 4 groupes) | 4e (4h, 4 groupes)");
    EXPECT_EQ(m.texte_nb_enseignants(), "(3 enseignants)");
    EXPECT_EQ(m.var_etablissement.valeur(), "Collège Jean Moulin");
    EXPECT_EQ(m.var_matiere.valeur(), "Mathématiques");
    EXPECT_EQ(m.var_nb_max_niveaux.valeur(), "3");
    EXPECT_FALSE(m.niveau_a_supprimer) << "les listes de suppression commencent sans choix";
    EXPECT_FALSE(m.enseignant_a_supprimer);
    EXPECT_EQ(m.entete_max("5e"), "(max 2)");
    EXPECT_EQ(m.copie().niveaux_liste(), (std::vector<std::string>{"6e", "5e", "4e"}));
    EXPECT_FALSE(m.tableau_vide());
    std::vector<std::string> lignes;
    // Comparing the names as a sequence also checks that the rows follow the order of the
    // teachers' list.
    for (const auto& [nom, s] : m.vars) lignes.push_back(nom);
    EXPECT_EQ(lignes, m.copie().enseignants_liste);
    EXPECT_TRUE(banc.dialogues.appels.empty());

    // The working copy is a copy: editing it leaves the dataset alone.
    CopieDeTravail copie = m.copie();
    copie.niveaux_data_liste[0].modifier("Sixième", Nombre::decimal(6.0), 1, 1);
    m.definir_copie(copie);
    EXPECT_EQ(m.copie().niveaux_liste().front(), "Sixième");
    EXPECT_EQ(jeu().niveaux_data[0].nom(), "6e");
}

// One expected entry of the grid. A quoi that matches none of the fixed words is taken as a level
// name, and fixe is compared only in that case.
struct Attendu {
    std::string enseignant;
    std::string quoi;  // "hp", "hsa", "bloc1", "bloc2", "nb", "souhait" or a level name
    std::string texte;
    bool fixe = false;
};

TEST(Remplissage, DepuisLeJeuDeDonneesEtLeFichier) {
    BancContraintes banc;
    banc.demarrer_depuis(FICHIER_REMPLISSAGE);
    banc.ouvrir();
    const std::vector<Attendu> attendus = {
        // Hours and blocks from the dataset, in plain number form.
        {"Alice", "hp", "20.0"},
        {"Alice", "hsa", "0.0"},
        {"Alice", "bloc1", "9"},
        {"Alice", "bloc2", "9.0 ⚠️"},  // 9 + 9 is not HP 20
        {"Alice", "6e", "2", true},
        {"Alice", "5e", "1"},  // a number shows in plain number form
        {"Alice", "4e", ""},   // the file lacks it: the entry keeps its value
        {"Alice", "nb", "2"},
        {"Alice", "souhait", "2nde"},  // not a radio value: no radio selected
        {"Bruno", "hp", "18.0"},
        {"Bruno", "bloc1", ""},
        {"Bruno", "bloc2", ""},
        {"Bruno", "6e", " 1 "},  // a text shows as stored
        {"Bruno", "4e", "", true},
        {"Bruno", "nb", "3"},
        {"Bruno", "souhait", "5e"},
        // Listed without any record or file entry.
        {"Chloé", "hp", "18"},
        {"Chloé", "hsa", "0"},
        {"Chloé", "bloc2", ""},
        {"Chloé", "6e", ""},
        {"Chloé", "nb", "3"},
        {"Chloé", "souhait", ""},
    };
    // The trace names the teacher and the entry, since all the rows of the table share the same
    // few assertions.
    for (const Attendu& a : attendus) {
        SCOPED_TRACE(a.enseignant + " " + a.quoi);
        SaisieEnseignant& s = banc.ligne(a.enseignant);
        if (a.quoi == "hp")
            EXPECT_EQ(s.hp.valeur(), a.texte);
        else if (a.quoi == "hsa")
            EXPECT_EQ(s.hsa.valeur(), a.texte);
        else if (a.quoi == "bloc1")
            EXPECT_EQ(s.bloc1.valeur(), a.texte);
        else if (a.quoi == "bloc2")
            EXPECT_EQ(s.bloc2.valeur(), a.texte);
        else if (a.quoi == "nb")
            EXPECT_EQ(s.nb_niveaux_max.valeur(), a.texte);
        else if (a.quoi == "souhait")
            EXPECT_EQ(s.niveau_souhait.valeur(), a.texte);
        else {
            EXPECT_EQ(banc.case_niveau(a.enseignant, a.quoi).max.valeur(), a.texte);
            EXPECT_EQ(banc.case_niveau(a.enseignant, a.quoi).fixe.valeur(), a.fixe);
        }
    }
    // Alice counts 2 × 5.5 + 1 × 4.0 = 15.0 h and her empty 4e adds nothing. Bruno's " 1 " is read
    // as 1 despite its spaces, giving 5.5, and his fixed 4e without a maximum counts for nothing.
    // Chloé has no maximum at all and is left out of the line.
    EXPECT_EQ(banc.modele->statut(), "Alice: ✅ 15.0/20.0h | Bruno: ✅ 5.5/18.0h");
}

TEST(Remplissage, DeuxFoisCommeUneEtLesNiveauxAbsentsGardentLeurSaisie) {
    BancContraintes banc;
    banc.demarrer_depuis(FICHIER_REMPLISSAGE);
    ModeleContraintes& m = banc.ouvrir();
    // The opening has already filled the grid once, so this second fill has to give the same
    // texts. A block text that already carries its warning must not gain another.
    const auto une_fois = entrees(m);
    m.charger_valeurs_depuis_moteur();
    EXPECT_EQ(entrees(m), une_fois);

    // The file has no 4e for Alice, so the typed 3 survives the fill. It does have 6e and the
    // wished level, which return to "2" and "2nde" whatever was typed.
    banc.case_niveau("Alice", "4e").max.ecrire("3");
    banc.case_niveau("Alice", "6e").max.ecrire("0");
    banc.ligne("Alice").niveau_souhait.ecrire("");
    m.charger_valeurs_depuis_moteur();
    EXPECT_EQ(banc.case_niveau("Alice", "4e").max.valeur(), "3");
    EXPECT_EQ(banc.case_niveau("Alice", "6e").max.valeur(), "2");
    EXPECT_EQ(banc.ligne("Alice").niveau_souhait.valeur(), "2nde");
}

TEST(Remplissage, ConstruireUneLigneNeNotifieRien) {
    BancContraintes banc;
    banc.demarrer_depuis(FICHIER_REMPLISSAGE);
    ModeleContraintes& m = banc.ouvrir();
    std::string bloc2_a_la_construction;
    // The callback runs once the rows exist and before they are filled, which is the moment when
    // the initial texts can be seen. It is set after the opening, hence the explicit creer_tableau
    // to build the table again.
    m.sur_tableau = [&] { bloc2_a_la_construction = m.vars.trouver("Alice")->bloc2.valeur(); };
    m.creer_tableau();
    EXPECT_EQ(bloc2_a_la_construction, "9") << "texte initial, sans contrôle";
    EXPECT_EQ(banc.ligne("Alice").bloc2.valeur(), "9.0 ⚠️") << "le remplissage contrôle";
}

// A fill writes every entry of the grid, and each write asks for the checks
// of the whole grid: they run once at the end of the fill, so the view is
// told as often for thirty teachers as for four.
TEST(Remplissage, LesControlesDeLaGrilleUneFoisParRemplissage) {
    // Returns how many times the view is told of a state change during one rebuild, for a
    // department with that many teachers added to its three. The counter is attached after the
    // opening, so the first build is not counted.
    auto notifications = [](int nb_enseignants) {
        BancContraintes banc;
        Preferences p = test::departement();
        for (int i = 0; i < nb_enseignants; ++i) {
            const std::string nom = "E" + std::to_string(i);
            p["enseignants_liste"].push_back(nom);
            p["enseignants"][nom] = Preferences::parse(
                R"({"hp": "0", "niveaux": {"6e": {"max": "1", "fixe": true}}, "nb_niveaux_max": "2",
                    "niveau_souhait": "6e"})");
        }
        // The file is needed here: maxima and fixed marks come from it, and without it the fill
        // would have far fewer entries to write.
        banc.demarrer(p, "prefs.json");
        ModeleContraintes& m = banc.ouvrir();
        int n = 0;
        m.sur_etat = [&] { ++n; };
        m.creer_tableau();
        // Shows that the fill did write the entries; equal counts would prove nothing if it had
        // been skipped.
        EXPECT_EQ(banc.case_niveau("E0", "6e").max.valeur(), "1");
        EXPECT_TRUE(banc.case_niveau("E0", "6e").fixe.valeur());
        return n;
    };
    // With the department's own three, 1 makes four teachers and 27 makes thirty. The check
    // against 0 keeps the equality from holding merely because nothing was ever notified.
    const int pour_quatre = notifications(1);
    EXPECT_GT(pour_quatre, 0);
    EXPECT_EQ(notifications(27), pour_quatre);
}

TEST(Remplissage, LeFichierEstReluAChaqueConstruction) {
    BancContraintes banc;
    // The test rewrites its preferences file, so it works on a copy and leaves the shared one as
    // the other tests expect it.
    const auto copie = banc.dossier / "prefs.json";
    std::filesystem::copy_file(FICHIER_REMPLISSAGE, copie);
    banc.demarrer_depuis(copie);
    ModeleContraintes& m = banc.ouvrir();
    banc.ligne("Chloé").hp.ecrire("17");
    banc.case_niveau("Chloé", "5e").max.ecrire("2");

    Preferences p = lire_preferences(copie);
    // Chloé's new entry holds only 4e. Her typed 5e must vanish on the rebuild, unlike in a plain
    // fill, because the new rows do not inherit the old texts.
    p["enseignants"]["Chloé"] = Preferences::parse(R"({"niveaux": {"4e": {"max": "1"}}})");
    ecrire_preferences(copie, p);
    m.creer_tableau();
    EXPECT_EQ(banc.ligne("Chloé").hp.valeur(), "18") << "ce qui était tapé est remplacé";
    EXPECT_EQ(banc.case_niveau("Chloé", "5e").max.valeur(), "");
    EXPECT_EQ(banc.case_niveau("Chloé", "4e").max.valeur(), "1");

    // Only what comes from the file is lost: Alice's 6e goes empty, while her hours and the block
    // check still come from the dataset. No dialog reports the unreadable file.
    test::ecrire_fichier(copie, "{ pas du JSON");
    m.creer_tableau();
    EXPECT_EQ(banc.case_niveau("Alice", "6e").max.valeur(), "") << "un fichier illisible n'apporte rien";
    EXPECT_EQ(banc.ligne("Alice").hp.valeur(), "20.0");
    EXPECT_EQ(banc.ligne("Alice").bloc2.valeur(), "9.0 ⚠️");
    EXPECT_TRUE(banc.dialogues.appels.empty());
}

TEST(Remplissage, SansFichierCourant) {
    BancContraintes banc;
    // The same content as in the other tests, but given without a path. The hours still arrive
    // through the dataset, whereas Alice's 6e stays empty instead of "2" and her number of levels
    // is "3" instead of "2".
    banc.demarrer(lire_preferences(FICHIER_REMPLISSAGE));
    ModeleContraintes& m = banc.ouvrir();
    EXPECT_EQ(m.texte_fichier(), "(aucun fichier chargé)");
    EXPECT_EQ(banc.case_niveau("Alice", "6e").max.valeur(), "");
    EXPECT_EQ(banc.ligne("Alice").nb_niveaux_max.valeur(), "3");
    EXPECT_EQ(banc.ligne("Alice").hp.valeur(), "20.0");
}

TEST(Tableau, UnNiveauNommeHpALaSienne) {
    BancContraintes banc;
    banc.demarrer(Preferences::parse(R"({
        "niveaux": [{"nom": "hp", "heures": 4.0, "groupes": 1, "max_par_enseignant": 3}],
        "enseignants_liste": ["Alice"],
        "enseignants": {"Alice": {"hp": "4", "hsa": "0"}}
    })"));
    ModeleContraintes& m = banc.ouvrir();
    // Level entries are looked up apart from the row's own fields, so writing the maximum of a
    // level called "hp" leaves the teacher's hours at 4.0. The status then counts 1 × 4.0 h
    // against them.
    banc.case_niveau("Alice", "hp").max.ecrire("1");
    EXPECT_EQ(banc.ligne("Alice").hp.valeur(), "4.0");
    EXPECT_EQ(m.statut(), "Alice: ✅ 4.0/4.0h");
}

TEST(Tableau, SansNiveau) {
    BancContraintes banc;
    banc.demarrer(Preferences::parse(R"({"niveaux": [], "enseignants_liste": ["Alice"], "enseignants": {}})"));
    ModeleContraintes& m = banc.ouvrir();
    // Without a level no row is created, even though Alice is listed, and saving is disabled.
    EXPECT_TRUE(m.tableau_vide());
    EXPECT_TRUE(m.vars.empty());
    EXPECT_EQ(m.texte_niveaux(), "(aucun niveau défini)");
    EXPECT_EQ(m.texte_total_heures(), "Total heures : en attente");
    EXPECT_FALSE(m.sauvegarde_active());
}

TEST(Tableau, CompteDesEnseignantsEtListesDeSuppression) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();

    CopieDeTravail copie = m.copie();
    // Setting a copy puts the removal choice on the first teacher of the list, where the opening
    // had left it unset. An emptied list clears it again.
    copie.enseignants_liste = {"Bruno"};
    m.definir_copie(copie);
    EXPECT_EQ(m.texte_nb_enseignants(), "(1 enseignants)");
    EXPECT_EQ(m.enseignant_a_supprimer, "Bruno");
    copie.enseignants_liste.clear();
    m.definir_copie(copie);
    EXPECT_EQ(m.texte_nb_enseignants(), "(0 enseignants)");
    EXPECT_FALSE(m.enseignant_a_supprimer);

    // Adding at the end and removing the first checks that the order of the table is kept and that
    // the removal choice is the new first level, 5e.
    copie.niveaux_data_liste.push_back(Niveau::creer("3e", Nombre::decimal(4.0), 2, 2));
    copie.niveaux_data_liste.erase(copie.niveaux_data_liste.begin());
    m.definir_copie(copie);
    EXPECT_EQ(m.texte_niveaux(), "5e (4.0h, 4 groupes) | 4e (4.0h, 4 groupes) | 3e (4.0h, 2 groupes)");
    EXPECT_EQ(m.copie().niveaux_liste(), (std::vector<std::string>{"5e", "4e", "3e"}));
    EXPECT_EQ(m.niveau_a_supprimer, "5e");

    // The level choice differs from the teacher choice above: it keeps its last value when the
    // list becomes empty.
    copie.niveaux_data_liste.clear();
    m.definir_copie(copie);
    EXPECT_EQ(m.texte_niveaux(), "(aucun niveau défini)");
    EXPECT_TRUE(m.copie().niveaux_liste().empty()) << "les noms suivent la table";
    EXPECT_EQ(m.niveau_a_supprimer, "5e") << "rien d'autre ne change";
}

}  // namespace
}  // namespace orvanel
