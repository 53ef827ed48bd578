// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/modele_principal.h"

#include <gtest/gtest.h>

#include "dialogues_scriptes.h"
#include "jeu_temporaire.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

using test::DialoguesScriptes;
using Lignes = std::vector<std::vector<std::string>>;

// Stands in for the tables on screen: it keeps the rows and the info line it is given, so a test
// can compare them cell by cell. The starting info text lets a test see whether a redraw got as
// far as definir_info.
struct TablesEnregistrees : VueTables {
    Lignes niveaux;
    Lignes enseignants;
    std::string info = "Chargement des données...";
    // Empties the two row lists but leaves info as it was, which the failure test relies on to
    // find the old text after a redraw that stopped halfway.
    void vider() override {
        niveaux.clear();
        enseignants.clear();
    }
    void ajouter_niveau(const std::vector<std::string>& c) override { niveaux.push_back(c); }
    void ajouter_enseignant(const std::vector<std::string>& c) override {
        // The throw comes before the push_back, so a refused row leaves no trace and the rows
        // accepted before it stay. A row needs at least one cell, since front() on an empty vector
        // is undefined.
        if (c.front() == refusee) throw std::runtime_error("ligne « " + refusee + " » impossible à dessiner");
        enseignants.push_back(c);
    }
    std::string refusee;  // the teacher whose row fails to draw
    void definir_info(const std::string& texte) override { info = texte; }
};

// A record in jeu().data, listed once definir_enseignants names it.
void ajouter_fiche(const std::string& nom, Horaire h, std::optional<std::vector<Nombre>> blocs = std::nullopt) {
    // Assigning through the returned reference replaces the whole record, so a second call with
    // the same name overwrites the first. Leaving blocs out stores no split at all, which the
    // table shows as "-".
    jeu().enseignant_ou_defaut(nom) = Enseignant{nom, h, std::move(blocs)};
}

TEST(TexteHoraire, HsaAuDessusDeZeroSeulementEstAffichee) {
    struct Cas {
        Horaire horaire;
        const char* attendu;
    };
    // The 1e-12 case shows that the overtime is held against a small tolerance and not against
    // zero itself: 15.0 with 1e-12 prints "15.0h", without a "+ 0.0h" tail. A negative overtime is
    // left out in the same way.
    for (const Cas& c : {Cas{{18.0, 0.0}, "18.0h"}, Cas{{18.0, 2.0}, "18.0h + 2.0h"}, Cas{{18.0, -1.0}, "18.0h"},
                         Cas{{18.5, 1.5}, "18.5h + 1.5h"}, Cas{{15.0, 1e-12}, "15.0h"}})
        EXPECT_EQ(horaire_table_enseignants(c.horaire), c.attendu) << c.horaire.hp << " / " << c.horaire.hsa;
}

TEST(TexteRepartition, ChaqueBlocSousSaForme) {
    const auto d = Nombre::decimal;
    const auto i = Nombre::entier;
    // No split and an empty split give the same "-", so a reader of the table can't tell them
    // apart.
    EXPECT_EQ(repartition_table_enseignants({"A", {}, std::nullopt}), "-");
    EXPECT_EQ(repartition_table_enseignants({"A", {}, std::vector<Nombre>{}}), "-");
    EXPECT_EQ(repartition_table_enseignants({"A", {}, std::vector{d(9.0), d(9.0)}}), "9.0+9.0h");
    // Each block keeps the form its Nombre was made with: the integer 10 prints "10" and the
    // decimal 9.0 prints "9.0". The unit is written once, after the last block.
    EXPECT_EQ(repartition_table_enseignants({"A", {}, std::vector{i(10), d(8.5)}}), "10+8.5h");
    EXPECT_EQ(repartition_table_enseignants({"A", {}, std::vector{d(6.0), d(6.0), d(6.0)}}), "6.0+6.0+6.0h");
    EXPECT_EQ(repartition_table_enseignants({"A", {}, std::vector{d(18.0)}}), "18.0h");
}

TEST(DessinerTables, EnregistrementParDefaut) {
    test::JeuPropre propre;
    charger_donnees(preferences_par_defaut());
    TablesEnregistrees vue;
    dessiner_tables(jeu(), vue);
    // The Total row adds up the groups, 8 + 8 + 7 + 7 = 30, and leaves the hours and the maximum
    // blank. It is a row of the table but not a level, so the info line still counts 4.
    EXPECT_EQ(vue.niveaux, (Lignes{{"6e", "5.5", "8", "3"},
                                   {"5e", "4.0", "8", "3"},
                                   {"4e", "4.0", "7", "3"},
                                   {"3e", "4.0", "7", "2"},
                                   {"Total", "", "30", ""}}));
    EXPECT_TRUE(vue.enseignants.empty());
    EXPECT_EQ(vue.info, "Total niveaux : 4 | Enseignants : 0");
}

TEST(DessinerTables, EnseignantsDansLOrdreDesEnregistrementsSansLesNomsSansFiche) {
    test::JeuPropre propre;
    JeuDeDonnees& d = jeu();
    d.definir_niveaux({Niveau::creer("6e", Nombre::entier(5), 2, 3)});
    ajouter_fiche("Zoé", {18.0, 2.0}, std::vector{Nombre::decimal(9.0), Nombre::decimal(9.0)});
    ajouter_fiche("Ahmed", {18.0, 0.0});
    // Zoé comes before Ahmed on purpose: an alphabetical sort would swap the two rows. The third
    // name has no record, so it gets no row and the info line counts 2 teachers, not 3.
    d.definir_enseignants({"Zoé", "Ahmed", "Sans fiche"});
    TablesEnregistrees vue;
    // A stale row is planted first; it must be gone afterwards, which holds only if
    // dessiner_tables empties the view before it adds rows.
    vue.niveaux = {{"ancienne ligne"}};
    dessiner_tables(d, vue);
    EXPECT_EQ(vue.niveaux, (Lignes{{"6e", "5", "2", "3"}, {"Total", "", "2", ""}}));
    EXPECT_EQ(vue.enseignants, (Lignes{{"Zoé", "18.0h + 2.0h", "9.0+9.0h"}, {"Ahmed", "18.0h", "-"}}));
    EXPECT_EQ(vue.info, "Total niveaux : 1 | Enseignants : 2");
}

TEST(DessinerTables, PonderationApresLesHeures) {
    test::JeuPropre propre;
    std::vector<Niveau> table{Niveau::creer("2nde", Nombre::decimal(2.5), 4, 3),
                              Niveau::creer("1re", Nombre::decimal(2.5), 4, 3),
                              Niveau::creer("BTS", Nombre::entier(4), 2, 3)};
    // The flag given after the factor decides whether ", 10 h max" follows it in the hours cell:
    // true for the 1re, false for the BTS. The weighting touches the text of that cell alone; the
    // total stays a count of groups, 4 + 4 + 2 = 10.
    table[1].definir_ponderation(PonderationNiveau{Nombre::decimal(1.1), true});
    table[2].definir_ponderation(PonderationNiveau{Nombre::decimal(1.25), false});
    jeu().definir_niveaux(table);
    TablesEnregistrees vue;
    dessiner_tables(jeu(), vue);
    EXPECT_EQ(vue.niveaux, (Lignes{{"2nde", "2.5", "4", "3"},
                                   {"1re", "2.5 × 1.1, 10 h max", "4", "3"},
                                   {"BTS", "4 × 1.25", "2", "3"},
                                   {"Total", "", "10", ""}}));
}

TEST(MettreAJourAffichage, UnEchecGardeLesLignesDejaDessineesEtLAncienneInfo) {
    test::JeuPropre propre;
    JeuDeDonnees& d = jeu();
    d.definir_niveaux({Niveau::creer("6e", Nombre::decimal(5.5), 8, 3)});
    ajouter_fiche("Ahmed", {18.0, 0.0});
    ajouter_fiche("Bleuenn", {18.0, 0.0});
    ajouter_fiche("Chloé", {18.0, 0.0});
    d.definir_enseignants({"Ahmed", "Bleuenn", "Chloé"});
    ModelePrincipal modele;
    TablesEnregistrees vue;
    vue.refusee = "Bleuenn";
    int redessins = 0;
    modele.vue_tables = &vue;
    modele.sur_affichage = [&] { ++redessins; };
    // The exception of the second teacher's row must not leave this call. What was drawn stays:
    // the level with its Total row, then Ahmed. Chloé is never reached, nor is the info line,
    // which comes after the rows. The error's text goes to statut, and sur_affichage still runs
    // once, so a listener hears of the failure too.
    modele.mettre_a_jour_affichage();
    EXPECT_EQ(vue.niveaux.size(), 2u);
    EXPECT_EQ(vue.enseignants, (Lignes{{"Ahmed", "18.0h", "-"}}));
    EXPECT_EQ(vue.info, "Chargement des données...");
    EXPECT_EQ(modele.statut, "⚠️ Erreur d'affichage : ligne « Bleuenn » impossible à dessiner");
    EXPECT_EQ(redessins, 1);
}

TEST(ModelePrincipal, Titre) {
    struct Cas {
        const char* etablissement;
        const char* matiere;
        const char* titre;
    };
    // The version suffix needs at least one of the two names. Empty parts are dropped together
    // with their separator, and with both empty the program's name stands alone.
    for (const Cas& c : {Cas{"", "", "Orvanel"}, Cas{"Collège Nord", "Maths", "Collège Nord - Maths - v2.1"},
                         Cas{"Collège Nord", "", "Collège Nord - v2.1"}, Cas{"", "Maths", "Maths - v2.1"}}) {
        ModelePrincipal m;
        m.etablissement = c.etablissement;
        m.matiere = c.matiere;
        EXPECT_EQ(m.titre(), c.titre);
    }
}

// A record loaded on top of a known state: what it changes and what it keeps.
class AppliquerPreferences : public ::testing::Test {
protected:
    // The four default levels go into jeu() without any drawing, so vue stays empty until a load
    // redraws it. The refusal and cancel tests read an empty vue.niveaux as proof that nothing was
    // redrawn, so don't add a redraw here.
    void SetUp() override {
        charger_donnees(preferences_par_defaut());
        modele.etablissement = "Lycée Sud";
        modele.matiere = "Physique";
        modele.vue_tables = &vue;
        modele.sur_etat = [this] { ++notifications; };
    }
    test::JeuPropre propre;
    ModelePrincipal modele;
    TablesEnregistrees vue;
    int notifications = 0;
};

TEST_F(AppliquerPreferences, EtablissementEtMatiereSeulementQuandPresents) {
    modele.appliquer_preferences(Preferences::parse(R"({"etablissement": "Collège Est"})"));
    EXPECT_EQ(modele.etablissement, "Collège Est");
    EXPECT_EQ(modele.matiere, "Physique");
    // A key that is present but null clears the text just as an empty string does, whereas the
    // absent "matiere" of the first call left "Physique" in place.
    modele.appliquer_preferences(Preferences::parse(R"({"matiere": "", "etablissement": null})"));
    EXPECT_EQ(modele.etablissement, "");
    EXPECT_EQ(modele.matiere, "");
    EXPECT_EQ(modele.titre(), "Orvanel");
    EXPECT_GE(notifications, 2);
}

TEST_F(AppliquerPreferences, RafraichitCopiesEtTables) {
    // The hours arrive as text, one of them with a decimal comma: "18" and "1,5" must be read as
    // 18.0 and 1.5 for the row to show "18.0h + 1.5h". The model's own copies, its lists and
    // niveaux_dict, have to follow jeu() in the same call.
    modele.appliquer_preferences(Preferences::parse(R"({
        "niveaux": [{"nom": "2nde", "heures": 3.5, "groupes": 4, "max_par_enseignant": 2}],
        "nb_niveaux_max_global": 2,
        "enseignants_liste": ["Inès"],
        "enseignants": {"Inès": {"hp": "18", "hsa": "1,5", "contrainte_repartition": [10.0, 8.0]}}})"));
    EXPECT_EQ(modele.niveaux_liste, std::vector<std::string>{"2nde"});
    EXPECT_EQ(modele.enseignants_liste, std::vector<std::string>{"Inès"});
    // The limit stays at 2 although the record holds a single level, so it is not cut down to the
    // number of levels.
    EXPECT_EQ(modele.nb_niveaux_max_effectif, 2);
    EXPECT_EQ(modele.niveaux_dict.at("2nde").groupes(), 4);
    EXPECT_EQ(vue.niveaux, (Lignes{{"2nde", "3.5", "4", "2"}, {"Total", "", "4", ""}}));
    EXPECT_EQ(vue.enseignants, (Lignes{{"Inès", "18.0h + 1.5h", "10.0+8.0h"}}));
    EXPECT_EQ(vue.info, "Total niveaux : 1 | Enseignants : 1");
}

TEST_F(AppliquerPreferences, RefusAvantToutChangement) {
    // The first two texts carry a valid but empty level list beside a name of the wrong type. Had
    // the levels been applied before the names were checked, jeu() would hold 0 levels and not 4.
    // The third turns this round: its level is incomplete, so the valid "X" must not get through.
    // The cases share one fixture, so each also starts from the state the previous refusal left.
    for (const char* texte : {R"({"niveaux": [], "etablissement": 12})", R"({"niveaux": [], "matiere": ["Maths"]})",
                              R"({"niveaux": [{"nom": "6e"}], "etablissement": "X"})"}) {
        SCOPED_TRACE(texte);
        EXPECT_THROW(modele.appliquer_preferences(Preferences::parse(texte)), std::runtime_error);
        EXPECT_EQ(jeu().niveaux.size(), 4u);
        EXPECT_EQ(modele.etablissement, "Lycée Sud");
        EXPECT_EQ(modele.matiere, "Physique");
        EXPECT_TRUE(vue.niveaux.empty());
    }
}

class OuvrirPreferences : public AppliquerPreferences {
protected:
    // The base set-up runs first; the path and the status set after it are known values for the
    // tests to compare with. "avant.json" is only a path here, no such file is written.
    void SetUp() override {
        AppliquerPreferences::SetUp();
        modele.fichier_preferences = dossier / "avant.json";
        modele.definir_statut("Prêt");
    }
    test::DossierTemporaire dossier;
    DialoguesScriptes dialogues;
};

TEST_F(OuvrirPreferences, DialogueTitreFiltresExtension) {
    // An empty optional scripts a cancelled dialog. Answers have to be queued before the call that
    // opens the dialog.
    dialogues.reponses_fichier.push_back(std::nullopt);
    modele.ouvrir_preferences(dialogues);
    ASSERT_EQ(dialogues.appels.size(), 1u);
    EXPECT_EQ(dialogues.appels[0].genre, "ouvrir");
    EXPECT_EQ(dialogues.appels[0].titre, "Charger un fichier de préférences");
    EXPECT_EQ(dialogues.appels[0].texte, "Fichiers JSON (*.json);;Tous les fichiers (*.*)");
    EXPECT_EQ(dialogues.appels[0].extension_defaut, ".json");
}

TEST_F(OuvrirPreferences, AnnulerNeChangeRien) {
    dialogues.reponses_fichier.push_back(std::nullopt);
    modele.ouvrir_preferences(dialogues);
    EXPECT_EQ(modele.statut, "Prêt");
    EXPECT_EQ(modele.fichier_preferences, dossier / "avant.json");
    EXPECT_TRUE(vue.niveaux.empty());
    EXPECT_EQ(dialogues.appels.size(), 1u);
}

TEST_F(OuvrirPreferences, ChargeLeFichierChoisi) {
    test::ecrire_fichier(dossier / "équipe.json",
                         R"({"niveaux": [{"nom": "6e", "heures": 4.5, "groupes": 3, "max_par_enseignant": 3}],
                             "etablissement": "Collège Est", "matiere": ""})");
    dialogues.reponses_fichier.push_back(dossier / "équipe.json");
    modele.ouvrir_preferences(dialogues);
    EXPECT_EQ(modele.statut, "✅ Préférences chargées : équipe.json");
    EXPECT_EQ(modele.fichier_preferences, dossier / "équipe.json");
    // The file's empty "matiere" replaces "Physique", so the title keeps the school alone.
    EXPECT_EQ(modele.titre(), "Collège Est - v2.1");
    EXPECT_EQ(vue.niveaux.front(), (std::vector<std::string>{"6e", "4.5", "3", "3"}));
    EXPECT_FALSE(modele.resultats_actifs());
    // The one recorded call is the open dialog itself: success is told by the status and brings no
    // box.
    EXPECT_EQ(dialogues.appels.size(), 1u);
}

TEST_F(OuvrirPreferences, EchecMontreLErreurEtNeChangeRienDAutre) {
    struct Cas {
        const char* nom;
        const char* contenu;
        const char* debut_message;
    };
    // Three stages of failure: a byte order mark before the text, JSON cut short, and sound JSON
    // whose level lacks fields. In the second the text is 13 characters long, so the end of file
    // is met at column 14.
    for (const Cas& c :
         {Cas{"bom.json", "\xEF\xBB\xBF{}", "JSON invalide"},
          Cas{"casse.json", "{\"niveaux\": [", "JSON invalide, ligne 1, colonne 14 : fin de fichier inattendue"},
          Cas{"refuse.json", R"({"niveaux": [{"nom": "6e", "heures": 4}]})", "Niveau « 6e »"}}) {
        SCOPED_TRACE(c.nom);
        test::ecrire_fichier(dossier / c.nom, c.contenu);
        dialogues.reponses_fichier.push_back(dossier / c.nom);
        modele.ouvrir_preferences(dialogues);
        // The calls pile up from one case to the next, so the last one is read rather than a fixed
        // index.
        const auto erreur = dialogues.dernier();
        EXPECT_EQ(erreur.genre, "erreur");
        EXPECT_EQ(erreur.titre, "Erreur");
        const std::string prefixe = "Erreur lors du chargement : ";
        ASSERT_TRUE(erreur.texte.starts_with(prefixe + c.debut_message)) << erreur.texte;
        // The box and the status must give the same reason under different prefixes, so the reason
        // is cut out of the box's text and put back together here.
        EXPECT_EQ(modele.statut, "❌ Erreur : " + erreur.texte.substr(prefixe.size()));
        EXPECT_EQ(modele.fichier_preferences, dossier / "avant.json");
        EXPECT_EQ(modele.titre(), "Lycée Sud - Physique - v2.1");
        EXPECT_EQ(jeu().niveaux.size(), 4u);
        EXPECT_TRUE(vue.niveaux.empty());
    }
    dialogues.reponses_fichier.push_back(dossier / "absent.json");
    modele.ouvrir_preferences(dialogues);
    EXPECT_EQ(dialogues.dernier().genre, "erreur");
}

TEST(ModelePrincipal, GardeDesResultats) {
    ModelePrincipal modele;
    DialoguesScriptes dialogues;
    // A new model has no solutions, so the guard answers false and shows the warning itself; a
    // caller needs no box of its own.
    EXPECT_FALSE(modele.verifier_resultats(dialogues));
    ASSERT_EQ(dialogues.appels.size(), 1u);
    EXPECT_EQ(dialogues.appels[0].genre, "avertissement");
    EXPECT_EQ(dialogues.appels[0].titre, "Attention");
    EXPECT_EQ(dialogues.appels[0].texte, "Aucune solution trouvée. Lancez d'abord la recherche.");
}

}  // namespace
}  // namespace orvanel
