// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "banc_fenetres.h"
#include "dialogues_scriptes.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_resultats.h"
#include "interface/reglages.h"
#include "interface/styles.h"
#include "jeu_temporaire.h"
#include "moteur/recherche.h"

using namespace orvanel;
namespace fs = std::filesystem;

namespace {

// A department with exactly three solutions. The groups need 4 × 5.5 + 2 × 4 + 2 × 4 = 38 h, which
// is 19 h for A and 19 h for B with no overtime. The only way to make 19 h is 2 groups of 6e (11
// h) and two groups of 4 h, so A takes 0, 1 or 2 groups of 5e and completes with 4e. Changing the
// hours or groups here changes the counts of 3 expected below.
const char* const DEUX_ENSEIGNANTS = R"({
    "enseignants": {"A": {"hp": "19", "hsa": "0"}, "B": {"hp": "19", "hsa": "0"}},
    "niveaux": [
        {"nom": "6e", "heures": 5.5, "groupes": 4, "max_par_enseignant": 3},
        {"nom": "5e", "heures": 4.0, "groupes": 2, "max_par_enseignant": 3},
        {"nom": "4e", "heures": 4.0, "groupes": 2, "max_par_enseignant": 3}
    ],
    "nb_niveaux_max_global": 3,
    "enseignants_liste": ["A", "B"],
    "etablissement": "Collège des Tilleuls",
    "matiere": "Mathématiques"
})";

// One level and nothing else: no teacher, establishment or subject. Loading it shows what a load
// replaces (the levels) and what it leaves as it was (the window title).
const char* const NIVEAU_2NDE =
    R"({"niveaux": [{"nom": "2nde", "heures": 4.0, "groupes": 5, "max_par_enseignant": 3}]})";

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// A test writes its files first and calls demarrer() next, because the window picks its
// preferences file while it is being built. Dialogs go to dialogues_, which records the calls in
// appels and takes its answers from queues, so an answer has to be queued before the click that
// asks for it.
class TestFenetrePrincipale : public QObject, public test::BancFenetres {
    Q_OBJECT

private:
    fs::path courant() const { return racine_->chemin() / "courant"; }
    fs::path maison() const { return racine_->chemin() / "maison"; }

    // The new window is built before the assignment destroys the old one, so both exist for a
    // moment when a test starts twice. Pointers obtained through widget() before the second call
    // are dangling after it.
    FenetrePrincipale& demarrer() {
        principale_ =
            std::make_unique<FenetrePrincipale>(dialogues_.get(), DossiersDemarrage{appli(), courant(), maison()});
        return *principale_;
    }

    // Searches under the current principale_ by object name, so demarrer() has to come first and
    // the names used in the tests must stay in step with those set by the window.
    template <typename T>
    T* widget(const char* nom) const {
        return test::enfant<T>(principale_.get(), nom);
    }

    // Each row as its cells joined by "|".
    QStringList lignes(const char* table) const { return test::lignes_de(*widget<QTreeWidget>(table)); }

    QString statut() const { return widget<QLabel>("statusbar")->text(); }
    QString info() const { return widget<QLabel>("label_info")->text(); }
    bool resultats_actifs() const { return widget<QPushButton>("btn_resultats")->isEnabled(); }

    // Runs the engine directly, without the constraint window. It reads the teachers and levels
    // from jeu(), so the department must already be loaded; on DEUX_ENSEIGNANTS it finds 3
    // solutions.
    ListeSolutions chercher_sans_contrainte() {
        ContraintesUtilisateur contraintes;
        NiveauxSouhaites souhaits;
        NbNiveauxMax nb_max;
        // Each teacher and level pair gets an entry, left empty so that it forces nothing, and
        // each teacher gets a limit of 3 levels. DEUX_ENSEIGNANTS has just three levels, so that
        // limit rules nothing out there.
        for (const std::string& e : jeu().enseignants) {
            for (const std::string& n : jeu().niveaux) contraintes[e][n] = {};
            souhaits[e] = std::nullopt;
            nb_max[e] = 3;
        }
        return rechercher_solutions(contraintes, souhaits, nb_max);
    }

private slots:
    void init() {
        preparer();
        // Both folders hang from racine_, so preparer() has to run first. create_directory makes
        // only the last component of a path, which is enough as they lie directly under the root.
        for (const fs::path& d : {courant(), maison()}) fs::create_directory(d);
    }

    // Qt Test calls this after each test function, even one that failed halfway, so tests need no
    // clean-up of their own.
    void cleanup() { nettoyer(); }

    // With the three folders empty, the built-in levels are used: four levels and 8 + 8 + 7 + 7 =
    // 30 groups in the total row, but no teacher. The missing file is reported in the status bar
    // alone, never in a dialog, and fichier_preferences stays empty.
    void aucun_fichier_donne_les_donnees_par_defaut() {
        demarrer();
        QCOMPARE(lignes("tree_niveaux"),
                 QStringList({"6e|5.5|8|3", "5e|4.0|8|3", "4e|4.0|7|3", "3e|4.0|7|2", "Total||30|"}));
        QVERIFY(lignes("tree_ens").isEmpty());
        QCOMPARE(info(), QString("Total niveaux : 4 | Enseignants : 0"));
        QCOMPARE(principale_->windowTitle(), QString("Orvanel"));
        QCOMPARE(statut(), QString("⚠️ Aucun fichier de préférences - Données par défaut chargées"));
        QVERIFY(!principale_->modele().fichier_preferences);
        QVERIFY(!resultats_actifs());
        QVERIFY(dialogues_->appels.empty());
    }

    // A candidate that cannot be parsed is passed over without a dialog, and the search goes on to
    // the later folders. The file in appli() comes first in the order, so the one in maison() is
    // reached only because the first was rejected.
    void candidat_invalide_puis_fichier_de_la_maison() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", "{ pas du JSON");
        test::ecrire_fichier(maison() / "preferences.json", DEUX_ENSEIGNANTS);
        demarrer();
        QCOMPARE(statut(), QString("✅ Préférences chargées : preferences.json"));
        QCOMPARE(principale_->modele().fichier_preferences, std::optional(maison() / "preferences.json"));
        QCOMPARE(lignes("tree_ens"), QStringList({"A|19.0h|-", "B|19.0h|-"}));
        QCOMPARE(principale_->windowTitle(), QString("Collège des Tilleuls - Mathématiques - v2.1"));
        QVERIFY(dialogues_->appels.empty());
    }

    // An empty object is valid JSON, so it ends the search although a complete file waits in
    // maison(). It loads as a department with no level and no teacher, not as the built-in data:
    // the total is 0 and the title falls back to the bare program name.
    void objet_vide_en_premier_candidat() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", "{}");
        test::ecrire_fichier(maison() / "preferences.json", DEUX_ENSEIGNANTS);
        demarrer();
        QCOMPARE(lignes("tree_niveaux"), QStringList({"Total||0|"}));
        QVERIFY(lignes("tree_ens").isEmpty());
        QCOMPARE(info(), QString("Total niveaux : 0 | Enseignants : 0"));
        QCOMPARE(principale_->windowTitle(), QString("Orvanel"));
        QCOMPARE(statut(), QString("✅ Préférences chargées : preferences_defaut.json"));
        QCOMPARE(principale_->modele().fichier_preferences, std::optional(appli() / "preferences_defaut.json"));
    }

    // A folder bearing a candidate's name exists but cannot be read as a file. Start-up has to
    // step over it as it does over invalid JSON, without a dialog, and reach the file in maison().
    void dossier_nomme_preferences_json() {
        fs::create_directory(courant() / "preferences.json");
        test::ecrire_fichier(maison() / "preferences_defaut.json", NIVEAU_2NDE);
        demarrer();
        QCOMPARE(statut(), QString("✅ Préférences chargées : preferences_defaut.json"));
        QCOMPARE(lignes("tree_niveaux"), QStringList({"2nde|4.0|5|3", "Total||5|"}));
        QVERIFY(dialogues_->appels.empty());
    }

    // The Horaire column adds "+ x.xh" only for a positive HSA; zero and negative values show the
    // HP alone. The HP is read from a string or from a number alike, and a teacher without blocks
    // gets "-" in the last column.
    void textes_des_enseignants() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", R"({
            "enseignants_liste": ["Sans HSA", "Avec HSA", "HSA négative", "Blocs"],
            "enseignants": {
                "Sans HSA": {"hp": "18", "hsa": "0"},
                "Avec HSA": {"hp": 18, "hsa": "2"},
                "HSA négative": {"hp": "18", "hsa": "0"},
                "Blocs": {"hp": "18", "hsa": "2", "contrainte_repartition": [9.0, 9.0]}
            }})");
        demarrer();
        // A file cannot hold a negative HSA; the constraint window's entries can hand one over.
        jeu().data.at("HSA négative")->horaire.hsa = -1.0;
        // The line above writes straight into the data set, which does not redraw anything by
        // itself here, so the tables are refreshed by hand before they are read.
        principale_->mettre_a_jour_affichage();
        QCOMPARE(lignes("tree_ens"), QStringList({"Sans HSA|18.0h|-", "Avec HSA|18.0h + 2.0h|-", "HSA négative|18.0h|-",
                                                  "Blocs|18.0h + 2.0h|9.0+9.0h"}));
        QCOMPARE(info(), QString("Total niveaux : 0 | Enseignants : 4"));
    }

    void annuler_l_ouverture_ne_change_rien() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", DEUX_ENSEIGNANTS);
        demarrer();
        const QString titre = principale_->windowTitle(), etat = statut(), texte_info = info();
        const QStringList niveaux = lignes("tree_niveaux"), enseignants = lignes("tree_ens");
        // An empty optional is the scripted answer for a dialog the user cancels.
        dialogues_->reponses_fichier.push_back(std::nullopt);
        QTest::mouseClick(widget<QPushButton>("btn_charger"), Qt::LeftButton);
        // One recorded call means that the open dialog was shown and that cancelling it raised no
        // warning after it.
        QCOMPARE(dialogues_->appels.size(), std::size_t{1});
        QCOMPARE(q(dialogues_->appels[0].genre), QString("ouvrir"));
        QCOMPARE(q(dialogues_->appels[0].titre), QString("Charger un fichier de préférences"));
        QCOMPARE(principale_->windowTitle(), titre);
        QCOMPARE(statut(), etat);
        QCOMPARE(info(), texte_info);
        QCOMPARE(lignes("tree_niveaux"), niveaux);
        QCOMPARE(lignes("tree_ens"), enseignants);
        QCOMPARE(principale_->modele().fichier_preferences, std::optional(appli() / "preferences_defaut.json"));
    }

    void charger_apres_une_recherche_oublie_les_solutions() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", DEUX_ENSEIGNANTS);
        demarrer();
        ListeSolutions solutions = chercher_sans_contrainte();
        QCOMPARE(solutions.taille(), mpz_class(3));
        // The subject passed here replaces the one from the file in the title, while the
        // establishment stays. The entry for A in the constraints is there to be looked for again
        // after the load below.
        principale_->set_solutions(solutions, {{"A", {}}}, {{"A", std::nullopt}}, {{"A", 3}}, "", "Physique");
        QVERIFY(resultats_actifs());
        QCOMPARE(statut(), QString("✅ 3 solution(s) trouvée(s)"));
        QCOMPARE(principale_->windowTitle(), QString("Collège des Tilleuls - Physique - v2.1"));

        test::ecrire_fichier(courant() / "autre.json", NIVEAU_2NDE);
        // This time the file is opened from the menu action rather than the button; both lead to
        // the same loading.
        dialogues_->reponses_fichier.push_back(courant() / "autre.json");
        widget<QAction>("action_charger")->trigger();
        QVERIFY(!resultats_actifs());
        // The solutions were computed for the former levels, so a load must drop them and disable
        // the button; otherwise the results window would show allocations of a department that is
        // no longer loaded.
        QVERIFY(principale_->modele().solutions.vide());
        QCOMPARE(statut(), QString("✅ Préférences chargées : autre.json"));
        QCOMPARE(lignes("tree_niveaux"), QStringList({"2nde|4.0|5|3", "Total||5|"}));
        // The loaded file names neither establishment nor subject, so the title keeps the values
        // it had, including the subject set with the solutions.
        QCOMPARE(principale_->windowTitle(), QString("Collège des Tilleuls - Physique - v2.1"));
        QCOMPARE(principale_->modele().fichier_preferences, std::optional(courant() / "autre.json"));
        // Loading clears the solutions but not the constraints last used for a search.
        QVERIFY(principale_->modele().contraintes_utilisateur.contains("A"));
    }

    void echec_du_chargement() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", DEUX_ENSEIGNANTS);
        demarrer();
        const QStringList niveaux = lignes("tree_niveaux");
        // Valid JSON, but the level lacks its other members, so the failure comes from reading the
        // department and not from parsing. The former data must then stay whole: a load either
        // replaces the levels or leaves them alone.
        test::ecrire_fichier(courant() / "casse.json", R"({"niveaux": [{"nom": "6e"}]})");
        dialogues_->reponses_fichier.push_back(courant() / "casse.json");
        QTest::mouseClick(widget<QPushButton>("btn_charger"), Qt::LeftButton);
        const auto erreur = dialogues_->dernier();
        QCOMPARE(q(erreur.genre), QString("erreur"));
        QCOMPARE(q(erreur.titre), QString("Erreur"));
        QVERIFY(erreur.texte.starts_with("Erreur lors du chargement : Niveau « 6e » : membre"));
        // The status bar repeats the dialog's message with a shorter prefix. The expected text is
        // made by cutting the dialog's own prefix, so the detail of the error is compared without
        // being spelled out here.
        QCOMPARE(statut(), "❌ Erreur : " + q(erreur.texte).mid(QString("Erreur lors du chargement : ").size()));
        QCOMPARE(lignes("tree_niveaux"), niveaux);
        QCOMPARE(principale_->windowTitle(), QString("Collège des Tilleuls - Mathématiques - v2.1"));
    }

    void bouton_des_resultats() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", DEUX_ENSEIGNANTS);
        demarrer();
        QVERIFY(!resultats_actifs());
        // A disabled button ignores clicks, so the method is called directly to reach its own
        // guard against an empty list.
        principale_->ouvrir_resultats();
        QCOMPARE(q(dialogues_->dernier().genre), QString("avertissement"));
        QCOMPARE(q(dialogues_->dernier().titre), QString("Attention"));
        QCOMPARE(q(dialogues_->dernier().texte), QString("Aucune solution trouvée. Lancez d'abord la recherche."));

        principale_->set_solutions(chercher_sans_contrainte(), {}, {}, {});
        QTest::mouseClick(widget<QPushButton>("btn_resultats"), Qt::LeftButton);
        // The count is still 1, the warning from the call above: opening the results with
        // solutions present asks and reports nothing.
        QCOMPARE(dialogues_->appels.size(), std::size_t{1});
        auto* resultats = principale_->findChild<FenetreResultats*>();
        QVERIFY(resultats != nullptr);
        QCOMPARE(resultats->modele().nb_solutions(), mpz_class(3));
        resultats->close();

        // Handing over an empty list after a successful search disables the button again, so the
        // former solutions cannot be reopened.
        principale_->set_solutions(ListeSolutions(), {}, {}, {}, "", "");
        QVERIFY(!resultats_actifs());
        QCOMPARE(statut(), QString("❌ Aucune solution trouvée"));
        QCOMPARE(principale_->windowTitle(), QString("Collège des Tilleuls - Mathématiques - v2.1"));
    }

    void saisir_les_contraintes_reprend_le_jeu_de_donnees() {
        demarrer();
        // Replaces the data set behind the window's back, after it has shown the default levels.
        // The click that follows must take the levels from the data set as it is now, not from
        // what the window loaded at start-up.
        charger_donnees(Preferences::parse(NIVEAU_2NDE));
        QTest::mouseClick(widget<QPushButton>("btn_contraintes"), Qt::LeftButton);
        QCOMPARE(principale_->modele().niveaux_liste, std::vector<std::string>{"2nde"});
        widget<QAction>("action_contraintes")->trigger();
        // Two clicks, two independent windows, neither modal.
        const auto fenetres = principale_->findChildren<FenetreContraintes*>();
        QCOMPARE(fenetres.size(), 2);
        for (FenetreContraintes* f : fenetres) {
            QVERIFY(f->isVisible());
            QVERIFY(f->isWindow());
            QVERIFY(!f->isModal());
            QCOMPARE(f->modele().copie().niveaux_liste(), std::vector<std::string>{"2nde"});
        }
        QVERIFY(fenetres[0] != fenetres[1]);
        QVERIFY(dialogues_->appels.empty());
        // The main table was not refreshed: it still shows the four default levels and the total
        // row, 5 lines in all, although the constraint windows work on 2nde.
        QCOMPARE(lignes("tree_niveaux").size(), 5);
    }

    // The text is compared whole, blank lines included, so a new version number or year has to be
    // changed here as well. The titles expected in the other tests carry the same v2.1.
    void a_propos() {
        demarrer();
        widget<QAction>("action_a_propos")->trigger();
        const auto boite = dialogues_->dernier();
        QCOMPARE(q(boite.genre), QString("information"));
        QCOMPARE(q(boite.titre), QString("À propos"));
        QCOMPARE(q(boite.texte), QString("Orvanel - v2.1\n"
                                         "\n"
                                         "Développé par L'équipe Orvanel\n"
                                         "Pour les équipes disciplinaires des collèges et lycées - France\n"
                                         "2026\n"
                                         "\n"
                                         "Écrit en C++ avec la bibliothèque graphique Qt 6\n"
                                         "\n"
                                         "Logiciel libre sous licence GNU GPL version 3 ou ultérieure "
                                         "(GPL-3.0-or-later), sans aucune garantie."));
    }

    // A file the user opens is remembered: the next start-up tries it first,
    // and "Fichiers récents" opens it again in one click.
    void fichiers_recents_et_dernier_fichier() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", DEUX_ENSEIGNANTS);
        const fs::path mien = maison() / "2nde.json";
        test::ecrire_fichier(mien, NIVEAU_2NDE);
        demarrer();
        // Start-up loading is not the user's choice.
        QVERIFY(!reglages::dernier_fichier());
        dialogues_->reponses_fichier.push_back(mien);
        QTest::mouseClick(widget<QPushButton>("btn_charger"), Qt::LeftButton);
        QCOMPARE(reglages::dernier_fichier(), std::optional(mien));

        // demarrer() passes no remembered file, so the window is built by hand with the fourth
        // member filled in. The default file is still present in appli(); loading 2nde.json
        // instead proves that the remembered file is tried before the folders.
        principale_ = std::make_unique<FenetrePrincipale>(
            dialogues_.get(), DossiersDemarrage{appli(), courant(), maison(), reglages::dernier_fichier()});
        QCOMPARE(principale_->modele().fichier_preferences, std::optional(mien));
        QCOMPARE(statut(), QString("✅ Préférences chargées : 2nde.json"));

        dialogues_->reponses_fichier.push_back(appli() / "preferences_defaut.json");
        QTest::mouseClick(widget<QPushButton>("btn_charger"), Qt::LeftButton);
        auto* recents = widget<QMenu>("menu_recents");
        // Stands in for the user opening the menu, whose entries are read just after; no popup is
        // shown, so none is left to close.
        emit recents->aboutToShow();
        QStringList textes;
        for (QAction* a : recents->actions()) textes << a->text();
        // The most recently opened file comes first, and the number after "&" gives each entry a
        // keyboard mnemonic.
        QCOMPARE(textes, QStringList({"&1 preferences_defaut.json", "&2 2nde.json"}));
        recents->actions().at(1)->trigger();
        QCOMPARE(principale_->modele().fichier_preferences, std::optional(mien));
        QCOMPARE(lignes("tree_niveaux").first(), QString("2nde|4.0|5|3"));
    }

    // Each window opens inside the available area of its screen, where it was
    // last closed when that still fits.
    void geometrie_memorisee_et_dans_l_ecran() {
        const QRect zone(0, 0, 1024, 700);
        // A rectangle larger than the area is cut to it. With true it is centred: (1024 - 1000) /
        // 2 = 12 and (700 - 600) / 2 = 50. With false it keeps its place but is pushed back
        // inside: 900 + 400 passes 1024, so x becomes 624, and 650 + 300 passes 700, so y becomes
        // 400. Negative coordinates come back to 0.
        QCOMPARE(reglages::rectangle_dans(QRect(0, 0, 1300, 800), zone, true), QRect(0, 0, 1024, 700));
        QCOMPARE(reglages::rectangle_dans(QRect(0, 0, 1000, 600), zone, true), QRect(12, 50, 1000, 600));
        QCOMPARE(reglages::rectangle_dans(QRect(900, 650, 400, 300), zone, false), QRect(624, 400, 400, 300));
        QCOMPARE(reglages::rectangle_dans(QRect(-50, -20, 400, 300), zone, false), QRect(0, 0, 400, 300));

        demarrer();
        const QRect ecran = principale_->screen()->availableGeometry();
        // Nothing is remembered yet, so the default size applies, centred. The screen's available
        // area has to be at least 1000 by 780 for this to hold.
        QCOMPARE(principale_->size(), QSize(1000, 780));
        QCOMPARE(principale_->geometry().center(), ecran.center());
        principale_->show();
        QVERIFY(QTest::qWaitForWindowExposed(principale_.get()));
        principale_->setGeometry(40, 50, 900, 700);
        // The second window is built while the hidden one still exists, so the rectangle must be
        // stored by the time hide() returns; storing it in the destructor would come too late.
        principale_->hide();
        demarrer();
        QCOMPARE(principale_->geometry(), QRect(40, 50, 900, 700));
    }

    // The standard shortcuts, shown in the menus; F1 opens the guide.
    void raccourcis_et_guide() {
        demarrer();
        QCOMPARE(widget<QAction>("action_charger")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(widget<QAction>("action_quitter")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(widget<QAction>("action_guide")->shortcut(), QKeySequence(Qt::Key_F1));
        // The menu entry follows the button it doubles.
        QVERIFY(!widget<QAction>("action_resultats")->isEnabled());
        // Qt delivers a window shortcut only when its window is active, so being exposed is not
        // enough before the F1 key is sent.
        principale_->show();
        QVERIFY(QTest::qWaitForWindowActive(principale_.get()));
        QTest::keyClick(principale_.get(), Qt::Key_F1);
        auto* guide = principale_->findChild<QDialog*>("dialogue_guide");
        QVERIFY(guide != nullptr && guide->isVisible());
        QVERIFY(guide->findChild<QTextBrowser*>("texte_guide")->toPlainText().contains("En cinq étapes"));
        // The pictures are in the resources: the guide reads offline.
        QVERIFY(!QImage(QStringLiteral(":/guide/fenetre_contraintes.png")).isNull());
        // F1 again must not build a second dialog, hence the count of 1 below.
        QTest::keyClick(principale_.get(), Qt::Key_F1);
        QCOMPARE(principale_->findChildren<QDialog*>("dialogue_guide").size(), 1);
    }

    void mise_en_page() {
        demarrer();
        QCOMPARE(principale_->size(), QSize(1000, 780));
        QVERIFY(test::icone_orvanel_complete(*principale_));
        QCOMPARE(principale_->minimumSize(), QSize(560, 400));

        QStringList menus;
        for (QAction* a : principale_->menuBar()->actions()) {
            menus << a->text();
            QVERIFY(!a->menu()->isTearOffEnabled());
        }
        QCOMPARE(menus, QStringList({"&Fichier", "&Aide"}));
        QStringList fichier;
        // Separators have no text, so they are written as "--" to let the comparison check the
        // grouping of the entries too.
        for (QAction* a : widget<QMenu>("menu_fichier")->actions()) fichier << (a->isSeparator() ? "--" : a->text());
        QCOMPARE(fichier, QStringList({"📂 Charger des préférences...", "Fichiers récents", "--",
                                       "Saisir les contraintes", "Voir les résultats", "--", "Quitter"}));

        QCOMPARE(widget<QGroupBox>("cadre_niveaux")->title(), QString("📊 Niveaux"));
        QCOMPARE(widget<QGroupBox>("cadre_enseignants")->title(), QString("👨🏫 Enseignants"));
        QCOMPARE(widget<QPushButton>("btn_contraintes")->text(), QString("📝 &Saisir les contraintes"));
        QCOMPARE(widget<QPushButton>("btn_resultats")->text(), QString("📊 &Voir les résultats"));
        QCOMPARE(widget<QPushButton>("btn_charger")->text(), QString("📂 &Charger des préférences"));
        QCOMPARE(widget<QPushButton>("btn_quitter")->text(), QString("❌ &Quitter"));
        QCOMPARE(widget<QLabel>("label_credits")->text(),
                 QString("L'équipe Orvanel - Pour les équipes disciplinaires des collèges et lycées (France)"));

        principale_->show();
        QVERIFY(QTest::qWaitForWindowExposed(principale_.get()));
        // The expected headers of a table and the least width of its columns, in pixels. The
        // widths are lower bounds because the layout may stretch the columns.
        struct Table {
            const char* nom;
            QStringList colonnes;
            int largeur;
        };
        for (const Table& t : {Table{"tree_niveaux", {"Niveau", "Heures", "Groupes", "Max/enseignant"}, 120},
                               Table{"tree_ens", {"Nom", "Horaire", "Contrainte répartition"}, 180}}) {
            const QTreeWidget* table = widget<QTreeWidget>(t.nom);
            QStringList entetes;
            for (int c = 0; c < table->columnCount(); ++c) {
                entetes << table->headerItem()->text(c);
                QVERIFY(table->header()->sectionSize(c) >= t.largeur);
            }
            QCOMPARE(entetes, t.colonnes);
            QVERIFY((table->header()->defaultAlignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter);
        }
        // Row 4 is the total, after the four default levels, and column 2 holds the number of
        // groups.
        QVERIFY((widget<QTreeWidget>("tree_niveaux")->topLevelItem(4)->textAlignment(2) & Qt::AlignHorizontal_Mask) ==
                Qt::AlignHCenter);
        // All five rows of the default levels, "Total" included, are in sight without scrolling.
        const QTreeWidget* niveaux = widget<QTreeWidget>("tree_niveaux");
        QCOMPARE(niveaux->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // visualItemRect is in viewport coordinates, so it is compared with the viewport and not
        // with the table. Without a scroll bar, a row outside it would give the user no hint that
        // it exists.
        const QRect total = niveaux->visualItemRect(niveaux->topLevelItem(4));
        QVERIFY(niveaux->viewport()->rect().contains(total));
        QCOMPARE(widget<QTreeWidget>("tree_ens")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(widget<QLabel>("statusbar")->frameShadow() == QFrame::Sunken);
    }

    void styles() {
        demarrer();
        principale_->show();
        QVERIFY(QTest::qWaitForWindowExposed(principale_.get()));
        const QString famille = famille_police();
        QVERIFY(!famille.isEmpty());
        const QHeaderView* entetes = widget<QTreeWidget>("tree_niveaux")->header();
        QCOMPARE(entetes->font().family(), famille);
        QVERIFY(entetes->font().bold());
        QCOMPARE(entetes->font().pointSize(), 10);
        QVERIFY(widget<QGroupBox>("cadre_niveaux")->font().bold());
        QVERIFY(!widget<QTreeWidget>("tree_niveaux")->font().bold());
        const QFont primaire = widget<QPushButton>("btn_contraintes")->font();
        QVERIFY(primaire.bold());
        QCOMPARE(primaire.pointSize(), 10);
        QVERIFY(!widget<QPushButton>("btn_charger")->font().bold());
        // Reads the font registered for the widget class in the application, so line edits created
        // later by any window are covered without building one.
        QCOMPARE(QApplication::font("QLineEdit").pointSize(), 10);
        QVERIFY(!QApplication::font("QLineEdit").bold());
        const QFont fonte_info = widget<QLabel>("label_info")->font();
        QVERIFY(fonte_info.italic());
        QCOMPARE(fonte_info.pointSize(), 9);
        const QFont fonte_credits = widget<QLabel>("label_credits")->font();
        QVERIFY(fonte_credits.italic());
        QCOMPARE(fonte_credits.pointSize(), 8);

        // A label placed later in a labelled frame, as the other windows do, stays plain.
        auto* cadre = new QGroupBox("Cadre", principale_.get());
        // A font set with setFont on a frame is inherited by its children, so a bold title set
        // that way would make this label bold as well. The frame belongs to the main window and is
        // destroyed with it.
        auto* etiquette = new QLabel("texte", cadre);
        QVERIFY(!etiquette->font().bold());
        QCOMPARE(etiquette->font().family(), famille);
    }
};

// Supplies main() with a QApplication. As the class with Q_OBJECT is declared in this .cpp, its
// moc output has to be included after it, or the link fails.
QTEST_MAIN(TestFenetrePrincipale)
#include "test_fenetre_principale.moc"
