// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The results window opened from the main window after a real search.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "../moteur/departement.h"
#include "banc_fenetres.h"
#include "dialogues_scriptes.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_resultats.h"
#include "jeu_temporaire.h"
#include "moteur/secours.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"

using namespace orvanel;
namespace fs = std::filesystem;

namespace {

// Three ways to share the groups between A and B, each with 19 hours; the
// entries of the search reach the reports.
const char* const DEPARTEMENT = R"({
    "enseignants": {
        "A": {"hp": "19", "hsa": "0", "niveaux": {"6e": {"max": "2", "fixe": true}}},
        "B": {"hp": "18", "hsa": "2", "niveaux": {"4e": {"max": "2", "fixe": false}}}
    },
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

// A capped 1re (× 1.1 on the first 10 h) and a 2nde; HP 18 and HSA 2 each.
// Anne takes 8 groups of 2nde (20 h) or 4 of 1re and 3 of 2nde (17.5 h
// taught, 18.5 h weighted), Basile the rest: half an hour of overtime for
// each in both solutions.
const char* const LYCEE = R"({
    "enseignants": {"Anne": {"hp": "18", "hsa": "2"}, "Basile": {"hp": "18", "hsa": "2"}},
    "niveaux": [
        {"nom": "1re", "heures": 2.5, "groupes": 4, "max_par_enseignant": 4,
         "ponderation": {"coefficient": 1.1, "plafonnee": true}},
        {"nom": "2nde", "heures": 2.5, "groupes": 11, "max_par_enseignant": 11}
    ],
    "enseignants_liste": ["Anne", "Basile"],
    "etablissement": "Lycée Condorcet",
    "matiere": "Lettres"
})";

// The same with A wishing 5e and avoiding 4e, weighted: the more 5e the better.
std::string avec_voeux() {
    Preferences p = Preferences::parse(DEPARTEMENT);
    p["voeux"] = Preferences::parse(R"({"A": {"5e": "souhaité", "4e": "à éviter"}})");
    // Only the wishes count, with weight 1: each group of 5e given to A adds 1 and each group of
    // 4e takes 1 away. The three solutions give A 2, 1 or 0 groups of 5e and the rest in 4e, so
    // they score 2, 0 and -2. The tests on ranking rely on these three distinct values.
    p["criteres"] = Preferences::parse(
        R"({"voeux": 1, "hsa": 0, "niveaux": 0, "continuite": 0, "moins_bien_servi_d_abord": false})");
    return p.dump();
}

QString q(const std::string& s) { return QString::fromStdString(s); }

// The report's date and time of writing, which the expected files hold masked.
QString masquer_date(QString texte) {
    // The parameter is taken by value because replace() edits the string in place. Only this exact
    // pattern is masked, so a change of date format in the reports would show up as a difference.
    return texte.replace(QRegularExpression(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"), "JJ/MM/AAAA hh:mm:ss");
}

}  // namespace

// Tests reach the window in two ways. Those on a department go through ouvrir() or
// rechercher_et_voir(), where the main window owns the results window; those on long or incomplete
// lists build a FenetreResultats on the stack from a list made by the engine.
class TestFenetreResultats : public QObject, public test::BancFenetres {
    Q_OBJECT

private:
    fs::path sorties() const { return racine_->chemin() / "sorties"; }
    // The department's file, which « ⭐ Retenir cette répartition » writes.
    fs::path preferences() const { return appli() / "preferences_defaut.json"; }

    // Start-up on the department, then the search as the constraint window
    // launches it, then "📊 Voir les résultats".
    FenetreResultats* ouvrir(const std::string& departement = DEPARTEMENT) {
        demarrer_sur(departement);
        return rechercher_et_voir();
    }
    // The search and "📊 Voir les résultats" on the department started on.
    FenetreResultats* rechercher_et_voir() {
        {
            // The entry model leaves the solutions in principale_->modele(), where the button
            // finds them. The inner block ends its life before the results window opens.
            ModeleContraintes saisie(principale_->modele(), *dialogues_);
            saisie.lancer_recherche();
        }
        // These helpers return a value, so QVERIFY, which returns without one, cannot be used in
        // them. qFatal stops the whole program instead, as no test could go on without the window.
        if (dialogues_->dernier().titre != "Recherche terminée")
            qFatal("recherche : %s", dialogues_->dernier().texte.c_str());
        // Forgets the search's own message, so that a test can count the dialogs of the results
        // window from zero.
        dialogues_->appels.clear();
        auto* bouton = principale_->findChild<QPushButton*>("btn_resultats");
        if (!bouton->isEnabled()) qFatal("bouton des résultats inactif");
        QTest::mouseClick(bouton, Qt::LeftButton);
        // findChild returns one match, so a test should have a single results window open when it
        // comes here.
        auto* fenetre = principale_->findChild<FenetreResultats*>();
        if (fenetre == nullptr) qFatal("fenêtre des résultats absente");
        return fenetre;
    }

    template <typename T>
    static T* widget(const QWidget* fenetre, const char* nom) {
        return test::enfant<T>(fenetre, nom);
    }

    static void cliquer(const QWidget* fenetre, const char* nom) {
        QTest::mouseClick(widget<QPushButton>(fenetre, nom), Qt::LeftButton);
    }

    static QStringList lignes(const QWidget* fenetre) { return test::lignes_de(*widget<QTreeWidget>(fenetre, "tree")); }

    // Which of "Premier", "Précédent", "Aller", "Suivant", "Dernier" are enabled, as 0 and 1.
    static QString boutons(const QWidget* fenetre) {
        // The order of the digits is that of the list below: "00111" on the first of several
        // solutions, "11100" on the last, "11111" in between, and "00100" when there is just one.
        QString etat;
        for (const char* nom : {"btn_premier", "btn_precedent", "btn_aller", "btn_suivant", "btn_dernier"})
            etat += widget<QPushButton>(fenetre, nom)->isEnabled() ? '1' : '0';
        return etat;
    }

    static QString entree(const QWidget* fenetre) { return widget<QLineEdit>(fenetre, "entry_index")->text(); }

    // The solution at position i of the list, as the table shows it.
    static QString ligne_de_a(const FenetreResultats* fenetre, std::uint64_t i) {
        // i counts from 0 while the entry on screen counts from 1. The string stops before the
        // total, so callers compare it with startsWith and add a "|" so that the last number is
        // matched whole.
        const Solution s = fenetre->modele().solutions()[i];
        const Affectation& a = s.at("A");
        return QString("A|%1|%2|%3").arg(groupes_de(a, "6e")).arg(groupes_de(a, "5e")).arg(groupes_de(a, "4e"));
    }

private slots:
    void init() {
        preparer();
        // The exports write here; the folder exists and is empty at the start of each test, which
        // annuler_l_enregistrement relies on.
        fs::create_directory(sorties());
    }

    void cleanup() { nettoyer(); }

    // The overview: forced cells in bold, a click offers the counts to pin,
    // the header, the browser and the pins follow; removing the pin goes back.
    void synthese_et_epingles() {
        FenetreResultats* f = ouvrir();
        auto* table = widget<QTableWidget>(f, "table_synthese");
        // Worked out on a worker thread as the window opens.
        QVERIFY(!f->synthese_prete());
        QCOMPARE(widget<QLabel>(f, "label_etat_synthese")->text(), QString("⏳ Calcul de la synthèse..."));
        // QTRY_VERIFY keeps the event loop running while it waits, which lets the worker's result
        // reach the window; a plain QVERIFY here would fail.
        QTRY_VERIFY(f->synthese_prete());
        QVERIFY(widget<QLabel>(f, "label_etat_synthese")->isHidden());
        QCOMPARE(table->rowCount(), 2);
        // A has 2 groups of 6e in the three solutions, as 19 h cannot be reached otherwise, hence
        // the lock.
        QCOMPARE(table->item(0, 0)->text(), QString("2 🔒"));
        QVERIFY(table->item(0, 0)->font().bold());
        QVERIFY(!table->item(0, 1)->font().bold());
        // A has 0, 1 or 2 groups of 5e in one solution each, so each count stands for a third of
        // the list, shown as 33 %. The spaces around the colons and before the percent signs are
        // non-breaking, and the comparison needs them to be so.
        QCOMPARE(table->item(0, 1)->text(), QString("0–2\n0\u00a0:\u00a033\u00a0% · 1\u00a0:\u00a033\u00a0% · "
                                                    "2\u00a0:\u00a033\u00a0%"));
        QCOMPARE(table->item(0, 3)->text(), QString("19.0h 🔒"));
        QCOMPARE(widget<QLabel>(f, "label_epingles")->text(), QString("Aucun choix fixé."));

        // A forced cell offers nothing.
        table->scrollToTop();
        // visualRect is in viewport coordinates and the viewport is what receives the mouse, so
        // the click goes there and not to the table. The cell must be scrolled into view, or its
        // centre falls outside.
        auto cliquer_case = [&](int ligne, int colonne) {
            const QRect r = table->visualRect(table->model()->index(ligne, colonne));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
        };
        cliquer_case(0, 0);
        QVERIFY(f->findChild<QMenu*>("menu_epingler") == nullptr);
        cliquer_case(0, 1);
        auto* menu = widget<QMenu>(f, "menu_epingler");
        QStringList offertes;
        for (QAction* a : menu->actions()) offertes << a->text();
        QCOMPARE(offertes,
                 QStringList({"Fixer à 0 groupe(s) de 5e", "Fixer à 1 groupe(s) de 5e", "Fixer à 2 groupe(s) de 5e"}));
        // Triggering an action from code does not close its popup, so the menu is closed by hand
        // on the next line before the test goes on.
        menu->findChild<QAction*>("epingler_1")->trigger();
        menu->close();

        // With A held at 1 group of 5e, one solution of the three is left. The header gives both
        // numbers, while the browser counts the narrowed list alone.
        QCOMPARE(widget<QLabel>(f, "label_entete")->text(),
                 QString("Collège des Tilleuls - Mathématiques - 1 solution(s) sur 3"));
        QCOMPARE(widget<QLabel>(f, "label_nombre")->text(), QString("/ 1"));
        // With a single solution there is nowhere to move, so only "Aller" stays enabled.
        QCOMPARE(boutons(f), QString("00100"));
        QCOMPARE(f->modele().nb_solutions(), 1);
        QVERIFY(lignes(f).at(0).startsWith("A|2|1|1|"));
        // Both marks appear: the pin for the user's choice, the lock because the narrowed list
        // leaves no other value.
        QCOMPARE(table->item(0, 1)->text(), QString("1 🔒 📌"));
        QVERIFY(table->item(0, 1)->font().bold());
        QCOMPARE(widget<QLabel>(f, "label_epingles")->text(), QString("Choix fixés :"));
        QCOMPARE(widget<QPushButton>(f, "btn_retirer_epingle_0")->text(), QString("✖ A : 5e = 1"));

        // "Copier" takes the narrowed list's solution.
        cliquer(f, "btn_copier");
        QVERIFY(QApplication::clipboard()->text().contains("\nA\t2\t1\t1\t19.0h\t3\n"));

        // Removing the only pin has to restore the full list, and its button must be gone as soon
        // as the click returns.
        cliquer(f, "btn_retirer_epingle_0");
        QCOMPARE(widget<QLabel>(f, "label_entete")->text(),
                 QString("Collège des Tilleuls - Mathématiques - 3 solution(s) trouvée(s)"));
        QCOMPARE(widget<QLabel>(f, "label_nombre")->text(), QString("/ 3"));
        QCOMPARE(boutons(f), QString("00111"));
        QVERIFY(f->findChild<QPushButton*>("btn_retirer_epingle_0") == nullptr);
        QVERIFY(table->item(0, 1)->text().startsWith("0–2"));
    }

    // With a weighting, the table and the overview show the weighted service
    // beside the hours taught, and the overview the overtime no solution avoids.
    void service_pondere_et_hsa_inevitables() {
        FenetreResultats* f = ouvrir(LYCEE);
        // Groups of 2.5 h: 8 of 2nde make 20 h, with no weighting. The second row's 4 groups of
        // 1re make 10 h, weighted to 11 h, and 3 of 2nde add 7.5 h: 17.5 h taught, 18.5 h
        // weighted.
        QCOMPARE(lignes(f).at(0), QString("Anne|0|8|20.0h (20.0h pondérées) ✅|1"));
        QCOMPARE(lignes(f).at(1), QString("Basile|4|3|17.5h (18.5h pondérées) ✅|2"));
        QTRY_VERIFY(f->synthese_prete());
        auto* table = widget<QTableWidget>(f, "table_synthese");
        // With two levels the total is in column 2. The cell shows two ranges over the solutions,
        // one for the hours taught and one for the weighted hours, each with its own minimum.
        QCOMPARE(table->item(0, 2)->text(), QString("17.5h–20.0h (18.5h–20.0h pondérées)"));
        auto* hsa = widget<QLabel>(f, "label_hsa_inevitables");
        QVERIFY(!hsa->isHidden());
        // The unavoidable overtime is the smallest over the solutions: against 18 h of HP, the
        // weighted services of 18.5 h and 20 h leave 0.5 h and 2 h, so 0.5 h is kept.
        QCOMPARE(hsa->text(), QString("Anne : HSA inévitables : au moins 0.5h dans toutes les répartitions\n"
                                      "Basile : HSA inévitables : au moins 0.5h dans toutes les répartitions"));
        QVERIFY(!hsa->toolTip().isEmpty());
    }

    // Without a weighting the overtime line stays hidden.
    void sans_ponderation_pas_de_ligne_hsa() {
        FenetreResultats* f = ouvrir();
        // The wait comes first because the label could also be hidden simply because the overview
        // is not there yet.
        QTRY_VERIFY(f->synthese_prete());
        QVERIFY(widget<QLabel>(f, "label_hsa_inevitables")->isHidden());
    }

    // Closing the window while its overview is still being worked out stops
    // the worker; the sanitizer build sees any use of the closed window.
    void fermeture_pendant_la_synthese() {
        FenetreResultats* f = ouvrir();
        // Makes sure that the worker has not delivered yet; otherwise the deletion below would
        // test nothing.
        QVERIFY(!f->synthese_prete());
        delete f;
        // Runs the event loop for a while after the deletion, so that anything the worker had
        // queued for the window gets its chance to arrive.
        QTest::qWait(50);
        QVERIFY(principale_->findChild<FenetreResultats*>() == nullptr);
    }

    // Each button of the bottom row is in the "Fichier" menu too; Ctrl+E exports.
    void menus_et_raccourcis() {
        FenetreResultats* f = ouvrir();
        QStringList fichier;
        for (QAction* a : widget<QMenu>(f, "menu_fichier")->actions())
            if (!a->isSeparator()) fichier << a->text();
        // The bottom row is found through the parent of btn_fermer, so a button added to that row
        // is checked without changing this test.
        for (QPushButton* b : widget<QWidget>(f, "btn_fermer")->parentWidget()->findChildren<QPushButton*>()) {
            // The button's mnemonic "&" is removed but the menu's texts are compared as they are,
            // and the match is on the whole text: an entry written with a "&" would not be found.
            const QString texte = b->text().remove('&');
            // A button that opens a menu of its own has no single action to double, so it is left
            // out.
            if (b->menu() != nullptr) continue;
            QVERIFY2(fichier.contains(texte), qPrintable(texte));
        }
        QCOMPARE(widget<QAction>(f, "action_export_txt")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QVERIFY(QTest::qWaitForWindowActive(f));
        // The save dialog is cancelled: the test only needs to see that Ctrl+E asked for a file.
        dialogues_->reponses_fichier.push_back(std::nullopt);
        QTest::keyClick(f, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(q(dialogues_->dernier().genre), QString("enregistrer"));
        QCOMPARE(widget<QLineEdit>(f, "entry_index")->accessibleName(), QString("Numéro de la solution affichée"));
    }

    void ouverture() {
        FenetreResultats* f = ouvrir();
        QVERIFY(dialogues_->appels.empty());
        QVERIFY(f->isVisible());
        QCOMPARE(f->parentWidget(), principale_.get());
        QVERIFY(f->isWindow());
        // Application-modal: while the results are open, the user cannot load another department
        // under them from the main window.
        QCOMPARE(f->windowModality(), Qt::ApplicationModal);
        QCOMPARE(f->windowTitle(), QString("Résultats - Mathématiques - Collège des Tilleuls"));
        QCOMPARE(f->size(), QSize(1100, 650));
        QVERIFY(test::icone_orvanel_complete(*f));
        QCOMPARE(f->minimumSize(), QSize(600, 420));
        QCOMPARE(widget<QLabel>(f, "label_entete")->text(),
                 QString("Collège des Tilleuls - Mathématiques - 3 solution(s) trouvée(s)"));
        // The list holds the three solutions in full, so there is no note to show.
        QVERIFY(f->findChild<QLabel*>("label_note") == nullptr);
        QCOMPARE(widget<QLabel>(f, "label_nombre")->text(), QString("/ 3"));
        QCOMPARE(entree(f), QString("1"));
        QCOMPARE(boutons(f), QString("00111"));
        QCOMPARE(widget<QGroupBox>(f, "cadre_detail")->title(), QString("Détail de la solution"));

        const QTreeWidget* t = widget<QTreeWidget>(f, "tree");
        QStringList entetes;
        for (int c = 0; c < t->columnCount(); ++c) entetes << t->headerItem()->text(c);
        QCOMPARE(entetes, QStringList({"Enseignant", "6e", "5e", "4e", "Total", "NbNiv"}));
        const QStringList rangees = lignes(f);
        QCOMPARE(rangees.size(), 2);
        // The expected row is rebuilt from the model's first solution rather than written out, so
        // this test does not depend on the order in which the search finds the solutions.
        QVERIFY(rangees[0].startsWith(ligne_de_a(f, 0) + "|19.0h ✅|"));
        QVERIFY2(rangees[1].startsWith("B|") && rangees[1].contains("|19.0h ✅|"), qPrintable(rangees[1]));
        QCOMPARE(widget<QPushButton>(f, "btn_fermer")->text(), QString("❌ Fer&mer"));
    }

    void parcourir_avec_les_boutons() {
        FenetreResultats* f = ouvrir();
        cliquer(f, "btn_suivant");
        QCOMPARE(entree(f), QString("2"));
        // The second of three solutions is the one position where moving is possible both ways, so
        // the five buttons are enabled.
        QCOMPARE(boutons(f), QString("11111"));
        QVERIFY(lignes(f)[0].startsWith(ligne_de_a(f, 1) + "|"));
        cliquer(f, "btn_dernier");
        QCOMPARE(entree(f), QString("3"));
        QCOMPARE(boutons(f), QString("11100"));
        // The last of three solutions is at position 2 of the list, counted from 0.
        QVERIFY(lignes(f)[0].startsWith(ligne_de_a(f, 2) + "|"));
        cliquer(f, "btn_precedent");
        QCOMPARE(entree(f), QString("2"));
        cliquer(f, "btn_premier");
        QCOMPARE(entree(f), QString("1"));
        QCOMPARE(boutons(f), QString("00111"));
        QVERIFY(lignes(f)[0].startsWith(ligne_de_a(f, 0) + "|"));
        QVERIFY(dialogues_->appels.empty());
    }

    void aller() {
        FenetreResultats* f = ouvrir();
        QLineEdit* champ = widget<QLineEdit>(f, "entry_index");
        champ->clear();
        // The spaces around the number are deliberate: the entry must accept them and then show
        // the plain "3".
        QTest::keyClicks(champ, " 3 ");
        // Enter in the entry goes there, as "Aller" does.
        QTest::keyClick(champ, Qt::Key_Return);
        // Enter is also the key that presses a dialog's default button, so this checks that it
        // moved to the solution without closing the window.
        QVERIFY(f->isVisible());
        QCOMPARE(entree(f), QString("3"));
        QVERIFY(lignes(f)[0].startsWith(ligne_de_a(f, 2) + "|"));
        // Here the text is set from code, which goes nowhere by itself; the move has to come from
        // the "Aller" button.
        champ->setText("1");
        cliquer(f, "btn_aller");
        QCOMPARE(entree(f), QString("1"));
        champ->setText("3");
        cliquer(f, "btn_aller");
        QCOMPARE(entree(f), QString("3"));
        QCOMPARE(boutons(f), QString("11100"));
        QVERIFY(lignes(f)[0].startsWith(ligne_de_a(f, 2) + "|"));
        QVERIFY(dialogues_->appels.empty());

        const QStringList avant = lignes(f);
        struct Cas {
            const char* texte;
            const char* avertissement;
        };
        // Two kinds of refusal: a whole number outside 1 to 3 gets the message with the range,
        // while a text that is not a whole number, "2.5" included, gets the other one.
        for (const Cas& c :
             {Cas{"4", "Numéro de solution invalide (1 à 3)"}, Cas{"0", "Numéro de solution invalide (1 à 3)"},
              Cas{"abc", "Veuillez entrer un nombre valide."}, Cas{"2.5", "Veuillez entrer un nombre valide."}}) {
            champ->setText(c.texte);
            cliquer(f, "btn_aller");
            QCOMPARE(q(dialogues_->dernier().genre), QString("avertissement"));
            QCOMPARE(q(dialogues_->dernier().titre), QString("Attention"));
            QCOMPARE(q(dialogues_->dernier().texte), QString(c.avertissement));
            // A refused entry leaves what was typed in place for the user to correct, and the
            // table and buttons stay on solution 3.
            QCOMPARE(entree(f), QString(c.texte));
            QCOMPARE(lignes(f), avant);
            QCOMPARE(boutons(f), QString("11100"));
        }
    }

    void copier() {
        FenetreResultats* f = ouvrir();
        cliquer(f, "btn_suivant");
        // A known content put there first, so the test cannot pass on a text left over from
        // elsewhere.
        QApplication::clipboard()->setText("ancien contenu");
        cliquer(f, "btn_copier");
        // "Suivant" was clicked once from the first solution, so the one on show is at position 1.
        const Solution s = f->modele().solutions()[1];
        const Affectation& a = s.at("A");
        const Affectation& b = s.at("B");
        // The line for one teacher as it should be pasted: tab-separated, the groups in the order
        // of the levels, then the total and the number of levels used. Unlike the table, the total
        // carries no check mark.
        auto texte_ligne = [](const char* nom, const Affectation& grp, const char* total) {
            return QString("%1\t%2\t%3\t%4\t%5\t%6\n")
                .arg(nom)
                .arg(groupes_de(grp, "6e"))
                .arg(groupes_de(grp, "5e"))
                .arg(groupes_de(grp, "4e"))
                .arg(total)
                .arg(nb_niveaux_utilises(grp));
        };
        const QString attendu =
            "Collège des Tilleuls - Mathématiques - Solution\n\nEnseignant\t6e\t5e\t4e\tTotal\tNbNiv\n" +
            QString(60, '-') + "\n" + texte_ligne("A", a, "19.0h") + texte_ligne("B", b, "19.0h");
        QCOMPARE(QApplication::clipboard()->text(), attendu);
        QCOMPARE(dialogues_->appels.size(), std::size_t{1});
        QCOMPARE(q(dialogues_->dernier().genre), QString("information"));
        QCOMPARE(q(dialogues_->dernier().titre), QString("Copié"));
        QCOMPARE(q(dialogues_->dernier().texte), QString("La solution a été copiée dans le presse-papiers."));
    }

    // Each row runs exporter() once, with init() and cleanup() around it, so the two formats do
    // not share files or windows. The name in "fichier" serves both for the file written and for
    // the expected one in the tests folder.
    void exporter_data() {
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QString>("titre");
        QTest::addColumn<QString>("extension");
        QTest::newRow("texte") << "btn_export_txt"
                               << "rapport.txt"
                               << "Exporter en TXT"
                               << ".txt";
        QTest::newRow("csv") << "btn_export_csv"
                             << "rapport.csv"
                             << "Exporter en CSV"
                             << ".csv";
    }

    void exporter() {
        QFETCH(QString, bouton);
        QFETCH(QString, fichier);
        QFETCH(QString, titre);
        QFETCH(QString, extension);
        FenetreResultats* f = ouvrir();
        // The export starts from the last solution so that the check on the entry at the end can
        // tell that exporting did not move the display back to the first.
        cliquer(f, "btn_dernier");
        const fs::path chemin = sorties() / fichier.toStdString();
        dialogues_->reponses_fichier.push_back(chemin);
        cliquer(f, bouton.toUtf8().constData());
        // The save dialog and the closing message, in that order, and nothing else.
        QCOMPARE(dialogues_->appels.size(), std::size_t{2});
        const auto dialogue = dialogues_->appels[0];
        QCOMPARE(q(dialogue.genre), QString("enregistrer"));
        QCOMPARE(q(dialogue.titre), titre);
        QCOMPARE(q(dialogue.extension_defaut), extension);
        // The proposed name is the subject, then eight digits, a hyphen and four digits. The
        // pattern's last backslash escapes the dot that begins the extension, so
        // "Mathématiques_20260131-0905.txt" matches.
        QVERIFY2(QRegularExpression("^Mathématiques_\\d{8}-\\d{4}\\" + extension + "$")
                     .match(q(dialogue.nom_initial))
                     .hasMatch(),
                 dialogue.nom_initial.c_str());
        QCOMPARE(q(dialogues_->dernier().genre), QString("information"));
        QCOMPARE(q(dialogues_->dernier().titre), QString("Export terminé"));
        QCOMPARE(q(dialogues_->dernier().texte), "Export terminé : " + fichier);
        const std::string attendu = test::lire_fichier(fs::path(ORVANEL_TESTS_DIR) / "attendu" / fichier.toStdString());
        // Only the produced text is masked, since the expected file already holds the masked form.
        // The rest has to match to the character.
        QCOMPARE(masquer_date(q(test::lire_fichier(chemin))), q(attendu));
        QCOMPARE(entree(f), QString("3"));
        QVERIFY(f->isVisible());
    }

    void annuler_l_enregistrement() {
        FenetreResultats* f = ouvrir();
        const QStringList avant = lignes(f);
        // One empty answer for each of the two clicks below: both save dialogs are cancelled.
        dialogues_->reponses_fichier = {std::nullopt, std::nullopt};
        for (const char* bouton : {"btn_export_txt", "btn_export_csv"}) cliquer(f, bouton);
        // Two calls for two exports: a cancelled one ends without a message of success or failure.
        QCOMPARE(dialogues_->appels.size(), std::size_t{2});
        QCOMPARE(q(dialogues_->appels[0].genre), QString("enregistrer"));
        QCOMPARE(q(dialogues_->appels[1].genre), QString("enregistrer"));
        QVERIFY(fs::is_empty(sorties()));
        QCOMPARE(lignes(f), avant);
        QCOMPARE(entree(f), QString("1"));
        QVERIFY(f->isVisible());
    }

    void chemin_impossible() {
        FenetreResultats* f = ouvrir();
        test::ecrire_fichier(sorties() / "fichier", "ordinaire");
        for (const char* bouton : {"btn_export_txt", "btn_export_csv"}) {
            dialogues_->appels.clear();
            // The parent of this path is an ordinary file, so writing below it fails whatever the
            // user's rights are, which a read-only folder would not guarantee.
            dialogues_->reponses_fichier.push_back(sorties() / "fichier" / "rapport");
            cliquer(f, bouton);
            QCOMPARE(dialogues_->appels.size(), std::size_t{2});
            QCOMPARE(q(dialogues_->dernier().genre), QString("erreur"));
            QCOMPARE(q(dialogues_->dernier().titre), QString("Erreur"));
            QVERIFY2(dialogues_->dernier().texte.starts_with("Erreur lors de l'export : "),
                     dialogues_->dernier().texte.c_str());
            QVERIFY(f->isVisible());
        }
        // The failed exports must not have touched the file that stood in their way.
        QCOMPARE(q(test::lire_fichier(sorties() / "fichier")), QString("ordinaire"));
    }

    // « 🖨️ Proposition de répartition » › « Enregistrer en PDF… » writes the
    // solution on show once the overview is there; the overview's cells are
    // coloured over the palette's base: green when settled, orange when open.
    void proposition_pdf() {
        FenetreResultats* f = ouvrir();
        QTRY_VERIFY(f->synthese_prete());
        auto* table = widget<QTableWidget>(f, "table_synthese");
        // The first cell is settled at 2 groups of 6e in each solution; the second still ranges
        // over 0 to 2 groups of 5e. Comparing channels instead of exact colours keeps the test
        // independent of the palette's base.
        const QColor reglee = table->item(0, 0)->background().color(),
                     ouverte = table->item(0, 1)->background().color();
        QVERIFY(reglee.green() > reglee.red());
        QVERIFY(ouverte.red() > ouverte.blue());

        cliquer(f, "btn_dernier");
        const fs::path chemin = sorties() / "proposition.pdf";
        dialogues_->reponses_fichier.push_back(chemin);
        auto* menu = widget<QMenu>(f, "menu_proposition");
        // The menu holds the PDF entry and the print entry. The second is only read, as triggering
        // it would go to the system's printing.
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(1)->text(), QString("Imprimer…"));
        menu->actions().at(0)->trigger();
        QCOMPARE(dialogues_->appels.size(), std::size_t{2});
        QCOMPARE(q(dialogues_->appels[0].titre), QString("Enregistrer la proposition en PDF"));
        QCOMPARE(q(dialogues_->appels[0].extension_defaut), QString(".pdf"));
        QCOMPARE(q(dialogues_->dernier().texte), QString("Export terminé : proposition.pdf"));
        // A PDF file begins with this signature, so the check tells a real PDF from an empty or
        // plain text file without looking at its content.
        QVERIFY(test::lire_fichier(chemin).starts_with("%PDF-"));
    }

    void mise_en_page_data() {
        QTest::addColumn<QString>("departement");
        QTest::newRow("trois niveaux") << QString(DEPARTEMENT);
        // Fourteen levels, two of them with groups: the columns get narrow.
        Preferences p = Preferences::parse(DEPARTEMENT);
        // Starts from the small department and replaces its levels and teachers; the other members
        // are kept.
        p["niveaux"] = Preferences::array();
        // Levels 1 and 2 have 4 and 3 groups of 2.5 h, 17.5 h in all, which is the 10 h of A plus
        // the 7.5 h of the other teacher. The twelve others have no group and are there to add
        // columns. Without this balance the search would find nothing and ouvrir() would stop the
        // program.
        for (int i = 1; i <= 14; ++i)
            p["niveaux"].push_back({{"nom", "Niv" + std::to_string(i)},
                                    {"heures", 2.5},
                                    {"groupes", i == 1   ? 4
                                                : i == 2 ? 3
                                                         : 0},
                                    {"max_par_enseignant", 4}});
        p["enseignants"] = {{"A", {{"hp", "10"}, {"hsa", "0"}}},
                            {"Bérénice de La Tour", {{"hp", "7.5"}, {"hsa", "0"}}}};
        // The long name checks that the first column grows past its minimum when its text needs
        // more room.
        p["enseignants_liste"] = {"A", "Bérénice de La Tour"};
        QTest::newRow("quatorze niveaux") << q(p.dump());
    }

    void mise_en_page() {
        QFETCH(QString, departement);
        FenetreResultats* f = ouvrir(departement.toStdString());
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QFont entete = widget<QLabel>(f, "label_entete")->font();
        QVERIFY(entete.bold());
        QCOMPARE(entete.pointSize(), 12);
        const QLineEdit* champ = widget<QLineEdit>(f, "entry_index");
        QVERIFY(champ->width() >= champ->fontMetrics().horizontalAdvance("00000"));
        QTreeWidget* t = widget<QTreeWidget>(f, "tree");
        QCOMPARE(t->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Every column at least as wide as asked, every cell's text whole.
        const int n = t->columnCount();
        // The least widths are 100 for the names, 80 for the total, which is the last column but
        // one, and 60 for the others. A cell's text must also be strictly narrower than its
        // column, or it would be cut.
        for (int c = 0; c < n; ++c) {
            const int minimum = c == 0 ? 100 : c == n - 2 ? 80 : 60;
            QVERIFY2(t->header()->sectionSize(c) >= minimum, qPrintable(t->headerItem()->text(c)));
            for (int i = 0; i < t->topLevelItemCount(); ++i)
                QVERIFY2(t->header()->sectionSize(c) > t->fontMetrics().horizontalAdvance(t->topLevelItem(i)->text(c)),
                         qPrintable(t->topLevelItem(i)->text(c)));
            QVERIFY((t->topLevelItem(0)->textAlignment(c) & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter);
        }
        // Both rows in sight; columns wider than the view scroll sideways.
        QVERIFY(t->visualItemRect(t->topLevelItem(1)).bottom() < t->viewport()->height());
        // The horizontal scroll bar has a range exactly when the columns together are wider than
        // the view.
        const bool trop_large = t->header()->length() > t->viewport()->width();
        QCOMPARE(t->horizontalScrollBar()->maximum() > 0, trop_large);
        // The first department gives 6 columns and the second 17: the name, fourteen levels, the
        // total and the number of levels. Only the second may overflow, so the columns are not
        // squeezed below their minimum to fit.
        QCOMPARE(trop_large, n > 10);
    }

    // The fallback's answer after a stopped count: the header gives the
    // labelled count, a note says why, the Synthèse tab is closed and says why.
    void liste_non_exacte() {
        // 249 one-hour groups shared between two teachers whose hours set no bound in practice: A
        // may take from 0 to 249, so there are 250 solutions. That exact value is what the
        // estimate in the header can be judged against.
        jeu().definir_niveaux({test::niveau("6e", 1.0, 249, 249)});
        test::ajouter_enseignant("A", 0.0, 1000.0);
        test::ajouter_enseignant("B", 0.0, 1000.0);
        const test::Requete r = test::requete_libre();
        OptionsSecours options;
        // The list stops at the first 120 solutions, hence the "au moins 120" in the header and
        // the "/ 120" in the browser.
        options.premieres = 120;
        options.tirages_max = 500;
        // The fallback is called directly with the reason as a text, so the test does not have to
        // wait for a real time limit.
        const ListeSolutions solutions =
            solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr,
                                 "Le dénombrement exact dépasse la limite de temps de 10 s.", options);
        // The window has no parent and lives on the stack. Closing a results window deletes it, as
        // fermer() checks, so this one must not be closed: it is destroyed at the end of the test.
        FenetreResultats f(nullptr, solutions, r.contraintes, r.souhaits, r.nb_max, "Lycée Sud", "Maths", *dialogues_);
        f.show();
        QCOMPARE(widget<QLabel>(&f, "label_entete")->text(),
                 QString("Lycée Sud - Maths - au moins 120 solution(s) trouvée(s), environ 250 solutions (± moins "
                         "de 1 %)"));
        // The warning is made of the reason passed above, the number of solutions listed, and the
        // explanation of the missing overview, which the closed tab repeats as its tooltip.
        const QString avertissement = widget<QLabel>(&f, "label_avertissement")->text();
        QVERIFY(avertissement.startsWith("Le dénombrement exact dépasse la limite de temps de 10 s. Seules les 120"));
        QVERIFY(avertissement.endsWith(q(TEXTE_SYNTHESE_INDISPONIBLE)));
        auto* onglets = widget<QTabWidget>(&f, "onglets");
        QCOMPARE(onglets->tabText(1), QString("Synthèse"));
        QVERIFY(!onglets->isTabEnabled(1));
        QCOMPARE(onglets->tabToolTip(1), q(TEXTE_SYNTHESE_INDISPONIBLE));
        QCOMPARE(widget<QLabel>(&f, "label_nombre")->text(), QString("/ 120"));
        // "Dernier" goes to the last solution listed, not to the last of the estimated 250.
        cliquer(&f, "btn_dernier");
        QCOMPARE(entree(&f), QString("120"));
    }

    // The fallback's answer with criteria: the ranking row gives the
    // solver's best beside the window (A wishes the level, B would avoid it:
    // all 249 groups to A, by the weighted sum and with the least served
    // first alike), and the order stays that of the search.
    void liste_non_exacte_meilleure_trouvee_data() {
        QTest::addColumn<bool>("equite");
        QTest::addColumn<QString>("classement");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("libelle");
        QTest::newRow("somme pondérée") << false << "Meilleure trouvée : score 498 (optimale)"
                                        << "Score 498 · meilleure trouvée"
                                        << "Meilleure répartition trouvée (score 498) sur au moins 120";
        QTest::newRow("le moins bien servi d'abord")
            << true << "Meilleure trouvée : score 498, moins bien servi : 0 (optimale)"
            << "Score 498 (moins bien servi : 0) · meilleure trouvée"
            << "Meilleure répartition trouvée (score 498, moins bien servi : 0) sur au moins 120";
    }
    void liste_non_exacte_meilleure_trouvee() {
        QFETCH(bool, equite);
        QFETCH(QString, classement);
        QFETCH(QString, score);
        QFETCH(QString, libelle);
        jeu().definir_niveaux({test::niveau("6e", 1.0, 249, 249)});
        test::ajouter_enseignant("A", 0.0, 1000.0);
        test::ajouter_enseignant("B", 0.0, 1000.0);
        jeu().criteres.definir_voeu("A", "6e", Voeu::souhaite);
        jeu().criteres.definir_voeu("B", "6e", Voeu::a_eviter);
        // With weight 2, each group given to A adds 2 and each group given to B takes 2 away. All
        // 249 to A gives 2 × 249 = 498 for A and 0 for B. Any group moved to B lowers the sum and
        // makes B negative, so the same allocation also wins when the least served comes first.
        jeu().criteres.poids.voeux = 2;
        jeu().criteres.moins_bien_servi_d_abord = equite;
        const test::Requete r = test::requete_libre();
        OptionsSecours options;
        options.premieres = 120;
        options.tirages_max = 500;
        const ListeSolutions solutions =
            solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr,
                                 "Le dénombrement exact dépasse la limite de temps de 10 s.", options);
        FenetreResultats f(nullptr, solutions, r.contraintes, r.souhaits, r.nb_max, "Lycée Sud", "Maths", *dialogues_);
        f.show();
        QVERIFY(widget<QWidget>(&f, "rangee_classement")->isVisible());
        // The best allocation is not there as soon as the window shows, so the label is awaited
        // rather than read once.
        QTRY_COMPARE(widget<QLabel>(&f, "label_classement")->text(), classement);
        // The list is only a part of the solutions, so it cannot be put in best-first order and
        // stays in that of the search.
        QVERIFY(!widget<QComboBox>(&f, "combo_ordre")->isEnabled());
        QCOMPARE(f.modele().ordre(), OrdreResultats::recherche);
        QCOMPARE(widget<QLabel>(&f, "label_nombre")->text(), QString("/ 120"));

        // The allocation found can be shown, copied and retained; the list takes over again on "Suivant".
        QVERIFY(widget<QPushButton>(&f, "btn_meilleure_trouvee")->isVisible());
        // Checked before the click: if the list already began with the best allocation, the next
        // check would prove nothing.
        QVERIFY(!lignes(&f).first().startsWith("A|249|"));
        cliquer(&f, "btn_meilleure_trouvee");
        QVERIFY2(lignes(&f).first().startsWith("A|249|"), qPrintable(lignes(&f).first()));
        QCOMPARE(widget<QLabel>(&f, "label_score")->text(), score);
        // The allocation on show comes from the solver and has no rank in the list, so the entry
        // shows no number.
        QCOMPARE(widget<QLineEdit>(&f, "entry_index")->text(), QString());
        QVERIFY(q(f.modele().texte_copie()).contains("\n" + classement + " ; nombre de solutions : au moins 120"));
        QCOMPARE(f.modele().repartition_affichee().at("A").at("6e"), std::int64_t(249));
        // The proposal is built by the model, without a PDF or printer. Its wording must name the
        // allocation as the best found on an incomplete list, not as a numbered solution.
        const Proposition p = f.modele().proposition(std::nullopt, DateHeure{});
        QVERIFY2(q(p.solution).startsWith(libelle), qPrintable(q(p.solution)));
        QCOMPARE(p.lignes.at(0).groupes, std::vector<std::int64_t>{249});
        // The list had kept its place at solution 1 while the other allocation was on show, so
        // "Suivant" goes on to 2.
        cliquer(&f, "btn_suivant");
        QVERIFY(!f.modele().meilleure_trouvee_affichee());
        QCOMPARE(widget<QLineEdit>(&f, "entry_index")->text(), QString("2"));
        QCOMPARE(widget<QLabel>(&f, "label_score")->text(), QString(""));
    }

    // 250 solutions: every one can be reached, by number (Enter in the
    // entry) and by keys; the table shows the solution of that rank.
    void parcourir_au_dela_de_cent() {
        jeu().definir_niveaux({test::niveau("6e", 1.0, 249, 249)});
        test::ajouter_enseignant("A", 0.0, 1000.0);
        test::ajouter_enseignant("B", 0.0, 1000.0);
        const test::Requete r = test::requete_libre();
        // The same department as in the fallback tests, but counted exactly: the list holds all
        // 250 solutions, so there is no estimate and no note.
        const ListeSolutions solutions = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        QCOMPARE(solutions.taille(), mpz_class(250));
        FenetreResultats f(nullptr, solutions, r.contraintes, r.souhaits, r.nb_max, "", "", *dialogues_);
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(widget<QLabel>(&f, "label_nombre")->text(), QString("/ 250"));
        QVERIFY(f.findChild<QLabel*>("label_note") == nullptr);
        // The start of A's expected row for position i, counted from 0: solution 200 on screen is
        // a(199).
        auto a = [&](std::uint64_t i) {
            return QString("A|%1|").arg(groupes_de(f.modele().solutions()[i].at("A"), "6e"));
        };

        QLineEdit* champ = widget<QLineEdit>(&f, "entry_index");
        champ->setFocus();
        // Selects the present number so that the typed one replaces it; otherwise the digits would
        // be added to it.
        champ->selectAll();
        QTest::keyClicks(champ, "200");
        QTest::keyClick(champ, Qt::Key_Return);
        QCOMPARE(entree(&f), QString("200"));
        QVERIFY(lignes(&f)[0].startsWith(a(199)));
        // Sent to the window and not to the entry, so the keys have to work whichever widget has
        // the focus. PageDown and Alt+Right each go one forward, 200 to 202, then PageUp and
        // Alt+Left come back to 200.
        QTest::keyClick(&f, Qt::Key_PageDown);
        QCOMPARE(entree(&f), QString("201"));
        QTest::keyClick(&f, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(entree(&f), QString("202"));
        QVERIFY(lignes(&f)[0].startsWith(a(201)));
        QTest::keyClick(&f, Qt::Key_PageUp);
        QTest::keyClick(&f, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(entree(&f), QString("200"));
        cliquer(&f, "btn_dernier");
        QCOMPARE(entree(&f), QString("250"));
        QCOMPARE(boutons(&f), QString("11100"));
        // On the last solution the key does nothing: no return to the first and no warning.
        QTest::keyClick(&f, Qt::Key_PageDown);
        QCOMPARE(entree(&f), QString("250"));
        QVERIFY(dialogues_->appels.empty());

        champ->setFocus();
        champ->selectAll();
        QTest::keyClicks(champ, "251");
        // Key_Enter is the key of the numeric pad, Key_Return the main one; both have to validate
        // the entry.
        QTest::keyClick(champ, Qt::Key_Enter);
        QCOMPARE(q(dialogues_->dernier().texte), QString("Numéro de solution invalide (1 à 250)"));
        QCOMPARE(entree(&f), QString("251"));
        // The refused 251 stays in the entry while the table still shows solution 250, so the two
        // differ until a valid number is given.
        QVERIFY(lignes(&f)[0].startsWith(a(249)));
    }

    // With criteria, the ranking comes from a worker thread: best first, the
    // header, each solution's score and A's wishes; the order switches back.
    void les_resultats_changent_d_ordre() {
        FenetreResultats* f = ouvrir(avec_voeux());
        QTRY_VERIFY(f->classement_pret());
        auto* ordre = test::enfant<QComboBox>(f, "combo_ordre");
        QVERIFY(ordre->isEnabled());
        QCOMPARE(ordre->currentText(), QString("Meilleures d'abord"));
        QCOMPARE(test::enfant<QLabel>(f, "label_classement")->text(),
                 QString("Meilleur score 2 : 1 répartition sur 3"));
        QCOMPARE(test::enfant<QLabel>(f, "label_score")->text(), QString("Score 2"));
        auto* tree = test::enfant<QTreeWidget>(f, "tree");
        QCOMPARE(tree->headerItem()->text(tree->columnCount() - 1), QString("Vœux"));
        QStringList l = test::lignes_de(*tree);
        // The best allocation gives A both groups of 5e and none of 4e, so the wish and the
        // avoidance are both met and get a check mark. B expressed nothing, so its last cell is
        // empty.
        QVERIFY2(l.at(0).startsWith("A|2|2|0|") && l.at(0).endsWith("|✔ 5e, ✔ 4e"), qPrintable(l.at(0)));
        QVERIFY2(l.at(1).endsWith("|"), qPrintable(l.at(1)));
        QTest::mouseClick(test::enfant<QPushButton>(f, "btn_dernier"), Qt::LeftButton);
        // The last in this order gives A no group of 5e and both of 4e: -2, with both marks turned
        // to crosses.
        QCOMPARE(test::enfant<QLabel>(f, "label_score")->text(), QString("Score -2"));
        QVERIFY(test::lignes_de(*tree).at(0).endsWith("|✗ 5e, ✗ 4e"));

        ordre->setCurrentIndex(1);
        // QComboBox emits activated only when the user chooses an item, not on setCurrentIndex, so
        // the signal is sent by hand after the index is set.
        emit ordre->activated(1);
        QCOMPARE(f->modele().ordre(), OrdreResultats::recherche);
        QCOMPARE(test::enfant<QLineEdit>(f, "entry_index")->text(), QString("1"));
        // solutions() gives the order of the search, which the table must now follow. The 2 groups
        // of 6e are written out because they are the same in the three solutions.
        const Affectation a = f->modele().solutions()[0].at("A");
        QVERIFY(test::lignes_de(*tree).at(0).startsWith(
            QString("A|2|%1|%2|").arg(groupes_de(a, "5e")).arg(groupes_de(a, "4e"))));
        QVERIFY(test::enfant<QLabel>(f, "label_score")->text().startsWith("Score "));
        ordre->setCurrentIndex(0);
        emit ordre->activated(0);
        QCOMPARE(test::enfant<QLabel>(f, "label_score")->text(), QString("Score 2"));
    }

    // « Synthèse des meilleures »: the overview of the best class alone
    // (A with both groups of 5e), then of every solution again.
    void synthese_des_meilleures() {
        FenetreResultats* f = ouvrir(avec_voeux());
        // The box needs both results: the ranking to know which solutions are best, the overview
        // to have a table to narrow.
        QTRY_VERIFY(f->classement_pret() && f->synthese_prete());
        auto* meilleures = widget<QCheckBox>(f, "case_meilleures");
        QVERIFY(meilleures->isEnabled());
        QCOMPARE(meilleures->text(), QString("Synthèse des meilleures (1 répartition)"));
        auto* table = widget<QTableWidget>(f, "table_synthese");
        QVERIFY(table->item(0, 1)->text().startsWith("0–2"));
        meilleures->setChecked(true);
        // One solution has the best score, so its cells are settled: 2 groups of 5e and none of
        // 4e, each with a lock, where the full list gave ranges.
        QCOMPARE(table->item(0, 1)->text(), QString("2 🔒"));
        QCOMPARE(table->item(0, 2)->text(), QString("0 🔒"));
        meilleures->setChecked(false);
        QVERIFY(table->item(0, 1)->text().startsWith("0–2"));
    }

    void sans_critere_ni_ordre_ni_colonne() {
        FenetreResultats* f = ouvrir();
        QVERIFY(test::enfant<QWidget>(f, "rangee_classement")->isHidden());
        QVERIFY(test::enfant<QCheckBox>(f, "case_meilleures")->isHidden());
        QVERIFY(!f->classement_pret());
        // The name, three levels, the total and the number of levels; the column of wishes is
        // added only when the department has criteria.
        QCOMPARE(test::enfant<QTreeWidget>(f, "tree")->columnCount(), 6);
    }

    // « ⭐ Retenir cette répartition » writes the shown allocation into the
    // department's file and marks it; another one is asked before.
    void retenir_la_repartition() {
        FenetreResultats* f = ouvrir(avec_voeux());
        QTRY_VERIFY(f->classement_pret());
        auto* retenir = test::enfant<QPushButton>(f, "btn_retenir");
        QVERIFY(retenir->isEnabled());
        QTest::mouseClick(retenir, Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().titre), QString("Répartition retenue"));
        QVERIFY(q(dialogues_->dernier().texte).contains(q(preferences().string())));
        const Preferences p = lire_preferences(preferences());
        // The best allocation, with the levels in the order of the department and the zero counts
        // written out. Both teachers are stored, so the file holds the whole allocation.
        QCOMPARE(q(p[CLE_RETENUE].dump()), QString(R"({"A":{"6e":2,"5e":2,"4e":0},"B":{"6e":2,"5e":0,"4e":2}})"));
        // The file is updated, not rewritten from scratch: the wishes it held must come through
        // unchanged.
        QCOMPARE(p["voeux"], Preferences::parse(avec_voeux())["voeux"]);
        QCOMPARE(test::enfant<QLabel>(f, "label_score")->text(), QString("Score 2 · ⭐ répartition retenue"));
        // The allocation on show is now the retained one, so there is nothing left to retain until
        // another is shown.
        QVERIFY(!retenir->isEnabled());

        QTest::mouseClick(test::enfant<QPushButton>(f, "btn_suivant"), Qt::LeftButton);
        QVERIFY(!test::enfant<QLabel>(f, "label_score")->text().contains("⭐"));
        QVERIFY(retenir->isEnabled());
        // Another allocation is already retained, so the program asks before replacing it; this is
        // the user's yes, queued before the click.
        dialogues_->reponses_question.push_back(true);
        QTest::mouseClick(retenir, Qt::LeftButton);
        // The success message comes last, so the question is the call just before it.
        QCOMPARE(q(dialogues_->appels.at(dialogues_->appels.size() - 2).titre), QString("Confirmation"));
        // The second in the ranking scores 0, with 1 group of 5e and 1 of 4e for A. Both the file
        // and the data set in memory must hold it, or a later save would bring the former one
        // back.
        QCOMPARE(lire_preferences(preferences())[CLE_RETENUE]["A"]["5e"].get<int>(), 1);
        QCOMPARE(jeu().criteres.retenue->at("A").at("5e"), 1);
    }
    // A constraint window open before the results keeps the allocation
    // retained there: its title stays unmarked (the file holds it), its
    // save writes it, not the one it copied at opening.
    void retenir_puis_sauvegarder_la_saisie() {
        demarrer_sur(avec_voeux());
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        // Closing may delete these windows while the test still refers to them; a QPointer becomes
        // null then instead of dangling.
        QPointer<FenetreContraintes> saisie = principale_->findChildren<FenetreContraintes*>().front();
        QVERIFY(QTest::qWaitForWindowExposed(saisie));
        QCOMPARE(saisie->windowTitle(), QString("Saisie des contraintes"));
        QPointer<FenetreResultats> f = rechercher_et_voir();
        // The ranking changes the order of the list when it arrives, so the test waits for it
        // before moving; otherwise the solution on show could change between the steps.
        QTRY_VERIFY(f->classement_pret());
        cliquer(f, "btn_suivant");
        // Taken before the window closes, as it is compared at the end with both the file and the
        // data set.
        const RepartitionRetenue retenue = f->modele().repartition_affichee();
        cliquer(f, "btn_retenir");
        QCOMPARE(q(dialogues_->dernier().titre), QString("Répartition retenue"));
        cliquer(f, "btn_fermer");
        // The window is application-modal, so the test waits until it is really gone before going
        // back to the constraint window.
        QTRY_VERIFY(f.isNull());

        QCOMPARE(saisie->windowTitle(), QString("Saisie des contraintes"));
        QTest::mouseClick(test::enfant<QPushButton>(saisie, "btn_sauvegarder"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().titre), QString("Sauvegarde"));
        // The save writes the constraint window's own copy of the criteria, made before the
        // allocation was retained. Equality here shows that the copy was brought up to date; a
        // stale one would erase the choice from the file.
        QVERIFY(lire_criteres(lire_preferences(preferences())).retenue == retenue);
        QVERIFY(jeu().criteres.retenue == retenue);
    }
    void fermer() {
        QPointer<FenetreResultats> f = ouvrir();
        cliquer(f, "btn_fermer");
        // Deletion may come only once the event loop runs again, hence the wait on the pointer
        // rather than a single check.
        QTRY_VERIFY(f.isNull());
        QVERIFY(principale_->findChild<FenetreResultats*>() == nullptr);
        // The solutions belong to the main window's model, so closing the results loses nothing
        // and they can be opened again.
        QVERIFY(principale_->findChild<QPushButton*>("btn_resultats")->isEnabled());
    }
};

// Supplies main() with a QApplication; the moc output below is needed because the class is
// declared in this .cpp.
QTEST_MAIN(TestFenetreResultats)
#include "test_fenetre_resultats.moc"
