// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The « ✨ Vœux et critères… » dialog of the constraint window as a user
// meets it, and its save; on a small laptop's screen, with 16 teachers and
// 10 levels. The ranked results are tested with the results window.

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include "banc_fenetres.h"
#include "departement_seize_sur_dix.h"
#include "dialogues_scriptes.h"
#include "interface/dialogue_voeux.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "jeu_temporaire.h"
#include "preferences/fichier_preferences.h"

using namespace orvanel;
namespace fs = std::filesystem;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

class TestVoeux : public QObject, public test::BancFenetres {
    Q_OBJECT

private:
    fs::path fichier() const { return appli() / "preferences_defaut.json"; }

    FenetreContraintes* contraintes() {
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_contraintes"), Qt::LeftButton);
        const auto fenetres = principale_->findChildren<FenetreContraintes*>();
        if (fenetres.size() != 1) qFatal("une fenêtre de contraintes attendue");
        return fenetres.front();
    }

    static DialogueVoeux* ouvrir_dialogue(FenetreContraintes* f) {
        QTest::mouseClick(test::enfant<QPushButton>(f, "btn_voeux"), Qt::LeftButton);
        // A closed dialog lingers until its deferred deletion.
        for (DialogueVoeux* d : f->findChildren<DialogueVoeux*>())
            if (d->isVisible()) return d;
        qFatal("dialogue des vœux absent");
    }

    static void cliquer_case(QTableWidget* table, int ligne, int colonne) {
        const QRect r = table->visualRect(table->model()->index(ligne, colonne));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, r.center());
    }

    // The first two rows of the wishes' table as the marks of their first three cells.
    static QStringList marques(const QTableWidget* table) {
        QStringList lignes;
        for (int i = 0; i < 2; ++i) {
            QString l;
            for (int j = 0; j < 3; ++j) l += table->item(i, j)->text();
            lignes << l;
        }
        return lignes;
    }

private slots:
    void init() { preparer(); }
    void cleanup() { nettoyer(); }

    // Clicks cycle the cells, a heading its whole line; the weights and the
    // switch; validated, the edits mark the window, the save writes them,
    // and the file read again shows them in a new window.
    void le_dialogue_edite_et_sauvegarde() {
        demarrer_sur(test::seize_sur_dix(false).dump());
        FenetreContraintes* f = contraintes();
        QCOMPARE(f->windowTitle(), QString("Saisie des contraintes"));
        DialogueVoeux* d = ouvrir_dialogue(f);
        auto* table = test::enfant<QTableWidget>(d, "table_voeux");
        QCOMPARE(table->verticalHeaderItem(1)->text(), QString("Julien Perrichon"));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QString("4e"));
        QCOMPARE(marques(table), QStringList({"···", "···"}));
        QCOMPARE(table->item(15, 9)->text(), QString("·"));

        cliquer_case(table, 0, 1);
        cliquer_case(table, 0, 2);
        cliquer_case(table, 0, 2);
        QCOMPARE(marques(table), QStringList({"·✔✗", "···"}));
        QCOMPARE(table->item(0, 1)->toolTip(), QString("Anne Castagnet, 5e : souhaité"));
        // Wished and avoided cells are told apart by their colour too.
        QVERIFY(table->item(0, 1)->background().color() != table->item(0, 2)->background().color());
        QVERIFY(table->item(0, 0)->background().color() != table->item(0, 1)->background().color());
        QTest::mouseClick(table->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(5, table->verticalHeader()->sectionViewportPosition(1) + 5));
        QCOMPARE(marques(table), QStringList({"·✔✗", "✔✔✔"}));
        // The keyboard: - avoids the current cell.
        table->setFocus();
        table->setCurrentCell(1, 0);
        QTest::keyClick(table, Qt::Key_Minus);
        QCOMPARE(marques(table), QStringList({"·✔✗", "✗✔✔"}));

        test::enfant<QSpinBox>(d, "poids_0")->setValue(2);
        test::enfant<QSpinBox>(d, "poids_2")->setValue(9);
        QCOMPARE(test::enfant<QSpinBox>(d, "poids_2")->value(), POIDS_MAX);
        test::enfant<QCheckBox>(d, "case_equite")->setChecked(true);
        QCOMPARE(test::enfant<QLabel>(d, "label_resume")->text(),
                 QString("12 vœux exprimés (10 souhaités, 2 à éviter) · critères : Vœux 2, Moins de niveaux 5 · le "
                         "moins bien servi d'abord"));
        QTest::mouseClick(test::enfant<QPushButton>(d, "btn_valider"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(f->windowTitle(), QString("Saisie des contraintes *"));
        const Criteres voulus = f->modele().copie().criteres;
        QCOMPARE(voulus.voeu("Julien Perrichon", "6e"), Voeu::a_eviter);
        QCOMPARE(voulus.voeu("Julien Perrichon", "BTS 1"), Voeu::souhaite);
        QCOMPARE(voulus.poids, (PoidsCriteres{2, 0, 5, 0}));

        // Cancelled, the dialog changes nothing.
        DialogueVoeux* annule = ouvrir_dialogue(f);
        QCOMPARE(marques(test::enfant<QTableWidget>(annule, "table_voeux")), QStringList({"·✔✗", "✗✔✔"}));
        cliquer_case(test::enfant<QTableWidget>(annule, "table_voeux"), 0, 0);
        QTest::mouseClick(test::enfant<QPushButton>(annule, "btn_annuler"), Qt::LeftButton);
        QCOMPARE(f->modele().copie().criteres, voulus);

        QTest::mouseClick(test::enfant<QPushButton>(f, "btn_sauvegarder"), Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().titre), QString("Sauvegarde"));
        QCOMPARE(f->windowTitle(), QString("Saisie des contraintes"));
        const Preferences p = lire_preferences(fichier());
        QCOMPARE(q(p["voeux"]["Anne Castagnet"].dump()), QString(R"({"5e":"souhaité","4e":"à éviter"})"));
        QVERIFY(lire_criteres(p) == voulus);
        QCOMPARE(p["criteres"]["moins_bien_servi_d_abord"].get<bool>(), true);

        // Read again from the file, into a new window.
        QTest::mouseClick(test::enfant<QPushButton>(f, "btn_fermer"), Qt::LeftButton);
        QTRY_VERIFY(principale_->findChildren<FenetreContraintes*>().isEmpty());
        principale_->modele().charger_fichier(fichier());
        FenetreContraintes* relue = contraintes();
        DialogueVoeux* d2 = ouvrir_dialogue(relue);
        QCOMPARE(marques(test::enfant<QTableWidget>(d2, "table_voeux")), QStringList({"·✔✗", "✗✔✔"}));
        QCOMPARE(test::enfant<QSpinBox>(d2, "poids_2")->value(), 5);
        QVERIFY(test::enfant<QCheckBox>(d2, "case_equite")->isChecked());
    }

    // 16 teachers and 10 levels on a 1024 x 700 screen: the dialog fits,
    // every level's heading is whole, and the table scrolls to its last cell.
    void seize_sur_dix_tient_dans_l_ecran() {
        demarrer_sur(test::seize_sur_dix(true).dump());
        FenetreContraintes* f = contraintes();
        DialogueVoeux* d = ouvrir_dialogue(f);
        const QRect ecran = d->screen()->availableGeometry();
        QVERIFY2(d->width() <= ecran.width() && d->height() <= ecran.height(),
                 qPrintable(QString("%1 x %2").arg(d->width()).arg(d->height())));
        auto* table = test::enfant<QTableWidget>(d, "table_voeux");
        QCOMPARE(table->rowCount(), 16);
        QCOMPARE(table->columnCount(), 10);
        QVERIFY(table->height() >= 4 * table->rowHeight(0));
        for (int j = 0; j < 10; ++j)
            QVERIFY2(table->columnWidth(j) >= table->horizontalHeader()->sectionSizeHint(j),
                     qPrintable(QString::number(j)));
        table->scrollToItem(table->item(15, 9));
        const QRect derniere = table->visualItemRect(table->item(15, 9));
        QVERIFY(table->viewport()->rect().contains(derniere.center()));
        QCOMPARE(table->item(15, 9)->text(), QString("✗"));
        cliquer_case(table, 15, 9);
        QCOMPARE(table->item(15, 9)->text(), QString("·"));
        for (const char* nom : {"btn_valider", "btn_annuler", "case_equite", "poids_3"}) {
            auto* w = test::enfant<QWidget>(d, nom);
            QVERIFY2(d->rect().contains(QRect(w->mapTo(d, QPoint(0, 0)), w->size())), nom);
        }
    }
};

QTEST_MAIN(TestVoeux)
#include "test_voeux.moc"
