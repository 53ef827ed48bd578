// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/fenetre_principale.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "interface/briques.h"
#include "interface/credits.h"
#include "interface/dialogues_qt.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_resultats.h"
#include "interface/guide.h"
#include "interface/reglages.h"
#include "interface/styles.h"

namespace orvanel {

namespace fs = std::filesystem;

namespace {

// Goes through QFile::encodeName so that the path receives the same bytes Qt uses for a file name,
// accents included, without depending on the C++ locale.
fs::path chemin(const QString& texte) { return fs::path(QFile::encodeName(texte).toStdString()); }

// A headings-only table: no tree decoration, no editing, centred columns of
// at least the given width sharing the spare width.
QTreeWidget* creer_table(const char* nom, const QStringList& colonnes, int largeur) {
    auto* table = new QTreeWidget;
    table->setObjectName(nom);
    table->setColumnCount(static_cast<int>(colonnes.size()));
    table->setHeaderLabels(colonnes);
    table->setRootIsDecorated(false);
    table->setItemsExpandable(false);
    // Every row has the same height, which lets hauteur_lignes measure the first one and multiply.
    table->setUniformRowHeights(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView* entetes = table->header();
    entetes->setDefaultAlignment(Qt::AlignCenter);
    entetes->setSectionsMovable(false);
    entetes->setMinimumSectionSize(largeur);
    entetes->setSectionResizeMode(QHeaderView::Stretch);
    // The floor is the sum of the column minimums plus the frame on both sides: four columns of
    // 120 need 480 pixels and two frame widths. It goes with the horizontal scroll bar being off,
    // since a narrower table would have no way to reach its last column.
    table->setMinimumWidth(largeur * static_cast<int>(colonnes.size()) + 2 * table->frameWidth());
    return table;
}

void ajouter_ligne(QTreeWidget& table, const std::vector<std::string>& cellules) {
    // Building the item with the table as its parent appends it as the last top-level row and
    // gives its ownership to the table, so clear() deletes it.
    auto* ligne = new QTreeWidgetItem(&table);
    for (int i = 0; i < static_cast<int>(cellules.size()); ++i) {
        ligne->setText(i, q(cellules[static_cast<std::size_t>(i)]));
        ligne->setTextAlignment(i, Qt::AlignCenter);
    }
}

// Height that shows the headings and the given number of rows without scrolling. An empty table
// has no row to measure, so the font height plus 6 stands in. With headings of 24, rows of 20 and
// a frame of 1, four rows give 24 + 4 * 20 + 2 * 1 = 106.
int hauteur_lignes(const QTreeWidget& table, int lignes) {
    const int ligne = table.topLevelItemCount() > 0 ? table.sizeHintForRow(0) : table.fontMetrics().height() + 6;
    return table.header()->sizeHint().height() + lignes * ligne + 2 * table.frameWidth();
}

}  // namespace

DossiersDemarrage dossiers_du_programme() {
    std::error_code ec;
    const fs::path utilisateur =
        chemin(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) / "orvanel";
    // The error_code form of current_path returns an empty path when the working directory can't
    // be read, where the plain form would throw during start-up.
    return {dossier_application(chemin(QCoreApplication::applicationDirPath()), utilisateur), fs::current_path(ec),
            chemin(QDir::homePath()), reglages::dernier_fichier()};
}

fs::path dossier_documents() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The emptiness test comes first because a QDir built from an empty string means the current
    // directory, which would pass exists() and yield an empty path. A documents folder that is
    // reported but absent from the disk also falls back to the home folder.
    return chemin(!documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath());
}

// The order matters. The widgets must exist before refleter_etat writes to them, and the model
// must have its view and callbacks before the preferences load, so that what the load changes
// reaches the window.
FenetrePrincipale::FenetrePrincipale(Dialogues* dialogues, std::optional<DossiersDemarrage> dossiers, QWidget* parent)
    : QMainWindow(parent), dialogues_(dialogues) {
    if (dialogues_ == nullptr) {
        // Without dialogues from the caller, the window owns real ones. dialogues_ is then the
        // pointer to use everywhere, while a non-null dialogues_propres_ later tells
        // ouvrir_contraintes and ouvrir_resultats to let their windows make their own.
        dialogues_propres_ = std::make_unique<DialoguesQt>(this);
        dialogues_ = dialogues_propres_.get();
    }
    resize(1000, 780);
    setMinimumSize(TAILLE_MINIMALE);
    setWindowIcon(icone_orvanel());
    creer_widgets();
    reglages::suivre_geometrie(*this, QStringLiteral("principale"));
    modele_.vue_tables = this;
    modele_.sur_etat = [this] { refleter_etat(); };
    modele_.sur_fichier_utilise = [](const fs::path& f) { reglages::noter_fichier(f); };
    modele_.dossier_documents = dossier_documents();
    // The installed folder is looked up only when the caller gave no start folders; with explicit
    // ones the model keeps its own initial value.
    if (!dossiers) modele_.dossier_livre = dossier_livre_installe(chemin(QCoreApplication::applicationDirPath()));
    refleter_etat();
    charger_preferences_defaut(modele_, dossiers ? *dossiers : dossiers_du_programme());
}

FenetrePrincipale::~FenetrePrincipale() {
    // The constraint windows use this window's model: they go first.
    qDeleteAll(findChildren<FenetreContraintes*>(Qt::FindDirectChildrenOnly));
    // Both lead back to this window, so they are cut before its members and widgets go.
    // sur_fichier_utilise captures nothing and can stay.
    modele_.vue_tables = nullptr;
    modele_.sur_etat = nullptr;
}

void FenetrePrincipale::creer_widgets() {
    configurer_styles();
    creer_menus();

    auto* central = new QWidget;
    auto* disposition = new QVBoxLayout(central);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);

    // The tables scroll with the info line when the window is too small for them.
    auto* corps = new QWidget;
    auto* contenu = new QVBoxLayout(corps);
    contenu->setContentsMargins(10, 5, 10, 5);
    contenu->setSpacing(10);
    contenu->addWidget(creer_cadre_niveaux());
    // The stretch of 1 gives spare height to the teachers, since the level table's height is fixed
    // by ajuster_hauteur_niveaux.
    contenu->addWidget(creer_cadre_enseignants(), 1);
    label_info_ = new QLabel(QStringLiteral("Chargement des données..."));
    label_info_->setObjectName("label_info");
    label_info_->setFont(police(9, false, true));
    label_info_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    contenu->addWidget(label_info_);
    // Only the body scrolls. The buttons, credits and status line are added to the outer layout,
    // so they stay in sight however small the window gets.
    disposition->addWidget(defilant(corps, "zone_corps"), 1);

    disposition->addWidget(creer_boutons());

    auto* credits = new QLabel(q(credits::ligne_credits()));
    credits->setObjectName("label_credits");
    credits->setFont(police(8, false, true));
    credits->setAlignment(Qt::AlignCenter);
    credits->setContentsMargins(0, 2, 0, 2);
    QPalette gris = credits->palette();
    gris.setColor(QPalette::WindowText, lisible_sur(Qt::gray, gris.color(QPalette::Window)));
    credits->setPalette(gris);
    disposition->addWidget(credits);

    statusbar_ = new QLabel(q(modele_.statut));
    statusbar_->setObjectName("statusbar");
    statusbar_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    statusbar_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    statusbar_->setContentsMargins(4, 2, 4, 2);
    disposition->addWidget(statusbar_);

    // The main window takes ownership of central, and with it of the widgets placed in its
    // layouts.
    setCentralWidget(central);
}

void FenetrePrincipale::creer_menus() {
    // Creates a menu entry bound to a member function and returns it, so that a caller can keep it
    // or adjust it further. An empty key sequence means no shortcut.
    auto action = [this](QMenu* menu, const char* nom, const QString& texte, QKeySequence touches,
                         void (FenetrePrincipale::*appel)()) {
        QAction* a = menu->addAction(texte);
        a->setObjectName(nom);
        a->setShortcut(touches);
        connect(a, &QAction::triggered, this, appel);
        return a;
    };
    QMenu* fichier = menuBar()->addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName("menu_fichier");
    fichier->setTearOffEnabled(false);
    action(fichier, "action_charger", QStringLiteral("📂 Charger des préférences..."), QKeySequence::Open,
           &FenetrePrincipale::ouvrir_preferences);
    reglages::ajouter_menu_recents(*fichier, [this](const fs::path& f) { modele_.ouvrir_fichier(*dialogues_, f); });
    fichier->addSeparator();
    action(fichier, "action_contraintes", QStringLiteral("Saisir les contraintes"), {},
           &FenetrePrincipale::ouvrir_contraintes);
    // Kept in a member because refleter_etat enables and disables it together with the button of
    // the same command.
    action_resultats_ = action(fichier, "action_resultats", QStringLiteral("Voir les résultats"), {},
                               &FenetrePrincipale::ouvrir_resultats);
    fichier->addSeparator();
    // Ctrl+Q quits from any window of the program, asking first as "Quitter" does.
    action(fichier, "action_quitter", QStringLiteral("Quitter"), QKeySequence(Qt::CTRL | Qt::Key_Q),
           &FenetrePrincipale::quitter)
        ->setShortcutContext(Qt::ApplicationShortcut);

    QMenu* aide = menuBar()->addMenu(QStringLiteral("&Aide"));
    aide->setObjectName("menu_aide");
    aide->setTearOffEnabled(false);
    ajouter_action_guide(*aide, *this);
    action(aide, "action_a_propos", QStringLiteral("À propos"), {}, &FenetrePrincipale::a_propos);
}

QWidget* FenetrePrincipale::creer_cadre_niveaux() {
    tree_niveaux_ = creer_table("tree_niveaux", {"Niveau", "Heures", "Groupes", "Max/enseignant"}, 120);
    tree_niveaux_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The table has no rows yet, so this sets the four-row minimum from the estimated row height;
    // later calls measure a real row.
    ajuster_hauteur_niveaux();
    return creer_cadre("cadre_niveaux", QStringLiteral("📊 Niveaux"), tree_niveaux_);
}

QWidget* FenetrePrincipale::creer_cadre_enseignants() {
    tree_ens_ = creer_table("tree_ens", {"Nom", "Horaire", "Contrainte répartition"}, 180);
    // Always shown, so the columns don't change width when the list grows past the visible height.
    tree_ens_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Room for three rows at least; further teachers are reached with the table's own scroll bar,
    // unlike the levels.
    tree_ens_->setMinimumHeight(hauteur_lignes(*tree_ens_, 3));
    return creer_cadre("cadre_enseignants", QStringLiteral("👨🏫 Enseignants"), tree_ens_);
}

QWidget* FenetrePrincipale::creer_boutons() {
    auto* rangee = new QWidget;
    auto* disposition = new QHBoxLayout(rangee);
    disposition->setContentsMargins(10, 10, 10, 10);
    disposition->setSpacing(10);
    auto bouton = [&](const char* nom, const QString& texte, void (FenetrePrincipale::*action)()) {
        QPushButton* b = creer_bouton(nom, texte);
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    // On a narrow screen the left buttons go on to a second line; "Quitter" keeps its place.
    auto* gauche = new RangeeSouple(nullptr, 10);
    QPushButton* contraintes =
        bouton("btn_contraintes", QStringLiteral("📝 &Saisir les contraintes"), &FenetrePrincipale::ouvrir_contraintes);
    appliquer_style_primary(*contraintes);
    gauche->addWidget(contraintes);
    btn_resultats_ =
        bouton("btn_resultats", QStringLiteral("📊 &Voir les résultats"), &FenetrePrincipale::ouvrir_resultats);
    // Starts disabled; refleter_etat then follows resultats_actifs().
    btn_resultats_->setEnabled(false);
    gauche->addWidget(btn_resultats_);
    gauche->addWidget(
        bouton("btn_charger", QStringLiteral("📂 &Charger des préférences"), &FenetrePrincipale::ouvrir_preferences));
    // The stretch lets the left group take the spare width, which pushes the quit button to the
    // right edge.
    disposition->addLayout(gauche, 1);
    QPushButton* quitter = creer_bouton("btn_quitter", QStringLiteral("❌ &Quitter"));
    connect(quitter, &QPushButton::clicked, this, &FenetrePrincipale::quitter);
    disposition->addWidget(quitter);
    return rangee;
}

// Copies the model's title, status and results availability to the widgets. It runs once from the
// constructor and then through sur_etat, and needs creer_widgets to have run.
void FenetrePrincipale::refleter_etat() {
    setWindowTitle(q(modele_.titre()));
    statusbar_->setText(q(modele_.statut));
    btn_resultats_->setEnabled(modele_.resultats_actifs());
    action_resultats_->setEnabled(modele_.resultats_actifs());
}

// Four rows at least so that the frame keeps its size, and every row, so
// that "Total" is always in sight: a long level table scrolls with the window's body.
void FenetrePrincipale::ajuster_hauteur_niveaux() {
    constexpr int min_lignes = 4;
    const int lignes = tree_niveaux_->topLevelItemCount();
    tree_niveaux_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Three rows still get the height of four, seven get the height of seven. The row count
    // changes the result, so this must be called again after each addition or clearing.
    tree_niveaux_->setFixedHeight(hauteur_lignes(*tree_niveaux_, std::max(lignes, min_lignes)));
}

void FenetrePrincipale::mettre_a_jour_donnees() { modele_.mettre_a_jour_donnees(); }
void FenetrePrincipale::mettre_a_jour_titre() { modele_.mettre_a_jour_titre(); }
void FenetrePrincipale::mettre_a_jour_affichage() { modele_.mettre_a_jour_affichage(); }
// Supplies the window's dialogues, and gives the menu entry and the button a member function
// without arguments to connect to.
void FenetrePrincipale::ouvrir_preferences() { modele_.ouvrir_preferences(*dialogues_); }

// The model's data is refreshed before the new window is built on it. Each call opens another
// window, so several can be open together, which is why confirmer_quitter loops.
void FenetrePrincipale::ouvrir_contraintes() {
    modele_.mettre_a_jour_donnees();
    // Real dialogs belong to the window that asks, so that its boxes stay over it.
    auto* fenetre = dialogues_propres_ ? new FenetreContraintes(*this) : new FenetreContraintes(*this, *dialogues_);
    fenetre->show();
}

// The results window takes all input until it closes, so nothing it shows
// changes under it.
void FenetrePrincipale::ouvrir_resultats() {
    // A refusal by the model ends the command before any window is created.
    if (!modele_.verifier_resultats(*dialogues_)) return;
    FenetreResultats* fenetre =
        dialogues_propres_
            ? new FenetreResultats(this, modele_.solutions, modele_.contraintes_utilisateur, modele_.niveaux_souhaites,
                                   modele_.nb_niveaux_max_utilisateur, modele_.etablissement, modele_.matiere)
            : new FenetreResultats(this, modele_.solutions, modele_.contraintes_utilisateur, modele_.niveaux_souhaites,
                                   modele_.nb_niveaux_max_utilisateur, modele_.etablissement, modele_.matiere,
                                   *dialogues_);
    // « ⭐ Retenir cette répartition » writes to the current file when a save could.
    if (modele_.fichier_preferences && modele_.enregistrable(*modele_.fichier_preferences))
        fenetre->definir_fichier_preferences(modele_.fichier_preferences);
    // The open constraint windows learn it, so that their saves keep it.
    fenetre->suivre_retenue(
        [this](const RepartitionRetenue& r, bool dans_fichier) { modele_.annoncer_retenue(r, dans_fichier); });
    // Without this, each closed results window would stay in memory until its parent is destroyed.
    fenetre->setAttribute(Qt::WA_DeleteOnClose);
    fenetre->show();
}

void FenetrePrincipale::a_propos() { dialogues_->information("À propos", credits::texte_a_propos()); }

// The large arguments are taken by value and moved on, so a caller that moves them in avoids
// copying them.
void FenetrePrincipale::set_solutions(ListeSolutions solutions, ContraintesUtilisateur contraintes,
                                      NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max,
                                      const std::string& etablissement, const std::string& matiere) {
    modele_.set_solutions(std::move(solutions), std::move(contraintes), std::move(niveaux_souhaites),
                          std::move(nb_niveaux_max), etablissement, matiere);
}

// Asks each visible constraint window in turn and stops at the first refusal: with three open and
// the second refusing, the third is never asked and the result is false. Hidden windows are
// skipped, and with none open the answer is true at once.
bool FenetrePrincipale::confirmer_quitter() {
    for (FenetreContraintes* f : findChildren<FenetreContraintes*>(Qt::FindDirectChildrenOnly))
        if (f->isVisible() && !f->modele().confirmer_abandon()) return false;
    return true;
}

void FenetrePrincipale::quitter() {
    if (confirmer_quitter()) QCoreApplication::quit();
}

void FenetrePrincipale::closeEvent(QCloseEvent* evenement) {
    // Open constraint windows are windows of their own: closing this one
    // must end the program all the same, once their work is saved or dropped.
    if (!confirmer_quitter()) {
        // Ignoring the event keeps the window open, and the return keeps quit() from being
        // reached.
        evenement->ignore();
        return;
    }
    evenement->accept();
    QCoreApplication::quit();
}

void FenetrePrincipale::vider() {
    tree_niveaux_->clear();
    tree_ens_->clear();
    // clear() removes the rows but keeps the headings, so the level table shrinks back to its
    // four-row minimum.
    ajuster_hauteur_niveaux();
}

void FenetrePrincipale::ajouter_niveau(const std::vector<std::string>& cellules) {
    ajouter_ligne(*tree_niveaux_, cellules);
    // From the fifth row on, each addition makes the table one row taller.
    ajuster_hauteur_niveaux();
}

void FenetrePrincipale::ajouter_enseignant(const std::vector<std::string>& cellules) {
    ajouter_ligne(*tree_ens_, cellules);
}

// Replaces the loading text that creer_widgets put in the label.
void FenetrePrincipale::definir_info(const std::string& texte) { label_info_->setText(q(texte)); }

}  // namespace orvanel
