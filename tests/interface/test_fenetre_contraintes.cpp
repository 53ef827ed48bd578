// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The constraint window as a user meets it: typing, clicking, the dialogs
// answered by the scripted double, the search on its worker thread.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionGroupBox>
#include <QTextBrowser>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "banc_fenetres.h"
#include "departements_hostiles.h"
#include "dialogues_scriptes.h"
#include "interface/briques.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_resultats.h"
#include "jeu_temporaire.h"
#include "moteur/secours.h"
#include "preferences/fichier_preferences.h"

using namespace orvanel;
namespace fs = std::filesystem;

namespace {

// 4 x 5.5 + 4 x 4.0 + 4 x 4.0 = 54 h = 19 + 19 + 16: compatible as it stands.
const char* const DEPARTEMENT = R"({
    "enseignants": {
        "Alice": {"hp": "19", "hsa": "0", "niveaux": {"6e": {"max": "2", "fixe": true}}, "nb_niveaux_max": "2"},
        "Bruno": {"hp": "19", "hsa": "0", "niveau_souhait": "5e"},
        "Chloé": {"hp": "16", "hsa": "0", "contrainte_repartition": [8.0, 8.0]}
    },
    "niveaux": [
        {"nom": "6e", "heures": 5.5, "groupes": 4, "max_par_enseignant": 3},
        {"nom": "5e", "heures": 4.0, "groupes": 4, "max_par_enseignant": 2},
        {"nom": "4e", "heures": 4.0, "groupes": 4, "max_par_enseignant": 3}
    ],
    "nb_niveaux_max_global": 3,
    "enseignants_liste": ["Alice", "Bruno", "Chloé"],
    "etablissement": "Collège Jean Moulin",
    "matiere": "Mathématiques"
})";

// A lycée department: eight levels, 24 teachers.
std::string grand_departement(int nb_enseignants, int nb_niveaux) {
    // Each level counts 3 x 4 = 12 h and each teacher 18 h plus 2, so 24 teachers and 8 levels
    // give 432 h of HP for 96 h to teach. The totals do not match: this department serves the
    // layout, loading and scrolling tests, not a search.
    Preferences p = Preferences::object();
    Preferences niveaux = Preferences::array();
    for (int i = 0; i < nb_niveaux; ++i)
        niveaux.push_back(
            {{"nom", "Niveau " + std::to_string(i + 1)}, {"heures", 4.0}, {"groupes", 3}, {"max_par_enseignant", 3}});
    p["niveaux"] = niveaux;
    Preferences liste = Preferences::array();
    Preferences enseignants = Preferences::object();
    // A teacher stands in the list and, under the same name, in the object that holds the hours.
    // Names count from 1 while rows count from 0: row 0 is "Enseignant 1".
    for (int i = 0; i < nb_enseignants; ++i) {
        const std::string nom = "Enseignant " + std::to_string(i + 1);
        liste.push_back(nom);
        enseignants[nom] = {{"hp", "18"}, {"hsa", "2"}};
    }
    p["enseignants_liste"] = liste;
    p["enseignants"] = enseignants;
    return p.dump();
}

}  // namespace

// Each test opens the window through the main one, finds widgets by object name and acts on them
// with simulated keys and clicks. Answers to the scripted dialogs are queued before the action
// that asks for them, and the last dialog is read back afterwards. A click on btn_lancer returns
// once the search is over, yet timers run meanwhile: that is how a test acts in the middle of a
// search.
class TestFenetreContraintes : public QObject, public test::BancFenetres {
    Q_OBJECT

private:
    // The window deletes itself after it closes, for instance on a search that found solutions;
    // the pointer then turns null, and tests wait for that. The helpers below go through it, so it
    // must point to an open window when they are called.
    QPointer<FenetreContraintes> fenetre_;

    // The main window started on a department file, then "📝 Saisir les contraintes".
    FenetreContraintes& ouvrir(const std::string& departement = DEPARTEMENT) {
        // Builds a new main window on the department, so what a test typed earlier in another one
        // is gone.
        demarrer_sur(departement);
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        const auto fenetres = principale_->findChildren<FenetreContraintes*>();
        // The helpers work on a single window; any other count ends the run rather than testing
        // the wrong one.
        if (fenetres.size() != 1) qFatal("une fenêtre de contraintes attendue");
        fenetre_ = fenetres.front();
        return *fenetre_;
    }

    // "📝 Saisir les contraintes" once more, the main window already started.
    FenetreContraintes& ouvrir_encore() {
        // The previous window must be deleted already, not just closed: two windows can live side
        // by side, and a second one would end the run below.
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        const auto fenetres = principale_->findChildren<FenetreContraintes*>();
        if (fenetres.size() != 1) qFatal("une fenêtre de contraintes attendue");
        fenetre_ = fenetres.front();
        return *fenetre_;
    }

    template <typename T>
    T* widget(const char* nom) const {
        // The search goes down the whole window, so a name used in several rows gives the first
        // match; use de_la_ligne for the cells of the grid.
        return test::enfant<T>(fenetre_, nom);
    }

    // The widget of a row (0 for the first teacher) among those of that name, in grid order.
    template <typename T>
    T* de_la_ligne(const char* nom, int ligne, int rang = 0, int par_ligne = 1) const {
        // The children come as one flat list, rows one after the other, with par_ligne widgets of
        // that name in each.
        const auto tous = widget<QWidget>("grille")->findChildren<T*>(nom);
        // With three levels, the 4e maximum of the second teacher is row 1, rank 2: 1 x 3 + 2 = 5,
        // the sixth "max" of the grid.
        const int i = ligne * par_ligne + rang;
        if (i >= tous.size()) qFatal("%s : ligne %d absente", nom, ligne);
        return tous[i];
    }
    QLineEdit* entree(const char* nom, int ligne) const { return de_la_ligne<QLineEdit>(nom, ligne); }
    QLineEdit* max(int ligne, int niveau) const {
        // The number of levels is read from the model at each call, so the index stays right after
        // a level is added: with four levels, max(1, 1) is entry 1 x 4 + 1 = 5.
        return de_la_ligne<QLineEdit>("max", ligne, niveau,
                                      static_cast<int>(fenetre_->modele().copie().niveaux_data_liste.size()));
    }
    QCheckBox* fixe(int ligne, int niveau) const {
        // Indexed as the maxima are: one box per level in each row.
        return de_la_ligne<QCheckBox>("fixe", ligne, niveau,
                                      static_cast<int>(fenetre_->modele().copie().niveaux_data_liste.size()));
    }

    // Replaces the entry's text as a user does: select all, type.
    static void taper(QLineEdit* e, const QString& texte) {
        // In a window that is not active this gives no real keyboard focus, although the keys
        // still reach the entry. Tests that depend on the focus show the window and wait until it
        // is active.
        e->setFocus();
        e->selectAll();
        // Typing an empty text would press no key and leave the old one in place; Delete clears
        // the selection.
        if (texte.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, texte);
    }

    // A click from a timer of its own, so that the box it opens does not
    // block the timer that answers boxes.
    static void cliquer_plus_tard(QPushButton* bouton) {
        // The button is the timer's context: if it is destroyed first, the click is dropped. The
        // zero delay lets the calling callback return before the box opens.
        QTimer::singleShot(0, bouton, [bouton] { QTest::mouseClick(bouton, Qt::LeftButton); });
    }

    QString statut() const { return widget<QLabel>("statusbar")->text(); }
    QString total() const { return widget<QLabel>("label_total_heures")->text(); }
    // Read from the palette, so a colour set in a style sheet would not be seen here.
    QColor couleur_total() const { return widget<QLabel>("label_total_heures")->palette().color(QPalette::WindowText); }
    // The total's colour has the hue of voulue and a contrast of 4.5:1 at
    // least with the window's background.
    bool couleur_lisible(const QColor& voulue) const {
        // The exact colour is not compared, since it is adapted to the background: plain orange on
        // light grey has a contrast near 2:1. The hue must stay within 3 degrees of the one asked
        // for.
        const QColor c = couleur_total();
        const double ecart = contraste(c, fenetre_->palette().color(QPalette::Window));
        if (ecart < 4.5 || std::abs(c.hslHue() - voulue.hslHue()) > 3) {
            // Prints the figures, as the caller's QVERIFY would show no more than "false".
            qWarning("couleur %s, contraste %.2f", qPrintable(c.name()), ecart);
            return false;
        }
        return true;
    }
    bool sauvegarde_active() const { return widget<QPushButton>("btn_sauvegarder")->isEnabled(); }

    QStringList noms_des_lignes() const {
        QStringList noms;
        // The names live in a grid of their own, beside the one that holds the entries.
        for (QLabel* l : widget<QWidget>("grille_noms")->findChildren<QLabel*>("nom_enseignant")) noms << l->text();
        return noms;
    }

    // Launches a search that enters the given step and waits there to be
    // cancelled; clicks "Annuler" once the progress dialog shows. Gives the
    // dialog's text at that moment and the time limit the search received.
    std::pair<QString, std::optional<std::chrono::milliseconds>> annuler_pendant(SuiviRecherche::Etape etape) {
        // Stays empty if the search never ran or received no limit.
        std::optional<std::chrono::milliseconds> limite;
        // The replacement runs on the worker thread and captures locals by reference. They outlive
        // it because the click below returns once the search has ended.
        fenetre_->definir_recherche([&](const RequeteRecherche&, SuiviRecherche& suivi) -> IssueRecherche {
            limite = suivi.limite_temps();
            suivi.definir_etape(etape);
            // Up to 1000 naps of 10 ms, about ten seconds: a cancellation that never comes ends in
            // an exception and a failed comparison, not in a test that hangs.
            for (int i = 0; i < 1000 && !suivi.annule(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!suivi.annule()) throw std::runtime_error("jamais annulée");
            // This exception is how a search reports that it stopped on request, as opposed to an
            // error.
            throw RechercheAnnulee();
        });
        QString texte_pendant;
        // The dialog shows after 300 ms, so at 600 ms it should be on screen with the search still
        // waiting.
        QTimer::singleShot(600, this, [&] {
            auto* d = fenetre_->findChild<QProgressDialog*>("dialogue_progression");
            // A failure returns from this callback only; nobody then clicks "Annuler" and the
            // search gives up by itself after its ten seconds.
            QVERIFY(d != nullptr && d->isVisible());
            texte_pendant = d->labelText();
            QTest::mouseClick(d->findChild<QPushButton*>(), Qt::LeftButton);
        });
        // Blocks until the search is over; both captured values are set when it returns.
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        return {texte_pendant, limite};
    }

private slots:
    void init() { preparer(); }
    void cleanup() { nettoyer(); }

    void mise_en_page_et_remplissage() {
        FenetreContraintes& f = ouvrir();
        QCOMPARE(f.windowTitle(), QString("Saisie des contraintes"));
        // Needs a screen at least this large: on the 1024 x 700 screen of test_ecrans the same
        // window opens cut to the screen.
        QCOMPARE(f.size(), QSize(1300, 800));
        QVERIFY(test::icone_orvanel_complete(f));
        QCOMPARE(f.minimumSize(), QSize(640, 440));
        QVERIFY(f.isWindow());
        QVERIFY(!f.isModal());

        QStringList fichier;
        // Separators become "--", so one comparison covers the entries, their order and their
        // grouping.
        for (QAction* a : widget<QMenu>("menu_fichier")->actions()) fichier << (a->isSeparator() ? "--" : a->text());
        QCOMPARE(fichier, QStringList({"📂 Ouvrir les préférences...", "Fichiers récents",
                                       "💾 Enregistrer les préférences", "💾 Enregistrer sous...", "--",
                                       "🔄 Réinitialiser", "--", "🔍 Lancer la recherche", "--", "❌ Fermer"}));
        QCOMPARE(widget<QGroupBox>("cadre_informations")->title(), QString("🏫 Informations"));
        QCOMPARE(widget<QGroupBox>("cadre_configuration")->title(),
                 QString("⚙️ Configuration de l'établissement"));
        QCOMPARE(widget<QGroupBox>("cadre_contraintes")->title(), QString("📋 Contraintes par enseignant"));

        QCOMPARE(widget<QLineEdit>("var_etablissement")->text(), QString("Collège Jean Moulin"));
        QCOMPARE(widget<QLineEdit>("var_matiere")->text(), QString("Mathématiques"));
        QCOMPARE(widget<QLabel>("label_fichier")->text(), QString("📁 preferences_defaut.json"));
        QCOMPARE(widget<QLineEdit>("var_nb_max_niveaux")->text(), QString("3"));
        QCOMPARE(widget<QLabel>("label_niveaux")->text(),
                 QString("6e (5.5h, 4 groupes) | 5e (4.0h, 4 groupes) | 4e (4.0h, 4 groupes)"));
        QCOMPARE(widget<QLabel>("label_nb_enseignants")->text(), QString("(3 enseignants)"));
        // Nothing is preselected for removal on opening, although the list already has its three
        // levels.
        QCOMPARE(widget<QComboBox>("combo_supprimer_niveau")->currentIndex(), -1);
        QCOMPARE(widget<QComboBox>("combo_supprimer_enseignant")->currentIndex(), -1);
        QCOMPARE(widget<QComboBox>("combo_supprimer_niveau")->count(), 3);
        QCOMPARE(total(), QString("✅ Total heures : 54.0h (HP: 54.0h, max: 54.0h)"));
        QVERIFY(sauvegarde_active());
        // Alice has a maximum of two 6e: 2 x 5.5 = 11.0 h out of her 19. Bruno and Chloé have no
        // maximum typed and do not appear.
        QCOMPARE(statut(), QString("Alice: ✅ 11.0/19.0h"));

        QCOMPARE(noms_des_lignes(), QStringList({"Alice", "Bruno", "Chloé"}));
        QStringList entetes;
        for (QLabel* l : widget<QWidget>("entete_grille")->findChildren<QLabel*>()) entetes << l->text();
        // Four headings, then a name and a maximum for each of the three levels, then two more: 4
        // + 3 x 2 + 2 = 12.
        QCOMPARE(entetes.mid(0, 12), QStringList({"HP", "HSA", "1er bloc", "2nd bloc", "6e", "(max 3)", "5e", "(max 2)",
                                                  "4e", "(max 3)", "Nb niveaux\nmax", "Niveau\nsouhaité"}));
        // The file says "19": hours are rewritten with a decimal on loading, maxima are not.
        QCOMPARE(entree("hp", 0)->text(), QString("19.0"));
        QCOMPARE(max(0, 0)->text(), QString("2"));
        QVERIFY(fixe(0, 0)->isChecked());
        QCOMPARE(entree("nb_niveaux_max", 0)->text(), QString("2"));
        QCOMPARE(entree("bloc1", 2)->text(), QString("8.0"));
        QCOMPARE(entree("bloc2", 2)->text(), QString("8.0"));
        auto radios = de_la_ligne<QWidget>("niveau_souhait", 1)->findChildren<QRadioButton*>();
        // "Aucun" comes first, then one button per level, so Bruno's wish for 5e, the second
        // level, is button 2.
        QCOMPARE(radios.size(), 4);
        QCOMPARE(radios[0]->text(), QString("Aucun"));
        QVERIFY(radios[2]->isChecked());
        // Alice has no wish in the file, which shows as "Aucun" rather than as no button checked.
        QVERIFY(de_la_ligne<QWidget>("niveau_souhait", 0)->findChildren<QRadioButton*>()[0]->isChecked());

        widget<QAction>("action_a_propos")->trigger();
        QCOMPARE(q(dialogues_->dernier().titre), QString("À propos"));
        QCOMPARE(q(dialogues_->dernier().texte),
                 QString("Saisie des contraintes - v2.1\n"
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

    void heures_totaux_et_statut() {
        ouvrir();
        // HP becomes 30 + 19 + 16 = 65 h for 54 h of levels, so 11 h are missing to fill the
        // services, and saving is blocked.
        taper(entree("hp", 0), "30");
        QCOMPARE(total(), QString("⚠️ Total heures : 54.0h (HP: 65.0h, max: 65.0h) → Manque 11.0h"));
        QVERIFY(couleur_lisible(QColor(255, 140, 0)));
        QVERIFY(!sauvegarde_active());
        taper(entree("hp", 0), "10");
        // The comma is read as a decimal sign. HP is 10 + 19 + 16 = 45 h and at most 45.5 h with
        // HSA, so 54 h go over by 8.5 h.
        taper(entree("hsa", 0), "0,5");
        QCOMPARE(total(), QString("❌ Total heures : 54.0h (HP: 45.0h, max: 45.5h) → Dépassement de 8.5h"));
        QVERIFY(couleur_lisible(QColor(Qt::red)));
        // Alice's two 6e are still 11 h, against 10 + 0.5 h.
        QCOMPARE(statut(), QString("Alice: ❌ 11.0/10.5h (Dépassement de 0.5h)"));
        taper(entree("hp", 0), "19");
        taper(entree("hsa", 0), "0");
        QCOMPARE(total(), QString("✅ Total heures : 54.0h (HP: 54.0h, max: 54.0h)"));
        QVERIFY(couleur_lisible(QColor(0, 128, 0)));
        QVERIFY(sauvegarde_active());
        // Three 4e for Bruno: 3 x 4.0 = 12 h of his 19. He joins the status line beside Alice.
        taper(max(1, 2), "3");
        QCOMPARE(statut(), QString("Alice: ✅ 11.0/19.0h | Bruno: ✅ 12.0/19.0h"));
        fixe(1, 2)->click();
        // The tick must reach the model, which the search and the save work from, not just the
        // widget.
        QVERIFY(fenetre_->modele().vars.trouver("Bruno")->niveaux.trouver("4e")->fixe.valeur());
    }

    // The status and total lines draw their emoji themselves: "✅" shows
    // green, and a line too long for the window ends in "…" with the whole
    // text as its tooltip.
    void lignes_avec_emoji() {
        FenetreContraintes& f = ouvrir();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        for (const char* nom : {"statusbar", "label_total_heures"}) {
            // Draws the label into an image, so what is checked is the pixels, not the text.
            const QImage image = widget<QLabel>(nom)->grab().toImage();
            int verts = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Black, white and grey have equal channels and are not counted; a pixel
                    // counts when its green exceeds both others by more than 30.
                    if (c.green() > c.red() + 30 && c.green() > c.blue() + 30) ++verts;
                }
            QVERIFY2(verts > 20, nom);
        }
        // A line that fits has no tooltip.
        QVERIFY(widget<QLabel>("statusbar")->toolTip().isEmpty());
        fenetre_->modele().definir_statut(std::string(400, 'x'));
        // repaint() draws at once, where update() would wait for the event loop; the tooltip is
        // read right after.
        widget<QLabel>("statusbar")->repaint();
        QCOMPARE(widget<QLabel>("statusbar")->toolTip(), QString(400, 'x'));
    }

    // Model writes reach the widgets without writing back, and the cursor of
    // the entry being typed in stays put.
    void blocs_sans_echo() {
        ouvrir();
        int ecritures_bloc2 = 0;
        // Counts the writes to the model's value, whoever makes them, so an echo from the widget
        // would show as extra ones.
        fenetre_->modele().vars.trouver("Alice")->bloc2.ecouter([&] { ++ecritures_bloc2; });
        QLineEdit* bloc1 = entree("bloc1", 0);
        QLineEdit* bloc2 = entree("bloc2", 0);
        bloc1->setFocus();
        // Two keystrokes, "1" then "10"; the second leaves 19 - 10 = 9.0 for the other block.
        QTest::keyClicks(bloc1, "10");
        QCOMPARE(bloc2->text(), QString("9.0"));
        // One computed write per keystroke, none echoed back by the widget.
        QCOMPARE(ecritures_bloc2, 2);
        // The entry being typed in was not rewritten, which would have moved the cursor.
        QCOMPARE(bloc1->cursorPosition(), 2);

        // HP 19, first block 10: a 7 written without the keyboard focus (the
        // window is not active) is marked at once.
        taper(bloc2, "7");
        // 10 + 7 = 17 h, not the 19 h of HP. The mark is part of the text, and so of the model's
        // value below.
        QCOMPARE(bloc2->text(), QString("7.0 ⚠️"));
        QCOMPARE(fenetre_->modele().vars.trouver("Alice")->bloc2.valeur(), "7.0 ⚠️");

        // Typing in the middle of HP keeps the cursor where the user is.
        QLineEdit* hp = entree("hp", 1);
        hp->setFocus();
        // Between "19" and ".0": the 5 gives "195.0" and leaves the cursor at 3, while a rewritten
        // text would send it elsewhere.
        hp->setCursorPosition(2);
        QTest::keyClick(hp, Qt::Key_5);
        QCOMPARE(hp->text(), QString("195.0"));
        QCOMPARE(hp->cursorPosition(), 3);
    }

    void appliquer_le_maximum() {
        ouvrir();
        // Gives Alice a value of her own, to see the refused maximum leave it alone and the
        // accepted one replace it.
        taper(entree("nb_niveaux_max", 0), "1");
        taper(widget<QLineEdit>("var_nb_max_niveaux"), "0");
        QTest::mouseClick(widget<QPushButton>("btn_appliquer"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().texte), QString("Le nombre max de niveaux doit être >= 1"));
        // A refused maximum reaches no row.
        QCOMPARE(entree("nb_niveaux_max", 0)->text(), QString("1"));
        taper(widget<QLineEdit>("var_nb_max_niveaux"), "4");
        QTest::mouseClick(widget<QPushButton>("btn_appliquer"), Qt::LeftButton);
        for (int i = 0; i < 3; ++i) QCOMPARE(entree("nb_niveaux_max", i)->text(), QString("4"));
        // The accepted maximum goes to the model's dataset as well as to the rows.
        QCOMPARE(fenetre_->modele().copie().nb_niveaux_max_effectif, 4);
    }

    void sauvegarder() {
        ouvrir();
        // HP becomes 40 + 19 + 16 = 75 h for 54 h of levels.
        taper(entree("hp", 0), "40");
        QVERIFY(!sauvegarde_active());
        // The menu entry stays enabled while the button is greyed: it answers with the reason for
        // the refusal.
        widget<QAction>("action_enregistrer")->trigger();
        QCOMPARE(q(dialogues_->dernier().texte),
                 QString("Impossible de sauvegarder : le total des heures des niveaux n'est pas compatible avec le "
                         "total HP+HSA des enseignants."));

        // Save as: the label follows the chosen path even though the save is refused.
        const fs::path nouveau = racine_->chemin() / "sous" / "nouveau.json";
        dialogues_->reponses_fichier.push_back(nouveau);
        widget<QAction>("action_enregistrer_sous")->trigger();
        QCOMPARE(widget<QLabel>("label_fichier")->text(), QString("📁 nouveau.json"));
        // The main window's model takes the new path too, so later saves go there without asking
        // again.
        QCOMPARE(principale_->modele().fichier_preferences, std::optional(nouveau));
        QVERIFY(!fs::exists(nouveau));

        // The totals match again, 54 h on both sides, and the button comes back.
        taper(entree("hp", 0), "19");
        taper(max(2, 1), "2");
        QVERIFY(sauvegarde_active());
        QTest::mouseClick(widget<QPushButton>("btn_sauvegarder"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().titre), QString("Sauvegarde"));
        QCOMPARE(statut(), QString("✅ Préférences sauvegardées dans nouveau.json"));
        const Preferences p = lire_preferences(nouveau);
        // Chloé is row 2 and 5e is level 1; the maximum is written as text, the way the file holds
        // it.
        QCOMPARE(q(p["enseignants"]["Chloé"]["niveaux"]["5e"]["max"].get<std::string>()), QString("2"));
    }

    void ouvrir_remplace_chaque_ligne() {
        ouvrir();
        // An unsaved change, so that opening another file asks first; the answer queued below lets
        // it go on.
        taper(entree("hp", 0), "25");
        test::ecrire_fichier(racine_->chemin() / "autre.json", grand_departement(5, 2));
        dialogues_->reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
        dialogues_->reponses_fichier.push_back(racine_->chemin() / "autre.json");
        QTest::mouseClick(widget<QPushButton>("btn_charger"), Qt::LeftButton);
        // The file chooser is the last dialog: a successful load is told in the status line,
        // without a box.
        QCOMPARE(q(dialogues_->appels.back().titre), QString("Ouvrir un fichier de préférences"));
        QCOMPARE(statut(), QString("✅ Préférences chargées : autre.json"));
        QCOMPARE(noms_des_lignes().size(), 5);
        QCOMPARE(noms_des_lignes().front(), QString("Enseignant 1"));
        QCOMPARE(entree("hp", 0)->text(), QString("18.0"));
        QCOMPARE(entree("hsa", 4)->text(), QString("2.0"));
        QCOMPARE(widget<QLabel>("label_nb_enseignants")->text(), QString("(5 enseignants)"));
        // After a load the list stands on the first teacher, whereas it starts empty when the
        // window opens.
        QCOMPARE(widget<QComboBox>("combo_supprimer_enseignant")->currentText(), QString("Enseignant 1"));
        QCOMPARE(widget<QLabel>("label_fichier")->text(), QString("📁 autre.json"));
        // The loaded file names no school or subject, and the main window keeps those it had.
        QCOMPARE(principale_->windowTitle(), QString("Collège Jean Moulin - Mathématiques - v2.1"));

        // The new rows are live: typing still runs the checks.
        taper(entree("hp", 0), "0");
        // Four teachers remain at 18 h: 4 x 18 = 72.
        QVERIFY(total().contains("HP: 72.0h"));
    }

    void reinitialiser() {
        ouvrir();
        dialogues_->reponses_question.push_back(true);
        QTest::mouseClick(widget<QPushButton>("btn_reinitialiser"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().texte), QString("Voulez-vous réinitialiser toutes les saisies ?"));
        QCOMPARE(statut(), QString("🔄 Réinitialisé"));
        for (int i = 0; i < 3; ++i) {
            // Resetting gives 18 h to all three, not the 19 or 16 h of the file.
            QCOMPARE(entree("hp", i)->text(), QString("18"));
            QCOMPARE(entree("hsa", i)->text(), QString("0"));
            QCOMPARE(entree("bloc1", i)->text(), QString());
            QCOMPARE(entree("bloc2", i)->text(), QString());
            // Bruno's wish for 5e is cleared as well.
            QVERIFY(de_la_ligne<QWidget>("niveau_souhait", i)->findChildren<QRadioButton*>()[0]->isChecked());
        }
        QCOMPARE(max(0, 0)->text(), QString());
        // Alice's fixed 6e came from the file, so resetting clears loaded values and not just
        // typed ones.
        QVERIFY(!fixe(0, 0)->isChecked());
        QCOMPARE(widget<QLineEdit>("var_etablissement")->text(), QString());
    }

    // The window manager's close control runs the same close as "❌ Fermer".
    void fermer_synchronise() {
        ouvrir();
        taper(entree("hp", 0), "20");
        // The answer concerns the file. As the checks below show, the typed hours still reach the
        // dataset in memory and the main window's table.
        dialogues_->reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
        QVERIFY(fenetre_->close());
        // close() returns before the window is deleted, which takes a turn of the event loop.
        QVERIFY(QTest::qWaitFor([&] { return fenetre_.isNull(); }));
        QCOMPARE(jeu().enseignant("Alice")->horaire.hp, 20.0);
        QCOMPARE(principale_->findChild<QTreeWidget*>("tree_ens")->topLevelItem(0)->text(1), QString("20.0h"));
    }

    void deux_fenetres_independantes() {
        ouvrir();
        // Clicked directly, because ouvrir_encore ends the run when it finds two windows.
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        const auto fenetres = principale_->findChildren<FenetreContraintes*>();
        QCOMPARE(fenetres.size(), 2);
        taper(fenetres[0]->findChildren<QLineEdit*>("hp")[0], "25");
        // Each window has its own typed values; nothing passes from one to the other while both
        // are open.
        QCOMPARE(fenetres[1]->findChildren<QLineEdit*>("hp")[0]->text(), QString("19.0"));
    }

    void recherche_avec_solutions() {
        // The shipped department, searched by the real engine, so the count below depends on that
        // data file.
        const std::string livre =
            test::lire_fichier(fs::path(ORVANEL_TESTS_DIR) / "../../data/preferences_defaut.json");
        FenetreContraintes& f = ouvrir(livre);
        // Returns after the end box has been answered by the scripted dialogs.
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().titre), QString("Recherche terminée"));
        QCOMPARE(
            q(dialogues_->dernier().texte),
            QString("642 solution(s) trouvée(s) !\n\nCliquez sur 'Voir les résultats' dans la fenêtre principale."));
        // On solutions the window closes by itself; on none, or on an error, it stays for
        // corrections.
        QVERIFY(QTest::qWaitFor([&] { return fenetre_.isNull(); }));
        (void)f;
        QVERIFY(principale_->findChild<QPushButton*>("btn_resultats")->isEnabled());
        // The number of solutions is a GMP integer, hence the comparison with one.
        QCOMPARE(principale_->modele().solutions.taille(), mpz_class(642));
    }

    void recherche_sans_solution() {
        ouvrir();
        // Level 2 is 4e. An empty maximum would mean no limit of the teacher's own; "0" closes the
        // level.
        for (int i = 0; i < 3; ++i) taper(max(i, 2), "0");  // nobody takes a 4e
        // Before any search, the total line says so.
        QVERIFY2(total().endsWith("⚠️ 4e : 4 groupes, 0 possibles"), qPrintable(total()));
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        // No solution is a warning, not an error: the search itself went well.
        QCOMPARE(q(dialogues_->dernier().genre), QString("avertissement"));
        QCOMPARE(q(dialogues_->dernier().titre), QString("Recherche terminée"));
        // The closed level first, then the best lead; the whole diagnosis in the details.
        QCOMPARE(q(dialogues_->dernier().texte),
                 QString("Aucune solution trouvée.\nVérifiez vos contraintes ou assouplissez-les.\n\n"
                         "Le niveau 4e a 4 groupe(s), mais aucun enseignant ne peut en prendre (maximum 0 pour "
                         "chacun).\n\n"
                         "Suggestion : en levant le maximum de Alice en 4e (0) et en levant le maximum de Chloé en 4e "
                         "(0) : 1 solution(s)"));
        QCOMPARE(q(dialogues_->dernier().action), QString("✅ Appliquer la suggestion"));
        // With hers open, Alice (two 6e fixed, two levels) takes two 5e or
        // two 4e, and Chloé, at most three 4e, the rest: one way; the same
        // with Bruno's open instead.
        QCOMPARE(q(dialogues_->dernier().details),
                 QString("Le niveau 4e a 4 groupe(s), mais aucun enseignant ne peut en prendre (maximum 0 pour "
                         "chacun).\n"
                         "Chloé ne peut recevoir aucune répartition : aucune combinaison ne respecte à la fois ses "
                         "heures, ses maxima, ses « Fixe » et son nombre maximal de niveaux, dans les groupes des "
                         "niveaux.\n"
                         "\n"
                         "Pour obtenir des solutions :\n"
                         "En levant le maximum de Alice en 4e (0) et en levant le maximum de Chloé en 4e (0) : 1 "
                         "solution(s)\n"
                         "En levant le maximum de Bruno en 4e (0) et en levant le maximum de Chloé en 4e (0) : 1 "
                         "solution(s)\n"));
        QCOMPARE(statut(), QString("❌ Aucune solution trouvée"));
        // Gives a deletion queued by mistake the time to happen before the window is checked.
        QTest::qWait(50);
        QVERIFY(!fenetre_.isNull());
        QVERIFY(!principale_->findChild<QPushButton*>("btn_resultats")->isEnabled());
        QVERIFY(fenetre_->cursor().shape() != Qt::WaitCursor);

        // The second lead, from the menu, in one click: both entries emptied
        // and marked; searched again, the department has its solution.
        auto* suggestions = widget<QMenu>("menu_suggestions");
        QVERIFY(suggestions->menuAction()->isVisible());
        QCOMPARE(suggestions->actions().size(), 2);
        // Actions count from 0, so this is the second lead, the one with Bruno.
        widget<QAction>("action_piste_1")->trigger();
        QCOMPARE(max(1, 2)->text(), QString());
        QCOMPARE(max(2, 2)->text(), QString());
        // Alice's maximum is not part of that lead and stays closed.
        QCOMPARE(max(0, 2)->text(), QString("0"));
        // The colour stands in the style sheet of the cells that the suggestion changed, and of no
        // other.
        QVERIFY(max(1, 2)->styleSheet().contains("#1e64c8"));
        QVERIFY(!max(0, 2)->styleSheet().contains("#1e64c8"));
        QVERIFY(statut().startsWith("✅ Suggestion appliquée : en levant le maximum de Bruno en 4e (0)"));
        // The leads answered the entries as they were; once one is applied, the menu goes away.
        QVERIFY(!suggestions->menuAction()->isVisible());
        QVERIFY(!total().contains("possibles"));
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().texte),
                 QString("1 solution(s) trouvée(s) !\n\nCliquez sur 'Voir les résultats' dans la fenêtre principale."));
    }

    // "✅ Appliquer la suggestion" in the box applies the best lead.
    void suggestion_appliquee_depuis_la_boite() {
        ouvrir();
        for (int i = 0; i < 3; ++i) taper(max(i, 2), "0");
        // Queued before the search: the scripted warning then answers as if its action button had
        // been clicked.
        dialogues_->reponses_action.push_back(true);
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        // The best lead opens 4e to Alice and Chloé; Bruno's "0" stays, which tells it from the
        // second lead.
        QCOMPARE(max(0, 2)->text(), QString());
        QCOMPARE(max(2, 2)->text(), QString());
        QCOMPARE(max(1, 2)->text(), QString("0"));
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QVERIFY(q(dialogues_->dernier().texte).startsWith("1 solution(s) trouvée(s) !"));
        // The search with the suggestion applied found a solution, so the window closes.
        QVERIFY(QTest::qWaitFor([&] { return fenetre_.isNull(); }));
    }

    // A search that runs until cancelled: the progress dialog comes after
    // 300 ms, input meanwhile reaches no window, "Annuler" puts everything back.
    void recherche_annulee() {
        ouvrir();
        // Puts a recognisable result in place: the "précédente" key must still be there
        // afterwards, since a cancelled search replaces nothing.
        principale_->set_solutions(ListeSolutions(), {{"précédente", {}}}, {}, {}, "", "");
        taper(entree("hp", 0), "20");
        taper(entree("hp", 1), "18");
        taper(widget<QLineEdit>("var_etablissement"), "Lycee Hugo");
        // Taken after the school's name was typed, which must not change the main window's title.
        const std::string titre = principale_->windowTitle().toStdString();
        // A copy, not a pointer, so that the later comparison can see a change in the dataset.
        const Enseignant alice = *jeu().enseignant("Alice");

        QElapsedTimer chrono;
        // Written by the worker thread and read by the test's.
        std::atomic<bool> lancee{false};
        fenetre_->definir_recherche([&](const RequeteRecherche&, SuiviRecherche& suivi) -> IssueRecherche {
            lancee = true;
            for (int i = 0; i < 1000 && !suivi.annule(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!suivi.annule()) throw std::runtime_error("jamais annulée");
            throw RechercheAnnulee();
        });
        bool vu_trop_tot = false;
        QString statut_pendant, hp_pendant;
        bool curseur_occupe = false, principale_bloquee = false;
        QTimer sonde;
        // Looks every 20 ms, during the search, whether the dialog shows before its 300 ms have
        // passed.
        connect(&sonde, &QTimer::timeout, this, [&] {
            auto* d = fenetre_->findChild<QProgressDialog*>("dialogue_progression");
            if (d != nullptr && d->isVisible() && chrono.elapsed() < 300) vu_trop_tot = true;
        });
        sonde.start(20);
        // In the middle of the search, tries what a user might: typing in a cell and opening
        // another window. The results are stored and compared once the search has ended.
        QTimer::singleShot(600, this, [&] {
            statut_pendant = statut();
            curseur_occupe = fenetre_->cursor().shape() == Qt::WaitCursor;
            QTest::keyClicks(entree("hp", 0), "99");
            // Read from the model, since a key that got through would have changed it from "20" to
            // another value.
            hp_pendant = q(fenetre_->modele().vars.trouver("Alice")->hp.valeur());
            QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
            // Still one constraint window: the click on the main window had no effect.
            principale_bloquee = principale_->findChildren<FenetreContraintes*>().size() == 1;
            auto* d = fenetre_->findChild<QProgressDialog*>("dialogue_progression");
            QVERIFY(d != nullptr && d->isVisible());
            auto* annuler = d->findChild<QPushButton*>();
            QCOMPARE(annuler->text(), QString("Annuler"));
            QTest::mouseClick(annuler, Qt::LeftButton);
        });
        // Started last; the timers above fire once the click below runs the event loop.
        chrono.start();
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        sonde.stop();

        QVERIFY(lancee);
        QVERIFY(!vu_trop_tot);
        QCOMPARE(statut_pendant, QString("⏳ Recherche en cours..."));
        QVERIFY(curseur_occupe);
        QCOMPARE(hp_pendant, QString("20"));
        QVERIFY(principale_bloquee);
        QCOMPARE(statut(), QString("Recherche annulée"));
        QVERIFY(fenetre_->cursor().shape() != Qt::WaitCursor);
        QVERIFY(!fenetre_.isNull());
        QVERIFY(principale_->modele().contraintes_utilisateur.contains("précédente"));
        // The list put in place was empty, so no solution may have come from the cancelled search.
        QVERIFY(principale_->modele().solutions.vide());
        QCOMPARE(*jeu().enseignant("Alice"), alice);
        QCOMPARE(principale_->windowTitle().toStdString(), titre);
        // A cancellation is no failure: it is told by the status line and raises no error box.
        QVERIFY(dialogues_->de_genre("erreur").empty());
        QCOMPARE(entree("hp", 0)->text(), QString("20"));

        // After the search the window takes input again.
        taper(entree("hp", 0), "21");
        // The key went through to the model, so the block on input was lifted with the dialog.
        QCOMPARE(fenetre_->modele().vars.trouver("Alice")->hp.valeur(), std::string("21"));
    }

    // The diagnosis runs in the same progress dialog, which says so, and
    // "Annuler" stops it as it stops the search.
    void diagnostic_dans_la_meme_progression() {
        ouvrir();
        // The text shown is the diagnosis's own, taken while that step was running.
        QCOMPARE(annuler_pendant(SuiviRecherche::Etape::diagnostic).first, q(TEXTE_PROGRESSION_DIAGNOSTIC));
        QCOMPARE(statut(), QString("Recherche annulée"));
        // Cancelling opens no box at all.
        QVERIFY(dialogues_->appels.empty());
    }

    // The window gives the search its time limit; the fallback that follows
    // a stopped count says so in the same progress dialog.
    void secours_dans_la_meme_progression() {
        ouvrir();
        const auto [texte_pendant, limite] = annuler_pendant(SuiviRecherche::Etape::secours);
        // The limit is the one the search itself could read through its follow-up object.
        QCOMPARE(limite, std::optional(LIMITE_TEMPS_DEFAUT));
        QCOMPARE(texte_pendant, q(TEXTE_PROGRESSION_SECOURS));
        QCOMPARE(statut(), QString("Recherche annulée"));
    }

    // The departments of the command-line test, one long to count and one
    // whose count gives way to the fallback at once, whatever the machine's
    // load, searched by the window's own engine: "Annuler",
    // clicked in each phase the search goes through (listing and counting,
    // the fallback, the diagnosis), ends it and leaves the window as it was.
    // A phase that does not look at the cancellation would run on to its
    // deadline, seconds later: the guard is far below that, and
    // orvanel-bench gives the times.
    void annuler_dans_chaque_phase_des_departements_hostiles() {
        using E = SuiviRecherche::Etape;
        std::vector<std::pair<std::string, std::string>> departements;
        // Only the departments expected to give an answer are kept.
        for (const test::DepartementHostile& d : test::departements_hostiles())
            if (d.attendu == test::DepartementHostile::Attendu::reponse) departements.emplace_back(d.nom, d.json);
        departements.emplace_back("long_a_compter", test::lire_fichier(fs::path(ORVANEL_TESTS_DIR) / ".." / "outils" /
                                                                       "donnees" / "long_a_compter.json"));
        departements.emplace_back("lycee_16x10", test::lire_fichier(fs::path(ORVANEL_TESTS_DIR) / ".." / ".." /
                                                                    "bench" / "departements" / "k_lycee_16x10.json"));
        // The phases in which "Annuler" was really clicked, over all departments.
        std::set<E> vues;
        for (const auto& [nom, json] : departements) {
            // init() runs once per test function, so each department rebuilds the folder, the
            // dialogs and the dataset by hand.
            nettoyer();
            preparer();
            ouvrir(json);
            for (const E etape : {E::recherche, E::secours, E::diagnostic}) {
                if (fenetre_.isNull()) ouvrir_encore();  // closed on the solutions of a search not cancelled
                // The worker publishes the object it reports to, and the probe on the interface's
                // thread reads the current phase from it. Null means that no search is running.
                std::atomic<SuiviRecherche*> en_cours{nullptr};
                fenetre_->definir_recherche([&](const RequeteRecherche& requete, SuiviRecherche& suivi) {
                    en_cours = &suivi;
                    // The real engine, wrapped just to make its phase visible.
                    IssueRecherche issue = executer_recherche(requete, &suivi);
                    en_cours = nullptr;
                    return issue;
                });
                QElapsedTimer depuis_annuler;
                QTimer sonde;
                connect(&sonde, &QTimer::timeout, this, [&] {
                    if (fenetre_.isNull()) return;
                    auto* dialogue = fenetre_->findChild<QProgressDialog*>("dialogue_progression");
                    // Read once into a local: the worker may reset the atomic between two reads.
                    SuiviRecherche* suivi = en_cours;
                    // The test on depuis_annuler comes first on purpose. A cancelled search leaves
                    // by an exception and does not reset en_cours, so after the click the pointer
                    // must not be followed again.
                    if (depuis_annuler.isValid() || dialogue == nullptr || !dialogue->isVisible() || suivi == nullptr ||
                        suivi->etape() != etape)
                        return;
                    // Started just before the click, so the time includes all that the window does
                    // until the search has stopped.
                    depuis_annuler.start();
                    QTest::mouseClick(dialogue->findChild<QPushButton*>(), Qt::LeftButton);
                });
                // Every 5 ms, to catch phases that last a short time.
                sonde.start(5);
                QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
                sonde.stop();
                if (!depuis_annuler.isValid()) continue;  // ended before that phase, or without it
                const qint64 ms = depuis_annuler.elapsed();
                vues.insert(etape);
                // Two seconds leave room for a loaded machine while staying below the deadline of
                // a phase that ignores the cancellation.
                QVERIFY2(ms < 2000, qPrintable(q(nom) + " : « Annuler » a répondu en " + QString::number(ms) + " ms"));
                QCOMPARE(statut(), QString("Recherche annulée"));
                QVERIFY(!fenetre_.isNull());
            }
        }
        // The departments take the search through every phase.
        QCOMPARE(vues.size(), std::size_t{3});
    }

    void recherche_sans_memoire() {
        ouvrir();
        fenetre_->definir_recherche([](const RequeteRecherche&, SuiviRecherche&) -> IssueRecherche {
            // Thrown on the worker thread, the error must come back to the interface as a box, not
            // end the program.
            throw MemoireInsuffisante("mémoire insuffisante pour cette recherche");
        });
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().titre), QString("Erreur"));
        QCOMPARE(q(dialogues_->dernier().texte),
                 QString("Erreur lors de la recherche : mémoire insuffisante pour cette recherche"));
        QCOMPARE(statut(), QString("❌ Erreur"));
        // The window stays open with its entries, as after a cancellation.
        QVERIFY(!fenetre_.isNull());
    }

    // Escape cancels as "Annuler" does; the dialog keeps its size and its
    // "Annuler" its place when the search goes on to its next step.
    void echap_annule_et_dialogue_stable() {
        ouvrir();
        fenetre_->definir_recherche([](const RequeteRecherche&, SuiviRecherche& suivi) -> IssueRecherche {
            // The first step lasts until 500 ms. The dialog shows after 300 ms, so measuring at
            // 400 ms catches that step and at 900 ms the diagnosis.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            suivi.definir_etape(SuiviRecherche::Etape::diagnostic);
            for (int i = 0; i < 1000 && !suivi.annule(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!suivi.annule()) throw std::runtime_error("jamais annulée");
            throw RechercheAnnulee();
        });
        QSize taille_avant, taille_apres;
        QPoint annuler_avant, annuler_apres;
        QString texte_apres;
        // Its QVERIFY leaves this lambda only, so a dialog that is not there leaves the sizes
        // unset.
        auto mesurer = [&](QSize& taille, QPoint& annuler) {
            auto* d = fenetre_->findChild<QProgressDialog*>("dialogue_progression");
            QVERIFY(d != nullptr && d->isVisible());
            taille = d->size();
            // Relative to the dialog, so a dialog that moved as a whole would not count as a moved
            // button.
            annuler = d->findChild<QPushButton*>()->geometry().topLeft();
        };
        QTimer::singleShot(400, this, [&] { mesurer(taille_avant, annuler_avant); });
        QTimer::singleShot(900, this, [&] {
            mesurer(taille_apres, annuler_apres);
            auto* d = fenetre_->findChild<QProgressDialog*>("dialogue_progression");
            texte_apres = d->labelText();
            d->activateWindow();
            // Escape is sent to the button and not to the dialog: it must work from where the
            // focus usually is.
            QTest::keyClick(d->findChild<QPushButton*>(), Qt::Key_Escape);
        });
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QCOMPARE(texte_apres, q(TEXTE_PROGRESSION_DIAGNOSTIC));
        // A default QSize is invalid; without this check two measures that both failed would
        // compare equal.
        QVERIFY(taille_avant.isValid());
        QCOMPARE(taille_apres, taille_avant);
        QCOMPARE(annuler_apres, annuler_avant);
        QCOMPARE(statut(), QString("Recherche annulée"));
        QVERIFY(!fenetre_.isNull());
    }

    // The menus' shortcuts, and the keys a user presses: Ctrl+Enter
    // launches, Enter in the global maximum applies it, F1 opens the guide.
    void raccourcis_clavier() {
        FenetreContraintes& f = ouvrir();
        const QList<std::pair<const char*, QKeySequence>> attendus = {
            {"action_ouvrir", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"action_enregistrer", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"action_enregistrer_sous", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
            {"action_lancer", QKeySequence(Qt::CTRL | Qt::Key_Return)},
            {"action_guide", QKeySequence(Qt::Key_F1)},
        };
        // contains(), since an action may have other shortcuts besides the one expected.
        for (const auto& [nom, touches] : attendus) QVERIFY2(widget<QAction>(nom)->shortcuts().contains(touches), nom);
        // The "&" in a button's text gives it its Alt shortcut.
        for (const char* nom : {"btn_sauvegarder", "btn_charger", "btn_reinitialiser", "btn_fermer", "btn_lancer"})
            QVERIFY2(widget<QPushButton>(nom)->text().contains('&'), nom);

        f.show();
        // Shortcuts reach the active window only, hence the wait here and again once the guide is
        // closed.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        taper(widget<QLineEdit>("var_nb_max_niveaux"), "2");
        QTest::keyClick(widget<QLineEdit>("var_nb_max_niveaux"), Qt::Key_Return);
        // Row 1 is Bruno, who has no maximum of his own in the file: the value can only come from
        // Enter.
        QCOMPARE(entree("nb_niveaux_max", 1)->text(), QString("2"));

        // Sent to an entry of the grid: the guide must open wherever the user is typing.
        QTest::keyClick(entree("hp", 0), Qt::Key_F1);
        auto* guide = f.findChild<QDialog*>("dialogue_guide");
        QVERIFY(guide != nullptr && guide->isVisible());
        QVERIFY(widget<QTextBrowser>("texte_guide")->toPlainText().contains("Niveau souhaité"));
        guide->close();
        QVERIFY(QTest::qWaitForWindowActive(&f));

        bool lancee = false;
        fenetre_->definir_recherche([&](const RequeteRecherche&, SuiviRecherche&) -> IssueRecherche {
            lancee = true;
            // Ends the search at once; what counts here is that it was launched.
            throw RechercheAnnulee();
        });
        QTest::keyClick(entree("hp", 0), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(lancee);
    }

    // With 24 teachers the heading row stays above the rows however far
    // they scroll, and sideways each heading stays over its column.
    void entetes_toujours_visibles() {
        FenetreContraintes& f = ouvrir(grand_departement(24, 8));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* zone = widget<QScrollArea>("zone_grille");
        QLabel* hp = nullptr;
        QLabel* nb_niveaux = nullptr;
        for (QLabel* l : widget<QWidget>("entete_grille")->findChildren<QLabel*>()) {
            if (l->text() == "HP") hp = l;
            if (l->text() == "Nb niveaux\nmax") nb_niveaux = l;
        }
        QVERIFY(hp != nullptr && nb_niveaux != nullptr);
        // The centre of a widget in the window's coordinates, so that widgets from different
        // scroll areas can be compared.
        auto centre_x = [&](const QWidget* w) { return w->mapTo(&f, w->rect().center()).x(); };
        const QPoint avant = hp->mapTo(&f, QPoint(0, 0));
        // With nothing to scroll, the comparison below would prove nothing.
        QVERIFY(zone->verticalScrollBar()->maximum() > 0);
        zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
        QCOMPARE(hp->mapTo(&f, QPoint(0, 0)), avant);
        // Staying in place is not enough: the heading must not be clipped or covered either.
        QVERIFY(!hp->visibleRegion().isEmpty());
        // Row 23 is the last of the 24. One pixel is allowed for the rounding of the centres.
        QVERIFY(std::abs(centre_x(hp) - centre_x(entree("hp", 23))) <= 1);

        zone->horizontalScrollBar()->setValue(zone->horizontalScrollBar()->maximum());
        // Leaves the event loop time to bring the headings along before they are measured.
        QTest::qWait(20);
        QVERIFY(std::abs(centre_x(nb_niveaux) - centre_x(entree("nb_niveaux_max", 23))) <= 1);
        // This column is the one next to last, so it comes into view at the far right.
        QVERIFY(!nb_niveaux->visibleRegion().isEmpty());
        QVERIFY(widget<QLabel>("entete_enseignant")->isVisible());
    }

    // A screen reader names each entry after its column and its teacher;
    // the labels lend their names to their entries; the headings and the
    // first row's cells explain their column.
    void noms_accessibles_et_aide() {
        FenetreContraintes& f = ouvrir();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QCOMPARE(entree("hp", 0)->accessibleName(), QString("HP de Alice"));
        QCOMPARE(entree("bloc2", 2)->accessibleName(), QString("2nd bloc de Chloé"));
        QCOMPARE(max(1, 0)->accessibleName(), QString("6e, maximum de Bruno"));
        QCOMPARE(fixe(0, 2)->accessibleName(), QString("4e, fixe de Alice"));
        QCOMPARE(entree("nb_niveaux_max", 2)->accessibleName(), QString("Nb niveaux max de Chloé"));
        QCOMPARE(de_la_ligne<QWidget>("niveau_souhait", 1)->accessibleName(), QString("Niveau souhaité de Bruno"));
        QCOMPARE(de_la_ligne<QWidget>("niveau_souhait", 1)->findChildren<QRadioButton*>()[2]->accessibleName(),
                 QString("5e, niveau souhaité de Bruno"));
        QCOMPARE(widget<QLineEdit>("var_etablissement")->accessibleName(), QString("Établissement"));
        QCOMPARE(widget<QLineEdit>("var_nb_max_niveaux")->accessibleName(),
                 QString("Nb max de niveaux par enseignant"));
        QCOMPARE(widget<QComboBox>("combo_supprimer_enseignant")->accessibleName(), QString("Enseignant à supprimer"));
        // The entries that a label leads to: the label's Alt shortcut gives them the focus.
        QStringList compagnons;
        for (QLabel* l : fenetre_->findChildren<QLabel*>())
            if (l->buddy() != nullptr) compagnons << l->buddy()->objectName();
        for (const char* nom : {"var_etablissement", "var_matiere", "var_nb_max_niveaux", "combo_supprimer_niveau",
                                "combo_supprimer_enseignant"})
            QVERIFY2(compagnons.contains(nom), nom);

        for (QLabel* l : widget<QWidget>("entete_grille")->findChildren<QLabel*>())
            QVERIFY2(!l->toolTip().isEmpty(), qPrintable(l->text()));
        QVERIFY(!widget<QLabel>("entete_enseignant")->toolTip().isEmpty());
        QVERIFY(entree("hp", 0)->toolTip().startsWith("HP : "));
        QVERIFY(fixe(0, 0)->toolTip().startsWith("Fixe : "));
        // The explanations are on the first row alone; the other rows have a tooltip just when
        // something is wrong.
        QVERIFY(entree("hp", 1)->toolTip().isEmpty());
        // A mark's reason replaces the explanation while it lasts.
        const QString aide = entree("hp", 0)->toolTip();
        taper(entree("hp", 0), "abc");
        QCOMPARE(entree("hp", 0)->toolTip(), QString("HP : « abc » n'est pas un nombre"));
        taper(entree("hp", 0), "19");
        // Once the cell is right again, its explanation returns.
        QCOMPARE(entree("hp", 0)->toolTip(), aide);
    }

    // Under a dark palette the grid keeps its white ground with black texts.
    void grille_lisible_sur_palette_sombre() {
        QPalette sombre;
        sombre.setColor(QPalette::Window, QColor(45, 45, 45));
        sombre.setColor(QPalette::WindowText, Qt::white);
        sombre.setColor(QPalette::Text, Qt::white);
        sombre.setColor(QPalette::ButtonText, Qt::white);
        const QPalette ancienne = QApplication::palette();
        QApplication::setPalette(sombre);
        // The palette is the whole application's. The guard puts it back even when a failed
        // comparison returns early, so the next tests keep their colours.
        auto remettre = qScopeGuard([&] { QApplication::setPalette(ancienne); });
        // Opened after the change, so the widgets are created under the dark palette.
        ouvrir();
        for (QLabel* l : widget<QWidget>("entete_grille")->findChildren<QLabel*>())
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(noms_des_lignes().size(), 3);
        QLabel* nom = widget<QWidget>("grille_noms")->findChildren<QLabel*>("nom_enseignant").front();
        QCOMPARE(nom->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(fixe(0, 0)->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The total line is outside the grid, on the dark window itself, so its colour is judged
        // against that background.
        QVERIFY(contraste(couleur_total(), QColor(45, 45, 45)) >= 4.5);
    }

    // Tab walks a row from HP to the wished level, then the next row.
    void ordre_de_tabulation() {
        FenetreContraintes& f = ouvrir();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QLineEdit* hp = entree("hp", 0);
        hp->setFocus();
        QStringList parcours;
        // Twelve stops in Alice's row, four hours entries, three pairs of maximum and box, the
        // number of levels and the wish, then the HP of the next row as the thirteenth.
        for (int i = 0; i < 13; ++i) {
            QWidget* w = QApplication::focusWidget();
            // Radio buttons have no object name here, so their text stands after a colon. The four
            // of a row count as one stop, on the checked one.
            parcours << w->objectName() +
                            (qobject_cast<QRadioButton*>(w) ? ":" + static_cast<QRadioButton*>(w)->text() : QString());
            QTest::keyClick(w, Qt::Key_Tab);
        }
        QCOMPARE(parcours, QStringList({"hp", "hsa", "bloc1", "bloc2", "max", "fixe", "max", "fixe", "max", "fixe",
                                        "nb_niveaux_max", ":Aucun", "hp"}));
        // The thirteenth Tab left the second row's HP for its HSA.
        QCOMPARE(QApplication::focusWidget(), entree("hsa", 1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), entree("hp", 1));

        // Around the grid, also once another file rebuilt it: the tools line
        // before the first row, the buttons after the last, in their order.
        auto suivant = [](QWidget* w) {
            do w = w->nextInFocusChain();
            while ((w->focusPolicy() & Qt::TabFocus) == 0);
            return w;
        };
        // The first turn checks the three rows as opened, then loads a file of five; the second
        // checks the rebuilt grid and leaves by the break.
        for (int lignes : {3, 5}) {
            QCOMPARE(suivant(widget<QPushButton>("btn_supprimer_enseignant")), entree("hp", 0));
            // Starts from the last radio button of the last row, the end of the grid in the chain.
            QWidget* apres =
                suivant(de_la_ligne<QWidget>("niveau_souhait", lignes - 1)->findChildren<QRadioButton*>().back());
            QCOMPARE(apres, widget<QPushButton>("btn_sauvegarder"));
            QStringList boutons;
            // Goes on along the chain and keeps push buttons until it has five, so another widget
            // between them does not matter.
            for (QWidget* w = apres; boutons.size() < 5; w = suivant(w))
                if (qobject_cast<QPushButton*>(w) != nullptr) boutons << w->objectName();
            QCOMPARE(boutons,
                     QStringList({"btn_sauvegarder", "btn_charger", "btn_reinitialiser", "btn_fermer", "btn_lancer"}));
            if (lignes == 5) break;
            // Nothing was typed, so the opening asks no question and goes straight to the file
            // chooser.
            dialogues_->reponses_fichier.push_back(racine_->chemin() / "autre.json");
            test::ecrire_fichier(racine_->chemin() / "autre.json", grand_departement(5, 2));
            widget<QAction>("action_ouvrir")->trigger();
            QTest::qWait(20);
            QCOMPARE(noms_des_lignes().size(), 5);
        }
    }

    // A lycée department is wider than the window: the bar scrolls the
    // entries, the names stay in sight; a narrow grid fills the width.
    void grille_large_defile_sous_les_noms() {
        FenetreContraintes& f = ouvrir(grand_departement(24, 8));
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        auto* zone = widget<QScrollArea>("zone_grille");
        QScrollBar* barre = zone->horizontalScrollBar();
        // Visible and with something to scroll: the grid really is wider than its area.
        QVERIFY(barre->isVisible());
        QVERIFY(barre->maximum() > 0);
        QScrollArea* noms = widget<QScrollArea>("zone_noms");
        QLabel* premier = widget<QWidget>("grille_noms")->findChildren<QLabel*>("nom_enseignant").front();
        const QPoint avant = premier->mapTo(&f, QPoint(0, 0));
        barre->setValue(barre->maximum());
        QLineEdit* derniere = entree("nb_niveaux_max", 0);
        // Scrolled to the end, the centre of the first row's last entry must lie inside the
        // visible part of the area.
        QVERIFY(zone->viewport()->rect().contains(derniere->mapTo(zone->viewport(), derniere->rect().center())));
        QCOMPARE(premier->mapTo(&f, QPoint(0, 0)), avant);
        // The whole width of the name is drawn, with no part under the scrolled entries.
        QVERIFY(premier->visibleRegion().boundingRect().width() == premier->width());

        // Vertical scrolling moves names and entries together.
        zone->verticalScrollBar()->setValue(zone->verticalScrollBar()->maximum());
        QVERIFY(zone->verticalScrollBar()->maximum() > 0);
        // Names and entries are in two scroll areas; equal values mean that one follows the other.
        QCOMPARE(noms->verticalScrollBar()->value(), zone->verticalScrollBar()->value());
        QLabel* dernier_nom = widget<QWidget>("grille_noms")->findChildren<QLabel*>("nom_enseignant").back();
        QLineEdit* dernier_hp = entree("hp", 23);
        // Compared on the last row, where a difference in row heights would have added up over the
        // 24.
        QVERIFY(std::abs(dernier_nom->mapTo(&f, dernier_nom->rect().center()).y() -
                         dernier_hp->mapTo(&f, dernier_hp->rect().center()).y()) <= 2);

        // Three levels fit: no bar, the grid as wide as the area.
        dialogues_->reponses_fichier.push_back(racine_->chemin() / "petit.json");
        test::ecrire_fichier(racine_->chemin() / "petit.json", grand_departement(3, 2));
        widget<QAction>("action_ouvrir")->trigger();
        QTest::qWait(20);
        QVERIFY(!zone->horizontalScrollBar()->isVisible());
        // The grid takes the width of its area exactly, leaving no blank strip beside it.
        QCOMPARE(zone->widget()->width(), zone->viewport()->width());
    }

    // The real form, typed in and confirmed: the new column shows with its
    // heading and every entry typed before stays.
    void ajouter_un_niveau_par_le_formulaire() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", DEPARTEMENT);
        // A null pointer for the dialogs makes the window use its real ones. demarrer_sur would
        // pass the scripted ones, which show no form.
        principale_ = std::make_unique<FenetrePrincipale>(nullptr, DossiersDemarrage{appli(), appli(), appli()});
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        fenetre_ = principale_->findChildren<FenetreContraintes*>().front();
        // Typed before the grid is rebuilt for the new level, and checked at the end.
        taper(entree("hp", 0), "21");
        taper(max(1, 1), "2");

        QStringList vus;
        QTimer utilisateur;
        // Plays the user: every 20 ms it looks at the modal window on top and answers it. It runs
        // inside the event loops of the form and of the boxes, while the click that opened the
        // form is still waiting.
        connect(&utilisateur, &QTimer::timeout, this, [&] {
            QWidget* modale = QApplication::activeModalWidget();
            if (modale == nullptr) return;
            // A box above the form is the active one and must be answered first.
            if (auto* boite = qobject_cast<QMessageBox*>(modale)) {
                vus << boite->windowTitle() + ": " + boite->text();
                boite->accept();
                return;
            }
            // The form is left alone once filled in; the last click may not have closed it yet at
            // the next tick.
            if (modale->objectName() != QLatin1String("formulaire") || vus.contains("formulaire")) return;
            QCOMPARE(modale->windowTitle(), QString("Ajouter un niveau"));
            auto* nom = modale->findChild<QLineEdit*>("champ_0");
            auto* heures = modale->findChild<QLineEdit*>("champ_1");
            auto* valider = modale->findChild<QPushButton*>("btn_valider");
            if (!vus.contains("formulaire vide")) {
                // Confirmed without a name: refused, the form stays open as typed.
                vus << "formulaire vide";
                heures->selectAll();
                QTest::keyClicks(heures, "4,5");
                // Clicked through a timer, as the refusal opens a box that this same callback must
                // be free to answer.
                cliquer_plus_tard(valider);
                return;
            }
            vus << "formulaire";
            // The refusal kept the hours as they were typed, comma included.
            QCOMPARE(heures->text(), QString("4,5"));
            QTest::keyClicks(nom, "Seconde");
            cliquer_plus_tard(valider);
        });
        utilisateur.start(20);
        QTest::mouseClick(widget<QPushButton>("btn_ajouter_niveau"), Qt::LeftButton);
        // Two visits of the form and two boxes; the wait covers what is still pending when the
        // click returns.
        QTRY_VERIFY(vus.size() == 4);
        utilisateur.stop();

        QCOMPARE(vus, QStringList({"formulaire vide", "Erreur: Veuillez entrer un nom", "formulaire",
                                   "Info: Niveau 'Seconde' ajouté avec succès"}));
        QStringList entetes;
        for (QLabel* l : widget<QWidget>("entete_grille")->findChildren<QLabel*>()) entetes << l->text();
        QVERIFY(entetes.contains("Seconde"));
        // A level's heading is followed by its maximum, here the form's own value of 3.
        QCOMPARE(entetes[entetes.indexOf("Seconde") + 1], QString("(max 3)"));
        // The form's group count was not touched, hence 0; the comma typed shows as a point.
        QVERIFY(widget<QLabel>("label_niveaux")->text().endsWith("Seconde (4.5h, 0 groupes)"));
        // Level 3 is the new fourth column, whose cells start empty.
        QCOMPARE(max(0, 3)->text(), QString());
        QCOMPARE(entree("hp", 0)->text(), QString("21"));
        QCOMPARE(max(1, 1)->text(), QString("2"));
        // Came from the file and was not retyped: loaded values survive the rebuilt grid too.
        QCOMPARE(max(0, 0)->text(), QString("2"));
        QVERIFY(fixe(0, 0)->isChecked());
        QCOMPARE(widget<QComboBox>("combo_supprimer_niveau")->currentText(), QString("6e"));
    }

    // The modify form reloads its entries when another level is chosen.
    void modifier_un_niveau_par_le_formulaire() {
        test::ecrire_fichier(appli() / "preferences_defaut.json", DEPARTEMENT);
        principale_ = std::make_unique<FenetrePrincipale>(nullptr, DossiersDemarrage{appli(), appli(), appli()});
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        fenetre_ = principale_->findChildren<FenetreContraintes*>().front();
        taper(entree("hp", 1), "20");

        QStringList vus;
        QTimer utilisateur;
        connect(&utilisateur, &QTimer::timeout, this, [&] {
            QWidget* modale = QApplication::activeModalWidget();
            if (modale == nullptr) return;
            if (auto* boite = qobject_cast<QMessageBox*>(modale)) {
                vus << boite->text();
                boite->accept();
                return;
            }
            // Acts on the form once: from its first entry on, vus is no longer empty.
            if (modale->objectName() != QLatin1String("formulaire") || !vus.isEmpty()) return;
            auto* liste = modale->findChild<QComboBox*>("champ_0");
            // Entry 0 is the list of levels; 1 to 4 are the name, the hours, the groups and the
            // maximum, as "6e|5.5|4|3" shows.
            auto texte = [modale](int i) {
                return modale->findChild<QLineEdit*>(QStringLiteral("champ_%1").arg(i))->text();
            };
            vus << liste->currentText() + "|" + texte(1) + "|" + texte(2) + "|" + texte(3) + "|" + texte(4);
            // Moves the list from 6e to 5e; the entries read next must already be those of 5e.
            QTest::keyClick(liste, Qt::Key_Down);
            vus << liste->currentText() + "|" + texte(1) + "|" + texte(2) + "|" + texte(3) + "|" + texte(4);
            auto* nom = modale->findChild<QLineEdit*>("champ_1");
            nom->selectAll();
            // Renames 5e alone; its hours, groups and maximum stay as loaded.
            QTest::keyClicks(nom, "5eme");
            cliquer_plus_tard(modale->findChild<QPushButton*>("btn_valider"));
        });
        utilisateur.start(20);
        QTest::mouseClick(widget<QPushButton>("btn_modifier_niveau"), Qt::LeftButton);
        // The form before and after the choice, then the box that confirms.
        QTRY_VERIFY(vus.size() == 3);
        utilisateur.stop();

        QCOMPARE(vus, QStringList({"6e|6e|5.5|4|3", "5e|5e|4.0|4|2", "Niveau modifié avec succès"}));
        QCOMPARE(widget<QLabel>("label_niveaux")->text(),
                 QString("6e (5.5h, 4 groupes) | 5eme (4.0h, 4 groupes) | 4e (4.0h, 4 groupes)"));
        // Bruno's hours, typed before the change, outlive it.
        QCOMPARE(entree("hp", 1)->text(), QString("20"));
        // Bruno's wish for the renamed level follows it.
        const auto radios = de_la_ligne<QWidget>("niveau_souhait", 1)->findChildren<QRadioButton*>();
        QCOMPARE(radios[2]->text(), QString("5eme"));
        QVERIFY(radios[2]->isChecked());
    }

    // "⚖️ Pondération": the form opens on the first level, loads the chosen
    // one, and the capped 1.1 on 4e shows in the levels line and the totals.
    void ponderation_d_un_niveau() {
        // The window's own dialogs, for the form.
        test::ecrire_fichier(appli() / "preferences_defaut.json", DEPARTEMENT);
        principale_ = std::make_unique<FenetrePrincipale>(nullptr, DossiersDemarrage{appli(), appli(), appli()});
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        fenetre_ = principale_->findChildren<FenetreContraintes*>().front();
        QStringList vus;
        QTimer utilisateur;
        connect(&utilisateur, &QTimer::timeout, this, [&] {
            QWidget* modale = QApplication::activeModalWidget();
            if (modale == nullptr) return;
            if (auto* boite = qobject_cast<QMessageBox*>(modale)) {
                vus << boite->text();
                boite->accept();
                return;
            }
            // As the first form read fills vus, later ticks leave the form alone.
            if (modale->objectName() != QLatin1String("formulaire") || !vus.isEmpty()) return;
            auto* liste = modale->findChild<QComboBox*>("champ_0");
            auto* plafond = modale->findChild<QComboBox*>("champ_2");
            auto* coefficient = modale->findChild<QLineEdit*>("champ_1");
            // 6e has no weighting: an empty coefficient and "non" for the cap.
            vus << liste->currentText() + "|" + coefficient->text() + "|" + plafond->currentText();
            // Two steps down: 6e, then 5e, then 4e.
            QTest::keyClick(liste, Qt::Key_Down);
            QTest::keyClick(liste, Qt::Key_Down);
            // The coefficient of 4e is empty, so there is nothing to select and replace first.
            QTest::keyClicks(coefficient, "1,1");
            QTest::keyClick(plafond, Qt::Key_Down);
            vus << liste->currentText() + "|" + coefficient->text() + "|" + plafond->currentText();
            cliquer_plus_tard(modale->findChild<QPushButton*>("btn_valider"));
        });
        utilisateur.start(20);
        QVERIFY(!widget<QPushButton>("btn_ponderation")->toolTip().isEmpty());
        QTest::mouseClick(widget<QPushButton>("btn_ponderation"), Qt::LeftButton);
        QTRY_VERIFY(vus.size() == 3);
        utilisateur.stop();

        QCOMPARE(vus, QStringList({"6e||non", "4e|1,1|oui", "Pondération enregistrée"}));
        QCOMPARE(widget<QLabel>("label_niveaux")->text(),
                 QString("6e (5.5h, 4 groupes) | 5e (4.0h, 4 groupes) | 4e (4.0h × 1.1, 10 h max, 4 groupes)"));
        // The upper figure: 4e has 4 x 4.0 = 16 h, and a tenth more on them adds 1.6 h to 54. The
        // unweighted total and its verdict stay the same.
        QCOMPARE(widget<QLabel>("label_total_heures")->text(),
                 QString("✅ Total heures : 54.0h (54.0 à 55.6h pondérées) (HP: 54.0h, max: 54.0h)"));
        const Niveau* n = fenetre_->modele().copie().niveau("4e");
        // The comma typed in the form has become the decimal 1.1 in the model, with the cap set.
        QVERIFY(n->ponderation() == (PonderationNiveau{Nombre::decimal(1.1), true}));
    }

    // The teacher removal list and its button, confirmed.
    void supprimer_un_enseignant() {
        ouvrir();
        taper(entree("hp", 0), "21");
        auto* liste = widget<QComboBox>("combo_supprimer_enseignant");
        liste->setFocus();
        // The list opens without a choice, so the first Down takes Alice and the second Bruno.
        QTest::keyClick(liste, Qt::Key_Down);
        QTest::keyClick(liste, Qt::Key_Down);
        QCOMPARE(liste->currentText(), QString("Bruno"));
        // The answer to the confirmation; without it the removal would have no "yes" to go on.
        dialogues_->reponses_question.push_back(true);
        QTest::mouseClick(widget<QPushButton>("btn_supprimer_enseignant"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().texte), QString("Enseignant 'Bruno' supprimé"));
        QCOMPARE(noms_des_lignes(), QStringList({"Alice", "Chloé"}));
        // Removing a teacher rebuilds the rows and keeps what was typed in the others.
        QCOMPARE(entree("hp", 0)->text(), QString("21"));
        QCOMPARE(widget<QLabel>("label_nb_enseignants")->text(), QString("(2 enseignants)"));
        QCOMPARE(liste->currentText(), QString("Alice"));
    }

    // The title shows unsaved work; each way out asks, and each answer does
    // what it says.
    void modifications_protegees() {
        FenetreContraintes& f = ouvrir();
        QCOMPARE(f.windowTitle(), QString("Saisie des contraintes"));
        taper(entree("hsa", 0), "2");
        // 17 + 2 makes 19 again, so the greatest total is still 54 h. The save asked for further
        // down is therefore not refused.
        taper(entree("hp", 0), "17");
        QCOMPARE(f.windowTitle(), QString("Saisie des contraintes *"));
        // How many times the question was asked so far; each way out must add one.
        auto demandes = [&] { return dialogues_->de_genre("enregistrer_modifications").size(); };

        // "Annuler" keeps the window and what was typed, whichever way out.
        dialogues_->reponses_enregistrement = {ReponseEnregistrement::annuler, ReponseEnregistrement::annuler,
                                               ReponseEnregistrement::annuler, ReponseEnregistrement::annuler};
        QTest::mouseClick(widget<QPushButton>("btn_charger"), Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>("btn_fermer"), Qt::LeftButton);
        // Refusing the close event is what keeps the window; close() then returns false.
        QVERIFY(!f.close());
        // Ctrl+Q quits from this window too, through the same question.
        principale_->show();
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(demandes(), std::size_t(4));
        QCOMPARE(q(dialogues_->dernier().texte), QString("Enregistrer les modifications ?"));
        // The question comes before the file chooser, which was never reached.
        QVERIFY(dialogues_->de_genre("ouvrir").empty());
        QVERIFY(!fenetre_.isNull() && f.isVisible());
        QCOMPARE(entree("hsa", 0)->text(), QString("2"));

        // "Enregistrer" writes the file, then goes on: here the close.
        dialogues_->reponses_enregistrement.push_back(ReponseEnregistrement::enregistrer);
        // With the save done, the same click goes on to close the window.
        QTest::mouseClick(widget<QPushButton>("btn_fermer"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->de_genre("information").back().titre), QString("Sauvegarde"));
        QVERIFY(QTest::qWaitFor([&] { return fenetre_.isNull(); }));
        const Preferences p = lire_preferences(appli() / "preferences_defaut.json");
        // Read back from the file itself, which proves that it was written and not just announced.
        QCOMPARE(q(p["enseignants"]["Alice"]["hsa"].get<std::string>()), QString("2"));

        // Saved: nothing to ask; "Ne pas enregistrer" opens the other file.
        FenetreContraintes& g = ouvrir_encore();
        // No star: the window opened again starts from values that match the file.
        QCOMPARE(g.windowTitle(), QString("Saisie des contraintes"));
        taper(entree("hsa", 1), "1");
        dialogues_->reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
        test::ecrire_fichier(racine_->chemin() / "autre.json", DEPARTEMENT);
        dialogues_->reponses_fichier.push_back(racine_->chemin() / "autre.json");
        widget<QAction>("action_ouvrir")->trigger();
        QCOMPARE(q(dialogues_->dernier().genre), QString("ouvrir"));
        // The value from the file, with the typed "1" dropped.
        QCOMPARE(entree("hsa", 1)->text(), QString("0.0"));
        QCOMPARE(g.windowTitle(), QString("Saisie des contraintes"));
        // Four cancelled, one saved, one not saved: no other step asked.
        QCOMPARE(demandes(), std::size_t(6));
    }

    // A save that does not happen (the totals refuse it) keeps the window.
    void enregistrer_refuse_garde_la_fenetre() {
        FenetreContraintes& f = ouvrir();
        // 40 + 19 + 16 = 75 h for 54 h of levels, so the save asked for in the answer is refused.
        taper(entree("hp", 0), "40");
        dialogues_->reponses_enregistrement.push_back(ReponseEnregistrement::enregistrer);
        // A refused save must stop the close as well, or the entries would be lost.
        QVERIFY(!f.close());
        QCOMPARE(q(dialogues_->dernier().titre), QString("Erreur"));
        QVERIFY(!fenetre_.isNull());
    }

    // Leaving the program with changes: the close button, then "❌ Quitter"
    // with the changes saved through the prompt, which the file then holds.
    void quitter_enregistre() {
        ouvrir();
        taper(max(1, 1), "1");
        // The main window's close button asks too; "Annuler" keeps it open.
        dialogues_->reponses_enregistrement.push_back(ReponseEnregistrement::annuler);
        // The main window answers for its constraint windows: with "Annuler" chosen, neither
        // closes.
        QVERIFY(!principale_->close());
        QCOMPARE(q(dialogues_->dernier().genre), QString("enregistrer_modifications"));
        dialogues_->reponses_enregistrement.push_back(ReponseEnregistrement::enregistrer);
        // Called directly: quitting saves through the prompt first.
        principale_->findChild<QPushButton*>("btn_quitter")->click();
        const Preferences p = lire_preferences(appli() / "preferences_defaut.json");
        QCOMPARE(q(p["enseignants"]["Bruno"]["niveaux"]["5e"]["max"].get<std::string>()), QString("1"));
        // The star is gone, so the window knows that its entries are saved.
        QCOMPARE(fenetre_->windowTitle(), QString("Saisie des contraintes"));
    }

    // Search, adjust, search again: the entries of a search come back in the
    // next window, and the end box opens the results.
    void entrees_gardees_apres_recherche() {
        const std::string livre =
            test::lire_fichier(fs::path(ORVANEL_TESTS_DIR) / "../../data/preferences_defaut.json");
        ouvrir(livre);
        taper(max(4, 2), "2");  // Nadia Kerbrat, 4e
        // Typed with a comma and one decimal, to see the text itself come back and not a number
        // formatted anew.
        taper(entree("hp", 6), "15,0");
        // The end box is answered with its action, which opens the results.
        dialogues_->reponses_action.push_back(true);
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().titre), QString("Recherche terminée"));
        QCOMPARE(q(dialogues_->dernier().action), QString("📊 Voir les résultats"));
        QVERIFY(QTest::qWaitFor([&] { return fenetre_.isNull(); }));
        auto* resultats = principale_->findChild<FenetreResultats*>();
        QVERIFY(resultats != nullptr && resultats->isVisible());
        // Closed so that the work goes on from the constraint window.
        resultats->close();

        FenetreContraintes& f = ouvrir_encore();
        QCOMPARE(max(4, 2)->text(), QString("2"));
        QCOMPARE(entree("hp", 6)->text(), QString("15,0"));
        // A search saves nothing: the changes come back still marked as unsaved.
        QCOMPARE(f.windowTitle(), QString("Saisie des contraintes *"));
        // Changed again, so the entries kept must be those of the latest search, not of the first.
        taper(max(4, 2), "1");
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QVERIFY(q(dialogues_->dernier().texte).contains("solution(s) trouvée(s) !"));
        QVERIFY(QTest::qWaitFor([&] { return fenetre_.isNull(); }));
        ouvrir_encore();
        QCOMPARE(max(4, 2)->text(), QString("1"));

        // A file loaded from the main window replaces them.
        dialogues_->reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
        // The entries are still unsaved, so this close asks; the answer was queued just before.
        fenetre_->close();
        QVERIFY(QTest::qWaitFor([&] { return fenetre_.isNull(); }));
        dialogues_->reponses_fichier.push_back(appli() / "preferences_defaut.json");
        principale_->findChild<QPushButton*>("btn_charger")->click();
        ouvrir_encore();
        // Empty as in the file: the load dropped the entries that the searches had kept.
        QCOMPARE(max(4, 2)->text(), QString());
    }

    // Real boxes: each one belongs to the window that raised it.
    void boites_sur_leur_fenetre() {
        test::ecrire_fichier(appli() / "preferences_defaut.json",
                             test::lire_fichier(fs::path(ORVANEL_TESTS_DIR) / "../../data/preferences_defaut.json"));
        // Null dialogs, so real boxes open and have a parent to look at.
        principale_ = std::make_unique<FenetrePrincipale>(nullptr, DossiersDemarrage{appli(), appli(), appli()});
        principale_->show();
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        fenetre_ = principale_->findChildren<FenetreContraintes*>().front();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre_));
        const QWidget* contraintes = fenetre_.data();  // compared only: it closes on the way

        QList<QPair<QString, QWidget*>> vues;
        QTimer utilisateur;
        // Answers each box that comes up and notes its title and its parent.
        connect(&utilisateur, &QTimer::timeout, this, [&] {
            auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (boite == nullptr) return;
            vues << qMakePair(boite->windowTitle(), boite->parentWidget());
            // The end of the search: "📊 Voir les résultats"; else OK.
            auto* action = boite->findChild<QPushButton*>("btn_action");
            (action != nullptr ? action : boite->button(QMessageBox::Ok))->click();
        });
        utilisateur.start(20);
        widget<QAction>("action_a_propos")->trigger();
        // Returns after the end box was answered with "Voir les résultats", which opens the
        // results.
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QTRY_VERIFY(principale_->findChild<FenetreResultats*>() != nullptr);
        auto* resultats = principale_->findChild<FenetreResultats*>();
        QTRY_VERIFY(resultats->isVisible());
        // Solutions are numbered from 1, so 0 is refused with a box, this time raised by the
        // results window.
        resultats->findChild<QLineEdit*>("entry_index")->setText("0");
        resultats->findChild<QPushButton*>("btn_aller")->click();
        // The about box, the end of the search and the refused number.
        QTRY_COMPARE(vues.size(), 3);
        utilisateur.stop();
        QCOMPARE(vues[0].first, QString("À propos"));
        QCOMPARE(vues[1].first, QString("Recherche terminée"));
        // Addresses compared and nothing read through them: the constraint window may be gone by
        // now.
        QVERIFY(vues[0].second == contraintes);
        QVERIFY(vues[1].second == contraintes);
        QCOMPARE(vues[2].first, QString("Attention"));
        QCOMPARE(vues[2].second, static_cast<QWidget*>(resultats));
    }

    // A cell that does not read as its kind is marked as it is typed, the
    // status line says where, and the launch puts the focus on the cell it refuses.
    void cellules_marquees() {
        // One bad text for one cell of Alice's row, with the status line it must give. niveau is
        // the level's index for a maximum, or -1 for a column that each teacher has once.
        struct Cas {
            const char* colonne;
            int niveau;
            const char* texte;
            const char* statut;
        };
        // Red cases are values that cannot be used; the orange ones are replaced by the global
        // maximum and do not block.
        const Cas cas[] = {
            {"hp", -1, "abc", "❌ Alice, HP : « abc » n'est pas un nombre"},
            {"hp", -1, "-5", "❌ Alice, HP : le nombre doit être positif ou nul"},
            {"hsa", -1, "1e400", "❌ Alice, HSA : « 1e400 » est hors de portée"},
            {"bloc1", -1, "nan", "❌ Alice, 1er bloc : « nan » n'est pas un nombre"},
            {"max", 1, "abc", "❌ Alice, max 5e : « abc » n'est pas un nombre entier"},
            {"max", 2, "-1", "❌ Alice, max 4e : le maximum doit être positif ou nul"},
            {"nb_niveaux_max", -1, "1",
             "⚠️ Alice, Nb niveaux max : 1 n'est pas entre 2 et 3 : le maximum global (3) sera utilisé pour cet "
             "enseignant"},
            {"nb_niveaux_max", -1, "x",
             "⚠️ Alice, Nb niveaux max : « x » n'est pas un nombre entier : le maximum global (3) sera utilisé "
             "pour "
             "cet enseignant"},
        };
        FenetreContraintes& f = ouvrir();
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        for (const Cas& c : cas) {
            QLineEdit* cellule = c.niveau < 0 ? entree(c.colonne, 0) : max(0, c.niveau);
            // Kept to put the cell right afterwards, so each case starts with no other mark in the
            // row.
            const QString avant = cellule->text();
            taper(cellule, c.texte);
            QCOMPARE(statut(), QString(c.statut));
            // The cell's colour follows the sign of the status line: red for "❌", orange for the
            // warning.
            const QString rouge_ou_orange = QString(c.statut).startsWith("❌") ? "#d00000" : "#ff8c00";
            QVERIFY2(cellule->styleSheet().contains(rouge_ou_orange), c.texte);
            // The tooltip starts with the column's name. "HP : « abc » n'est pas un nombre"
            // without its first part must be the end of the status line.
            QVERIFY(QString(c.statut).endsWith(cellule->toolTip().section(" : ", 1)));
            taper(cellule, avant);
            QVERIFY(cellule->styleSheet().isEmpty());
            // Back to what the column means (the first row's cells say it).
            QCOMPARE(cellule->toolTip(), cellule->property("aide").toString());
        }
        // All marks gone, the line shows the hours again.
        QCOMPARE(statut(), QString("Alice: ✅ 11.0/19.0h"));

        // The launch keeps its own message and gives the focus to the cell.
        taper(max(1, 0), "-2");
        // Moves the focus away first, so that its return to the cell can only come from the
        // launch.
        widget<QLineEdit>("var_etablissement")->setFocus();
        QTest::mouseClick(widget<QPushButton>("btn_lancer"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().texte), QString("Pour Bruno - 6e : max doit être >= 0"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(max(1, 0)));
    }

    // With the keyboard focus in the second block, typing is left as typed;
    // leaving the entry completes it.
    void deuxieme_bloc_tape() {
        FenetreContraintes& f = ouvrir();
        f.show();
        // The active window is what makes the difference with blocs_sans_echo: the second block
        // now really holds the keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        taper(entree("bloc1", 0), "10");
        QLineEdit* bloc2 = entree("bloc2", 0);
        QCOMPARE(bloc2->text(), QString("9.0"));
        taper(bloc2, "7.5");
        // 10 + 7.5 falls short of 19, yet nothing is added while the user may still be typing.
        QCOMPARE(bloc2->text(), QString("7.5"));
        QTest::keyClick(bloc2, Qt::Key_Tab);
        // Leaving the entry marks it, as 17.5 h do not make 19.
        QCOMPARE(bloc2->text(), QString("7.5 ⚠️"));
        taper(bloc2, "9");
        // 10 + 9 = 19: the right complement stays as typed and is not rewritten as "9.0".
        QCOMPARE(bloc2->text(), QString("9"));
        QTest::keyClick(bloc2, Qt::Key_Tab);
        QCOMPARE(bloc2->text(), QString("9"));
        // A change of the first block still completes the second at once.
        taper(entree("bloc1", 0), "11");
        // 19 - 11 = 8.0, written over the "9" typed before because the focus is now in the first
        // block.
        QCOMPARE(bloc2->text(), QString("8.0"));
    }

    void aucun_niveau() {
        // A teacher but no level: the window must open and say so.
        ouvrir(R"({"niveaux": [], "enseignants_liste": ["A"], "enseignants": {"A": {"hp": "18", "hsa": "0"}}})");
        QLabel* vide = widget<QLabel>("label_aucun_niveau");
        QCOMPARE(vide->text(), QString("Aucun niveau défini. Veuillez ajouter des niveaux."));
        QCOMPARE(widget<QLabel>("label_niveaux")->text(), QString("(aucun niveau défini)"));
        // Without levels there is no row at all, not even the teacher's hours.
        QVERIFY(widget<QWidget>("grille")->findChildren<QLineEdit*>().isEmpty());
    }

    // Each titled frame has room for its whole title, emoji included.
    void titres_entiers() {
        FenetreContraintes& f = ouvrir();
        f.show();
        principale_->show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QList<QGroupBox*> cadres = f.findChildren<QGroupBox*>();
        // The constraint window is itself a child of the main one, so its frames turn up here too;
        // the test on window() keeps them from being counted twice.
        for (QGroupBox* cadre : principale_->findChildren<QGroupBox*>())
            if (cadre->window() == principale_.get()) cadres << cadre;
        // Three frames in the constraint window and two in the main one.
        QCOMPARE(cadres.size(), 5);
        for (QGroupBox* cadre : cadres) {
            // Asks the style where it draws the title, with the option that a group box would give
            // it.
            QStyleOptionGroupBox option;
            option.initFrom(cadre);
            option.text = cadre->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect etiquette =
                cadre->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, cadre);
            // A text layout measures the line as it is drawn, with the fonts that supply the
            // emoji.
            QTextLayout mise_en_page(cadre->title(), cadre->font());
            mise_en_page.beginLayout();
            QTextLine ligne = mise_en_page.createLine();
            mise_en_page.endLayout();
            // Rounded up, since the style's rectangle is in whole pixels.
            QVERIFY2(etiquette.width() >= std::ceil(ligne.naturalTextWidth()), qPrintable(cadre->title()));
        }
    }
};

// Creates the QApplication that the widgets need and runs the private slots, with init() and
// cleanup() around each test.
QTEST_MAIN(TestFenetreContraintes)
#include "test_fenetre_contraintes.moc"
