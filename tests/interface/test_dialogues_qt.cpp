// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "interface/dialogues_qt.h"
#include "interface/traduction_qt.h"
#include "jeu_temporaire.h"
#include "saisie/modele_principal.h"

using namespace orvanel;

namespace {

// Once the dialog that the code under test opens is on screen, hands it to
// `action`, which must close it. Gives up (and closes it) after a while so
// that a failing test never hangs.
void quand_la_boite_s_ouvre(std::function<void(QWidget*)> action, int essais = 200) {
    // Arm this before the call that opens the box: that call blocks until the box closes, and the
    // timer fires inside the box's own event loop. With 200 tries left, the box is looked for 201
    // times at 10 ms intervals, about two seconds.
    QTimer::singleShot(10, qApp, [action, essais] {
        QWidget* boite = QApplication::activeModalWidget();
        if (boite != nullptr && boite->isVisible()) {
            action(boite);
            // An action that returns early, for instance because the box is of another kind,
            // leaves it open; closing it here lets the blocked call return.
            if (boite->isVisible()) boite->close();
        } else if (essais > 0) {
            quand_la_boite_s_ouvre(action, essais - 1);
        } else {
            // The warning fails nothing by itself; the test fails on its captured values, which
            // still hold what they started with.
            qWarning("aucune boîte modale ouverte");
        }
    });
}

// Types a path as the user would; selectFile() races with the dialog's
// directory loading and then sometimes refuses the file.
void taper_nom(QFileDialog* d, const QString& chemin) {
    // Finds the entry by the object name it has in Qt's own file dialog, so a native dialog would
    // not do here.
    auto* champ = d->findChild<QLineEdit*>("fileNameEdit");
    // A failure here returns from this helper only; the caller's action goes on.
    QVERIFY(champ != nullptr);
    champ->setText(chemin);
}

QAbstractButton* bouton(QWidget* boite, const QString& texte) {
    // The text is compared whole, a mnemonic's "&" included; without a match the result is null,
    // which callers check before they click.
    for (QAbstractButton* b : boite->findChildren<QAbstractButton*>())
        if (b->text() == texte) return b;
    return nullptr;
}

}  // namespace

// Each test that opens a box arms the callback first, makes the blocking call, then compares what
// the callback stored. The callback captures the test's locals by reference, which holds because
// the call returns before they go out of scope.
class TestDialoguesQt : public QObject {
    Q_OBJECT

private slots:
    // genre picks the method that boites_de_message calls, icone is what the box must then show,
    // both carried as int.
    void boites_de_message_data() {
        QTest::addColumn<int>("genre");
        QTest::addColumn<int>("icone");
        QTest::newRow("information") << 0 << int(QMessageBox::Information);
        QTest::newRow("avertissement") << 1 << int(QMessageBox::Warning);
        QTest::newRow("erreur") << 2 << int(QMessageBox::Critical);
    }

    void boites_de_message() {
        QFETCH(int, genre);
        QFETCH(int, icone);
        QWidget fenetre;
        DialoguesQt dialogues(&fenetre);
        QString titre, texte;
        // No QMessageBox icon has the value -1, so a callback that never ran cannot match by
        // chance.
        int icone_vue = -1;
        QWidget* parent = nullptr;
        bool modale = false, bouton_ok = false;
        quand_la_boite_s_ouvre([&](QWidget* w) {
            auto* boite = qobject_cast<QMessageBox*>(w);
            // A box of another kind leaves the captured values untouched, and the comparisons
            // below fail.
            if (boite == nullptr) return;
            titre = boite->windowTitle();
            texte = boite->text();
            icone_vue = int(boite->icon());
            parent = boite->parentWidget();
            modale = boite->isModal();
            QAbstractButton* ok = bouton(boite, "OK");
            bouton_ok = ok != nullptr;
            // The click ends the box, and with it the call that opened it.
            if (ok) ok->click();
        });
        // The accent and the quotation marks check that the UTF-8 text reaches the box whole.
        const std::string t = "Erreur lors du chargement : fichier « é.json » introuvable";
        if (genre == 0) dialogues.information("Info", t);
        if (genre == 1) dialogues.avertissement("Info", t);
        if (genre == 2) dialogues.erreur("Info", t);
        QCOMPARE(titre, QString("Info"));
        QCOMPARE(texte, QString::fromStdString(t));
        QCOMPARE(icone_vue, icone);
        QCOMPARE(parent, &fenetre);
        QVERIFY(modale);
        QVERIFY(bouton_ok);
    }

    // The details sit in the box's unfoldable text, the message stays its text.
    void avertissement_detaille() {
        QWidget fenetre;
        DialoguesQt dialogues(&fenetre);
        QString texte, details;
        int icone = -1;
        bool bouton_ok = false;
        quand_la_boite_s_ouvre([&](QWidget* w) {
            auto* boite = qobject_cast<QMessageBox*>(w);
            if (boite == nullptr) return;
            texte = boite->text();
            details = boite->detailedText();
            icone = int(boite->icon());
            QAbstractButton* ok = bouton(boite, "OK");
            // A detailed text brings a button of its own into the box, so OK is looked up by its
            // text.
            bouton_ok = ok != nullptr;
            if (ok) ok->click();
        });
        dialogues.avertissement_detaille("Recherche terminée", "Aucune solution trouvée.",
                                         "Le niveau 6e a 5 groupe(s).\n\nPour obtenir des solutions :\n");
        QCOMPARE(texte, QString("Aucune solution trouvée."));
        QCOMPARE(details, QString("Le niveau 6e a 5 groupe(s).\n\nPour obtenir des solutions :\n"));
        QCOMPARE(icone, int(QMessageBox::Warning));
        QVERIFY(bouton_ok);
    }

    // Each row gives the button to click and the answer that question() must return for it.
    void question_data() {
        QTest::addColumn<QString>("reponse");
        QTest::addColumn<bool>("oui");
        QTest::newRow("oui") << "Oui" << true;
        QTest::newRow("non") << "Non" << false;
    }

    void question() {
        QFETCH(QString, reponse);
        QFETCH(bool, oui);
        QWidget fenetre;
        DialoguesQt dialogues(&fenetre);
        QString titre;
        quand_la_boite_s_ouvre([&](QWidget* boite) {
            titre = boite->windowTitle();
            if (QAbstractButton* b = bouton(boite, reponse)) b->click();
        });
        // The comparison itself opens the box and waits: titre is filled before the next line
        // reads it.
        QCOMPARE(dialogues.question("Confirmation", "Supprimer le niveau « 6e » ?"), oui);
        QCOMPARE(titre, QString("Confirmation"));
    }

    void saisie_de_texte() {
        QWidget fenetre;
        DialoguesQt dialogues(&fenetre);
        QString invite, initial;
        quand_la_boite_s_ouvre([&](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            if (d == nullptr) return;
            invite = d->labelText();
            // Read before the new text replaces it.
            initial = d->textValue();
            d->setTextValue("Mme Kerbrat");
            d->accept();
        });
        QCOMPARE(dialogues.saisir_texte("Ajouter", "Nom de l'enseignant :", "Nouveau"),
                 std::optional<std::string>("Mme Kerbrat"));
        QCOMPARE(invite, QString("Nom de l'enseignant :"));
        QCOMPARE(initial, QString("Nouveau"));

        // A cancelled entry gives no value at all, which differs from an empty text confirmed with
        // OK.
        quand_la_boite_s_ouvre([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        QVERIFY(!dialogues.saisir_texte("Ajouter", "Nom :", ""));
    }

    void dialogue_de_fichier_prepare() {
        QFileDialog d;
        // The dialog is set up without being shown, so no callback is needed.
        DialoguesQt::preparer(d, "Charger un fichier de préférences", filtres_preferences(), ".json");
        QCOMPARE(d.windowTitle(), QString("Charger un fichier de préférences"));
        // "Tous les fichiers" shows every file, also those without a dot.
        QCOMPARE(d.nameFilters(), QStringList({"Fichiers JSON (*.json)", "Tous les fichiers (*)"}));
        // The suffix goes in as ".json" and reads back as "json": QFileDialog drops a leading dot.
        QCOMPARE(d.defaultSuffix(), QString("json"));
    }

    void ouvrir_un_fichier() {
        test::DossierTemporaire dossier;
        // The file exists beforehand so that the dialog has something to open; its accent is
        // compared on the way back.
        test::ecrire_fichier(dossier / "équipe.json", "{}");
        QWidget fenetre;
        DialoguesQt dialogues(&fenetre);
        // Starts as the opposite of what is expected, so that only a callback that ran can make
        // the test pass.
        QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
        QWidget* parent = nullptr;
        quand_la_boite_s_ouvre([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (d == nullptr) return;
            mode = d->acceptMode();
            parent = d->parentWidget();
            taper_nom(d, QString::fromStdString((dossier / "équipe.json").string()));
            // accept() is protected in QFileDialog; called by name through the meta-object, it can
            // be reached from here.
            QMetaObject::invokeMethod(d, "accept");
        });
        const auto choisi = dialogues.fichier_a_ouvrir("Charger", filtres_preferences(), ".json");
        QVERIFY(choisi.has_value());
        QCOMPARE(QString::fromStdString(choisi->string()), QString::fromStdString((dossier / "équipe.json").string()));
        QCOMPARE(mode, QFileDialog::AcceptOpen);
        QCOMPARE(parent, &fenetre);

        quand_la_boite_s_ouvre([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        QVERIFY(!dialogues.fichier_a_ouvrir("Charger", filtres_preferences(), ".json"));
    }

    void enregistrer_un_fichier() {
        test::DossierTemporaire dossier;
        QWidget fenetre;
        DialoguesQt dialogues(&fenetre);
        QString nom_propose;
        quand_la_boite_s_ouvre([&](QWidget* w) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (d == nullptr) return;
            // Taken before another name is typed; value(0) gives an empty string if nothing is
            // selected.
            nom_propose = QFileInfo(d->selectedFiles().value(0)).fileName();
            // Typed without an extension: "rapport" must come back as "rapport.txt".
            taper_nom(d, QString::fromStdString((dossier / "rapport").string()));
            QMetaObject::invokeMethod(d, "accept");
        });
        const auto choisi =
            dialogues.fichier_a_enregistrer("Exporter", {{"Fichiers texte", "*.txt"}}, ".txt", "repartition_2026.txt");
        QCOMPARE(nom_propose, QString("repartition_2026.txt"));
        QVERIFY(choisi.has_value());
        QCOMPARE(QString::fromStdString(choisi->string()), QString::fromStdString((dossier / "rapport.txt").string()));
    }

    // Another window being active does not take the box: it stays over the
    // window that asks, which is not pushed behind the other.
    void la_fenetre_qui_demande_porte_la_boite() {
        // fenetre is never shown, so it cannot be the active window when the box opens.
        QWidget fenetre, autre;
        autre.show();
        autre.activateWindow();
        // Activation takes effect through the event loop; without the wait the box could open
        // before autre is active.
        QVERIFY(QTest::qWaitForWindowActive(&autre));
        DialoguesQt dialogues(&fenetre);
        QWidget* parent = nullptr;
        quand_la_boite_s_ouvre([&](QWidget* boite) {
            parent = boite->parentWidget();
            if (QAbstractButton* ok = bouton(boite, "OK")) ok->click();
        });
        dialogues.information("Info", "texte");
        QCOMPARE(parent, &fenetre);
    }

    void la_boite_de_fichier_parle_francais() {
        QTranslator traduction;
        QVERIFY(installer_traduction_qt(traduction));
        QWidget fenetre;
        DialoguesQt dialogues(&fenetre);
        QStringList textes;
        quand_la_boite_s_ouvre([&](QWidget* boite) {
            for (QAbstractButton* b : boite->findChildren<QAbstractButton*>()) textes << b->text();
            for (QLabel* l : boite->findChildren<QLabel*>()) textes << l->text();
            // boite is a plain QWidget here, so reject is called by its name.
            QMetaObject::invokeMethod(boite, "reject");
        });
        dialogues.fichier_a_enregistrer("Exporter", {{"Fichiers texte", "*.txt"}}, ".txt", "r.txt");
        // Removed before the comparisons, since a failing one returns from the test at once.
        QCoreApplication::removeTranslator(&traduction);
        // A failure prints all the texts seen, which shows what stood in place of the missing one.
        const QString vus = textes.join(" | ");
        for (const char* attendu : {"Enregistrer", "Annuler", "Nom du fichier :", "Type de fichier :"})
            QVERIFY2(textes.contains(attendu), qPrintable(vus));
    }
};

// Creates the QApplication and runs the private slots as tests; the class sits in a .cpp file,
// hence the .moc included below.
QTEST_MAIN(TestDialoguesQt)
#include "test_dialogues_qt.moc"
