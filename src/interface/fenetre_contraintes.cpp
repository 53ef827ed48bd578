// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/fenetre_contraintes.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>

#include "export/synthese.h"
#include "interface/briques.h"
#include "interface/credits.h"
#include "interface/dialogue_voeux.h"
#include "interface/dialogues_qt.h"
#include "interface/fenetre_principale.h"
#include "interface/guide.h"
#include "interface/reglages.h"
#include "interface/styles.h"
#include "interface/travail_en_fond.h"
#include "moteur/secours.h"

namespace orvanel {

namespace {

// Shows teachers, levels and limits as an editable grid and launches the search on them. The
// decisions belong to ModeleContraintes: the lier methods carry the user's edits into its fields
// and its changes back to the widgets, while three callbacks refresh the state, rebuild the grid
// or close the window. Each rebuild refills cellules_, which ties entries to fields for marks and
// focus, and ordre_grille_ for Tab. A launch goes from preparer_recherche through a wait to
// terminer_recherche; meanwhile recherche_en_cours_ holds back edits, closing and a second launch.
// Widgets must exist before the callbacks are set.
constexpr int LARGEUR_MAX_NOMS = 260;

// What each column means, in the tooltip of its heading and of its first cell.
constexpr const char* AIDE_ENSEIGNANT = "Chaque ligne réunit les contraintes d'un enseignant.";
constexpr const char* AIDE_HP = "HP : les heures de service statutaires de l'enseignant par semaine.";
constexpr const char* AIDE_HSA = "HSA : les heures supplémentaires qu'il accepte en plus de HP, par semaine.";
constexpr const char* AIDE_BLOC1 =
    "1er bloc : quand son service se partage en deux blocs d'heures, la durée du premier ; vide sans partage.";
constexpr const char* AIDE_BLOC2 =
    "2nd bloc : la durée du second bloc, calculée depuis le premier ; ⚠️ signale deux blocs qui ne font pas HP.";
constexpr const char* AIDE_NIVEAU =
    "Le nombre maximal de groupes de ce niveau pour l'enseignant : vide, la limite du niveau ; 0, aucun groupe.";
constexpr const char* AIDE_MAX_NIVEAU =
    "(max n) : un enseignant ne prend jamais plus de n groupes de ce niveau ; une case vide vaut cette limite.";
constexpr const char* AIDE_FIXE = "Fixe : le nombre tapé à gauche devient un nombre exact de groupes, non un maximum.";
constexpr const char* AIDE_NB_NIVEAUX =
    "Nb niveaux max : le nombre de niveaux différents que l'enseignant peut avoir au plus.";
constexpr const char* AIDE_SOUHAIT =
    "Niveau souhaité : un niveau dont l'enseignant aura au moins un groupe ; « Aucun » : pas de vœu.";

// An entry about n characters wide.
QLineEdit* creer_entree(const char* nom, int caracteres) {
    auto* entree = new QLineEdit;
    entree->setObjectName(nom);
    // Measured with the font the entry has now: 5 characters with an 8-pixel zero make 56 pixels.
    // The width is fixed, so a later change of font would not adjust it.
    const QFontMetrics fm(entree->font());
    // Room for the frame and the text margins besides the characters.
    entree->setFixedWidth(fm.horizontalAdvance(QLatin1Char('0')) * caracteres + 16);
    return entree;
}

QLabel* creer_etiquette(const QString& texte, const QFont& fonte, const char* nom = nullptr) {
    auto* etiquette = new QLabel(texte);
    etiquette->setFont(fonte);
    if (nom != nullptr) etiquette->setObjectName(nom);
    return etiquette;
}

// A button showing one sign, no wider than it needs.
QPushButton* creer_bouton_signe(const char* nom, const QString& signe) {
    QPushButton* bouton = creer_bouton(nom, signe);
    // Scales with the font: a text height of 17 pixels gives a button 42 pixels wide.
    bouton->setFixedWidth(bouton->fontMetrics().height() * 2 + 8);
    return bouton;
}

// The widget inside a row of the window body, with its outer margins.
QWidget* avec_marges(QWidget* contenu, int cote, int haut_bas) {
    // The returned widget has no parent yet; it takes contenu as its child, and the layout it is
    // added to must in turn give it an owner.
    auto* conteneur = new QWidget;
    auto* disposition = new QVBoxLayout(conteneur);
    disposition->setContentsMargins(cote, haut_bas, cote, haut_bas);
    disposition->addWidget(contenu);
    return conteneur;
}

// The grid's white ground, with black texts and light entries on it
// whatever the desktop's palette: under a dark palette the labels would be
// white on white.
void fond_blanc(QWidget& w) {
    QPalette p = w.palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base}) p.setColor(role, Qt::white);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, Qt::black);
    p.setColor(QPalette::Button, QColor(0xef, 0xef, 0xef));
    p.setColor(QPalette::PlaceholderText, QColor(0x76, 0x76, 0x76));
    // Children that set no colours of their own inherit this palette, so the labels and entries of
    // the grid follow without being treated one by one.
    w.setPalette(p);
    // Without this the widget would not paint its own ground and the white would not show.
    w.setAutoFillBackground(true);
}

// The total's colour, made readable on fond (orange and red are too pale on a light ground).
QColor couleur(CouleurTotal c, const QColor& fond) {
    switch (c) {
        case CouleurTotal::orange:
            return lisible_sur(QColor(255, 140, 0), fond);
        case CouleurTotal::rouge:
            return lisible_sur(Qt::red, fond);
        case CouleurTotal::vert:
            return lisible_sur(QColor(0, 128, 0), fond);
        case CouleurTotal::aucune:
            break;
    }
    // An invalid colour means "no special colour"; refleter_etat replaces it with the ordinary
    // text colour.
    return {};
}

// Width of the columns, so that the sticky heading row and the rows line up.
void largeurs_de_colonnes(QGridLayout& grille, const std::vector<int>& largeurs) {
    // These are minimums: two grids given the same list line up only as long as no cell asks for
    // more, which is why the widths are measured over headings and cells together.
    for (std::size_t c = 0; c < largeurs.size(); ++c) grille.setColumnMinimumWidth(static_cast<int>(c), largeurs[c]);
}

// A pictograph of the colour emoji font, which Qt decodes anew at every
// drawing: U+2300..U+2BFF symbols and the planes' pictographs, not arrows.
bool est_emoji(const QString& graphe) {
    // Only the first code point of the cluster is tested, so a sign followed by a variation
    // selector still counts. "✅" (U+2705) falls in the second range, while "→" (U+2192) is in none
    // and is drawn as text. An empty string gives 0 and is no emoji.
    const char32_t c = graphe.toUcs4().value(0);
    return (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           (c >= 0x1F000 && c <= 0x1FAFF);
}

// A single line of text whose emoji are drawn from pixmaps made once. Qt
// decodes a colour emoji's bitmap whenever it measures or draws one, so a
// status line holding tens of "✅" took some 10 ms after each keystroke; this
// label neither measures nor draws its emoji through Qt's text engine. A
// text longer than the label ends in "…" and shows whole as a tooltip.
class LigneRapide : public QLabel {
public:
    using QLabel::QLabel;

    // Adds up the widths of the cached pieces instead of letting QLabel measure the text, which
    // would decode the emoji again.
    QSize sizeHint() const override {
        int largeur = 0;
        for (const Morceau& m : morceaux()) largeur += m.largeur;
        const QMargins marges = contentsMargins();
        return {largeur + marges.left() + marges.right(), fontMetrics().height() + marges.top() + marges.bottom()};
    }
    // One pixel wide at least, so that a long text never forces its width on the window; the
    // height is kept.
    QSize minimumSizeHint() const override { return {1, sizeHint().height()}; }

protected:
    // Replaces QLabel's drawing altogether: frame, colour and font are handled here, and the text
    // always starts at the left edge, whatever horizontal alignment is set.
    void paintEvent(QPaintEvent*) override {
        QPainter peintre(this);
        drawFrame(&peintre);
        const QRect zone = contentsRect();
        const QFontMetrics fm = fontMetrics();
        // Taken from the palette at each drawing, so the colour refleter_etat gives the total, and
        // the greyed look of a disabled label, both show.
        peintre.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        peintre.setFont(font());
        // Centres the line: an area 20 pixels high starting at 2, with a font 16 high, puts the
        // line at 4. Emoji pixmaps are as tall as the font and start here, so they share the
        // baseline of the text drawn at haut plus the ascent.
        const int haut = zone.top() + (zone.height() - fm.height()) / 2;
        const int fin = zone.left() + zone.width();
        int x = zone.left();
        bool coupe = false;
        for (const Morceau& m : morceaux()) {
            // With 10 pixels left and a piece 20 wide, a text piece is shortened to 10 pixels. An
            // emoji cannot be shortened, so "…" stands in its place.
            if (x + m.largeur > fin) {
                // The last piece that shows ends in "…".
                if (!m.emoji)
                    peintre.drawText(x, haut + fm.ascent(), fm.elidedText(m.texte, Qt::ElideRight, fin - x));
                else
                    peintre.drawText(x, haut + fm.ascent(), QStringLiteral("…"));
                coupe = true;
                break;
            }
            if (m.emoji)
                peintre.drawPixmap(x, haut, image_emoji(m.texte));
            else
                peintre.drawText(x, haut + fm.ascent(), m.texte);
            x += m.largeur;
        }
        // Set at each drawing, since a resize can cut or uncut the text; a tooltip given from
        // outside would not last.
        setToolTip(coupe ? text() : QString());
    }

private:
    // Runs of plain text, and single emoji.
    struct Morceau {
        QString texte;
        bool emoji = false;
        int largeur = 0;
    };

    // Cuts the text into pieces once and keeps them while text and font stay the same, so sizeHint
    // and paintEvent share one measurement. The reference is valid until the next call that finds
    // a change.
    const std::vector<Morceau>& morceaux() const {
        if (texte_mesure_ == text() && police_mesuree_ == font().key()) return morceaux_;
        texte_mesure_ = text();
        police_mesuree_ = font().key();
        morceaux_.clear();
        QString courant;
        // Closes the run of plain text in progress. An empty run gives no piece, so two emoji in a
        // row have nothing between them.
        auto fermer = [&] {
            if (courant.isEmpty()) return;
            morceaux_.push_back({courant, false, fontMetrics().horizontalAdvance(courant)});
            courant.clear();
        };
        // Walks by grapheme, not by character, so that an emoji made of several code points stays
        // whole. "OK ✅ 3" gives three pieces: "OK ", "✅" and " 3".
        QTextBoundaryFinder limites(QTextBoundaryFinder::Grapheme, texte_mesure_);
        qsizetype debut = 0;
        for (qsizetype fin = limites.toNextBoundary(); fin != -1; fin = limites.toNextBoundary()) {
            const QString graphe = texte_mesure_.mid(debut, fin - debut);
            debut = fin;
            if (!est_emoji(graphe)) {
                courant += graphe;
                continue;
            }
            // The text before the emoji must be stored first, or the pieces would be drawn out of
            // order.
            fermer();
            const QPixmap image = image_emoji(graphe);
            // The pixmap counts physical pixels and the layout logical ones: an image 40 pixels
            // wide at a ratio of 2 takes up 20.
            morceaux_.push_back({graphe, true, static_cast<int>(image.width() / image.devicePixelRatio())});
        }
        // The text after the last emoji, or the whole text when it has none, is still pending
        // here.
        fermer();
        return morceaux_;
    }

    QPixmap image_emoji(const QString& graphe) const {
        const qreal ratio = devicePixelRatioF();
        // The cache is shared by the whole application: the prefix keeps these keys apart from
        // others, and font and ratio are part of the key because each combination needs its own
        // bitmap.
        const QString cle = QStringLiteral("orvanel-emoji:") + graphe + font().key() + QString::number(ratio);
        QPixmap image;
        // The cache may drop an image at any time; a miss only means drawing it again.
        if (QPixmapCache::find(cle, &image)) return image;
        QTextLayout mesure(graphe, font());
        mesure.beginLayout();
        const QTextLine ligne = mesure.createLine();
        mesure.endLayout();
        const int largeur = static_cast<int>(std::ceil(ligne.naturalTextWidth()));
        const QFontMetrics fm = fontMetrics();
        // Allocated in physical pixels: 20 by 17 at a ratio of 2 becomes 40 by 34, and the drawing
        // below still uses logical coordinates. The width of at least 1 avoids a null pixmap, on
        // which a painter cannot start.
        image = QPixmap(QSize(std::max(largeur, 1), fm.height()) * ratio);
        image.setDevicePixelRatio(ratio);
        // A new pixmap has undefined contents; the label's ground must show around the sign.
        image.fill(Qt::transparent);
        QPainter peintre(&image);
        peintre.setFont(font());
        peintre.setPen(palette().color(QPalette::WindowText));
        peintre.drawText(0, fm.ascent(), graphe);
        // The painter has to let go of the pixmap before it is shared with the cache and returned.
        peintre.end();
        QPixmapCache::insert(cle, image);
        return image;
    }

    // Mutable because const methods such as sizeHint fill this cache; the three members always
    // change together in morceaux().
    mutable QString texte_mesure_;
    mutable QString police_mesuree_;
    mutable std::vector<Morceau> morceaux_;
};

}  // namespace

// The dialogs are borrowed, not owned: they must outlive this window.
FenetreContraintes::FenetreContraintes(FenetrePrincipale& principal, Dialogues& dialogues)
    : FenetreContraintes(principal, &dialogues) {}

// Without dialogs from the caller, the window creates its own and owns them.
FenetreContraintes::FenetreContraintes(FenetrePrincipale& principal) : FenetreContraintes(principal, nullptr) {}

// Both public constructors end here. The order of the members counts: dialogues_ refers either to
// the window's own dialogs or to the caller's, and the model receives dialogues_, so each must
// exist before the next. The window is a child of the main window but shown as a window of its
// own.
FenetreContraintes::FenetreContraintes(FenetrePrincipale& principal, Dialogues* dialogues)
    : QMainWindow(&principal, Qt::Window),
      principal_(&principal),
      dialogues_propres_(dialogues == nullptr ? std::make_unique<DialoguesQt>(this) : nullptr),
      dialogues_(dialogues == nullptr ? *dialogues_propres_ : *dialogues),
      modele_(std::make_unique<ModeleContraintes>(principal.modele(), dialogues_)),
      recherche_(
          [](const RequeteRecherche& requete, SuiviRecherche& suivi) { return executer_recherche(requete, &suivi); }) {
    setObjectName("fenetre_contraintes");
    // An accepted close destroys the window, so no one may keep a plain pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Saisie des contraintes"));
    setWindowIcon(icone_orvanel());
    resize(1300, 800);
    setMinimumSize(TAILLE_MINIMALE);
    // Comes before the callbacks and the first refresh below, which write into these widgets
    // without testing them.
    creer_widgets();
    reglages::suivre_geometrie(*this, QStringLiteral("contraintes"));

    // The model built and filled its grid already; from here on the view follows it.
    modele_->sur_etat = [this] { refleter_etat(); };
    // Edits to a value need only refleter_etat; this callback throws the whole grid away and
    // builds it again.
    modele_->sur_tableau = [this] { creer_tableau(); };
    modele_->sur_fermeture = [this] {
        // Must precede close(): closeEvent refuses the event while this flag is false.
        fermeture_acceptee_ = true;
        close();
    };
    // The callbacks were not set while the model was being built, so the first grid and the first
    // state are shown by hand, grid first.
    creer_tableau();
    refleter_etat();

    // The block assistance leaves the entry being typed in alone until the focus leaves it.
    suivi_focus_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* ancien, QWidget* nouveau) {
        // Leaving is reported before entering, so that a move from one cell to the next gives the
        // model the two events in order. Widgets that are not entries of the grid, and a focus
        // that leaves the application, are passed over.
        if (ancien != nullptr && cellule_de_vue(ancien) != nullptr) modele_->quitter_champ();
        if (nouveau != nullptr)
            if (const Champ* champ = cellule_de_vue(nouveau)) modele_->entrer_champ(champ);
    });
}

FenetreContraintes::~FenetreContraintes() {
    // QWidget's destructor moves the focus after these members are gone.
    disconnect(suivi_focus_);
    // A late focus change or mark would find no entry to act on.
    cellules_.clear();
    // The callbacks capture this; cleared, they cannot reach a window that is half destroyed.
    modele_->sur_etat = nullptr;
    modele_->sur_tableau = nullptr;
    modele_->sur_fermeture = nullptr;
}

void FenetreContraintes::creer_widgets() {
    creer_menus();

    // The three frames scroll together when the window is smaller than
    // they are; the buttons and the status line stay in sight.
    auto* corps = new QWidget;
    auto* lignes = new QVBoxLayout(corps);
    lignes->setContentsMargins(0, 0, 0, 0);
    lignes->setSpacing(0);
    lignes->addWidget(avec_marges(creer_informations(), 10, 5));
    lignes->addWidget(avec_marges(creer_configuration(), 10, 5));
    // Only the grid's frame stretches: the spare height goes to the rows, not to the two frames
    // above.
    lignes->addWidget(avec_marges(creer_contraintes(), 10, 5), 1);

    auto* central = new QWidget;
    auto* disposition = new QVBoxLayout(central);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    disposition->addWidget(defilant(corps, "zone_corps"), 1);
    disposition->addWidget(creer_boutons());

    statusbar_ = new LigneRapide;
    statusbar_->setObjectName("statusbar");
    statusbar_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusbar_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusbar_->setContentsMargins(4, 2, 4, 2);
    // A long per-teacher summary must not widen the window.
    statusbar_->setMinimumWidth(1);
    // Ignored makes the layout disregard the width the text would like; the label takes what the
    // window gives and LigneRapide shortens the rest.
    statusbar_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    disposition->addWidget(avec_marges(statusbar_, 5, 2));

    setCentralWidget(central);
}

void FenetreContraintes::creer_menus() {
    // The lambdas copy this plain pointer; the model belongs to the window, and so do the
    // connections that use it.
    ModeleContraintes* m = modele_.get();
    // Shared by the entries below: it sets text, object name, shortcuts and handler. The window is
    // the context of the connection, so no handler runs once the window is gone.
    auto action = [this](QMenu* menu, const char* nom, const QString& texte, const QList<QKeySequence>& touches,
                         auto appel) {
        QAction* a = menu->addAction(texte);
        a->setObjectName(nom);
        a->setShortcuts(touches);
        connect(a, &QAction::triggered, this, appel);
    };
    QMenu* fichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName("menu_fichier");
    fichier->setTearOffEnabled(false);
    action(fichier, "action_ouvrir", QStringLiteral("📂 Ouvrir les préférences..."), {QKeySequence::Open},
           [m] { m->ouvrir_preferences(); });
    reglages::ajouter_menu_recents(*fichier, [m](const std::filesystem::path& f) { m->ouvrir_fichier(f); });
    action(fichier, "action_enregistrer", QStringLiteral("💾 Enregistrer les préférences"), {QKeySequence::Save},
           [m] { m->sauvegarder_preferences(); });
    action(fichier, "action_enregistrer_sous", QStringLiteral("💾 Enregistrer sous..."),
           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [m] { m->sauvegarder_sous(); });
    fichier->addSeparator();
    action(fichier, "action_reinitialiser", QStringLiteral("🔄 Réinitialiser"), {}, [m] { m->reinitialiser(); });
    fichier->addSeparator();
    // Two shortcuts, because the main Enter key and the one on the numeric keypad are different
    // keys for Qt.
    action(fichier, "action_lancer", QStringLiteral("🔍 Lancer la recherche"),
           {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
           [this] { lancer_recherche(); });
    fichier->addSeparator();
    action(fichier, "action_fermer", QStringLiteral("❌ Fermer"), {QKeySequence::Close}, [this] { fermer_fenetre(); });

    // After a search without solution, each lead of the diagnosis, applied in one click.
    menu_suggestions_ = menuBar()->addMenu(QStringLiteral("💡 Suggestions"));
    menu_suggestions_->setObjectName("menu_suggestions");
    // Hides the title in the menu bar itself; refleter_etat shows it once the model has leads to
    // offer.
    menu_suggestions_->menuAction()->setVisible(false);

    QMenu* aide = menuBar()->addMenu(QStringLiteral("&Aide"));
    aide->setObjectName("menu_aide");
    aide->setTearOffEnabled(false);
    ajouter_action_guide(*aide, *this);
    action(aide, "action_a_propos", QStringLiteral("À propos"), {}, [this] { a_propos(); });
}

QWidget* FenetreContraintes::creer_informations() {
    QGroupBox* cadre = creer_cadre("cadre_informations", QStringLiteral("🏫 Informations"));
    auto* ligne = new QHBoxLayout(cadre);
    ligne->setContentsMargins(10, 10, 10, 10);
    var_etablissement_ = creer_entree("var_etablissement", 30);
    lier(*var_etablissement_, modele_->var_etablissement);
    ligne->addWidget(etiquette_de(QStringLiteral("É&tablissement :"), *var_etablissement_));
    ligne->addWidget(var_etablissement_);
    ligne->addSpacing(10);
    var_matiere_ = creer_entree("var_matiere", 20);
    lier(*var_matiere_, modele_->var_matiere);
    ligne->addWidget(etiquette_de(QStringLiteral("Mat&ière :"), *var_matiere_));
    ligne->addWidget(var_matiere_);
    ligne->addStretch(1);
    // Left empty here: refleter_etat fills it, as it does the other labels created without a text.
    label_fichier_ = creer_etiquette({}, police(8, false, true), "label_fichier");
    QPalette gris = label_fichier_->palette();
    // The grey is adapted to the ground of the palette, since a fixed grey could vanish on some
    // themes.
    gris.setColor(QPalette::WindowText, lisible_sur(Qt::gray, gris.color(QPalette::Window)));
    label_fichier_->setPalette(gris);
    ligne->addWidget(label_fichier_);
    return cadre;
}

QWidget* FenetreContraintes::creer_configuration() {
    ModeleContraintes* m = modele_.get();
    QGroupBox* cadre = creer_cadre("cadre_configuration", QStringLiteral("⚙️ Configuration de l'établissement"));
    auto* lignes = new QVBoxLayout(cadre);
    lignes->setContentsMargins(10, 10, 10, 10);

    auto* maximum = new QHBoxLayout;
    var_nb_max_niveaux_ = creer_entree("var_nb_max_niveaux", 5);
    lier(*var_nb_max_niveaux_, m->var_nb_max_niveaux);
    maximum->addWidget(etiquette_de(QStringLiteral("Nb max de niveaux par &enseignant :"), *var_nb_max_niveaux_));
    maximum->addWidget(var_nb_max_niveaux_);
    // Enter in the entry applies it, as the button does.
    connect(var_nb_max_niveaux_, &QLineEdit::returnPressed, this, [m] { m->appliquer_nb_max_niveaux(); });
    QPushButton* appliquer = creer_bouton("btn_appliquer", QStringLiteral("✅ Appli&quer"));
    connect(appliquer, &QPushButton::clicked, this, [m] { m->appliquer_nb_max_niveaux(); });
    maximum->addWidget(appliquer);
    maximum->addStretch(1);
    lignes->addLayout(maximum);

    auto* niveaux = new QHBoxLayout;
    niveaux->addWidget(creer_etiquette(QStringLiteral("📚 Niveaux :"), police(10, true)));
    label_niveaux_ = creer_etiquette({}, police(10), "label_niveaux");
    // Many levels then make the frame taller instead of wider.
    label_niveaux_->setWordWrap(true);
    niveaux->addWidget(label_niveaux_, 1);
    lignes->addLayout(niveaux);

    auto* edition = new QHBoxLayout;
    QPushButton* ajouter = creer_bouton("btn_ajouter_niveau", QStringLiteral("➕ Ajouter un &niveau"));
    connect(ajouter, &QPushButton::clicked, this, [this] { modele_->ajouter_niveau(); });
    edition->addWidget(ajouter);
    combo_supprimer_niveau_ = new QComboBox;
    combo_supprimer_niveau_->setAccessibleName(QStringLiteral("Niveau à supprimer"));
    edition->addWidget(etiquette_de(QStringLiteral("S&upprimer :"), *combo_supprimer_niveau_));
    combo_supprimer_niveau_->setObjectName("combo_supprimer_niveau");
    combo_supprimer_niveau_->setMinimumContentsLength(10);
    combo_supprimer_niveau_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated answers only to the user, not to the refills of refleter_etat. The model keeps the
    // name rather than the position, so the choice survives a list whose order or length changes.
    connect(combo_supprimer_niveau_, &QComboBox::activated, this,
            [this](int i) { modele_->niveau_a_supprimer = combo_supprimer_niveau_->itemText(i).toStdString(); });
    edition->addWidget(combo_supprimer_niveau_);
    QPushButton* supprimer = creer_bouton_signe("btn_supprimer_niveau", QStringLiteral("➖"));
    supprimer->setToolTip(QStringLiteral("Supprimer le niveau choisi"));
    supprimer->setAccessibleName(QStringLiteral("Supprimer le niveau choisi"));
    connect(supprimer, &QPushButton::clicked, this, [this] { modele_->supprimer_niveau(); });
    edition->addWidget(supprimer);
    QPushButton* modifier = creer_bouton("btn_modifier_niveau", QStringLiteral("✏️ M&odifier"));
    connect(modifier, &QPushButton::clicked, this, [this] { modele_->modifier_niveau(); });
    edition->addWidget(modifier);
    QPushButton* ponderer = creer_bouton("btn_ponderation", QStringLiteral("⚖️ Pondération"));
    ponderer->setToolTip(QString::fromUtf8(TEXTE_AIDE_PONDERATION));
    connect(ponderer, &QPushButton::clicked, this, [this] { modele_->ponderer_niveau(); });
    edition->addWidget(ponderer);
    QPushButton* voeux = creer_bouton("btn_voeux", QStringLiteral("✨ Vœux et critères…"));
    connect(voeux, &QPushButton::clicked, this, [this] { ouvrir_voeux_criteres(*this, *modele_); });
    edition->addWidget(voeux);
    edition->addStretch(1);
    lignes->addLayout(edition);

    label_total_heures_ = new LigneRapide;
    label_total_heures_->setObjectName("label_total_heures");
    label_total_heures_->setFont(police(10, true));
    lignes->addWidget(label_total_heures_);
    return cadre;
}

QWidget* FenetreContraintes::creer_contraintes() {
    QGroupBox* cadre = creer_cadre("cadre_contraintes", QStringLiteral("📋 Contraintes par enseignant"));
    auto* disposition = new QVBoxLayout(cadre);
    disposition->setContentsMargins(10, 10, 10, 10);

    auto* outils = new QHBoxLayout;
    outils->addWidget(creer_etiquette(QStringLiteral("👨🏫 Gestion des enseignants :"), police(10, true)));
    QPushButton* ajouter = creer_bouton("btn_ajouter_enseignant", QStringLiteral("➕ A&jouter"));
    connect(ajouter, &QPushButton::clicked, this, [this] { modele_->ajouter_enseignant(); });
    outils->addWidget(ajouter);
    combo_supprimer_enseignant_ = new QComboBox;
    combo_supprimer_enseignant_->setAccessibleName(QStringLiteral("Enseignant à supprimer"));
    outils->addWidget(etiquette_de(QStringLiteral("Su&pprimer :"), *combo_supprimer_enseignant_));
    combo_supprimer_enseignant_->setObjectName("combo_supprimer_enseignant");
    combo_supprimer_enseignant_->setMinimumContentsLength(12);
    combo_supprimer_enseignant_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Same arrangement as for the levels: the chosen name goes to the model, and refleter_etat
    // finds its position again.
    connect(combo_supprimer_enseignant_, &QComboBox::activated, this, [this](int i) {
        modele_->enseignant_a_supprimer = combo_supprimer_enseignant_->itemText(i).toStdString();
    });
    outils->addWidget(combo_supprimer_enseignant_);
    btn_supprimer_enseignant_ = creer_bouton_signe("btn_supprimer_enseignant", QStringLiteral("➖"));
    btn_supprimer_enseignant_->setToolTip(QStringLiteral("Supprimer l'enseignant choisi"));
    btn_supprimer_enseignant_->setAccessibleName(QStringLiteral("Supprimer l'enseignant choisi"));
    connect(btn_supprimer_enseignant_, &QPushButton::clicked, this, [this] { modele_->supprimer_enseignant(); });
    outils->addWidget(btn_supprimer_enseignant_);
    label_nb_enseignants_ = creer_etiquette({}, police(10), "label_nb_enseignants");
    outils->addWidget(label_nb_enseignants_);
    outils->addStretch(1);
    disposition->addLayout(outils);

    // The names in a narrow area of their own on the left, scrolled
    // vertically with the grid but never horizontally.
    auto* zone = new QFrame;
    zone->setObjectName("zone_tableau");
    zone->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    zone->setMinimumHeight(160);
    fond_blanc(*zone);
    auto* cote_a_cote = new QHBoxLayout(zone);
    cote_a_cote->setContentsMargins(1, 1, 1, 1);
    cote_a_cote->setSpacing(0);
    zone_noms_ = new QScrollArea;
    zone_noms_->setObjectName("zone_noms");
    zone_grille_ = new QScrollArea;
    zone_grille_->setObjectName("zone_grille");
    // The heading row stays above the rows: it scrolls sideways with them, never down.
    zone_entete_ = new QScrollArea;
    zone_entete_->setObjectName("zone_entete");
    zone_entete_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    zone_entete_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (QScrollArea* z : {zone_noms_, zone_grille_, zone_entete_}) {
        z->setFrameShape(QFrame::NoFrame);
        // The contents fill the viewport when it is the larger, which is why creer_tableau adds a
        // stretching row and column to absorb the spare room.
        z->setWidgetResizable(true);
        z->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The viewport paints its own ground, so colouring the surrounding frame is not enough.
        fond_blanc(*z->viewport());
    }
    // Hiding the bars does not stop the scrolling: these two areas still move, through the links
    // below.
    zone_noms_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    zone_noms_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    zone_grille_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Always shown, so that the width reserved beside the heading row stays right whether or not
    // the rows fit.
    zone_grille_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QScrollBar* barre_noms = zone_noms_->verticalScrollBar();
    QScrollBar* barre_grille = zone_grille_->verticalScrollBar();
    // Linked both ways, so the mouse wheel over the names moves the grid too. There is no endless
    // loop: setValue with the value already held emits nothing.
    connect(barre_grille, &QScrollBar::valueChanged, barre_noms, &QScrollBar::setValue);
    connect(barre_noms, &QScrollBar::valueChanged, barre_grille, &QScrollBar::setValue);
    QScrollBar* barre_entete = zone_entete_->horizontalScrollBar();
    QScrollBar* barre_laterale = zone_grille_->horizontalScrollBar();
    // The same pairing sideways: moving the focus to a far cell scrolls the headings along with
    // it.
    connect(barre_laterale, &QScrollBar::valueChanged, barre_entete, &QScrollBar::setValue);
    connect(barre_entete, &QScrollBar::valueChanged, barre_laterale, &QScrollBar::setValue);
    // Under the names, room as tall as the grid's horizontal bar while it
    // shows, so that both viewports keep the same height and scroll alike.
    auto* colonne_noms = new QVBoxLayout;
    colonne_noms->setContentsMargins(0, 0, 0, 0);
    colonne_noms->setSpacing(0);
    coin_ = creer_etiquette(QStringLiteral("Enseignant"), police(10, true), "entete_enseignant");
    coin_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    coin_->setContentsMargins(5, 5, 10, 2);
    coin_->setToolTip(q(AIDE_ENSEIGNANT));
    colonne_noms->addWidget(coin_);
    colonne_noms->addWidget(zone_noms_, 1);
    auto* sous_les_noms = new QWidget;
    sous_les_noms->setFixedHeight(zone_grille_->horizontalScrollBar()->sizeHint().height());
    sous_les_noms->setVisible(false);
    colonne_noms->addWidget(sous_les_noms);
    // A range with max above min means the grid is wider than its viewport, which is also when its
    // bar shows. The spacer is the context of the connection, so the link ends with it.
    connect(zone_grille_->horizontalScrollBar(), &QScrollBar::rangeChanged, sous_les_noms,
            [sous_les_noms](int min, int max) { sous_les_noms->setVisible(max > min); });
    cote_a_cote->addLayout(colonne_noms);
    // Right of the heading row, room as wide as the rows' vertical bar, so
    // that both viewports are as wide and scroll alike.
    auto* colonne_grille = new QVBoxLayout;
    colonne_grille->setContentsMargins(0, 0, 0, 0);
    colonne_grille->setSpacing(0);
    auto* ligne_entete = new QHBoxLayout;
    ligne_entete->setContentsMargins(0, 0, 0, 0);
    ligne_entete->setSpacing(0);
    ligne_entete->addWidget(zone_entete_, 1);
    ligne_entete->addSpacing(zone_grille_->verticalScrollBar()->sizeHint().width());
    colonne_grille->addLayout(ligne_entete);
    colonne_grille->addWidget(zone_grille_, 1);
    cote_a_cote->addLayout(colonne_grille, 1);
    disposition->addWidget(zone, 1);
    return cadre;
}

QWidget* FenetreContraintes::creer_boutons() {
    ModeleContraintes* m = modele_.get();
    auto* rangee = new QWidget;
    auto* disposition = new QHBoxLayout(rangee);
    disposition->setContentsMargins(10, 10, 10, 10);
    // On a narrow screen the left buttons go on to a second line; the right ones keep their place.
    auto* gauche = new RangeeSouple(nullptr, 6);
    btn_sauvegarder_ = creer_bouton("btn_sauvegarder", QStringLiteral("💾 &Sauvegarder"));
    // refleter_etat decides later, from the model, whether there is something to save.
    btn_sauvegarder_->setEnabled(false);
    connect(btn_sauvegarder_, &QPushButton::clicked, this, [m] { m->sauvegarder_preferences(); });
    gauche->addWidget(btn_sauvegarder_);
    QPushButton* charger = creer_bouton("btn_charger", QStringLiteral("📂 &Charger"));
    connect(charger, &QPushButton::clicked, this, [m] { m->ouvrir_preferences(); });
    gauche->addWidget(charger);
    QPushButton* reinitialiser = creer_bouton("btn_reinitialiser", QStringLiteral("🔄 &Réinitialiser"));
    connect(reinitialiser, &QPushButton::clicked, this, [m] { m->reinitialiser(); });
    gauche->addWidget(reinitialiser);
    disposition->addLayout(gauche, 1);
    QPushButton* fermer = creer_bouton("btn_fermer", QStringLiteral("❌ Fer&mer"));
    connect(fermer, &QPushButton::clicked, this, &FenetreContraintes::fermer_fenetre);
    // Keeps the button on the last line when the left group wraps onto a second one.
    disposition->addWidget(fermer, 0, Qt::AlignBottom);
    QPushButton* lancer = creer_bouton("btn_lancer", QStringLiteral("🔍 &Lancer la recherche"));
    lancer->setToolTip(QStringLiteral("Compter toutes les répartitions qui respectent la grille (Ctrl+Entrée)"));
    appliquer_style_primary(*lancer);
    // Button and menu entry reach the same method, which refuses a second launch by itself.
    connect(lancer, &QPushButton::clicked, this, &FenetreContraintes::lancer_recherche);
    disposition->addWidget(lancer, 0, Qt::AlignBottom);
    return rangee;
}

// The headings of the entries' grid, one per column: HP, HSA, the blocks,
// each level with its "(max n)", then the two last columns. Each says what
// its column means in its tooltip.
std::vector<QWidget*> FenetreContraintes::creer_entetes(const std::vector<std::string>& niveaux) const {
    const QFont gras = police(10, true);
    const QFont petit = police(8, false, true);
    // Order and number must match LigneGrille::cellules from creer_ligne, since creer_tableau
    // numbers both by position. The widgets have no parent until the grid takes them.
    std::vector<QWidget*> entetes;
    for (auto [texte, aide] : {std::pair{"HP", AIDE_HP}, std::pair{"HSA", AIDE_HSA}, std::pair{"1er bloc", AIDE_BLOC1},
                               std::pair{"2nd bloc", AIDE_BLOC2}}) {
        QLabel* e = creer_etiquette(q(texte), gras);
        e->setToolTip(q(aide));
        entetes.push_back(e);
    }
    for (const std::string& niveau : niveaux) {
        // Name and limit share one widget, so that a level counts as one column here as in the
        // rows.
        auto* cellule = new QWidget;
        auto* deux_lignes = new QVBoxLayout(cellule);
        deux_lignes->setContentsMargins(0, 0, 0, 0);
        deux_lignes->setSpacing(0);
        QLabel* nom = creer_etiquette(q(niveau), gras);
        nom->setAlignment(Qt::AlignCenter);
        nom->setToolTip(q(niveau + " : " + AIDE_NIVEAU));
        QLabel* max = creer_etiquette(q(modele_->entete_max(niveau)), petit);
        max->setAlignment(Qt::AlignCenter);
        max->setToolTip(q(AIDE_MAX_NIVEAU));
        deux_lignes->addWidget(nom);
        deux_lignes->addWidget(max);
        entetes.push_back(cellule);
    }
    for (auto [texte, aide] :
         {std::pair{"Nb niveaux\nmax", AIDE_NB_NIVEAUX}, std::pair{"Niveau\nsouhaité", AIDE_SOUHAIT}}) {
        QLabel* e = creer_etiquette(q(texte), gras);
        e->setAlignment(Qt::AlignCenter);
        e->setToolTip(q(aide));
        entetes.push_back(e);
    }
    return entetes;
}

// One teacher's row, its entries bound to the teacher's fields and named
// for a screen reader after the teacher and the column. The first row's
// cells also say what their column means.
FenetreContraintes::LigneGrille FenetreContraintes::creer_ligne(const std::string& nom, SaisieEnseignant& s,
                                                                const std::vector<std::string>& niveaux,
                                                                bool premiere) {
    LigneGrille ligne;
    const QFont normal = police(10);
    // A name wider than 260 pixels is cut with "…", so that one long name does not eat up the room
    // of the grid.
    ligne.nom = creer_etiquette(QFontMetrics(normal).elidedText(q(nom), Qt::ElideRight, LARGEUR_MAX_NOMS), normal,
                                "nom_enseignant");
    // The label differs from the name only when it was cut; the tooltip then gives the whole name.
    if (ligne.nom->text() != q(nom)) ligne.nom->setToolTip(q(nom));
    // Ends each accessible name: the first cell is announced as "HP de" followed by the teacher,
    // since a screen reader does not see the row and column around it.
    const QString de = QStringLiteral(" de ") + q(nom);
    auto decrire = [&](QWidget& w, const QString& nom_accessible, const char* aide) {
        w.setAccessibleName(nom_accessible);
        if (premiere) {
            // Kept apart: a cell's mark replaces its tooltip while it lasts.
            w.setProperty("aide", q(aide));
            w.setToolTip(q(aide));
        }
    };

    // Creates an entry, binds it and records it twice: in entrees for the marks and the focus, in
    // ordre for Tab. Placing it in cellules is left to the caller, because a level's entry sits
    // inside a wider cell.
    auto entree = [&](const char* objet, int caracteres, Champ& champ) {
        QLineEdit* e = creer_entree(objet, caracteres);
        lier(*e, champ);
        // The address of the model's field is stored, not a copy of its value, so the fields must
        // stay in place as long as this grid is shown.
        ligne.entrees.emplace_back(e, &champ);
        ligne.ordre.push_back(e);
        return e;
    };
    for (auto [champ, objet, titre, aide] :
         {std::tuple{&s.hp, "hp", "HP", AIDE_HP}, std::tuple{&s.hsa, "hsa", "HSA", AIDE_HSA},
          std::tuple{&s.bloc1, "bloc1", "1er bloc", AIDE_BLOC1},
          std::tuple{&s.bloc2, "bloc2", "2nd bloc", AIDE_BLOC2}}) {
        QLineEdit* e = entree(objet, 5, *champ);
        decrire(*e, q(titre) + de, aide);
        ligne.cellules.push_back(e);
    }
    for (const std::string& niveau : niveaux) {
        SaisieNiveau* saisie = s.niveaux.trouver(niveau);
        auto* cellule = new QWidget;
        auto* paire = new QHBoxLayout(cellule);
        paire->setContentsMargins(0, 0, 0, 0);
        paire->setSpacing(3);
        QLineEdit* max = entree("max", 4, saisie->max);
        decrire(*max, q(niveau) + QStringLiteral(", maximum") + de, AIDE_NIVEAU);
        paire->addWidget(max);
        auto* fixe = new QCheckBox(QStringLiteral("Fixe"));
        fixe->setObjectName("fixe");
        decrire(*fixe, q(niveau) + QStringLiteral(", fixe") + de, AIDE_FIXE);
        lier(*fixe, saisie->fixe);
        paire->addWidget(fixe);
        // The box takes part in the Tab order but not in entrees: marks are drawn on text entries
        // only.
        ligne.ordre.push_back(fixe);
        ligne.cellules.push_back(cellule);
    }
    QLineEdit* nb_max = entree("nb_niveaux_max", 4, s.nb_niveaux_max);
    decrire(*nb_max, QStringLiteral("Nb niveaux max") + de, AIDE_NB_NIVEAUX);
    ligne.cellules.push_back(nb_max);

    auto* radios = new QWidget;
    // ordonner_tabulation recognises the group by this very name; change both together.
    radios->setObjectName("niveau_souhait");
    decrire(*radios, QStringLiteral("Niveau souhaité") + de, AIDE_SOUHAIT);
    auto* rangee = new QHBoxLayout(radios);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(6);
    // Makes the buttons exclusive, and as a child of the cell it disappears with it when the grid
    // is rebuilt.
    auto* groupe = new QButtonGroup(radios);
    // Position 0 stands for "Aucun" and the levels follow, so a button's id is the index of its
    // value: with two levels the ids are 0, 1 and 2, and id 2 is the second level.
    std::vector<std::string> valeurs{""};
    valeurs.insert(valeurs.end(), niveaux.begin(), niveaux.end());
    for (std::size_t i = 0; i < valeurs.size(); ++i) {
        auto* radio = new QRadioButton(i == 0 ? QStringLiteral("Aucun") : q(valeurs[i]));
        radio->setAccessibleName(radio->text() + QStringLiteral(", niveau souhaité") + de);
        groupe->addButton(radio, static_cast<int>(i));
        rangee->addWidget(radio);
    }
    // Called once all the buttons are in the group, because it selects the current one at once.
    lier(*groupe, valeurs, s.niveau_souhait);
    ligne.cellules.push_back(radios);
    // Tab reaches the chosen radio button of the group; the arrows move the choice.
    ligne.ordre.push_back(radios);
    return ligne;
}

// The grid as three grids: the names on the left, the heading row above,
// the entries; the rows of the names and of the entries are as high, the
// columns of the headings and of the entries as wide. The entries keep
// their natural width and scroll horizontally with the headings when the
// area is narrower; when it is wider, an empty last column takes the spare width.
void FenetreContraintes::creer_tableau() {
    const ModeleContraintes& m = *modele_;
    // Both lists point at widgets of the grid about to be replaced. They are emptied first, so
    // that a focus change during the replacement finds no old cell.
    ordre_grille_.clear();
    cellules_.clear();

    auto* noms = new QWidget;
    noms->setObjectName("grille_noms");
    auto* grille_noms = new QGridLayout(noms);
    auto* titres = new QWidget;
    titres->setObjectName("entete_grille");
    auto* grille_titres = new QGridLayout(titres);
    auto* entrees = new QWidget;
    entrees->setObjectName("grille");
    auto* grille = new QGridLayout(entrees);
    grille_noms->setContentsMargins(5, 5, 10, 5);
    grille_titres->setContentsMargins(5, 5, 5, 2);
    grille->setContentsMargins(5, 5, 5, 5);
    for (QGridLayout* g : {grille_noms, grille_titres, grille}) {
        g->setHorizontalSpacing(5);
        g->setVerticalSpacing(4);
    }

    // Nothing to lay out: a message takes the place of the rows, and the names, the headings and
    // the corner are hidden.
    if (m.tableau_vide()) {
        QLabel* vide = creer_etiquette(q(TEXTE_AUCUN_NIVEAU), police(12, true), "label_aucun_niveau");
        QPalette rouge = vide->palette();
        rouge.setColor(QPalette::WindowText, lisible_sur(Qt::red, Qt::white));
        vide->setPalette(rouge);
        vide->setContentsMargins(0, 20, 0, 20);
        grille->addWidget(vide, 0, 0, Qt::AlignLeft | Qt::AlignTop);
        grille->setRowStretch(1, 1);
        grille->setColumnStretch(1, 1);
        // The two hidden areas still receive their new, empty contents: setWidget deletes the
        // previous ones, whose cells are no longer listed.
        zone_noms_->setWidget(noms);
        zone_entete_->setWidget(titres);
        for (QWidget* w : std::initializer_list<QWidget*>{zone_noms_, zone_entete_, coin_}) w->setVisible(false);
        zone_grille_->setWidget(entrees);
        // Still needed without cells: it links the tools line straight to the save button.
        ordonner_tabulation();
        return;
    }
    // They may have been hidden by an earlier, empty grid.
    for (QWidget* w : std::initializer_list<QWidget*>{zone_noms_, zone_entete_, coin_}) w->setVisible(true);

    const std::vector<std::string> niveaux = m.copie().niveaux_liste();
    // Six fixed columns besides the levels: HP, HSA, the two blocks, the number of levels and the
    // wished level. Four levels make 10 columns, and the wished level is at index 9.
    const int nb_colonnes = 6 + static_cast<int>(niveaux.size());
    std::vector<int> largeurs(static_cast<std::size_t>(nb_colonnes), 0);
    // The width the layout gives w: its preferred width within its limits (an entry's is fixed).
    auto elargir = [&](int colonne, const QWidget* w) {
        int& l = largeurs[static_cast<std::size_t>(colonne)];
        // Raised to the minimum, then capped by the maximum: an entry fixed at 56 pixels counts as
        // 56 whatever its hint says.
        l = std::max(l, w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize()).width());
    };

    // The corner's text alone: its margins are taken off because the heading grid adds the same 5
    // above and 2 below through its own.
    int hauteur_entete =
        coin_->sizeHint().height() - coin_->contentsMargins().top() - coin_->contentsMargins().bottom();
    int colonne = 0;
    for (QWidget* entete : creer_entetes(niveaux)) {
        elargir(colonne, entete);
        grille_titres->addWidget(entete, 0, colonne++, Qt::AlignHCenter | Qt::AlignBottom);
        // The tallest heading, or the corner's text if that is taller, sets the height shared by
        // both.
        hauteur_entete = std::max(hauteur_entete, entete->sizeHint().height());
    }
    grille_titres->setRowMinimumHeight(0, hauteur_entete);

    int ligne = 0;
    int hauteur_ligne = 0;
    for (const std::string& nom : m.copie().enseignants_liste) {
        SaisieEnseignant* s = modele_->vars.trouver(nom);
        // A teacher of the list without fields is skipped and the row number does not advance, so
        // no gap appears, and the help tooltips go to the first row actually shown.
        if (s == nullptr) continue;
        const LigneGrille rangee = creer_ligne(nom, *s, niveaux, ligne == 0);
        grille_noms->addWidget(rangee.nom, ligne, 0, Qt::AlignLeft | Qt::AlignVCenter);
        colonne = 0;
        for (QWidget* cellule : rangee.cellules) {
            elargir(colonne, cellule);
            // The wished level's buttons line up on the left of their column.
            const Qt::Alignment alignement = colonne == nb_colonnes - 1 ? Qt::AlignLeft : Qt::AlignHCenter;
            grille->addWidget(cellule, ligne, colonne++, alignement | Qt::AlignVCenter);
            // One height for all the rows: the names are in another grid and would drift from
            // their entries if each row chose its own.
            hauteur_ligne = std::max(hauteur_ligne, cellule->sizeHint().height());
        }
        for (const auto& [vue, champ] : rangee.entrees) cellules_.emplace_back(vue, champ);
        ordre_grille_.insert(ordre_grille_.end(), rangee.ordre.begin(), rangee.ordre.end());
        ++ligne;
    }

    // The same minimum in both grids keeps each name level with its entries.
    for (QGridLayout* g : {grille_noms, grille})
        for (int r = 0; r < ligne; ++r) g->setRowMinimumHeight(r, hauteur_ligne);
    if (ligne > 0) {
        // The line is drawn in both grids, at the same row and height; left out of one, it would
        // give the two contents different heights and shift their scrolling.
        for (auto [g, colonnes] : {std::pair{grille_noms, 1}, std::pair{grille, nb_colonnes}}) {
            auto* separateur = new QFrame;
            separateur->setFrameShape(QFrame::HLine);
            separateur->setFrameShadow(QFrame::Sunken);
            g->addWidget(separateur, ligne, 0, 1, colonnes);
            g->setRowMinimumHeight(ligne, separateur->sizeHint().height());
        }
        ++ligne;
    }
    // The row after the last one takes the spare height. With three teachers the rows are 0 to 2,
    // the line is 3 and the stretch is 4.
    grille_noms->setRowStretch(ligne, 1);
    grille->setRowStretch(ligne, 1);
    for (QGridLayout* g : {grille_titres, grille}) {
        // largeurs holds the widest of heading and cells for each column, so both grids end up
        // with the same columns.
        largeurs_de_colonnes(*g, largeurs);
        g->setColumnStretch(nb_colonnes, 1);
    }

    // setWidget takes ownership of the new contents and deletes the old, along with the entries of
    // the previous grid.
    zone_noms_->setWidget(noms);
    zone_entete_->setWidget(titres);
    zone_grille_->setWidget(entrees);
    // Fixed from the new headings, with the corner just as high, so that the names and the rows
    // start at the same height.
    zone_entete_->setFixedHeight(titres->sizeHint().height());
    coin_->setFixedHeight(titres->sizeHint().height());
    // Wide enough for the longest name shown and for the heading above; both are fixed to it
    // because this area never scrolls sideways.
    const int largeur_noms = std::max(noms->sizeHint().width(), coin_->sizeHint().width());
    zone_noms_->setFixedWidth(largeur_noms);
    coin_->setFixedWidth(largeur_noms);
    // The new contents have new ranges, so the paired bars are brought back together, with the
    // grid's position as the reference.
    zone_noms_->verticalScrollBar()->setValue(zone_grille_->verticalScrollBar()->value());
    zone_entete_->horizontalScrollBar()->setValue(zone_grille_->horizontalScrollBar()->value());
    ordonner_tabulation();
    // The entries are new and carry no frame yet, even if the marks themselves have not changed.
    marquer_cellules();
}

// A refused cell gets a red frame, a replaced one an orange frame, each with
// its reason as tooltip; a cell a suggestion changed, a blue one.
void FenetreContraintes::marquer_cellules() {
    // Remembered so that refleter_etat calls this method again only when the marks have changed.
    version_marques_ = modele_->version_marques();
    for (const auto& [vue, champ] : cellules_) {
        // An entry may have been destroyed since the list was filled.
        if (vue == nullptr) continue;
        const MarqueSaisie* marque = modele_->marque(*champ);
        // A mark comes first: a cell that is both marked and changed by a suggestion shows the
        // mark.
        const bool assoupli = marque == nullptr && modele_->assoupli(*champ);
        const QString style = marque != nullptr
                                  ? (marque->erreur ? QStringLiteral("QLineEdit { border: 2px solid #d00000; }")
                                                    : QStringLiteral("QLineEdit { border: 2px solid #ff8c00; }"))
                              : assoupli ? QStringLiteral("QLineEdit { border: 2px solid #1e64c8; }")
                                         : QString();
        // Setting a style sheet makes Qt work out the widget's style again, so it is done only for
        // cells whose frame changes.
        if (vue->styleSheet() != style) vue->setStyleSheet(style);
        // Once the mark is gone the column's help comes back from the "aide" property. Only the
        // first row has it; elsewhere the property is missing, reads as an empty string and clears
        // the tooltip.
        const QString info = marque != nullptr ? q(marque->colonne + " : " + marque->raison)
                             : assoupli        ? QStringLiteral("Changé par la suggestion appliquée")
                                               : vue->property("aide").toString();
        if (vue->toolTip() != info) vue->setToolTip(info);
    }
}

// Null for whatever is not an entry of the current grid. vue must not be null: it would match an
// entry whose widget has been destroyed, which is why the callers test it first.
const Champ* FenetreContraintes::cellule_de_vue(const QWidget* vue) const {
    for (const auto& [v, champ] : cellules_)
        if (v.data() == vue) return champ;
    return nullptr;
}

// The reverse search, by the address of the field. A field without an entry in the grid gives
// null.
QLineEdit* FenetreContraintes::cellule_de(const Champ* champ) const {
    for (const auto& [vue, c] : cellules_)
        if (c == champ) return vue.data();
    return nullptr;
}

namespace {

// The next widget of the focus chain that Tab may stop on.
QWidget* suivant_tabulable(QWidget* w) {
    // Goes round the circular chain; if nothing else accepts Tab it comes back to w, so the loop
    // ends.
    QWidget* x = w->nextInFocusChain();
    while (x != w && (x->focusPolicy() & Qt::TabFocus) == 0) x = x->nextInFocusChain();
    return x;
}

}  // namespace

// Reading order: the tools line, the grid row by row, then the buttons.
// setTabOrder walks the whole focus chain at each call, so it must not run
// once per cell. The cells enter the chain in reading order, as they are
// laid out, but after the rest of the window, where reparenting puts them:
// the few widgets found between the tools line and the grid move after the
// grid instead. A chain of any other shape is ordered pair by pair.
void FenetreContraintes::ordonner_tabulation() {
    std::vector<QWidget*> cellules;
    for (QWidget* w : ordre_grille_) {
        if (w->objectName() == QLatin1String("niveau_souhait")) {
            // The group takes the focus through its buttons.
            for (QRadioButton* b : w->findChildren<QRadioButton*>()) cellules.push_back(b);
            continue;
        }
        cellules.push_back(w);
    }
    // The anchor of the order: the last control of the tools line, just before the grid.
    QWidget* precedent = btn_supprimer_enseignant_;
    auto enchainer = [&](QWidget* suivant) {
        // Leaves alone a link that is already right, which spares the walk setTabOrder would make.
        if (suivant_tabulable(precedent) != suivant) setTabOrder(precedent, suivant);
        precedent = suivant;
    };

    // Checks whether each cell already leads to the next. Without cells it is false, and the pair
    // by pair path at the end is taken.
    bool en_ordre = !cellules.empty();
    for (std::size_t i = 0; en_ordre && i + 1 < cellules.size(); ++i)
        en_ordre = suivant_tabulable(cellules[i]) == cellules[i + 1];
    std::vector<QWidget*> entre;  // the focusable widgets between the tools line and the grid
    for (QWidget* x = btn_supprimer_enseignant_->nextInFocusChain(); en_ordre && x != cellules.front();
         x = x->nextInFocusChain()) {
        // The chain is circular; meeting the window itself means it went past its end without
        // finding the first cell.
        if (x == this) en_ordre = false;  // the chain's end: the grid comes before the tools line
        // The save button is left out because it is placed on its own, right after the last cell.
        if (x != btn_sauvegarder_ && (x->focusPolicy() & Qt::TabFocus) != 0) entre.push_back(x);
    }
    if (en_ordre) {
        // Only the few widgets outside the grid move. If the chain runs tools, save, load, cells,
        // then entre holds load, and the result is tools, cells, save, load.
        precedent = cellules.back();
        enchainer(btn_sauvegarder_);
        for (QWidget* x : entre) enchainer(x);
        return;
    }
    // The slow path, with a check for each cell and a setTabOrder for each link that is wrong.
    for (QWidget* w : cellules) enchainer(w);
    enchainer(btn_sauvegarder_);
}

// Brings everything outside the grid's values in line with the model. It runs at each change of
// state, so the costly parts are guarded by a version number or a comparison.
void FenetreContraintes::refleter_etat() {
    const ModeleContraintes& m = *modele_;
    setWindowTitle(q(m.titre()));
    if (version_marques_ != m.version_marques()) marquer_cellules();
    statusbar_->setText(q(m.statut()));
    label_total_heures_->setText(q(m.texte_total_heures()));
    const QColor c = couleur(m.couleur_total_heures(), palette().color(QPalette::Window));
    // No special colour means the window's own text colour, which also undoes an earlier orange,
    // red or green.
    const QColor voulue = c.isValid() ? c : palette().color(QPalette::WindowText);
    // A new palette causes a repaint, so it is set only when the colour really changes.
    if (label_total_heures_->palette().color(QPalette::WindowText) != voulue) {
        QPalette p = label_total_heures_->palette();
        p.setColor(QPalette::WindowText, voulue);
        label_total_heures_->setPalette(p);
    }
    btn_sauvegarder_->setEnabled(m.sauvegarde_active());
    label_niveaux_->setText(q(m.texte_niveaux()));
    label_nb_enseignants_->setText(q(m.texte_nb_enseignants()));
    label_fichier_->setText(q(m.texte_fichier()));
    // The menu is rebuilt only for a new list of leads, not at each keystroke.
    if (version_pistes_ != m.version_pistes()) {
        menu_suggestions_->clear();
        for (std::size_t i = 0; i < m.pistes().size(); ++i) {
            QAction* a =
                menu_suggestions_->addAction(q("Appliquer : " + ModeleContraintes::texte_piste(m.pistes()[i])));
            a->setObjectName(QStringLiteral("action_piste_%1").arg(i));
            // The position is captured, not the lead. It stays right because a new version of the
            // list rebuilds these actions.
            connect(a, &QAction::triggered, this, [this, i] { modele_->appliquer_piste(i); });
        }
        menu_suggestions_->menuAction()->setVisible(!m.pistes().empty());
        version_pistes_ = m.version_pistes();
    }

    auto remplir = [](QComboBox& liste, std::vector<std::string>& choix, const std::vector<std::string>& noms,
                      const std::optional<std::string>& choisi) {
        // Filling and selecting are the program's doing; no signal of the list may pass for a
        // choice of the user.
        const QSignalBlocker bloque(liste);
        // choix remembers the names already shown: the list is refilled only when they differ,
        // while the selection below is set again each time.
        if (choix != noms) {
            liste.clear();
            for (const std::string& n : noms) liste.addItem(q(n));
            choix = noms;
        }
        // -1 shows no selection, for a model without a choice as for a name that has left the
        // list.
        int index = -1;
        if (choisi) {
            auto it = std::find(noms.begin(), noms.end(), *choisi);
            if (it != noms.end()) index = static_cast<int>(it - noms.begin());
        }
        liste.setCurrentIndex(index);
    };
    remplir(*combo_supprimer_niveau_, choix_niveaux_, m.copie().niveaux_liste(), m.niveau_a_supprimer);
    remplir(*combo_supprimer_enseignant_, choix_enseignants_, m.copie().enseignants_liste, m.enseignant_a_supprimer);
}

// Two-way link: typing goes to the field, and a change of the field comes back through the
// listener.
void FenetreContraintes::lier(QLineEdit& entree, Champ& champ) {
    entree.setText(q(champ.valeur()));
    connect(&entree, &QLineEdit::textEdited, this, [this, &champ](const QString& texte) {
        // While a search runs, typing does not reach the model. textEdited is not emitted by
        // setText, so only the user's typing arrives here.
        if (!recherche_en_cours_) champ.ecrire(texte.toStdString());
    });
    // The field can outlive its entry, since the grid is rebuilt: the listener then finds null and
    // does nothing.
    QPointer<QLineEdit> vue(&entree);
    champ.ecouter([vue, &champ] {
        if (vue == nullptr) return;
        const QString texte = q(champ.valeur());
        // When the change comes from this very entry the texts are already equal, and stopping
        // here leaves the cursor alone.
        if (vue->text() == texte) return;
        // Written by the model: no echo, and the cursor stays where it was.
        const QSignalBlocker bloque(vue.data());
        const int curseur = vue->cursorPosition();
        vue->setText(texte);
        // setText moves the cursor to the end; it is put back, but within the new text: position 4
        // becomes 2 when the text shrinks to "18".
        vue->setCursorPosition(std::min(curseur, static_cast<int>(texte.size())));
    });
}

void FenetreContraintes::lier(QCheckBox& boite, CaseACocher& champ) {
    boite.setChecked(champ.valeur());
    // clicked, unlike toggled, is not emitted by setChecked, so the model's own changes do not
    // come back as edits.
    connect(&boite, &QCheckBox::clicked, this, [this, &champ](bool coche) {
        if (!recherche_en_cours_) champ.ecrire(coche);
    });
    QPointer<QCheckBox> vue(&boite);
    champ.ecouter([vue, &champ] {
        if (vue == nullptr || vue->isChecked() == champ.valeur()) return;
        const QSignalBlocker bloque(vue.data());
        vue->setChecked(champ.valeur());
    });
}

// Binds a group of exclusive buttons to a field, the id of a button being the index of its value.
// Both lambdas keep a copy of valeurs, because the caller's list is gone once the row is built.
void FenetreContraintes::lier(QButtonGroup& groupe, const std::vector<std::string>& valeurs, Champ& champ) {
    QPointer<QButtonGroup> vue(&groupe);
    auto montrer = [vue, valeurs, &champ] {
        if (vue == nullptr) return;
        const auto it = std::find(valeurs.begin(), valeurs.end(), champ.valeur());
        QAbstractButton* choisi = it == valeurs.end() ? nullptr : vue->button(static_cast<int>(it - valeurs.begin()));
        // Also covers a value without a button while nothing is selected, so the branch that
        // unselects always has a checked button to work on.
        if (choisi == vue->checkedButton()) return;
        const QSignalBlocker bloque(vue.data());
        if (choisi != nullptr) {
            choisi->setChecked(true);
        } else {
            // A value that no button has: none is selected.
            vue->setExclusive(false);
            // An exclusive group refuses to uncheck its only checked button, hence the brief pause
            // in exclusivity around this line.
            vue->checkedButton()->setChecked(false);
            vue->setExclusive(true);
        }
    };
    // Shows the field's value at once, before either connection is made.
    montrer();
    connect(&groupe, &QButtonGroup::idClicked, this, [this, valeurs, &champ](int id) {
        if (!recherche_en_cours_) champ.ecrire(valeurs[static_cast<std::size_t>(id)]);
    });
    champ.ecouter(montrer);
}

// Only asks: the model decides, and closes the window through sur_fermeture if it agrees. During a
// search the request is ignored.
void FenetreContraintes::fermer_fenetre() {
    if (recherche_en_cours_) return;
    modele_->fermer_fenetre();
}

void FenetreContraintes::closeEvent(QCloseEvent* evenement) {
    // The window manager's close control closes as "❌ Fermer" does.
    if (!fermeture_acceptee_ && !recherche_en_cours_) modele_->fermer_fenetre();
    // The flag is tested again because the call above may have set it through sur_fermeture: this
    // same event is then accepted. If the model declines, or a search is running, the window stays
    // open.
    if (fermeture_acceptee_)
        evenement->accept();
    else
        evenement->ignore();
}

void FenetreContraintes::a_propos() {
    dialogues_.information("À propos", credits::texte_a_propos("Saisie des contraintes"));
}

void FenetreContraintes::lancer_recherche() {
    // Button, menu and shortcut all lead here; a launch during a search has no effect.
    if (recherche_en_cours_) return;
    // No value means that the model refused the launch; champ_refuse() then says which field is to
    // blame, if there is one.
    std::optional<LancementRecherche> lancement = modele_->preparer_recherche();
    if (!lancement) {
        // The cell the launch refused takes the focus, in sight.
        if (QLineEdit* cellule = cellule_de(modele_->champ_refuse())) {
            zone_grille_->ensureWidgetVisible(cellule);
            cellule->setFocus(Qt::OtherFocusReason);
            // With the whole text selected, the next key typed replaces the refused value.
            cellule->selectAll();
        }
        return;
    }
    // The request is read in place from lancement, so lancement may be moved to the model only
    // once this call has returned.
    IssueRecherche issue = attendre_recherche(lancement->requete);
    // Guarded, because the main window might be gone by the time terminer_recherche returns.
    QPointer<FenetrePrincipale> principal(principal_);
    modele_->terminer_recherche(std::move(*lancement), std::move(issue));
    // This window is closing; the results open over the main window.
    if (modele_->voir_resultats_demande() && principal != nullptr) principal->ouvrir_resultats();
}

// Runs the search, and its diagnosis when it finds nothing, on a worker thread.
IssueRecherche FenetreContraintes::attendre_recherche(const RequeteRecherche& requete) {
    // Stays set for the whole wait, during which the edits bound by lier, closing and another
    // launch are held back.
    recherche_en_cours_ = true;
    IssueRecherche issue;
    Attente attente{QStringLiteral("Recherche"),
                    q(TEXTE_STATUT_RECHERCHE),
                    [](QProgressDialog& dialogue, const SuiviRecherche& suivi) {
                        // The same dialog follows the fallback and the diagnosis.
                        if (suivi.etape() == SuiviRecherche::Etape::secours)
                            dialogue.setLabelText(q(TEXTE_PROGRESSION_SECOURS));
                        if (suivi.etape() == SuiviRecherche::Etape::diagnostic)
                            dialogue.setLabelText(q(TEXTE_PROGRESSION_DIAGNOSTIC));
                    },
                    LIMITE_TEMPS_DEFAUT,
                    {q(TEXTE_PROGRESSION_SECOURS), q(TEXTE_PROGRESSION_DIAGNOSTIC)}};
    // The work writes into issue by reference, so issue must stay alive, and must not be read,
    // until this call returns.
    const bool finie = attendre_travail(*this, attente, [&](SuiviRecherche& suivi) {
        // No exception leaves the work: a failure comes back as text in issue.erreur and the model
        // receives an ordinary outcome.
        try {
            issue = recherche_(requete, suivi);
        } catch (const std::exception& e) {
            // Starts again from an empty outcome, so that nothing half filled goes along with the
            // error.
            issue = IssueRecherche{};
            issue.erreur = e.what();
        } catch (...) {
            // For what is thrown without deriving from std::exception and so has no message to
            // give.
            issue = IssueRecherche{};
            issue.erreur = "erreur inconnue";
        }
    });
    // A wait that did not finish counts as cancelled, and whatever the work left is dropped. An
    // outcome already marked as cancelled is kept as it is.
    if (!finie && !issue.annulee) {
        issue = IssueRecherche{};
        issue.annulee = true;
    }
    // Cleared before returning: terminer_recherche may close the window, and closeEvent would
    // refuse that with the flag still set.
    recherche_en_cours_ = false;
    return issue;
}

}  // namespace orvanel
