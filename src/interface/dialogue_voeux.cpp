// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/dialogue_voeux.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "interface/briques.h"
#include "interface/styles.h"
#include "saisie/modele_contraintes.h"

namespace orvanel {

namespace {

// A wish's tint: its colour mixed into the table's base, so that the cell
// stays as light or as dark as the palette.
QColor fond_voeu(Voeu v, const QColor& base) {
    if (v == Voeu::neutre) return base;
    const QColor teinte = v == Voeu::souhaite ? QColor(46, 160, 67) : QColor(207, 34, 46);
    // On a white base, 28 % of the green tint gives about (196, 228, 202).
    const double part = 0.28;
    return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - part) + teinte.redF() * part),
                            static_cast<float>(base.greenF() * (1 - part) + teinte.greenF() * part),
                            static_cast<float>(base.blueF() * (1 - part) + teinte.blueF() * part));
}

// fond must be the tint already mixed by fond_voeu, not the table's base, because the contrast is
// measured against what lies behind the symbol. A neutral cell keeps the palette's own text
// colour.
QColor couleur_texte_voeu(Voeu v, const QColor& fond, const QColor& texte) {
    if (v == Voeu::neutre) return texte;
    return lisible_sur(v == Voeu::souhaite ? QColor(26, 127, 55) : QColor(180, 20, 30), fond);
}

}  // namespace

// The dialogue works on its own model, moved in. Each handler changes modele_ first, then calls
// rafraichir, which redraws everything from it; the widgets hold no wish of their own. The caller
// reads the result through modele() after acceptance, so cancelling has nothing to undo.
DialogueVoeux::DialogueVoeux(QWidget* parent, ModeleVoeux modele) : QDialog(parent), modele_(std::move(modele)) {
    setObjectName("dialogue_voeux");
    setWindowTitle(QString::fromUtf8(TITRE_VOEUX));
    auto* disposition = new QVBoxLayout(this);

    auto* legende = new QLabel(QString::fromUtf8(TEXTE_LEGENDE_VOEUX));
    legende->setObjectName("label_legende");
    legende->setWordWrap(true);
    disposition->addWidget(legende);

    const auto& enseignants = modele_.enseignants();
    const auto& niveaux = modele_.niveaux();
    // Row i is teacher i and column j is level j of the model's lists. The handlers pass these
    // indices straight to modele_, so sorting the table would break the match.
    table_ = new QTableWidget(static_cast<int>(enseignants.size()), static_cast<int>(niveaux.size()));
    table_->setObjectName("table_voeux");
    table_->setAccessibleName(QStringLiteral("Vœux des enseignants par niveau"));
    QStringList lignes, colonnes;
    for (const std::string& e : enseignants) lignes << q(e);
    for (const std::string& n : niveaux) colonnes << q(n);
    table_->setVerticalHeaderLabels(lignes);
    table_->setHorizontalHeaderLabels(colonnes);
    // A cell only shows a symbol drawn from the model; an editor would change the text without
    // changing the wish.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every column as wide as its level's heading, 56 pixels at least.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The size hints depend on the heading texts, so the labels must be set before this. A hint of
    // 40 gives 56 pixels, a hint of 70 gives 78.
    for (int j = 0; j < table_->columnCount(); ++j)
        table_->setColumnWidth(j, std::max(56, table_->horizontalHeader()->sectionSizeHint(j) + 8));
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->verticalHeader()->setSectionsClickable(true);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 10);
    for (int i = 0; i < table_->rowCount(); ++i)
        for (int j = 0; j < table_->columnCount(); ++j) {
            // The table owns the items. Every cell needs one, since rafraichir uses item(i, j)
            // without testing for null.
            auto* cellule = new QTableWidgetItem;
            cellule->setTextAlignment(Qt::AlignCenter);
            cellule->setFont(police(12, true));
            table_->setItem(i, j, cellule);
        }
    connect(table_, &QTableWidget::cellClicked, this, &DialogueVoeux::basculer);
    connect(table_->verticalHeader(), &QHeaderView::sectionClicked, this, [this](int i) {
        modele_.basculer_ligne(static_cast<std::size_t>(i));
        rafraichir();
    });
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int j) {
        modele_.basculer_colonne(static_cast<std::size_t>(j));
        rafraichir();
    });
    // The filter sees a key before the table does, so Space and the signs do not start the table's
    // own selection or keyboard search.
    table_->installEventFilter(this);
    disposition->addWidget(table_, 1);

    auto* criteres = creer_cadre("cadre_criteres", QStringLiteral("Critères (poids de 0, non utilisé, à 5)"));
    auto* grille = new QHBoxLayout(criteres);
    grille->setContentsMargins(10, 10, 10, 10);
    grille->setSpacing(16);
    // k serves as the Critere value and as the index in poids_, so the enumeration must number its
    // criteria from 0 without a gap.
    for (std::size_t k = 0; k < NB_CRITERES; ++k) {
        const auto c = static_cast<Critere>(k);
        auto* champ = new QSpinBox;
        champ->setObjectName(QStringLiteral("poids_%1").arg(k));
        champ->setRange(0, POIDS_MAX);
        // The value is set before the signal is connected: a change here would call rafraichir,
        // which needs resume_, created further down.
        champ->setValue(modele_.poids(c));
        champ->setToolTip(QString::fromUtf8(aide_critere(c)));
        connect(champ, &QSpinBox::valueChanged, this, [this, c](int v) {
            modele_.definir_poids(c, v);
            rafraichir();
        });
        poids_[k] = champ;
        auto* paire = new QHBoxLayout;
        paire->setSpacing(4);
        QLabel* etiquette = etiquette_de(QString::fromUtf8(nom_critere(c)) + QStringLiteral(" :"), *champ);
        etiquette->setToolTip(champ->toolTip());
        paire->addWidget(etiquette);
        paire->addWidget(champ);
        grille->addLayout(paire);
    }
    grille->addStretch(1);
    disposition->addWidget(criteres);

    equite_ = new QCheckBox(QStringLiteral("Le moins bien servi d'abord"));
    equite_->setObjectName("case_equite");
    equite_->setToolTip(QString::fromUtf8(TEXTE_AIDE_EQUITE));
    // Set before the connection for the same reason as the weights.
    equite_->setChecked(modele_.moins_bien_servi_d_abord());
    connect(equite_, &QCheckBox::toggled, this, [this](bool actif) {
        modele_.definir_moins_bien_servi_d_abord(actif);
        rafraichir();
    });
    disposition->addWidget(equite_);

    resume_ = new QLabel;
    resume_->setObjectName("label_resume");
    resume_->setWordWrap(true);
    resume_->setFont(police(9, false, true));
    disposition->addWidget(resume_);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    QPushButton* valider = creer_bouton("btn_valider", QStringLiteral("✅ Valider"));
    QPushButton* annuler = creer_bouton("btn_annuler", QStringLiteral("❌ Annuler"));
    connect(valider, &QPushButton::clicked, this, &QDialog::accept);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    boutons->addWidget(valider);
    boutons->addWidget(annuler);
    disposition->addLayout(boutons);

    // The first fill comes once the table's items and resume_ exist.
    rafraichir();
    // As large as the table wants, within the screen; past that the table scrolls.
    int largeur_colonnes = 0;
    for (int j = 0; j < table_->columnCount(); ++j) largeur_colonnes += table_->columnWidth(j);
    const int cadre = 2 * table_->frameWidth();
    // The vertical scroll bar's width is counted even when it is hidden, so that its appearance
    // does not take room from the columns.
    const int largeur = table_->verticalHeader()->sizeHint().width() + largeur_colonnes + cadre +
                        table_->verticalScrollBar()->sizeHint().width() + 2 * disposition->contentsMargins().left() + 4;
    // Rows have a fixed height, so a product is enough: with a font 16 high, each row takes 26 and
    // twenty rows take 520.
    const int hauteur = table_->horizontalHeader()->sizeHint().height() +
                        table_->rowCount() * table_->verticalHeader()->defaultSectionSize() + cadre +
                        table_->horizontalScrollBar()->sizeHint().height() + 250;
    QSize voulue(std::max(largeur, 640), std::max(hauteur, 420));
    // The dialogue is not shown yet, so the parent tells which screen it will open on. An
    // available area of 1920 by 1080 limits it to about 1766 by 994.
    if (const QScreen* ecran = parent != nullptr ? parent->screen() : screen())
        voulue = voulue.boundedTo(ecran->availableSize() * 0.92);
    resize(voulue);
    // The minimum is bounded too, or a small screen would get a window larger than the limit
    // above: with 500 pixels available, the width is 460, not 480.
    setMinimumSize(QSize(480, 360).boundedTo(voulue));
}

// From the keyboard: Space cycles the current cell, + wishes it, - avoids
// it, 0 or Delete makes it neutral again.
bool DialogueVoeux::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet != table_ || evenement->type() != QEvent::KeyPress) return QDialog::eventFilter(objet, evenement);
    // Without a current cell both are -1, and the key is left to the table.
    const int i = table_->currentRow(), j = table_->currentColumn();
    if (i < 0 || j < 0) return false;
    const auto ligne = static_cast<std::size_t>(i), colonne = static_cast<std::size_t>(j);
    switch (static_cast<QKeyEvent*>(evenement)->key()) {
        case Qt::Key_Space:
            modele_.basculer(ligne, colonne);
            break;
        case Qt::Key_Plus:
            modele_.definir_voeu(ligne, colonne, Voeu::souhaite);
            break;
        case Qt::Key_Minus:
            modele_.definir_voeu(ligne, colonne, Voeu::a_eviter);
            break;
        case Qt::Key_0:
        case Qt::Key_Delete:
            modele_.definir_voeu(ligne, colonne, Voeu::neutre);
            break;
        default:
            // Arrows, Tab and other keys go on to the table, which moves the current cell with
            // them.
            return false;
    }
    rafraichir();
    // Returning true ends the event here; the table never receives the key.
    return true;
}

void DialogueVoeux::basculer(int i, int j) {
    // A negative index would become a huge one once converted to std::size_t.
    if (i < 0 || j < 0) return;
    modele_.basculer(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
    rafraichir();
}

// Redraws the whole grid, since a click on a heading may change many cells, and the summary with
// it. The palette is read again at each call, so the tints follow a change of theme from the next
// refresh on.
void DialogueVoeux::rafraichir() {
    const QColor base = table_->palette().color(QPalette::Base);
    const QColor texte = table_->palette().color(QPalette::Text);
    for (int i = 0; i < table_->rowCount(); ++i)
        for (int j = 0; j < table_->columnCount(); ++j) {
            const Voeu v = modele_.voeu(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
            QTableWidgetItem* cellule = table_->item(i, j);
            // The background comes first because the text colour is adjusted to it.
            const QColor fond = fond_voeu(v, base);
            cellule->setText(QString::fromUtf8(symbole_voeu(v)));
            cellule->setBackground(fond);
            cellule->setForeground(couleur_texte_voeu(v, fond, texte));
            cellule->setToolTip(q(modele_.enseignants()[static_cast<std::size_t>(i)] + ", " +
                                  modele_.niveaux()[static_cast<std::size_t>(j)] + " : " + texte_voeu(v)));
        }
    resume_->setText(q(modele_.resume()));
}

// Returns at once, while the dialogue is still open; the answer arrives later through the accepted
// signal. m is captured by reference and must therefore outlive the dialogue.
void ouvrir_voeux_criteres(QWidget& fenetre, ModeleContraintes& m) {
    auto* dialogue = new DialogueVoeux(
        &fenetre, ModeleVoeux(m.copie().enseignants_liste, m.copie().niveaux_liste(), m.copie().criteres));
    // Closing only schedules the deletion, so the accepted handler can still read the dialogue's
    // model. A cancelled dialogue is deleted in the same way and leaves m untouched.
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialogue, &QDialog::accepted, &fenetre,
                     [dialogue, &m] { m.definir_criteres(dialogue->modele().criteres()); });
    // open() makes the dialogue modal to its window without a nested event loop, which is why it
    // lives on the heap and not in this function's scope.
    dialogue->open();
}

}  // namespace orvanel
