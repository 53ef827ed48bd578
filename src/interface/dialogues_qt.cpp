// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/dialogues_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <variant>

#include "interface/briques.h"
#include "interface/styles.h"

namespace orvanel {

namespace {

// A box with OK and, when action is not empty, a second button (the one
// clicked tells); details fold below the text.
bool message(QWidget* parent, QMessageBox::Icon icone, const std::string& titre, const std::string& texte,
             const std::string& details = "", const std::string& action = "") {
    // The box is a local: it and its buttons are gone on return, and what the user did survives
    // only as the returned bool.
    QMessageBox boite(icone, q(titre), q(texte), QMessageBox::Ok, parent);
    boite.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // Stays null when there is no action, so a box with OK alone answers false.
    QPushButton* choix = nullptr;
    if (!action.empty()) {
        choix = boite.addButton(q(action), QMessageBox::AcceptRole);
        choix->setObjectName("btn_action");
        // Enter acknowledges the message; the extra action has to be chosen on purpose.
        boite.setDefaultButton(QMessageBox::Ok);
    }
    if (!details.empty()) {
        // Must come before the search below: the QTextEdit it looks for is created by this call.
        boite.setDetailedText(q(details));
        // Qt's details area has a fixed height for a few short lines; these
        // run to a dozen long ones.
        if (auto* zone = boite.findChild<QTextEdit*>()) {
            // Sized from the font in use, so the area grows with the user's text size: with a line
            // spacing of 15 pixels, 16 lines give a height of 240.
            const QFontMetrics mesure = zone->fontMetrics();
            zone->setMinimumWidth(mesure.averageCharWidth() * 90);
            zone->setFixedHeight(mesure.lineSpacing() * 16);
        }
    }
    boite.exec();
    // The pointer is compared, not the value exec() returns. The null test matters: if no button
    // counted as clicked, null would equal null and a box without an action would answer true.
    return choix != nullptr && boite.clickedButton() == choix;
}

// Builds the "name (pattern)" form that QFileDialog parses: a nom of "Texte" with the motif
// "*.txt" gives "Texte (*.txt)".
QString filtre_qt(const FiltreFichier& filtre) {
    // "*.*" is meant as every file; in Qt it would hide names without a dot.
    const QString motif = filtre.motif == "*.*" ? QStringLiteral("*") : q(filtre.motif);
    return q(filtre.nom) + " (" + motif + ")";
}

// Runs a dialog that is already set up. Cancelling and accepting with nothing selected both give
// nullopt; only the first file is taken, and both callers set a mode that allows just one.
std::optional<std::filesystem::path> chemin_choisi(QFileDialog& dialogue) {
    if (dialogue.exec() != QDialog::Accepted || dialogue.selectedFiles().isEmpty()) return std::nullopt;
    // encodeName turns the QString into the 8-bit form Qt uses for file names, and the path is
    // built from those bytes.
    return std::filesystem::path(QFile::encodeName(dialogue.selectedFiles().constFirst()).toStdString());
}

}  // namespace

// Kept in a QPointer and not owned: it becomes null when the window is destroyed, a case parent()
// handles.
DialoguesQt::DialoguesQt(QWidget* fenetre) : fenetre_(fenetre) {}

// The window's own modal dialog when one is open; never another window, so
// that a box does not bring the wrong window to the front.
QWidget* DialoguesQt::parent() const {
    QWidget* modale = QApplication::activeModalWidget();
    // Without a window, or once it is destroyed, any open modal dialog will do, then the active
    // window.
    if (fenetre_ == nullptr) return modale != nullptr ? modale : QApplication::activeWindow();
    // Climbs from the modal widget through its parents. A form opened over fenetre_ reaches it, so
    // a warning raised while validating the form opens over the form; a dialog of another window
    // runs out of parents, and the box opens over fenetre_. With no modal widget the loop does not
    // run.
    for (QWidget* w = modale; w != nullptr; w = w->parentWidget())
        if (w == fenetre_) return modale;
    return fenetre_.data();
}

void DialoguesQt::information(const std::string& titre, const std::string& texte) {
    message(parent(), QMessageBox::Information, titre, texte);
}

// True only when the action button was clicked; OK and closing the box give false.
bool DialoguesQt::information_avec_action(const std::string& titre, const std::string& texte,
                                          const std::string& action) {
    return message(parent(), QMessageBox::Information, titre, texte, "", action);
}

void DialoguesQt::avertissement(const std::string& titre, const std::string& texte) {
    message(parent(), QMessageBox::Warning, titre, texte);
}

void DialoguesQt::avertissement_detaille(const std::string& titre, const std::string& texte,
                                         const std::string& details) {
    message(parent(), QMessageBox::Warning, titre, texte, details);
}

bool DialoguesQt::avertissement_avec_action(const std::string& titre, const std::string& texte,
                                            const std::string& resume, const std::string& details,
                                            const std::string& action) {
    // The summary follows the text after a blank line: "A" and "B" show as "A", an empty line,
    // "B". Without a summary no stray blank lines are left at the end.
    return message(parent(), QMessageBox::Warning, titre, resume.empty() ? texte : texte + "\n\n" + resume, details,
                   action);
}

void DialoguesQt::erreur(const std::string& titre, const std::string& texte) {
    message(parent(), QMessageBox::Critical, titre, texte);
}

// Escape or closing the box counts as "Non": Qt takes the only button with the No role as the
// escape button, so the result is false.
bool DialoguesQt::question(const std::string& titre, const std::string& texte) {
    QMessageBox boite(QMessageBox::Question, q(titre), q(texte), QMessageBox::Yes | QMessageBox::No, parent());
    // Only the caption changes; the standard button keeps its role and its return value, which the
    // test at the end relies on.
    boite.button(QMessageBox::Yes)->setText(QStringLiteral("Oui"));
    boite.button(QMessageBox::No)->setText(QStringLiteral("Non"));
    boite.setDefaultButton(QMessageBox::Yes);
    return boite.exec() == QMessageBox::Yes;
}

ReponseEnregistrement DialoguesQt::enregistrer_modifications(const std::string& titre, const std::string& texte) {
    QMessageBox boite(QMessageBox::Question, q(titre), q(texte),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent());
    boite.button(QMessageBox::Save)->setText(QStringLiteral("Enregistrer"));
    boite.button(QMessageBox::Discard)->setText(QStringLiteral("Ne pas enregistrer"));
    boite.button(QMessageBox::Cancel)->setText(QStringLiteral("Annuler"));
    boite.setDefaultButton(QMessageBox::Save);
    // Escape and the window's close control then answer as "Annuler" does, so closing the box is
    // never taken for a wish to discard.
    boite.setEscapeButton(QMessageBox::Cancel);
    switch (boite.exec()) {
        case QMessageBox::Save:
            return ReponseEnregistrement::enregistrer;
        case QMessageBox::Discard:
            return ReponseEnregistrement::ne_pas_enregistrer;
        // Cancel comes here, as would any unexpected value: whatever is not a clear choice to save
        // or discard cancels.
        default:
            return ReponseEnregistrement::annuler;
    }
}

// Keeps two cases apart: cancelling gives nullopt, while OK on an empty entry gives an empty
// string.
std::optional<std::string> DialoguesQt::saisir_texte(const std::string& titre, const std::string& invite,
                                                     const std::string& texte_initial) {
    // An instance rather than the static getText, so that the captions of both buttons can be set.
    QInputDialog dialogue(parent());
    dialogue.setWindowTitle(q(titre));
    dialogue.setLabelText(q(invite));
    dialogue.setTextValue(q(texte_initial));
    dialogue.setOkButtonText(QStringLiteral("OK"));
    dialogue.setCancelButtonText(QStringLiteral("Annuler"));
    if (dialogue.exec() != QDialog::Accepted) return std::nullopt;
    return dialogue.textValue().toStdString();
}

// Sets only what opening and saving have in common; each caller then adds its accept mode, its
// file mode and the caption of its accept button before running the dialog.
void DialoguesQt::preparer(QFileDialog& dialogue, const std::string& titre, const std::vector<FiltreFichier>& filtres,
                           const std::string& extension_defaut) {
    dialogue.setWindowTitle(q(titre));
    QStringList noms;
    for (const FiltreFichier& f : filtres) noms << filtre_qt(f);
    dialogue.setNameFilters(noms);
    QString extension = q(extension_defaut);
    // Accepts both spellings of the extension: ".txt" and "txt" both end as "txt".
    if (extension.startsWith('.')) extension.remove(0, 1);
    dialogue.setDefaultSuffix(extension);
    dialogue.setLabelText(QFileDialog::LookIn, QStringLiteral("Dossier :"));
    dialogue.setLabelText(QFileDialog::FileName, QStringLiteral("Nom du fichier :"));
    dialogue.setLabelText(QFileDialog::FileType, QStringLiteral("Type de fichier :"));
    dialogue.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
}

std::optional<std::filesystem::path> DialoguesQt::fichier_a_ouvrir(const std::string& titre,
                                                                   const std::vector<FiltreFichier>& filtres,
                                                                   const std::string& extension_defaut) {
    QFileDialog dialogue(parent());
    preparer(dialogue, titre, filtres, extension_defaut);
    dialogue.setAcceptMode(QFileDialog::AcceptOpen);
    // Only one file, and one that exists, can be accepted.
    dialogue.setFileMode(QFileDialog::ExistingFile);
    dialogue.setLabelText(QFileDialog::Accept, QStringLiteral("Ouvrir"));
    return chemin_choisi(dialogue);
}

std::optional<std::filesystem::path> DialoguesQt::fichier_a_enregistrer(const std::string& titre,
                                                                        const std::vector<FiltreFichier>& filtres,
                                                                        const std::string& extension_defaut,
                                                                        const std::string& nom_initial) {
    QFileDialog dialogue(parent());
    preparer(dialogue, titre, filtres, extension_defaut);
    dialogue.setAcceptMode(QFileDialog::AcceptSave);
    // Lets the user type a name that does not exist yet. Qt's own overwrite confirmation stays on,
    // since no option turns it off.
    dialogue.setFileMode(QFileDialog::AnyFile);
    dialogue.setLabelText(QFileDialog::Accept, QStringLiteral("Enregistrer"));
    if (!nom_initial.empty()) dialogue.selectFile(q(nom_initial));
    return chemin_choisi(dialogue);
}

// Blocks until the form closes. The lambdas below hold f, the dialog and each other by reference,
// which holds because all of them outlive exec().
void DialoguesQt::formulaire(const Formulaire& f) {
    QDialog dialogue(parent());
    dialogue.setObjectName("formulaire");
    dialogue.setWindowTitle(q(f.titre));
    dialogue.setModal(true);
    dialogue.resize(f.largeur, f.hauteur);
    auto* disposition = new QVBoxLayout(&dialogue);
    auto* titre = new QLabel(q(f.titre));
    titre->setFont(police(12, true));
    titre->setAlignment(Qt::AlignCenter);
    titre->setContentsMargins(0, 10, 0, 10);
    disposition->addWidget(titre);

    // Each line holds an entry or a list; the texts are read from them.
    std::vector<std::variant<QLineEdit*, QComboBox*>> lignes;
    // One text per field, in the order of f.champs, so that a position in the result is also the
    // field's index.
    auto textes = [&lignes] {
        std::vector<std::string> t;
        for (const auto& l : lignes) {
            if (auto* e = std::get_if<QLineEdit*>(&l))
                t.push_back((*e)->text().toStdString());
            else
                t.push_back(std::get<QComboBox*>(l)->currentText().toStdString());
        }
        return t;
    };
    // Writes into the entries only; lists keep their choice. It stops at the shorter of the two:
    // with three fields and two texts, the third is left as it was.
    auto montrer = [&lignes](const std::vector<std::string>& t) {
        for (std::size_t i = 0; i < lignes.size() && i < t.size(); ++i)
            if (auto* e = std::get_if<QLineEdit*>(&lignes[i])) (*e)->setText(q(t[i]));
    };

    auto* formulaire = new QFormLayout;
    formulaire->setHorizontalSpacing(5);
    formulaire->setLabelAlignment(Qt::AlignLeft);
    for (std::size_t i = 0; i < f.champs.size(); ++i) {
        const ChampFormulaire& c = f.champs[i];
        const QString nom = QStringLiteral("champ_%1").arg(i);
        if (c.choix.empty()) {
            auto* entree = new QLineEdit(q(c.texte));
            entree->setObjectName(nom);
            // Room for c.largeur digits plus 16 pixels for frame and margins: 10 digits of 8
            // pixels give 96.
            entree->setFixedWidth(entree->fontMetrics().horizontalAdvance(QLatin1Char('0')) * c.largeur + 16);
            formulaire->addRow(q(c.libelle), entree);
            lignes.emplace_back(entree);
        } else {
            auto* liste = new QComboBox;
            liste->setObjectName(nom);
            for (const std::string& n : c.choix) liste->addItem(q(n));
            // A text that is not among the choices gives index -1: the list then shows no
            // selection and its text reads as empty.
            liste->setCurrentIndex(liste->findText(q(c.texte), Qt::MatchExactly | Qt::MatchCaseSensitive));
            liste->setMinimumContentsLength(c.largeur);
            liste->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            // activated comes only from the user's choice, so the initial selection above does not
            // call sur_choix. i is captured by value because the loop moves on.
            QObject::connect(liste, &QComboBox::activated, &dialogue, [&f, &textes, &montrer, i](int) {
                // The callback receives all the current texts and the index of the list that
                // changed, and returns the texts to show in the entries.
                if (f.sur_choix) montrer(f.sur_choix(textes(), i));
            });
            formulaire->addRow(q(c.libelle), liste);
            lignes.emplace_back(liste);
        }
    }
    disposition->addLayout(formulaire);
    disposition->addStretch(1);

    auto* valider = new QPushButton(q(f.bouton));
    valider->setObjectName("btn_valider");
    // Enter in an entry then validates the form.
    valider->setDefault(true);
    QObject::connect(valider, &QPushButton::clicked, &dialogue, [&f, &textes, &dialogue] {
        // The form closes only if f.valider accepts the texts; a refusal leaves it open with
        // everything typed still in place.
        if (f.valider && f.valider(textes())) dialogue.accept();
    });
    auto* annuler = new QPushButton(QStringLiteral("❌ Annuler"));
    annuler->setObjectName("btn_annuler");
    QObject::connect(annuler, &QPushButton::clicked, &dialogue, &QDialog::reject);
    disposition->addWidget(valider);
    disposition->addWidget(annuler);
    // The result is not needed: f.valider has already received the texts by the time the dialog is
    // accepted.
    dialogue.exec();
}

}  // namespace orvanel
