// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The windows on a small laptop screen (1024 x 700, see the CMake file):
// each opens centred inside the screen, and every button of its bottom row
// can be clicked without moving the window.

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>

#include "banc_fenetres.h"
#include "interface/briques.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_resultats.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"

using namespace orvanel;

namespace {

// Nine levels and 16 teachers, a lycée; the two first levels have one group
// each and the others none, so that the search is quick.
std::string lycee() {
    Preferences p = Preferences::object();
    Preferences niveaux = Preferences::array();
    for (int i = 0; i < 9; ++i)
        niveaux.push_back({{"nom", "Tle Experte " + std::to_string(i + 1)},
                           {"heures", 9.0},
                           {"groupes", i < 2 ? 1 : 0},
                           {"max_par_enseignant", 3}});
    p["niveaux"] = niveaux;
    Preferences liste = Preferences::array();
    Preferences enseignants = Preferences::object();
    for (int i = 0; i < 16; ++i) {
        const std::string nom = "Enseignante " + std::to_string(i + 1);
        liste.push_back(nom);
        enseignants[nom] = {{"hp", i < 2 ? "9" : "0"}, {"hsa", "0"}};
    }
    p["enseignants_liste"] = liste;
    p["enseignants"] = enseignants;
    return p.dump();
}

// Whether the whole of w lies inside its window and inside the screen.
bool atteignable(const QWidget& w) {
    const QWidget& fenetre = *w.window();
    const QRect dans_fenetre(w.mapTo(&fenetre, QPoint(0, 0)), w.size());
    const QRect dans_ecran(w.mapToGlobal(QPoint(0, 0)), w.size());
    return w.isVisible() && fenetre.rect().contains(dans_fenetre) &&
           fenetre.screen()->availableGeometry().contains(dans_ecran);
}

// A window at the given size, centred across the screen. (The offscreen
// platform moves a window by its 2-pixel frame once shown.)
bool centree(const QWidget& fenetre, QSize taille) {
    const QRect ecran = fenetre.screen()->availableGeometry();
    return fenetre.size() == taille && std::abs(fenetre.geometry().center().x() - ecran.center().x()) <= 2 &&
           fenetre.geometry().top() >= ecran.top();
}

QString decrire(const QWidget& fenetre) {
    const QRect g = fenetre.geometry();
    return QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

}  // namespace

class TestEcrans : public QObject, public test::BancFenetres {
    Q_OBJECT

private slots:
    void init() { preparer(); }
    void cleanup() { nettoyer(); }

    void ecran_de_test() { QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1024, 700)); }

    // Each window at its preferred size cut to the screen, centred; the
    // bottom buttons all in sight.
    void fenetres_dans_l_ecran() {
        FenetrePrincipale& principale = demarrer_sur(lycee());
        principale.show();
        QVERIFY(QTest::qWaitForWindowExposed(&principale));
        QVERIFY2(centree(principale, QSize(1000, 700)), qPrintable(decrire(principale)));
        for (const char* nom : {"btn_contraintes", "btn_resultats", "btn_charger", "btn_quitter"})
            QVERIFY2(atteignable(*test::enfant<QPushButton>(&principale, nom)), nom);
        // Nine levels: the "Total" row shows below them, inside the table.
        auto* niveaux = test::enfant<QTreeWidget>(&principale, "tree_niveaux");
        QTreeWidgetItem* total = niveaux->topLevelItem(niveaux->topLevelItemCount() - 1);
        QCOMPARE(total->text(0), QString("Total"));
        QVERIFY(niveaux->viewport()->rect().contains(niveaux->visualItemRect(total)));

        QTest::mouseClick(test::enfant<QPushButton>(&principale, "btn_contraintes"), Qt::LeftButton);
        auto* contraintes = principale.findChild<FenetreContraintes*>();
        QVERIFY(QTest::qWaitForWindowExposed(contraintes));
        QVERIFY2(centree(*contraintes, QSize(1024, 700)), qPrintable(decrire(*contraintes)));
        for (const char* nom : {"btn_sauvegarder", "btn_charger", "btn_reinitialiser", "btn_fermer", "btn_lancer"})
            QVERIFY2(atteignable(*test::enfant<QPushButton>(contraintes, nom)), nom);
        delete contraintes;

        {
            ModeleContraintes saisie(principale.modele(), *dialogues_);
            saisie.lancer_recherche();
        }
        QCOMPARE(QString::fromStdString(dialogues_->dernier().titre), QString("Recherche terminée"));
        QTest::mouseClick(test::enfant<QPushButton>(&principale, "btn_resultats"), Qt::LeftButton);
        auto* resultats = principale.findChild<FenetreResultats*>();
        QVERIFY(QTest::qWaitForWindowExposed(resultats));
        QVERIFY2(centree(*resultats, QSize(1024, 650)), qPrintable(decrire(*resultats)));
        for (const char* nom :
             {"btn_export_txt", "btn_export_csv", "btn_export_csv_fr", "btn_copier", "btn_proposition", "btn_fermer"})
            QVERIFY2(atteignable(*test::enfant<QPushButton>(resultats, nom)), nom);
        // No level heading is cut: each column is as wide as its heading asks.
        auto* table = test::enfant<QTreeWidget>(resultats, "tree");
        for (int c = 1; c < table->columnCount() - 2; ++c)
            QVERIFY(table->header()->sectionSize(c) >= table->header()->sectionSizeHint(c));
    }

    // Half the screen: the minimum sizes still fit, the bottom rows go on
    // to more lines rather than lose a button.
    void fenetres_retrecies() {
        FenetrePrincipale& principale = demarrer_sur(lycee());
        principale.show();
        QVERIFY(QTest::qWaitForWindowExposed(&principale));
        principale.resize(principale.minimumSize());
        QTest::qWait(20);
        for (const char* nom : {"btn_contraintes", "btn_resultats", "btn_charger", "btn_quitter"})
            QVERIFY2(atteignable(*test::enfant<QPushButton>(&principale, nom)), nom);

        QTest::mouseClick(test::enfant<QPushButton>(&principale, "btn_contraintes"), Qt::LeftButton);
        auto* contraintes = principale.findChild<FenetreContraintes*>();
        QVERIFY(QTest::qWaitForWindowExposed(contraintes));
        contraintes->resize(contraintes->minimumSize());
        QTest::qWait(20);
        QCOMPARE(contraintes->size(), QSize(640, 440));
        for (const char* nom : {"btn_sauvegarder", "btn_charger", "btn_reinitialiser", "btn_fermer", "btn_lancer"})
            QVERIFY2(atteignable(*test::enfant<QPushButton>(contraintes, nom)), nom);
    }

    // The contrast ratios that accessibility guides give, and colours made readable.
    void contrastes() {
        QCOMPARE(contraste(Qt::black, Qt::white), 21.0);
        QCOMPARE(contraste(Qt::white, Qt::white), 1.0);
        // #767676 is the lightest grey readable on white; #777777 just fails.
        QVERIFY(contraste(QColor(0x76, 0x76, 0x76), Qt::white) >= 4.5);
        QVERIFY(contraste(QColor(0x77, 0x77, 0x77), Qt::white) < 4.5);
        // Orange on light grey is 2.0:1; red on white 4.0:1.
        QVERIFY(std::abs(contraste(QColor(255, 140, 0), QColor(0xef, 0xef, 0xef)) - 2.0) < 0.1);
        QVERIFY(std::abs(contraste(Qt::red, Qt::white) - 4.0) < 0.01);
        for (const QColor& fond : {QColor(Qt::white), QColor(0xef, 0xef, 0xef), QColor(0x35, 0x35, 0x35)}) {
            for (const QColor& voulue : {QColor(255, 140, 0), QColor(Qt::red), QColor(0, 128, 0), QColor(Qt::gray)}) {
                const QColor c = lisible_sur(voulue, fond);
                QVERIFY2(contraste(c, fond) >= 4.5, qPrintable(c.name() + " sur " + fond.name()));
                if (voulue.hslSaturation() > 0) QVERIFY(std::abs(c.hslHue() - voulue.hslHue()) <= 3);
            }
        }
        // A colour readable already stays as it is.
        QCOMPARE(lisible_sur(QColor(0, 100, 0), Qt::white), QColor(0, 100, 0));
    }
};

QTEST_MAIN(TestEcrans)
#include "test_ecrans.moc"
