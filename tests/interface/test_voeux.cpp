// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Wishes and criteria as a user meets them: the « ✨ Vœux et critères… »
// dialog of the constraint window and its save, the results window best
// first, and « ⭐ Retenir cette répartition ». On a small laptop's screen.

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include "banc_fenetres.h"
#include "dialogues_scriptes.h"
#include "interface/dialogue_voeux.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_resultats.h"
#include "jeu_temporaire.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"

using namespace orvanel;
namespace fs = std::filesystem;

namespace {

// A takes 2 groups of 6e and two more of 5e or 4e: three solutions, and the
// more 5e the better once A wishes it.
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

// The same with A wishing 5e and avoiding 4e, weighted.
std::string avec_voeux() {
    Preferences p = Preferences::parse(DEPARTEMENT);
    p["voeux"] = Preferences::parse(R"({"A": {"5e": "souhaité", "4e": "à éviter"}})");
    p["criteres"] = Preferences::parse(
        R"({"voeux": 1, "hsa": 0, "niveaux": 0, "continuite": 0, "moins_bien_servi_d_abord": false})");
    return p.dump();
}

// n teachers, m levels, names long enough to be read.
std::string grand_departement(int n, int m) {
    Preferences p = Preferences::object();
    Preferences niveaux = Preferences::array();
    for (int i = 0; i < m; ++i)
        niveaux.push_back(
            {{"nom", "Niveau " + std::to_string(i + 1)}, {"heures", 4.0}, {"groupes", 3}, {"max_par_enseignant", 3}});
    p["niveaux"] = niveaux;
    Preferences liste = Preferences::array();
    Preferences enseignants = Preferences::object();
    for (int i = 0; i < n; ++i) {
        const std::string nom = "Enseignant " + std::to_string(i + 1);
        liste.push_back(nom);
        enseignants[nom] = {{"hp", "18"}, {"hsa", "2"}};
    }
    p["enseignants_liste"] = liste;
    p["enseignants"] = enseignants;
    return p.dump();
}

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

    // Each row of the wishes' table as its marks.
    static QStringList marques(const QTableWidget* table) {
        QStringList lignes;
        for (int i = 0; i < table->rowCount(); ++i) {
            QString l;
            for (int j = 0; j < table->columnCount(); ++j) l += table->item(i, j)->text();
            lignes << l;
        }
        return lignes;
    }

    // The search as the constraint window launches it, then "📊 Voir les résultats".
    FenetreResultats* resultats(const std::string& departement) {
        demarrer_sur(departement);
        {
            ModeleContraintes saisie(principale_->modele(), *dialogues_);
            saisie.lancer_recherche();
        }
        if (dialogues_->dernier().titre != "Recherche terminée")
            qFatal("recherche : %s", dialogues_->dernier().texte.c_str());
        dialogues_->appels.clear();
        QTest::mouseClick(principale_->findChild<QPushButton*>("btn_resultats"), Qt::LeftButton);
        auto* fenetre = principale_->findChild<FenetreResultats*>();
        if (fenetre == nullptr) qFatal("fenêtre des résultats absente");
        return fenetre;
    }

private slots:
    void init() { preparer(); }
    void cleanup() { nettoyer(); }

    // Clicks cycle the cells, a heading its whole line; the weights and the
    // switch; validated, the edits mark the window, the save writes them,
    // and the file read again shows them in a new window.
    void le_dialogue_edite_et_sauvegarde() {
        demarrer_sur(DEPARTEMENT);
        FenetreContraintes* f = contraintes();
        QCOMPARE(f->windowTitle(), QString("Saisie des contraintes"));
        DialogueVoeux* d = ouvrir_dialogue(f);
        auto* table = test::enfant<QTableWidget>(d, "table_voeux");
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->verticalHeaderItem(1)->text(), QString("B"));
        QCOMPARE(table->horizontalHeaderItem(2)->text(), QString("4e"));
        QCOMPARE(marques(table), QStringList({"···", "···"}));

        cliquer_case(table, 0, 1);
        cliquer_case(table, 0, 2);
        cliquer_case(table, 0, 2);
        QCOMPARE(marques(table), QStringList({"·✔✗", "···"}));
        QCOMPARE(table->item(0, 1)->toolTip(), QString("A, 5e : souhaité"));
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
                 QString("5 vœux exprimés (3 souhaités, 2 à éviter) · critères : Vœux 2, Moins de niveaux 5 · le "
                         "moins bien servi d'abord"));
        QTest::mouseClick(test::enfant<QPushButton>(d, "btn_valider"), Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(f->windowTitle(), QString("Saisie des contraintes *"));
        const Criteres voulus = f->modele().copie().criteres;
        QCOMPARE(voulus.voeu("B", "6e"), Voeu::a_eviter);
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
        QCOMPARE(
            q(p["voeux"].dump()),
            QString(
                R"({"A":{"5e":"souhaité","4e":"à éviter"},"B":{"6e":"à éviter","5e":"souhaité","4e":"souhaité"}})"));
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
        demarrer_sur(grand_departement(16, 10));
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
        cliquer_case(table, 15, 9);
        QCOMPARE(table->item(15, 9)->text(), QString("✔"));
        for (const char* nom : {"btn_valider", "btn_annuler", "case_equite", "poids_3"}) {
            auto* w = test::enfant<QWidget>(d, nom);
            QVERIFY2(d->rect().contains(QRect(w->mapTo(d, QPoint(0, 0)), w->size())), nom);
        }
    }

    // With criteria, the ranking comes from a worker thread: best first, the
    // header, each solution's score and A's wishes; the order switches back.
    void les_resultats_changent_d_ordre() {
        FenetreResultats* f = resultats(avec_voeux());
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
        QVERIFY2(l.at(0).startsWith("A|2|2|0|") && l.at(0).endsWith("|✔ 5e, ✔ 4e"), qPrintable(l.at(0)));
        QVERIFY2(l.at(1).endsWith("|"), qPrintable(l.at(1)));
        QTest::mouseClick(test::enfant<QPushButton>(f, "btn_dernier"), Qt::LeftButton);
        QCOMPARE(test::enfant<QLabel>(f, "label_score")->text(), QString("Score -2"));
        QVERIFY(test::lignes_de(*tree).at(0).endsWith("|✗ 5e, ✗ 4e"));

        ordre->setCurrentIndex(1);
        emit ordre->activated(1);
        QCOMPARE(f->modele().ordre(), OrdreResultats::recherche);
        QCOMPARE(test::enfant<QLineEdit>(f, "entry_index")->text(), QString("1"));
        const Affectation a = f->modele().solutions()[0].at("A");
        QVERIFY(test::lignes_de(*tree).at(0).startsWith(
            QString("A|2|%1|%2|").arg(groupes_de(a, "5e")).arg(groupes_de(a, "4e"))));
        QVERIFY(test::enfant<QLabel>(f, "label_score")->text().startsWith("Score "));
        ordre->setCurrentIndex(0);
        emit ordre->activated(0);
        QCOMPARE(test::enfant<QLabel>(f, "label_score")->text(), QString("Score 2"));
    }

    void sans_critere_ni_ordre_ni_colonne() {
        FenetreResultats* f = resultats(DEPARTEMENT);
        QVERIFY(test::enfant<QWidget>(f, "rangee_classement")->isHidden());
        QVERIFY(!f->classement_pret());
        QCOMPARE(test::enfant<QTreeWidget>(f, "tree")->columnCount(), 6);
    }

    // « ⭐ Retenir cette répartition » writes the shown allocation into the
    // department's file and marks it; another one is asked before.
    void retenir_la_repartition() {
        FenetreResultats* f = resultats(avec_voeux());
        QTRY_VERIFY(f->classement_pret());
        auto* retenir = test::enfant<QPushButton>(f, "btn_retenir");
        QVERIFY(retenir->isEnabled());
        QTest::mouseClick(retenir, Qt::LeftButton);
        QCOMPARE(q(dialogues_->dernier().titre), QString("Répartition retenue"));
        QVERIFY(q(dialogues_->dernier().texte).contains(q(fichier().string())));
        const Preferences p = lire_preferences(fichier());
        QCOMPARE(q(p[CLE_RETENUE].dump()), QString(R"({"A":{"6e":2,"5e":2,"4e":0},"B":{"6e":2,"5e":0,"4e":2}})"));
        QCOMPARE(p["voeux"], Preferences::parse(avec_voeux())["voeux"]);
        QCOMPARE(test::enfant<QLabel>(f, "label_score")->text(), QString("Score 2 · ⭐ répartition retenue"));
        QVERIFY(!retenir->isEnabled());

        QTest::mouseClick(test::enfant<QPushButton>(f, "btn_suivant"), Qt::LeftButton);
        QVERIFY(!test::enfant<QLabel>(f, "label_score")->text().contains("⭐"));
        QVERIFY(retenir->isEnabled());
        dialogues_->reponses_question.push_back(true);
        QTest::mouseClick(retenir, Qt::LeftButton);
        QCOMPARE(q(dialogues_->appels.at(dialogues_->appels.size() - 2).titre), QString("Confirmation"));
        QCOMPARE(lire_preferences(fichier())[CLE_RETENUE]["A"]["5e"].get<int>(), 1);
        QCOMPARE(jeu().criteres.retenue->at("A").at("5e"), 1);
    }
};

QTEST_MAIN(TestVoeux)
#include "test_voeux.moc"
