// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Synchronisation into the dataset, the saved record, save, open, reset and close.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "banc_contraintes.h"
#include "export/export.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

using test::BancContraintes;
using Blocs = std::optional<std::vector<Nombre>>;

// Drives the model of the constraints window the way a user would and checks what reaches the
// dataset, the preferences file, the main window and the dialogues. Apart from the one on
// suggested file names, the tests start a BancContraintes with a department, open the model, type
// into fields, then call one action. Dialogue answers wait in queues on the bench, so they have to
// be pushed before the action that asks for them, in a queue for each kind of dialogue. The order
// of steps inside an action is part of what is checked: a refused save leaves the dataset alone,
// while a failed write comes after the synchronisation and leaves it done.
Preferences avec_blocs_alice() {
    Preferences p = test::departement();
    p["enseignants"]["Alice"]["contrainte_repartition"] = {9.5, 9.5};
    return p;
}

struct CasSynchro {
    // Becomes the suffix of the generated test name, so it has to be unique and made of ASCII
    // letters, digits and underscores.
    const char* nom;
    std::string hp, hsa, bloc1, bloc2;  // Alice: record HP 19, HSA 0, split 9.5 + 9.5
    // Hours expected in the dataset afterwards, HP then HSA; {19.0, 0.0} means the typed pair was
    // not taken.
    Horaire horaire;
    // Split expected afterwards; where the typed blocks are not taken this is the old one, not an
    // empty optional.
    Blocs blocs;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct; it must stay in the namespace of CasSynchro.
void PrintTo(const CasSynchro& cas, std::ostream* os) { *os << cas.nom; }

class Synchronisation : public ::testing::TestWithParam<CasSynchro> {};

TEST_P(Synchronisation, HeuresEtBlocsDansLeJeuDeDonnees) {
    const CasSynchro& cas = GetParam();
    BancContraintes banc;
    // Starting from an existing 9.5 + 9.5 split makes a refused entry visible as the old value
    // left in place, not as a missing one.
    banc.demarrer(avec_blocs_alice());
    ModeleContraintes& m = banc.ouvrir();
    SaisieEnseignant& alice = banc.ligne("Alice");
    // The order matters: the blocks are checked against the HP, and writing the first block can
    // fill the second, so bloc2 comes last to hold the text of the case.
    alice.hp.ecrire(cas.hp);
    alice.hsa.ecrire(cas.hsa);
    alice.bloc1.ecrire(cas.bloc1);
    alice.bloc2.ecrire(cas.bloc2);
    m.synchroniser_data_avec_interface();

    const Enseignant* e = jeu().enseignant("Alice");
    EXPECT_EQ(e->horaire, cas.horaire);
    EXPECT_EQ(e->contrainte_repartition, cas.blocs);
    EXPECT_EQ(jeu().enseignants_data[0].get(), e) << "le même enregistrement, vu des deux côtés";
    // Entries that do not read are passed over silently: synchronising alone raises no dialogue,
    // whatever the case.
    EXPECT_TRUE(banc.dialogues.appels.empty());
}

// The split Alice starts with, expected again in the cases where the two typed blocks do not both
// read as numbers. In HP_vide and HSA_illisible the typed blocks equal it, so those cases only
// tell something about the hours.
const Blocs ANCIENS = std::vector<Nombre>{Nombre::decimal(9.5), Nombre::decimal(9.5)};

// Hours are taken as a pair or not at all: HP_vide types a readable HSA of 1 and HSA_illisible a
// readable HP of 18, yet both expect 19.0 and 0.0. The blocks follow the same rule, so a lone 9 is
// not stored. In tout_ecrit the decimal comma and the spaces are accepted, and 9 + 9.5 matches the
// new HP of 18.5, so the second block gets no mark.
INSTANTIATE_TEST_SUITE_P(
    Cas, Synchronisation,
    ::testing::Values(CasSynchro{"tout_ecrit",
                                 "18,5",
                                 " 1 ",
                                 "9",
                                 "9,5",
                                 {18.5, 1.0},
                                 std::vector<Nombre>{Nombre::decimal(9.0), Nombre::decimal(9.5)}},
                      CasSynchro{"HP_vide", "", "1", "9.5", "9.5", {19.0, 0.0}, ANCIENS},
                      CasSynchro{"HSA_illisible", "18", "x", "9.5", "9.5", {19.0, 0.0}, ANCIENS},
                      CasSynchro{"blocs_vides", "19", "0", "", "", {19.0, 0.0}, ANCIENS},
                      CasSynchro{"second_bloc_vide", "19", "0", "9", "", {19.0, 0.0}, ANCIENS},
                      // 9 + 7 is not 19: the second block is marked "7.0 ⚠️" and no longer reads.
                      CasSynchro{"second_bloc_marque", "19", "0", "9", "7", {19.0, 0.0}, ANCIENS}),
    [](const auto& info) { return std::string(info.param.nom); });

// A listed teacher without a record gets one from the row if its hours read. It can then be found
// by name, but it joins neither the list of names nor enseignants_data, which both stay at three.
TEST(Synchronisation, EnseignantSansEnregistrementAjouteDansDataSeulement) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    CopieDeTravail copie = m.copie();
    copie.enseignants_liste.push_back("Damien");
    copie.enseignants_liste.push_back("Émile");
    // The rows of the two new names are looked up only after the longer list has been handed back
    // here.
    m.definir_copie(copie);
    // Damien's HP is not typed and stands at 18, so 9 + 9 agrees with it and the split is stored
    // along with hours 18.0 and 0.0.
    banc.ligne("Damien").bloc1.ecrire("9");
    banc.ligne("Damien").bloc2.ecrire("9");
    banc.ligne("Émile").hp.ecrire("vingt");
    m.synchroniser_data_avec_interface();

    const JeuDeDonnees& d = jeu();
    ASSERT_NE(d.enseignant("Damien"), nullptr);
    EXPECT_EQ(d.enseignant("Damien")->horaire, (Horaire{18.0, 0.0}));
    EXPECT_EQ(d.enseignant("Damien")->contrainte_repartition,
              (Blocs{std::vector<Nombre>{Nombre::decimal(9.0), Nombre::decimal(9.0)}}));
    EXPECT_EQ(d.enseignant("Émile"), nullptr) << "HP illisible : pas d'enregistrement";
    EXPECT_EQ(d.enseignants, (std::vector<std::string>{"Alice", "Bruno", "Chloé"}));
    EXPECT_EQ(d.enseignants_data.size(), 3u);
}

// Entries of every kind, in a state that is compatible: H 52.5 <= T 54 <= M 54.
void saisir_pour_sauvegarde(BancContraintes& banc) {
    // Dereferences the bench's model, so ouvrir() must have been called before this helper.
    ModeleContraintes& m = *banc.modele;
    // HP 18 and 18.5 plus Chloé's untouched 16 give 52.5, and HSA 1 + 0.5 lifts the maximum to 54.
    // The levels need 4 x 5.5 + 4 x 4 + 4 x 4 = 54, so there is no margin: a lower entry here
    // would make the save refuse.
    banc.saisir("Alice", "18", "1");
    // 18 - 9.25 is 8.75, shown rounded and marked. The marked text does not read as a number, so
    // the record keeps both texts but has a null split.
    banc.ligne("Alice").bloc1.ecrire("9.25");  // -> "8.8 ⚠️"
    banc.case_niveau("Alice", "6e").max.ecrire(" 2 ");
    banc.case_niveau("Alice", "6e").fixe.ecrire(true);
    banc.saisir("Bruno", " 18,5", "0,5 ");
    banc.ligne("Bruno").niveau_souhait.ecrire("4e");
    m.var_nb_max_niveaux.ecrire("2");
    // Puts the 2 into the rows, so Chloé's own 3 is typed after it; the record then holds 2, 2 and
    // 3, with a global limit of 2.
    m.appliquer_nb_max_niveaux();
    banc.ligne("Chloé").nb_niveaux_max.ecrire(" 3");
    // 16 - 8.5 fills the second block with 7.5; both read, so the record has the typed "8,5" as
    // text and the split [8.5, 7.5] as numbers.
    banc.ligne("Chloé").bloc1.ecrire("8,5");  // -> "7.5"
    m.var_nb_max_niveaux.ecrire("5");         // typed, not applied
    m.var_etablissement.ecrire("  Lycée Pasteur ");
    // An emptied subject is saved as an empty string under its key, not left out.
    m.var_matiere.ecrire("");
}

TEST(Sauvegarde, EnregistrementEcrit) {
    BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    saisir_pour_sauvegarde(banc);
    ASSERT_TRUE(m.compatible_globale());
    m.sauvegarder_preferences();

    // Fields keep the typed text without its outer spaces, comma included, whereas the split is
    // made of numbers. The limit is 2 because the 5 was not applied, and the "salle" member of 5e,
    // which the grid does not edit, must come through.
    const Preferences attendu = Preferences::parse(R"({
        "enseignants": {
            "Alice": {"hp": "18", "hsa": "1", "bloc1": "9.25", "bloc2": "8.8 ⚠️", "contrainte_repartition": null,
                      "niveaux": {"6e": {"max": "2", "fixe": true}, "5e": {"max": "", "fixe": false},
                                  "4e": {"max": "", "fixe": false}},
                      "nb_niveaux_max": "2", "niveau_souhait": ""},
            "Bruno": {"hp": "18,5", "hsa": "0,5", "bloc1": "", "bloc2": "", "contrainte_repartition": null,
                      "niveaux": {"6e": {"max": "", "fixe": false}, "5e": {"max": "", "fixe": false},
                                  "4e": {"max": "", "fixe": false}},
                      "nb_niveaux_max": "2", "niveau_souhait": "4e"},
            "Chloé": {"hp": "16.0", "hsa": "0.0", "bloc1": "8,5", "bloc2": "7.5", "contrainte_repartition": [8.5, 7.5],
                      "niveaux": {"6e": {"max": "", "fixe": false}, "5e": {"max": "", "fixe": false},
                                  "4e": {"max": "", "fixe": false}},
                      "nb_niveaux_max": "3", "niveau_souhait": ""}
        },
        "niveaux": [
            {"nom": "6e", "heures": 5.5, "groupes": 4, "max_par_enseignant": 3},
            {"nom": "5e", "heures": 4.0, "groupes": 4, "max_par_enseignant": 3, "salle": "B12"},
            {"nom": "4e", "heures": 4.0, "groupes": 4, "max_par_enseignant": 3}
        ],
        "nb_niveaux_max_global": 2,
        "version": "2.0",
        "enseignants_liste": ["Alice", "Bruno", "Chloé"],
        "etablissement": "Lycée Pasteur",
        "matiere": ""
    })");
    // Compares the whole text, so an extra member or a number in place of a string fails as well.
    EXPECT_EQ(test::lire_fichier(banc.dossier / "prefs.json"), texte_preferences(attendu));

    EXPECT_EQ(jeu().enseignant("Bruno")->horaire, (Horaire{18.5, 0.5})) << "synchronisé avant l'écriture";
    EXPECT_EQ(m.statut(), "✅ Préférences sauvegardées dans prefs.json");
    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().genre, "information");
    EXPECT_EQ(banc.dialogues.dernier().titre, "Sauvegarde");
    EXPECT_EQ(banc.dialogues.dernier().texte,
              "Préférences sauvegardées dans :\n" + (banc.dossier / "prefs.json").string());
    // A successful save refreshes the main window exactly once and gives it the path of the file.
    EXPECT_EQ(banc.affichages_principal, 1);
    EXPECT_EQ(banc.principal.fichier_preferences, banc.dossier / "prefs.json");
}

// Opening and saving without a change gives back what was read: numbers
// the grid shows as text come back as the same value, "fixe" as it was, the
// level records with their own members; a second save writes the same bytes.
TEST(Sauvegarde, OuvrirPuisEnregistrerRendLesMemesValeurs) {
    BancContraintes banc;
    Preferences p = test::departement();
    // Mixes the forms a file may hold: a numeric max, a padded text max without "fixe", and a
    // "fixe" without max. Saving brings them to one form: text without outer spaces, empty if
    // absent, and a boolean that is false if absent.
    p["enseignants"]["Alice"]["niveaux"] =
        Preferences::parse(R"({"6e": {"max": 2, "fixe": true}, "5e": {"max": " 1 "}, "4e": {"fixe": false}})");
    p["enseignants"]["Alice"]["nb_niveaux_max"] = 2;
    p["enseignants"]["Bruno"]["niveaux"] = Preferences::parse(R"({"4e": {"max": "", "fixe": true}})");
    p["enseignants"]["Bruno"]["niveau_souhait"] = "5e";
    banc.demarrer(p, "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    // Bringing the values to the form of the grid must not count as an edit, although 2 has become
    // "2".
    EXPECT_FALSE(m.modifie());
    ASSERT_TRUE(m.sauvegarder_preferences());
    const std::string premier = test::lire_fichier(banc.dossier / "prefs.json");
    const Preferences relu = Preferences::parse(premier);

    const Preferences& alice = relu["enseignants"]["Alice"];
    EXPECT_EQ(alice["niveaux"]["6e"], Preferences::parse(R"({"max": "2", "fixe": true})"));
    EXPECT_EQ(alice["niveaux"]["5e"], Preferences::parse(R"({"max": "1", "fixe": false})"));
    EXPECT_EQ(alice["niveaux"]["4e"], Preferences::parse(R"({"max": "", "fixe": false})"));
    EXPECT_EQ(alice["nb_niveaux_max"], "2");
    EXPECT_EQ(relu["enseignants"]["Bruno"]["niveaux"]["4e"], Preferences::parse(R"({"max": "", "fixe": true})"));
    EXPECT_EQ(relu["enseignants"]["Bruno"]["niveau_souhait"], "5e");
    // The level table is compared as a whole, so members that the window does not show count too.
    EXPECT_EQ(relu["niveaux"], p["niveaux"]);

    // Reads back the file just written; the test goes through banc.modele from here, since m was
    // bound at the first opening.
    banc.ouvrir();
    EXPECT_FALSE(banc.modele->modifie());
    ASSERT_TRUE(banc.modele->sauvegarder_preferences());
    EXPECT_EQ(test::lire_fichier(banc.dossier / "prefs.json"), premier);
}

// Whether the entries differ from the last save follows each edit and its
// undoing, in any row and field, also when rows were asked about before and
// after a save: as the whole record compared with the saved one says.
TEST(Sauvegarde, LesModificationsSuiventChaqueSaisieEtSonAnnulation) {
    BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    ASSERT_FALSE(m.modifie());
    SaisieEnseignant& alice = *m.vars.trouver("Alice");
    SaisieEnseignant& chloe = *m.vars.trouver("Chloé");
    struct Cas {
        const char* quoi;
        // Points into the live rows of the model, so nothing in the loop may rebuild them.
        Champ* champ;
        std::string valeur;
    };
    // Takes fields from the first and last rows, a level cell, a list choice and a field outside
    // the grid, so that a change tracked for one row or kind only would show.
    const std::vector<Cas> cas{{"HP de la dernière ligne", &chloe.hp, "17"},
                               {"max d'un niveau", &alice.niveaux.trouver("5e")->max, "2"},
                               {"Nb niveaux max", &chloe.nb_niveaux_max, "2"},
                               {"niveau souhaité", &alice.niveau_souhait, "4e"},
                               {"1er bloc", &alice.bloc1, "9"},
                               {"matière", &m.var_matiere, "Physique"}};
    Preferences enregistre = m.construire_saisies();
    // Holds modifie() against a full comparison of the records, and the " *" of the title against
    // modifie(). It captures enregistre by reference, so assigning a new record after the save
    // changes what later calls compare with.
    auto verifier = [&](const std::string& etape) {
        EXPECT_EQ(m.modifie(), m.construire_saisies() != enregistre) << etape;
        EXPECT_EQ(m.titre().ends_with(" *"), m.modifie()) << etape;
    };
    for (const Cas& c : cas) {
        const std::string avant = c.champ->valeur();
        c.champ->ecrire(c.valeur);
        verifier(std::string(c.quoi) + " changé");
        EXPECT_TRUE(m.modifie()) << c.quoi;
        // Another row changed and put back meanwhile.
        const std::string hp = alice.hp.valeur();
        // Alice's HP is changed and restored while the field under test is still changed, so
        // modifie() has to stay true after the restoring; for Alice's own fields both edits fall
        // in the same row.
        alice.hp.ecrire("20");
        verifier(std::string(c.quoi) + ", HP d'Alice changé");
        alice.hp.ecrire(hp);
        verifier(std::string(c.quoi) + ", HP d'Alice remis");
        // No plain false is required after this: writing a block or the HP can alter the second
        // block too, so verifier() lets the full record decide whether all is back as it was.
        c.champ->ecrire(avant);
        verifier(std::string(c.quoi) + " remis");
    }
    // This change is left in place on purpose, so that the save below has something new to store.
    CaseACocher& fixe = chloe.niveaux.trouver("6e")->fixe;
    fixe.ecrire(!fixe.valeur());
    verifier("Fixe coché");
    EXPECT_TRUE(m.modifie());

    // Saved: the new entries are the reference.
    ASSERT_TRUE(m.sauvegarder_preferences());
    enregistre = m.construire_saisies();
    verifier("enregistré");
    EXPECT_FALSE(m.modifie());
    // Back to the value from before the save, which now counts as a change because the saved
    // record has the other one.
    fixe.ecrire(!fixe.valeur());
    verifier("Fixe décoché après l'enregistrement");
    EXPECT_TRUE(m.modifie());
}

TEST(Sauvegarde, RefuseeSiIncompatible) {
    BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    const std::string avant = test::lire_fichier(banc.dossier / "prefs.json");
    // Alice's 40 and Chloé's 16 already make 56 HP, more than the 54 hours of the levels, so no
    // HSA could make the totals agree.
    banc.saisir("Alice", "40", "0");
    ASSERT_FALSE(m.sauvegarde_active());
    m.sauvegarder_preferences();

    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().genre, "erreur");
    EXPECT_EQ(banc.dialogues.dernier().texte,
              "Impossible de sauvegarder : le total des heures des niveaux n'est pas compatible avec le total "
              "HP+HSA des enseignants.");
    // The check comes before both synchronisation and writing, so the file and the dataset must be
    // as they were.
    EXPECT_EQ(test::lire_fichier(banc.dossier / "prefs.json"), avant);
    EXPECT_EQ(jeu().enseignant("Alice")->horaire.hp, 19.0) << "rien de synchronisé";
}

TEST(Sauvegarde, SansFichierLeDialogueVientDAbord) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();

    banc.dialogues.reponses_fichier.push_back(std::nullopt);  // cancelled
    m.sauvegarder_preferences();
    // Cancelling ends the save quietly: the file dialogue is the only call, with no error or
    // confirmation after it, and path and status stay as before.
    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    const auto dialogue = banc.dialogues.dernier();
    EXPECT_EQ(dialogue.genre, "enregistrer");
    EXPECT_EQ(dialogue.titre, "Enregistrer les préférences sous...");
    EXPECT_EQ(dialogue.texte, "Fichiers JSON (*.json);;Tous les fichiers (*.*)");
    EXPECT_EQ(dialogue.extension_defaut, ".json");
    EXPECT_FALSE(m.fichier_preferences());
    EXPECT_EQ(m.texte_fichier(), "(aucun fichier chargé)");
    EXPECT_EQ(m.statut(), "Prêt");

    // Neither of the two folders exists, so the save has to create them both before it can write.
    const auto chemin = banc.dossier / "nouveau" / "sous-dossier" / "choisi.json";
    banc.dialogues.reponses_fichier.push_back(chemin);
    m.sauvegarder_preferences();
    EXPECT_TRUE(std::filesystem::exists(chemin)) << "dossiers créés";
    EXPECT_EQ(m.fichier_preferences(), chemin);
    EXPECT_EQ(banc.principal.fichier_preferences, chemin);
    EXPECT_EQ(m.texte_fichier(), "📁 choisi.json");
    EXPECT_EQ(m.statut(), "✅ Préférences sauvegardées dans choisi.json");
    EXPECT_EQ(banc.dialogues.dernier().titre, "Sauvegarde");
}

TEST(Sauvegarde, EnregistrerSousMemeIncompatibleChangeLeFichierCourant) {
    BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    banc.saisir("Alice", "40", "0");
    const auto chemin = banc.dossier / "autre.json";
    banc.dialogues.reponses_fichier.push_back(chemin);
    // The chosen path becomes the current file before the totals are checked. The refusal that
    // follows does not undo it, so the window names a file that has not been written.
    m.sauvegarder_sous();

    EXPECT_EQ(m.texte_fichier(), "📁 autre.json");
    EXPECT_EQ(banc.principal.fichier_preferences, chemin);
    EXPECT_EQ(banc.dialogues.dernier().genre, "erreur");
    EXPECT_FALSE(std::filesystem::exists(chemin));
}

// The shipped example of an installed program is every user's: saving over
// it offers a new file in the user's documents, named after the department,
// and the file saved there becomes the current one and is remembered.
TEST(Sauvegarde, LeFichierLivreNEstJamaisRemplace) {
    BancContraintes banc;
    banc.demarrer(test::departement(), "preferences_defaut.json");
    const std::filesystem::path livre = banc.dossier.chemin() / "preferences_defaut.json";
    const std::string avant = test::lire_fichier(livre);
    std::filesystem::create_directory(banc.dossier / "Documents");
    // Making the bench's folder the shipped one is what turns the opened file into a protected
    // example.
    banc.principal.dossier_livre = banc.dossier.chemin();
    banc.principal.dossier_documents = banc.dossier / "Documents";
    std::vector<std::filesystem::path> notes;
    banc.principal.sur_fichier_utilise = [&](const std::filesystem::path& f) { notes.push_back(f); };
    ModeleContraintes& m = banc.ouvrir();
    // The slash is dropped from the suggested name and the outer spaces of the school are trimmed,
    // which gives "HistoireGéo_Collège Jean Moulin.json".
    m.var_matiere.ecrire("Histoire/Géo");
    m.var_etablissement.ecrire(" Collège Jean Moulin ");

    banc.dialogues.reponses_fichier.push_back(std::nullopt);
    m.sauvegarder_preferences();
    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().genre, "enregistrer");
    EXPECT_EQ(banc.dialogues.dernier().nom_initial,
              (banc.dossier / "Documents" / "HistoireGéo_Collège Jean Moulin.json").string());
    EXPECT_EQ(
        m.statut(),
        "⚠️ preferences_defaut.json ne peut pas être modifié : choisissez où enregistrer vos préférences");
    EXPECT_EQ(m.fichier_preferences(), livre) << "cancelled: nothing changes";

    const std::filesystem::path choisi = banc.dossier / "Documents" / "maths.json";
    banc.dialogues.reponses_fichier.push_back(choisi);
    m.sauvegarder_preferences();
    EXPECT_EQ(test::lire_fichier(livre), avant);
    EXPECT_TRUE(std::filesystem::exists(choisi));
    EXPECT_EQ(m.fichier_preferences(), choisi);
    EXPECT_EQ(banc.principal.fichier_preferences, choisi);
    // After leaving the shipped file the status gives the full path, to tell where the new file
    // is; the next save in place gives only its name.
    EXPECT_EQ(m.statut(), "✅ Préférences sauvegardées dans " + choisi.string());
    // One entry only: the cancelled attempt reported no file. The check stands before the last
    // save, so it says nothing about later reports.
    EXPECT_EQ(notes, std::vector<std::filesystem::path>{choisi});

    // From then on the user's own file is saved in place, by its name.
    m.sauvegarder_preferences();
    EXPECT_EQ(m.statut(), "✅ Préférences sauvegardées dans maths.json");
    EXPECT_EQ(banc.dialogues.dernier().genre, "information");
}

TEST(NomDeFichierSuggere, MatiereEtEtablissementSinonDepartement) {
    struct Cas {
        const char* matiere;
        const char* etablissement;
        const char* nom;
    };
    // Separators and wildcard characters are removed, not replaced: "a/b\c:d" and "x*y?" give
    // "abcd_xy". The underscore appears only when both parts are left, and the fallback name when
    // neither is, as with "  " and "/../".
    for (const Cas& c : {Cas{"Maths", "Lycée Hoche", "Maths_Lycée Hoche.json"}, Cas{"", "", "departement.json"},
                         Cas{"  ", "/../", "departement.json"}, Cas{"SVT", "", "SVT.json"},
                         Cas{"", "Collège", "Collège.json"}, Cas{"a/b\\c:d", "x*y?", "abcd_xy.json"}})
        EXPECT_EQ(nom_fichier_preferences_suggere(c.matiere, c.etablissement), c.nom) << c.matiere << c.etablissement;
    // Each part is cut to 80 on its own, so 300 and 150 letters give 80 + 1 + 80 plus the
    // extension, and a long subject cannot push the school out.
    EXPECT_EQ(nom_fichier_preferences_suggere(std::string(300, 'e'), std::string(150, 'c')),
              std::string(80, 'e') + "_" + std::string(80, 'c') + ".json");
}

TEST(Sauvegarde, EchecDEcriture) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    // A plain file stands where the path needs a folder, so the folder cannot be created and the
    // write fails whatever the user's rights.
    test::ecrire_fichier(banc.dossier / "fichier", "x");
    banc.principal.fichier_preferences = banc.dossier / "fichier" / "prefs.json";
    ModeleContraintes& m = banc.ouvrir();
    banc.saisir("Alice", "18", "1");
    const std::string statut = m.statut();
    m.sauvegarder_preferences();

    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().genre, "erreur");
    // rfind with position 0 tests for a prefix only; the rest of the message comes with the
    // failure and is not fixed here.
    EXPECT_EQ(banc.dialogues.dernier().texte.rfind("Erreur lors de la sauvegarde : ", 0), 0u)
        << banc.dialogues.dernier().texte;
    EXPECT_EQ(m.statut(), statut);
    // The dataset is synchronised before the write and is not rolled back, while the status and
    // the main window behave as if no save had taken place.
    EXPECT_EQ(jeu().enseignant("Alice")->horaire, (Horaire{18.0, 1.0})) << "la synchronisation reste faite";
    EXPECT_EQ(banc.affichages_principal, 0);
}

TEST(Ouvrir, RemplaceToutDepuisLeFichier) {
    BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    // An unsaved edit, needed for the question about saving to come before the file dialogue.
    banc.case_niveau("Alice", "6e").max.ecrire("1");

    // "Yves" is listed without an entry and there is no "matiere" key, so the defaults for both
    // are exercised.
    Preferences autre = Preferences::parse(R"({
        "enseignants": {"Zoé": {"hp": "8", "hsa": "0,5", "contrainte_repartition": [4, 4],
                                "niveaux": {"2nde": {"max": "2", "fixe": true}}, "niveau_souhait": "2nde"}},
        "niveaux": [{"nom": "2nde", "heures": 4.0, "groupes": 2, "max_par_enseignant": 2}],
        "nb_niveaux_max_global": 1,
        "enseignants_liste": ["Zoé", "Yves"],
        "etablissement": "Lycée Camus"
    })");
    const auto chemin = banc.dossier / "autre.json";
    ecrire_preferences(chemin, autre);
    banc.dialogues.reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
    banc.dialogues.reponses_fichier.push_back(chemin);
    m.ouvrir_preferences();

    ASSERT_EQ(banc.dialogues.appels.size(), 2u) << banc.dialogues.dernier().texte;
    EXPECT_EQ(banc.dialogues.appels.front().texte, "Enregistrer les modifications ?");
    EXPECT_EQ(banc.dialogues.dernier().titre, "Ouvrir un fichier de préférences");
    EXPECT_EQ(banc.dialogues.dernier().texte, "Fichiers JSON (*.json);;Tous les fichiers (*.*)");
    EXPECT_EQ(m.statut(), "✅ Préférences chargées : autre.json");
    EXPECT_EQ(m.texte_fichier(), "📁 autre.json");
    EXPECT_EQ(m.texte_niveaux(), "2nde (4.0h, 2 groupes)");
    EXPECT_EQ(m.niveau_a_supprimer, "2nde");
    EXPECT_EQ(m.texte_nb_enseignants(), "(2 enseignants)");
    EXPECT_EQ(m.enseignant_a_supprimer, "Zoé");
    EXPECT_EQ(m.var_nb_max_niveaux.valeur(), "1");
    EXPECT_EQ(m.var_etablissement.valeur(), "Lycée Camus");
    EXPECT_EQ(m.var_matiere.valeur(), "Mathématiques") << "sans clé, la matière de la fenêtre principale reste";
    EXPECT_EQ(banc.principal.titre(), "Lycée Camus - Mathématiques - v2.1");
    EXPECT_EQ(banc.principal.fichier_preferences, chemin);
    EXPECT_EQ(banc.principal.enseignants_liste, (std::vector<std::string>{"Zoé", "Yves"}));
    EXPECT_EQ(banc.affichages_principal, 1);

    EXPECT_EQ(m.vars.size(), 2u);
    // The text "8" comes back as "8.0", whereas the integer 4 of the split stays "4". Yves, who
    // has no entry, gets HP 18 and the file's global limit of 1.
    EXPECT_EQ(banc.ligne("Zoé").hp.valeur(), "8.0");
    EXPECT_EQ(banc.ligne("Zoé").hsa.valeur(), "0.5");
    EXPECT_EQ(banc.ligne("Zoé").bloc2.valeur(), "4");
    EXPECT_EQ(banc.case_niveau("Zoé", "2nde").max.valeur(), "2");
    EXPECT_EQ(banc.ligne("Zoé").niveau_souhait.valeur(), "2nde");
    EXPECT_EQ(banc.ligne("Yves").nb_niveaux_max.valeur(), "1");
    EXPECT_EQ(banc.ligne("Yves").hp.valeur(), "18");
    // The level needs 2 x 4 = 8 hours. HP is 8 + 18 = 26 and HSA adds 0.5, so 26 - 8 = 18 hours
    // are lacking and the totals do not agree.
    EXPECT_EQ(m.texte_total_heures(), "⚠️ Total heures : 8.0h (HP: 26.0h, max: 26.5h) → Manque 18.0h");
    EXPECT_FALSE(m.compatible_globale());
}

TEST(Ouvrir, EchecLaisseLaFenetreCommeAvant) {
    BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    banc.case_niveau("Alice", "6e").max.ecrire("1");
    const std::string texte_niveaux = m.texte_niveaux();

    // The first text fails in parsing; the second is valid JSON whose level lacks its hours and
    // groups, so it fails later and shows that nothing is replaced until the content is accepted.
    for (const std::string& contenu : {std::string("{ pas du JSON"), std::string(R"({"niveaux": [{"nom": "6e"}]})")}) {
        SCOPED_TRACE(contenu);
        banc.dialogues.appels.clear();
        const auto chemin = banc.dossier / "casse.json";
        test::ecrire_fichier(chemin, contenu);
        // Needed on both rounds: the failed opening keeps the typed "1", so the entries still
        // differ and the question comes again.
        banc.dialogues.reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
        banc.dialogues.reponses_fichier.push_back(chemin);
        m.ouvrir_preferences();

        ASSERT_EQ(banc.dialogues.de_genre("erreur").size(), 1u);
        const std::string texte = banc.dialogues.dernier().texte;
        const std::string prefixe = "Erreur lors du chargement : ";
        ASSERT_EQ(texte.rfind(prefixe, 0), 0u) << texte;
        // The status carries the same detail as the dialogue, so it is cut from the dialogue's
        // text rather than written out here.
        EXPECT_EQ(m.statut(), "❌ Erreur : " + texte.substr(prefixe.size()));
        EXPECT_EQ(m.fichier_preferences(), banc.dossier / "prefs.json");
        EXPECT_EQ(banc.principal.fichier_preferences, banc.dossier / "prefs.json");
        EXPECT_EQ(m.texte_niveaux(), texte_niveaux);
        EXPECT_EQ(banc.case_niveau("Alice", "6e").max.valeur(), "1");
        EXPECT_EQ(jeu().niveaux.size(), 3u);
    }

    banc.dialogues.appels.clear();
    banc.dialogues.reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
    banc.dialogues.reponses_fichier.push_back(std::nullopt);  // cancelled
    m.ouvrir_preferences();
    EXPECT_EQ(banc.dialogues.appels.size(), 2u);
    EXPECT_EQ(banc.dialogues.dernier().genre, "ouvrir");
}

TEST(Reinitialiser, RemetLesSaisiesSansToucherAuReste) {
    BancContraintes banc;
    banc.demarrer(avec_blocs_alice(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    banc.case_niveau("Alice", "6e").max.ecrire("2");
    banc.case_niveau("Alice", "6e").fixe.ecrire(true);
    banc.ligne("Bruno").niveau_souhait.ecrire("5e");
    m.var_nb_max_niveaux.ecrire("2");
    // The applied limit survives the reset: the rows are expected to show 2 again, not an empty
    // field.
    m.appliquer_nb_max_niveaux();

    // A refusal first, to show that nothing is cleared before the answer.
    banc.dialogues.reponses_question.push_back(false);
    m.reinitialiser();
    EXPECT_EQ(banc.dialogues.dernier().genre, "question");
    EXPECT_EQ(banc.dialogues.dernier().titre, "Confirmation");
    EXPECT_EQ(banc.dialogues.dernier().texte, "Voulez-vous réinitialiser toutes les saisies ?");
    EXPECT_EQ(banc.case_niveau("Alice", "6e").max.valeur(), "2");

    banc.dialogues.reponses_question.push_back(true);
    m.reinitialiser();
    for (const char* nom : {"Alice", "Bruno", "Chloé"}) {
        SCOPED_TRACE(nom);
        SaisieEnseignant& s = banc.ligne(nom);
        // The reset gives the default 18, not the 19 of Alice's record; three teachers at 18 make
        // the 54.0h of the total checked below.
        EXPECT_EQ(s.hp.valeur(), "18");
        EXPECT_EQ(s.hsa.valeur(), "0");
        EXPECT_EQ(s.bloc1.valeur(), "");
        EXPECT_EQ(s.bloc2.valeur(), "");
        EXPECT_EQ(s.nb_niveaux_max.valeur(), "2");
        EXPECT_EQ(s.niveau_souhait.valeur(), "");
        for (const auto& [niveau, n] : s.niveaux) {
            EXPECT_EQ(n->max.valeur(), "");
            EXPECT_FALSE(n->fixe.valeur());
        }
    }
    EXPECT_EQ(m.var_etablissement.valeur(), "");
    EXPECT_EQ(m.var_matiere.valeur(), "");
    EXPECT_EQ(m.statut(), "🔄 Réinitialisé");
    EXPECT_EQ(m.texte_total_heures(), "✅ Total heures : 54.0h (HP: 54.0h, max: 54.0h)");
    // Only the entries are reset. The dataset keeps 19 because the reset does not synchronise.
    EXPECT_EQ(jeu().enseignant("Alice")->horaire.hp, 19.0);
    EXPECT_EQ(m.copie().enseignants_liste.size(), 3u);
}

TEST(Fermer, SynchroniseEtRafraichitLaFenetrePrincipale) {
    BancContraintes banc;
    banc.demarrer(avec_blocs_alice());
    ModeleContraintes& m = banc.ouvrir();
    bool ferme = false;
    m.sur_fermeture = [&] { ferme = true; };
    CopieDeTravail copie = m.copie();
    copie.enseignants_liste.push_back("Damien");
    m.definir_copie(copie);
    banc.ligne("Alice").hp.ecrire("20");
    banc.ligne("Alice").bloc1.ecrire("");
    banc.ligne("Alice").bloc2.ecrire("");
    banc.case_niveau("Alice", "6e").max.ecrire("2");
    // Emptied so that the three names found after closing can only have been put back by the
    // closing itself.
    banc.principal.enseignants_liste.clear();
    // Declining to save concerns the file only: the typed 20 hours still reach the dataset.
    banc.dialogues.reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
    m.fermer_fenetre();

    EXPECT_TRUE(ferme);
    EXPECT_EQ(jeu().enseignant("Alice")->horaire, (Horaire{20.0, 0.0}));
    EXPECT_EQ(jeu().enseignant("Alice")->contrainte_repartition,
              (Blocs{std::vector<Nombre>{Nombre::decimal(9.5), Nombre::decimal(9.5)}}))
        << "blocs vidés : l'ancienne répartition reste";
    ASSERT_NE(jeu().enseignant("Damien"), nullptr);
    EXPECT_EQ(jeu().enseignants.size(), 3u) << "Damien dans data seulement";
    EXPECT_EQ(banc.principal.enseignants_liste, (std::vector<std::string>{"Alice", "Bruno", "Chloé"}));
    EXPECT_EQ(banc.affichages_principal, 1);
    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().genre, "enregistrer_modifications");
}

}  // namespace
}  // namespace orvanel
