// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/fenetre_resultats.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "document/proposition_pdf.h"
#include "export/synthese.h"
#include "interface/briques.h"
#include "interface/dialogues_qt.h"
#include "interface/guide.h"
#include "interface/reglages.h"
#include "interface/styles.h"
#include "interface/travail_en_fond.h"
#include "moteur/secours.h"

namespace orvanel {

namespace {

// A label that asks for its text on one line and wraps it only when the row
// is narrower: a wrapping QLabel asks for a squarish shape, so that even a
// short text would take two lines.
class EtiquetteRepliable final : public QLabel {
public:
    // Word wrap also turns on the label's height-for-width, which lets the row's layout ask for a
    // taller label once it has to make it narrower.
    EtiquetteRepliable() { setWordWrap(true); }

    // The width asked for is that of the whole text on one line, plus the margins on both sides
    // and one spare pixel: a text 200 pixels wide without margins asks for 201. The height is then
    // taken for that same width, so a text without line breaks asks for a single line.
    QSize sizeHint() const override {
        const QMargins marges = contentsMargins();
        const int largeur = fontMetrics().horizontalAdvance(text()) + marges.left() + marges.right() + 2 * margin() + 1;
        return {largeur, heightForWidth(largeur)};
    }
};

// The least widths of the columns: "Enseignant", each level, "Total", "NbNiv".
int largeur_minimale(int colonne, int nb_colonnes) {
    // With three levels nb_colonnes is 6: column 0 gets 100, column 4 ("Total") gets 80, the
    // levels and "NbNiv" get 60. The wishes column lies outside that count, at index nb_colonnes,
    // and falls through to 60 as well.
    if (colonne == 0) return 100;
    if (colonne == nb_colonnes - 2) return 80;
    return 60;
}

// The range on its first line, the shares below it; a line may break only
// between two shares, never inside "2 : 41 %".
QString texte_cellule(const std::string& texte) {
    // Only the first " · " becomes a line break. "1-2 · 1 : 59 % · 2 : 41 %" gives "1-2" on the
    // first line and "1 : 59 % · 2 : 41 %" on the second. A text without the separator comes back
    // unchanged.
    QString t = q(texte);
    const QString point = QStringLiteral(" · ");
    const int premier = t.indexOf(point);
    if (premier < 0) return t;
    QString parts = t.mid(premier + point.size());
    // No-break spaces replace the plain ones around the colon and before the percent sign. The
    // spaces around the remaining " · " stay ordinary, which leaves them as the places where the
    // cell may wrap.
    parts.replace(QStringLiteral(" : "), QStringLiteral("\u00a0:\u00a0"))
        .replace(QStringLiteral(" %"), QStringLiteral("\u00a0%"));
    return t.left(premier) + '\n' + parts;
}

}  // namespace

// Passes the address of the caller's dialog service on to the shared constructor, which then
// creates no Qt dialogs of its own.
FenetreResultats::FenetreResultats(QWidget* parent, ListeSolutions solutions, ContraintesUtilisateur contraintes,
                                   NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max,
                                   const std::string& etablissement, const std::string& matiere, Dialogues& dialogues)
    : FenetreResultats(parent, std::move(solutions), std::move(contraintes), std::move(niveaux_souhaites),
                       std::move(nb_niveaux_max), etablissement, matiere, &dialogues) {}

// Passes a null service, which makes the shared constructor create real dialogs over this window
// and keep them in dialogues_propres_.
FenetreResultats::FenetreResultats(QWidget* parent, ListeSolutions solutions, ContraintesUtilisateur contraintes,
                                   NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max,
                                   const std::string& etablissement, const std::string& matiere)
    : FenetreResultats(parent, std::move(solutions), std::move(contraintes), std::move(niveaux_souhaites),
                       std::move(nb_niveaux_max), etablissement, matiere, nullptr) {}

// Members are initialised in the order of their declaration, not of this list. modele_ reads the
// arguments that later entries move from, so it must be declared ahead of solutions_,
// contraintes_, niveaux_souhaites_ and nb_niveaux_max_. Likewise dialogues_propres_ must come
// before dialogues_, which dereferences it when no service was given.
FenetreResultats::FenetreResultats(QWidget* parent, ListeSolutions solutions, ContraintesUtilisateur contraintes,
                                   NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max,
                                   const std::string& etablissement, const std::string& matiere, Dialogues* dialogues)
    : QDialog(parent),
      modele_(solutions, contraintes, niveaux_souhaites, nb_niveaux_max, etablissement, matiere),
      solutions_(std::move(solutions)),
      contraintes_(std::move(contraintes)),
      dialogues_propres_(dialogues == nullptr ? std::make_unique<DialoguesQt>(this) : nullptr),
      dialogues_(dialogues == nullptr ? *dialogues_propres_ : *dialogues),
      niveaux_souhaites_(std::move(niveaux_souhaites)),
      nb_niveaux_max_(std::move(nb_niveaux_max)),
      etablissement_(etablissement),
      matiere_(matiere) {
    setObjectName("fenetre_resultats");
    setWindowTitle(q(modele_.titre()));
    setWindowIcon(icone_orvanel());
    resize(1100, 650);
    setMinimumSize(TAILLE_MINIMALE);
    setWindowModality(Qt::ApplicationModal);
    setSizeGripEnabled(true);
    // The criteria must be known before the widgets are built: creer_widgets reads them to decide
    // whether the ranking row and the "Synthèse des meilleures" box show, and whether the table
    // gets a wishes column.
    criteres_ = jeu().criteres;
    creer_widgets();
    reglages::suivre_geometrie(*this, QStringLiteral("resultats"));
    // creer_widgets fills the table through rafraichir, which leaves the navigation buttons alone,
    // so their first state is set here.
    mettre_a_jour_navigation();
    // Page Up / Page Down and Alt+← / Alt+→ step through the solutions.
    for (auto [touche, aller] : {std::pair{QKeySequence(Qt::Key_PageUp), &FenetreResultats::aller_precedent},
                                 std::pair{QKeySequence(Qt::ALT | Qt::Key_Left), &FenetreResultats::aller_precedent},
                                 std::pair{QKeySequence(Qt::Key_PageDown), &FenetreResultats::aller_suivant},
                                 std::pair{QKeySequence(Qt::ALT | Qt::Key_Right), &FenetreResultats::aller_suivant}}) {
        // The shortcuts stay active when the matching buttons are disabled. At the first or last
        // solution a key press therefore still reaches the model, and its answer in
        // afficher_solution decides whether anything is redrawn.
        auto* raccourci = new QShortcut(touche, this);
        connect(raccourci, &QShortcut::activated, this, aller);
    }
    // Both calculations report into labels and tables, so they start once the widgets exist. They
    // run side by side and may end in either order. Each one calls appliquer_meilleures when it
    // succeeds, so the one that ends last brings the synthesis and the ranking together.
    lancer_synthese();
    lancer_classement();
}

// The synthesis thread reads solutions_ and suivi_synthese_ through this. Both threads must
// therefore have ended before the members are destroyed, which happens right after this body.
FenetreResultats::~FenetreResultats() {
    arreter_classement();
    // The cancel request goes first; otherwise the join below would wait for the full calculation
    // and hold up the closing of the window.
    suivi_synthese_.annuler();
    if (fil_synthese_.joinable()) fil_synthese_.join();
}

// Called once, by the constructor. Without a possible synthesis, the status label says why and the
// table stays hidden; otherwise the label keeps its waiting text until the calculation reports
// back.
void FenetreResultats::lancer_synthese() {
    if (!solutions_.synthese_disponible()) {
        label_etat_synthese_->setText(q(TEXTE_SYNTHESE_INDISPONIBLE));
        return;
    }
    // The first function is the long work and touches no widget. The second receives either a
    // result or an error text and updates the widgets, which Qt allows only on the GUI thread.
    fil_synthese_ = calculer_a_cote(
        this, [this] { return calculer_synthese(solutions_, {}, &suivi_synthese_); },
        [this](std::optional<CalculSynthese> calcul, const std::string& erreur) {
            if (!calcul) {
                label_etat_synthese_->setText(q("Synthèse indisponible : " + erreur));
                return;
            }
            // synthese_ has a value only from here on; the methods that draw the synthesis or
            // change its pins return at once while it is empty. The box for the best ones may have
            // been ticked during the wait, so its filter is applied before the table is drawn for
            // the first time.
            synthese_.emplace(solutions_, contraintes_, std::move(*calcul));
            appliquer_meilleures();
            label_etat_synthese_->hide();
            table_synthese_->show();
            rafraichir_synthese();
        });
}

// The order matters: the worker holds a bare pointer to the tracker, which may be freed only after
// the join. With no ranking under way every step is skipped, so calling this again does no harm.
void FenetreResultats::arreter_classement() {
    if (suivi_classement_) suivi_classement_->annuler();
    if (fil_classement_.joinable()) fil_classement_.join();
    suivi_classement_.reset();
}

void FenetreResultats::lancer_classement() {
    // A ranking and a search for the best allocation share the same thread member and the same
    // tracker. The previous run must be over before either of them is replaced.
    arreter_classement();
    // Three routes follow. With active criteria and a non-empty list whose count is not exact, the
    // search for one best allocation replaces the ranking. Without criteria or without solutions
    // there is nothing to rank and only the row is refreshed. Otherwise the exact list is ranked.
    if (criteres_.actifs() && !modele_.solutions().exacte() && !modele_.solutions().vide()) {
        lancer_meilleure_trouvee();
        return;
    }
    if (!criteres_.actifs() || modele_.solutions().vide()) {
        rafraichir_classement();
        return;
    }
    label_classement_->setText(QStringLiteral("⏳ Classement des répartitions par les critères..."));
    suivi_classement_ = std::make_unique<SuiviRecherche>();
    // The callback carries the number of its launch and compares it with the current one when it
    // runs. If launch 4 has begun by the time the result of launch 3 arrives, 3 differs from 4 and
    // the result is dropped.
    const std::uint64_t generation = ++generation_classement_;
    // The worker gets its own captured list and criteria rather than a reference to modele_, which
    // suivre_epingles replaces when the pins change.
    fil_classement_ = calculer_a_cote(
        this,
        [liste = modele_.solutions(), criteres = criteres_, suivi = suivi_classement_.get()] {
            // Enough solutions best first to browse as many as the search's order shows.
            return classer_solutions(liste, criteres, NB_CLASSES_DEFAUT, 100, suivi);
        },
        [this, generation](std::optional<MeilleuresSolutions> classement, const std::string& erreur) {
            // A ranking of a list no longer on show is dropped.
            if (generation != generation_classement_) return;
            // On failure only the label changes: the model keeps the order it had and the
            // solutions can still be browsed.
            if (!classement) {
                label_classement_->setText(q("Classement indisponible : " + erreur));
                return;
            }
            // The model must take the ranking first, since the entry's width, the count, the rows
            // and the buttons set below are all read back from it.
            modele_.definir_classement(std::move(*classement), criteres_);
            ajuster_entree_index();
            label_nombre_->setText(q(modele_.texte_nombre()));
            rafraichir();
            mettre_a_jour_navigation();
            // The synthesis table is redrawn only when the view of the best ones was on before or
            // is on now; otherwise the ranking changes nothing in it.
            if (appliquer_meilleures()) rafraichir_synthese();
        });
}

// Beyond the exact count, the ranking row says the solver's best score and
// how far from the optimum it may be.
void FenetreResultats::lancer_meilleure_trouvee() {
    // The row is refreshed before the waiting text is set: rafraichir_classement writes the same
    // label when a ranking is available and would overwrite that text.
    rafraichir_classement();
    label_classement_->setText(QStringLiteral("⏳ Recherche de la meilleure répartition par les critères..."));
    suivi_classement_ = std::make_unique<SuiviRecherche>();
    const std::uint64_t generation = ++generation_classement_;
    // The model prepares the calculation here, on the calling thread, as a function that the
    // worker then runs with the tracker. The generation number works as in lancer_classement, with
    // the same counter.
    fil_classement_ = calculer_a_cote(
        this,
        [calcul = modele_.calcul_meilleure_trouvee(criteres_), suivi = suivi_classement_.get()] {
            return calcul(suivi);
        },
        [this, generation](std::optional<MeilleureTrouvee> m, const std::string& erreur) {
            if (generation != generation_classement_) return;
            if (!m) {
                label_classement_->setText(q("Meilleure trouvée indisponible : " + erreur));
                return;
            }
            // The result goes into the model before the two lines below, which ask it for the
            // sentence and for whether there is an allocation to display. Until then the
            // "Afficher" button stays as it was.
            modele_.definir_meilleure_trouvee(std::move(*m));
            label_classement_->setText(q(modele_.texte_classement()));
            btn_meilleure_trouvee_->setVisible(modele_.meilleure_trouvee_disponible());
        });
}

// The list to browse depends on the order, so everything derived from it is read again: the
// entry's width, the count, the rows and the state of the buttons.
void FenetreResultats::choisir_ordre(OrdreResultats ordre) {
    modele_.choisir_ordre(ordre);
    ajuster_entree_index();
    label_nombre_->setText(q(modele_.texte_nombre()));
    rafraichir();
    mettre_a_jour_navigation();
}

QWidget* FenetreResultats::creer_rangee_classement() {
    rangee_classement_ = new QWidget;
    rangee_classement_->setObjectName("rangee_classement");
    auto* disposition = new QHBoxLayout(rangee_classement_);
    disposition->setContentsMargins(10, 0, 10, 5);
    disposition->setSpacing(8);
    combo_ordre_ = new QComboBox;
    combo_ordre_->setObjectName("combo_ordre");
    combo_ordre_->addItem(QStringLiteral("Meilleures d'abord"));
    combo_ordre_->addItem(QStringLiteral("Ordre de la recherche"));
    // Starts on the search's order, since no ranking exists yet; rafraichir_classement later sets
    // the index from the model.
    combo_ordre_->setCurrentIndex(1);
    // Index 0 stands for the best first and 1 for the search's order, here and in
    // rafraichir_classement, so the two items must keep their places. The activated signal comes
    // from the user's choice and not from setCurrentIndex, so refreshing the row does not call
    // choisir_ordre back.
    connect(combo_ordre_, &QComboBox::activated, this,
            [this](int i) { choisir_ordre(i == 0 ? OrdreResultats::meilleures_d_abord : OrdreResultats::recherche); });
    disposition->addWidget(etiquette_de(QStringLiteral("O&rdre :"), *combo_ordre_));
    disposition->addWidget(combo_ordre_);
    // Beyond the exact count, with the least served first, the distance to
    // the optimum takes a sentence: it wraps rather than widen the window.
    label_classement_ = new EtiquetteRepliable;
    label_classement_->setObjectName("label_classement");
    label_classement_->setFont(police(10, true));
    disposition->addWidget(label_classement_);
    btn_meilleure_trouvee_ = creer_bouton("btn_meilleure_trouvee", QStringLiteral("👁 Affic&her"));
    btn_meilleure_trouvee_->setToolTip(
        QStringLiteral("Affiche la meilleure répartition trouvée par les critères, pour la copier, l'imprimer "
                       "ou la retenir ; « Suivant » et « Précédent » reviennent aux solutions de la liste."));
    btn_meilleure_trouvee_->setVisible(false);
    connect(btn_meilleure_trouvee_, &QPushButton::clicked, this, [this] {
        modele_.afficher_meilleure_trouvee();
        rafraichir();
    });
    disposition->addWidget(btn_meilleure_trouvee_);
    label_score_ = new QLabel;
    label_score_->setObjectName("label_score");
    label_score_->setContentsMargins(12, 0, 0, 0);
    disposition->addWidget(label_score_);
    disposition->addStretch(1);
    // Without criteria the row starts hidden, but it is still built: rafraichir_classement can
    // show it later for the mark of the retained allocation alone.
    rangee_classement_->setVisible(criteres_.actifs());
    return rangee_classement_;
}

// The order, the ranking's header and the score of the solution on show;
// the mark of the retained allocation, with or without criteria.
void FenetreResultats::rafraichir_classement() {
    // While no ranking is available, the order and the box for the best ones are disabled and the
    // label is not written, which leaves a waiting or error message in place.
    const bool pret = modele_.classement_disponible();
    combo_ordre_->setEnabled(pret);
    combo_ordre_->setCurrentIndex(modele_.ordre() == OrdreResultats::meilleures_d_abord ? 0 : 1);
    if (pret) label_classement_->setText(q(modele_.texte_classement()));
    const std::string score = modele_.score_affiche();
    const std::string retenue = modele_.retenue_affichee() ? "⭐ répartition retenue" : "";
    // The " · " appears only between two texts: with a score and the mark both are joined by it,
    // with just one of them that one stands alone, and with neither the label is empty.
    label_score_->setText(q(score + (!score.empty() && !retenue.empty() ? " · " : "") + retenue));
    // The mark is enough to show the row when no criteria are active. The choice of order is then
    // hidden separately, as it has no meaning without a ranking.
    rangee_classement_->setVisible(criteres_.actifs() || !retenue.empty());
    combo_ordre_->setVisible(criteres_.actifs());
    // There is nothing to retain in an empty list, nor when the allocation on show is already the
    // retained one. The menu action copies the button's state so that the two stay in step.
    btn_retenir_->setEnabled(modele_.solutions_affichees() > 0 && !modele_.retenue_affichee());
    action_retenir_->setEnabled(btn_retenir_->isEnabled());
    case_meilleures_->setEnabled(pret);
    case_meilleures_->setText(q(modele_.texte_synthese_meilleures()));
}

// Applies the box to the synthesis without drawing it. Returns true when the view of the best ones
// was on before or is on afterwards, which tells the caller to redraw: unticking the box gives
// true, while a box that was and stays unticked gives false.
bool FenetreResultats::appliquer_meilleures() {
    if (!synthese_) return false;
    const bool avant = synthese_->meilleures_montrees();
    std::optional<std::vector<Solution>> meilleures;
    if (case_meilleures_->isChecked() && modele_.classement_disponible()) {
        // No value here means that more solutions share the best score than the ceiling allows.
        // The box is then unticked, the user is told why, and the full synthesis stays on show.
        meilleures = modele_.solutions_meilleures(PLAFOND_SYNTHESE_MEILLEURES);
        if (!meilleures) {
            // Unticking the box would emit toggled and run this method again in the middle of the
            // first call; the blocker holds the signal back until the end of this block.
            const QSignalBlocker bloque(case_meilleures_);
            case_meilleures_->setChecked(false);
            dialogues_.information("Synthèse des meilleures",
                                   "Le meilleur score est atteint par plus de " +
                                       std::to_string(PLAFOND_SYNTHESE_MEILLEURES) +
                                       " répartitions : fixez d'abord quelques choix pour en faire la synthèse.");
        }
    }
    // An empty option puts the synthesis of all the solutions back.
    synthese_->montrer_meilleures(meilleures ? std::optional(synthese_des(*meilleures, modele_.niveaux()))
                                             : std::nullopt);
    return avant || synthese_->meilleures_montrees();
}

void FenetreResultats::retenir() {
    // The row is refreshed only when the model reports that the allocation was kept; this shows
    // the star and disables the button and its menu action.
    if (modele_.retenir(fichier_preferences_, dialogues_)) rafraichir_classement();
}

// Builds the window from top to bottom: menus, header, ranking row, warning if there is one, the
// two tabs, then the button row outside the scrolled body.
void FenetreResultats::creer_widgets() {
    auto* fenetre = new QVBoxLayout(this);
    fenetre->setContentsMargins(0, 0, 0, 0);
    fenetre->setSpacing(0);
    fenetre->setMenuBar(creer_menus());
    // The header, the tabs and their tables scroll together when the window
    // is smaller than they are; the buttons stay in sight.
    auto* corps = new QWidget;
    auto* disposition = new QVBoxLayout(corps);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);
    disposition->addWidget(creer_entete());
    disposition->addWidget(creer_rangee_classement());
    const std::string avertissement = modele_.avertissement();
    if (!avertissement.empty()) {
        // The count is not exact: said in full under the header.
        auto* label = new QLabel(q(avertissement));
        label->setObjectName("label_avertissement");
        label->setWordWrap(true);
        label->setContentsMargins(10, 0, 10, 5);
        label->setFont(police(10, false, true));
        disposition->addWidget(label);
    }
    auto* onglets = new QTabWidget;
    onglets->setObjectName("onglets");
    onglets->setDocumentMode(true);
    onglets->addTab(creer_navigateur(), QStringLiteral("Solutions"));
    const int onglet_synthese = onglets->addTab(creer_synthese(), QStringLiteral("Synthèse"));
    // The tab is disabled but its page is still built, because lancer_synthese and
    // rafraichir_classement write to its label and its box without testing for them.
    if (!solutions_.synthese_disponible()) {
        onglets->setTabEnabled(onglet_synthese, false);
        onglets->setTabToolTip(onglet_synthese, q(TEXTE_SYNTHESE_INDISPONIBLE));
    }
    disposition->addWidget(onglets, 1);
    fenetre->addWidget(defilant(corps, "zone_corps"), 1);
    fenetre->addWidget(creer_boutons());
    // Must come last: the refresh goes through the entry, the table, the ranking row, the
    // synthesis box, the "Retenir" button and its menu action, which the calls above create.
    rafraichir();
}

// Every command of the button row, with its shortcut; the guide.
QMenuBar* FenetreResultats::creer_menus() {
    auto* barre = new QMenuBar;
    // appel may be a member function or a lambda, hence the auto parameter. An empty key sequence
    // gives the action no shortcut.
    auto action = [this](QMenu* menu, const char* nom, const QString& texte, QKeySequence touches, auto appel) {
        QAction* a = menu->addAction(texte);
        a->setObjectName(nom);
        a->setShortcut(touches);
        connect(a, &QAction::triggered, this, appel);
    };
    QMenu* fichier = barre->addMenu(QStringLiteral("&Fichier"));
    fichier->setObjectName("menu_fichier");
    action(fichier, "action_export_txt", QStringLiteral("📄 Exporter TXT"), QKeySequence(Qt::CTRL | Qt::Key_E),
           &FenetreResultats::exporter_txt);
    action(fichier, "action_export_csv", QStringLiteral("📊 Exporter CSV"), {}, &FenetreResultats::exporter_csv);
    action(fichier, "action_export_csv_fr", QStringLiteral("📊 Exporter CSV (tableur français)"), {},
           [this] { modele_.exporter(FormatExport::csv_francais, dialogues_); });
    action(fichier, "action_copier", QStringLiteral("📋 Copier"), {}, &FenetreResultats::copier);
    fichier->addSeparator();
    action(fichier, "action_proposition_pdf", QStringLiteral("🖨️ Proposition en PDF…"), {},
           &FenetreResultats::enregistrer_proposition);
    action(fichier, "action_proposition_imprimer", QStringLiteral("🖨️ Imprimer la proposition…"),
           QKeySequence::Print, &FenetreResultats::imprimer_proposition);
    action(fichier, "action_retenir", QStringLiteral("⭐ Retenir cette répartition"), {}, &FenetreResultats::retenir);
    // The helper returns nothing, so the action is picked up as the last of the menu. This line
    // must directly follow the one that adds it, before the separator becomes the last entry.
    action_retenir_ = fichier->actions().back();
    fichier->addSeparator();
    action(fichier, "action_fermer", QStringLiteral("❌ Fermer"), QKeySequence::Close, &QDialog::close);
    QMenu* aide = barre->addMenu(QStringLiteral("&Aide"));
    aide->setObjectName("menu_aide");
    ajouter_action_guide(*aide, *this);
    return barre;
}

QWidget* FenetreResultats::creer_entete() {
    auto* rangee = new QWidget;
    auto* disposition = new QHBoxLayout(rangee);
    disposition->setContentsMargins(10, 5, 10, 5);
    disposition->setSpacing(0);
    label_entete_ = new QLabel(q(modele_.entete()));
    label_entete_->setObjectName("label_entete");
    label_entete_->setFont(police(12, true));
    // A count that is not exact comes with its estimate: a header that may need two lines.
    const bool long_entete = !modele_.solutions().exacte();
    label_entete_->setWordWrap(long_entete);
    disposition->addWidget(label_entete_, long_entete ? 1 : 0);
    if (!long_entete) disposition->addStretch(1);
    return rangee;
}

QWidget* FenetreResultats::creer_navigateur() {
    auto* navigateur = new QWidget;
    navigateur->setObjectName("navigateur");
    auto* disposition = new QVBoxLayout(navigateur);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(0);

    auto* rangee = new QHBoxLayout;
    rangee->setContentsMargins(10, 5, 10, 5);
    rangee->setSpacing(4);
    btn_premier_ = creer_bouton("btn_premier", QStringLiteral("◀◀ Premier"));
    btn_precedent_ = creer_bouton("btn_precedent", QStringLiteral("◀ Précédent"));
    btn_aller_ = creer_bouton("btn_aller", QStringLiteral("A&ller"));
    btn_suivant_ = creer_bouton("btn_suivant", QStringLiteral("Suivant ▶"));
    btn_dernier_ = creer_bouton("btn_dernier", QStringLiteral("Dernier ▶▶"));
    connect(btn_premier_, &QPushButton::clicked, this, &FenetreResultats::aller_premier);
    connect(btn_precedent_, &QPushButton::clicked, this, &FenetreResultats::aller_precedent);
    connect(btn_aller_, &QPushButton::clicked, this, &FenetreResultats::aller_index);
    connect(btn_suivant_, &QPushButton::clicked, this, &FenetreResultats::aller_suivant);
    connect(btn_dernier_, &QPushButton::clicked, this, &FenetreResultats::aller_dernier);

    entry_index_ = new QLineEdit;
    entry_index_->setObjectName("entry_index");
    // The entry is created first because the label is tied to it. Its number counts from what the
    // model writes in texte_index, while the window's own moves use positions from 0.
    QLabel* label_solution = etiquette_de(QStringLiteral("&Solution"), *entry_index_);
    entry_index_->setAccessibleName(QStringLiteral("Numéro de la solution affichée"));
    label_solution->setContentsMargins(5, 0, 5, 0);
    // Enter in the entry goes to the number typed, as "Aller" does.
    connect(entry_index_, &QLineEdit::returnPressed, this, &FenetreResultats::aller_index);
    ajuster_entree_index();
    label_nombre_ = new QLabel(q(modele_.texte_nombre()));
    label_nombre_->setObjectName("label_nombre");
    auto* label_nombre = label_nombre_;

    rangee->addWidget(btn_premier_);
    rangee->addWidget(btn_precedent_);
    rangee->addWidget(label_solution);
    rangee->addWidget(entry_index_);
    rangee->addWidget(label_nombre);
    rangee->addWidget(btn_aller_);
    rangee->addWidget(btn_suivant_);
    rangee->addWidget(btn_dernier_);
    rangee->addStretch(1);
    disposition->addLayout(rangee);

    const std::vector<std::string> colonnes = modele_.colonnes();
    const int nb = static_cast<int>(colonnes.size());
    // The wishes column is decided once, when the table is built. nb counts only the model's
    // columns, so the wishes sit at index nb and "Total" stays at nb - 2: with four levels nb is
    // 7, "Total" is column 5, "NbNiv" 6 and "Vœux" 7.
    colonne_voeux_ = criteres_.actifs() && !criteres_.voeux.empty();
    tree_ = new QTreeWidget;
    tree_->setObjectName("tree");
    tree_->setColumnCount(nb + (colonne_voeux_ ? 1 : 0));
    QStringList entetes;
    for (const std::string& c : colonnes) entetes << q(c);
    if (colonne_voeux_) entetes << QStringLiteral("Vœux");
    tree_->setHeaderLabels(entetes);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QHeaderView* en_tetes = tree_->header();
    en_tetes->setDefaultAlignment(Qt::AlignCenter);
    en_tetes->setSectionsMovable(false);
    en_tetes->setStretchLastSection(false);
    en_tetes->setMinimumSectionSize(60);
    // This call sets the mode of every column, so the exceptions must follow it. The names, the
    // totals and the wishes become fixed, with widths computed by rafraichir; the levels and
    // "NbNiv" share what is left.
    en_tetes->setSectionResizeMode(QHeaderView::Stretch);
    en_tetes->setSectionResizeMode(0, QHeaderView::Fixed);
    en_tetes->setSectionResizeMode(nb - 2, QHeaderView::Fixed);
    if (colonne_voeux_) en_tetes->setSectionResizeMode(nb, QHeaderView::Fixed);
    // With two levels the columns need 100 + 80 + 3 × 60 = 360, plus 20 and the frame, which is
    // kept if it stays under 400. With four levels they need 480 before those extras, and the
    // minimum is capped at 400.
    int largeur = 2 * tree_->frameWidth() + 20;
    for (int c = 0; c < nb; ++c) largeur += largeur_minimale(c, nb);
    // A narrow window scrolls the table sideways rather than squeezing its columns.
    tree_->setMinimumWidth(std::min(largeur, 400));
    const int ligne = tree_->fontMetrics().height() + 8;
    // Four rows at least: on a small screen the window's body scrolls instead.
    tree_->setMinimumHeight(en_tetes->sizeHint().height() + 4 * ligne + 2 * tree_->frameWidth());
    tree_->setAccessibleName(QStringLiteral("Détail de la solution affichée"));

    QGroupBox* cadre = creer_cadre("cadre_detail", QStringLiteral("Détail de la solution"), tree_);
    auto* marges = new QVBoxLayout;
    marges->setContentsMargins(10, 5, 10, 5);
    marges->addWidget(cadre);
    disposition->addLayout(marges, 1);
    return navigateur;
}

QWidget* FenetreResultats::creer_boutons() {
    auto* rangee = new QWidget;
    auto* disposition = new QHBoxLayout(rangee);
    disposition->setContentsMargins(10, 10, 10, 10);
    disposition->setSpacing(10);
    // The letters after & must stay distinct across the window, menus included: here T, C, n, o,
    // p, i and m, elsewhere F, A, r, h, l and S. Qt does not press a button whose Alt letter is
    // shared with another one.
    QPushButton* txt = creer_bouton("btn_export_txt", QStringLiteral("📄 Exporter &TXT"));
    QPushButton* csv = creer_bouton("btn_export_csv", QStringLiteral("📊 Exporter &CSV"));
    QPushButton* csv_fr = creer_bouton("btn_export_csv_fr", QStringLiteral("📊 Exporter CSV (tableur fra&nçais)"));
    QPushButton* proposition = creer_bouton("btn_proposition", QStringLiteral("🖨️ Pr&oposition de répartition"));
    auto* menu = new QMenu(proposition);
    menu->setObjectName("menu_proposition");
    connect(menu->addAction(QStringLiteral("Enregistrer en PDF…")), &QAction::triggered, this,
            &FenetreResultats::enregistrer_proposition);
    connect(menu->addAction(QStringLiteral("Imprimer…")), &QAction::triggered, this,
            &FenetreResultats::imprimer_proposition);
    // A click on a button that has a menu opens that menu, so the button itself needs no
    // connection; its two entries carry the commands.
    proposition->setMenu(menu);
    QPushButton* copie = creer_bouton("btn_copier", QStringLiteral("📋 Co&pier"));
    btn_retenir_ = creer_bouton("btn_retenir", QStringLiteral("⭐ Retenir cette répartit&ion"));
    btn_retenir_->setToolTip(
        QStringLiteral("Garder la répartition affichée dans le fichier du département : elle sert de référence au "
                       "critère « Continuité » l'an prochain"));
    connect(btn_retenir_, &QPushButton::clicked, this, &FenetreResultats::retenir);
    QPushButton* fermer = creer_bouton("btn_fermer", QStringLiteral("❌ Fer&mer"));
    connect(txt, &QPushButton::clicked, this, &FenetreResultats::exporter_txt);
    connect(csv, &QPushButton::clicked, this, &FenetreResultats::exporter_csv);
    connect(csv_fr, &QPushButton::clicked, this, [this] { modele_.exporter(FormatExport::csv_francais, dialogues_); });
    connect(copie, &QPushButton::clicked, this, &FenetreResultats::copier);
    connect(fermer, &QPushButton::clicked, this, &QDialog::close);
    // On a narrow screen the left buttons go on to more lines; "Fermer" keeps its place.
    auto* gauche = new RangeeSouple(nullptr, 10);
    for (QPushButton* b : {txt, csv, csv_fr, copie, proposition, btn_retenir_}) gauche->addWidget(b);
    disposition->addLayout(gauche, 1);
    disposition->addWidget(fermer, 0, Qt::AlignBottom);
    return rangee;
}

// Rereads the solution on show from the model and rebuilds the rows. It does not touch the
// navigation buttons: callers that change the position or the list also call
// mettre_a_jour_navigation.
void FenetreResultats::rafraichir() {
    entry_index_->setText(q(modele_.texte_index()));
    tree_->clear();
    const int nb = static_cast<int>(modele_.colonnes().size());
    for (const std::vector<std::string>& cellules : modele_.lignes()) {
        auto* ligne = new QTreeWidgetItem(tree_);
        for (int i = 0; i < static_cast<int>(cellules.size()); ++i) {
            ligne->setText(i, q(cellules[static_cast<std::size_t>(i)]));
            ligne->setTextAlignment(i, Qt::AlignCenter);
        }
        if (colonne_voeux_) {
            // The row's first cell, the teacher's name, is the key to the wishes, so a row must
            // not be empty when this column exists.
            ligne->setText(nb, q(modele_.voeux_de(cellules.front())));
            ligne->setTextAlignment(nb, Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // The ranking row's refresh sets the state of the "Retenir" button, so it is skipped as long
    // as that button has not been created.
    if (btn_retenir_ != nullptr) rafraichir_classement();
    // The names and the totals with their marks are never cut; the level
    // columns share the rest, each at least as wide as the widest level's
    // heading: past that the table scrolls sideways.
    int largeur_niveau = largeur_minimale(1, nb);
    // Only the level columns are measured, from 1 to nb - 3: with nb at 6 these are columns 1, 2
    // and 3. The minimum set below applies to the whole header, hence also to "NbNiv", which
    // stretches like the levels.
    for (int c = 1; c < nb - 2; ++c) largeur_niveau = std::max(largeur_niveau, tree_->header()->sectionSizeHint(c));
    tree_->header()->setMinimumSectionSize(largeur_niveau);
    // The wishes too, with room to spare so that their last mark is never cut.
    std::vector<int> entieres{0, nb - 2};
    if (colonne_voeux_) entieres.push_back(nb);
    for (int c : entieres) {
        // The widest of the fixed minimum, the cells and the heading wins: 100, 130 and 90 give
        // 130. The wishes get 16 more, so 60, 150 and 40 give 166. The cells are measured, so the
        // rows must be filled before this loop. The cast is needed because QTreeView makes
        // sizeHintForColumn protected, while its base class leaves it public; the tree's own
        // version still runs.
        const int largeur =
            std::max({largeur_minimale(c, nb), static_cast<const QAbstractItemView*>(tree_)->sizeHintForColumn(c),
                      tree_->header()->sectionSizeHint(c)}) +
            (c == nb ? 16 : 0);
        if (largeur != tree_->header()->sectionSize(c)) tree_->header()->resizeSection(c, largeur);
    }
}

void FenetreResultats::mettre_a_jour_navigation() {
    const EtatNavigation etat = modele_.navigation();
    btn_premier_->setEnabled(etat.premier);
    btn_precedent_->setEnabled(etat.precedent);
    btn_suivant_->setEnabled(etat.suivant);
    btn_dernier_->setEnabled(etat.dernier);
    // "Aller" stays enabled wherever the user is, since the number typed is only examined when it
    // is used.
    btn_aller_->setEnabled(true);
}

// Five characters wide at least, as wide as the largest number otherwise.
void FenetreResultats::ajuster_entree_index() {
    // A count of 42 has two digits and gets the width of five zeros; 1234567 gets the width of
    // seven. The extra 12 pixels leave room around the digits.
    const int chiffres = std::max<int>(5, static_cast<int>(modele_.solutions_affichees().get_str().size()));
    entry_index_->setFixedWidth(entry_index_->fontMetrics().horizontalAdvance(QString(chiffres, QLatin1Char('0'))) +
                                12);
}

// p is a position counted from 0, in arbitrary precision because the number of solutions can
// exceed the built-in integers. When the model returns false the display is left as it was.
void FenetreResultats::afficher_solution(const mpz_class& p) {
    if (!modele_.afficher_solution(p)) return;
    rafraichir();
    mettre_a_jour_navigation();
}

void FenetreResultats::aller_premier() { afficher_solution(0); }
// The last position is the count minus one. An empty list thus asks for -1, as does a step back
// from position 0, and the model's answer in afficher_solution settles what happens.
void FenetreResultats::aller_dernier() { afficher_solution(modele_.solutions_affichees() - 1); }
void FenetreResultats::aller_suivant() { afficher_solution(modele_.index_actuel() + 1); }
void FenetreResultats::aller_precedent() { afficher_solution(modele_.index_actuel() - 1); }

void FenetreResultats::aller_index() {
    // The text goes to the model as typed, along with the dialogs it may need. Unless a solution
    // was actually displayed, nothing is redrawn and the user's entry stays there to be corrected.
    if (modele_.aller_index(entry_index_->text().toStdString(), dialogues_) != IssueAller::affichee) return;
    rafraichir();
    mettre_a_jour_navigation();
}

void FenetreResultats::exporter_txt() { modele_.exporter_txt(dialogues_); }
void FenetreResultats::exporter_csv() { modele_.exporter_csv(dialogues_); }

// Gathers what the PDF and the printout share. No value means there is nothing to produce: either
// the list is empty, or its synthesis is possible but not there yet, which the user is told. For a
// list that allows no synthesis, the proposal is made without one.
std::optional<Proposition> FenetreResultats::proposition() {
    if (modele_.solutions_affichees() == 0) return std::nullopt;
    std::optional<Synthese> synthese;
    if (modele_.solutions().synthese_disponible()) {
        if (!synthese_) {
            dialogues_.information("Proposition de répartition",
                                   "La synthèse des solutions est encore en calcul : réessayez dans un instant.");
            return std::nullopt;
        }
        synthese = synthese_->synthese();
    }
    return modele_.proposition(synthese, date_heure_locale());
}

void FenetreResultats::enregistrer_proposition() {
    const std::optional<Proposition> p = proposition();
    if (!p) return;
    // The writer refers to the local p, so the model has to call it before exporter_proposition
    // returns. The model supplies the path and this function writes the file.
    modele_.exporter_proposition(dialogues_,
                                 [&](const std::filesystem::path& chemin) { sauvegarder_proposition_pdf(*p, chemin); });
}

void FenetreResultats::imprimer_proposition() {
    const std::optional<Proposition> p = proposition();
    if (!p) return;
    QPrinter imprimante(QPrinter::HighResolution);
    // Set before the dialog opens, so that the user starts from A4 landscape with 12 mm margins
    // and can still change them there.
    imprimante.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                         QPageLayout::Millimeter));
    imprimante.setDocName(QStringLiteral("Proposition de répartition"));
    QPrintDialog dialogue(&imprimante, this);
    dialogue.setWindowTitle(QStringLiteral("Imprimer la proposition"));
    if (dialogue.exec() != QDialog::Accepted) return;
    // Opening a painter on the printer starts the print job, so it is created only once the dialog
    // has been accepted; its destruction at the end of the method completes the job.
    QPainter peintre(&imprimante);
    dessiner_proposition(peintre, imprimante, *p);
}

void FenetreResultats::copier() {
    // The model decides what text to copy and receives the clipboard access as a function, which
    // keeps Qt's clipboard out of it.
    modele_.copier(dialogues_, [](const std::string& texte) {
        QClipboard* presse_papiers = QApplication::clipboard();
        presse_papiers->clear();
        presse_papiers->setText(q(texte));
    });
}

QWidget* FenetreResultats::creer_synthese() {
    auto* page = new QWidget;
    page->setObjectName("page_synthese");
    auto* disposition = new QVBoxLayout(page);
    disposition->setContentsMargins(10, 5, 10, 5);
    auto* aide = new QLabel(QStringLiteral(
        "Ce que toutes les solutions ont en commun (🔒) et la part de chaque choix. "
        "Cliquez sur une case pour fixer un nombre de groupes et ne garder que les solutions qui le donnent.\n"
        "Vert : le même nombre de groupes dans toutes les solutions ; orange, d'autant plus vif que les "
        "solutions se partagent entre plusieurs nombres."));
    aide->setWordWrap(true);
    disposition->addWidget(aide);
    case_meilleures_ = new QCheckBox(QStringLiteral("Synthèse des meilleures"));
    case_meilleures_->setObjectName("case_meilleures");
    case_meilleures_->setToolTip(
        QStringLiteral("Ne montrer que ce que les répartitions du meilleur score ont en commun"));
    case_meilleures_->setVisible(criteres_.actifs());
    // Disabled until rafraichir_classement finds a ranking, since the best solutions are not known
    // before that.
    case_meilleures_->setEnabled(false);
    connect(case_meilleures_, &QCheckBox::toggled, this, [this] {
        appliquer_meilleures();
        rafraichir_synthese();
    });
    disposition->addWidget(case_meilleures_);

    const std::vector<std::string>& niveaux = modele_.niveaux();
    // Column l is level l, with "Heures" added after the last level. proposer_epingles relies on
    // this to turn a clicked column straight into a level index. The rows come later, in
    // rafraichir_synthese.
    table_synthese_ = new QTableWidget(0, static_cast<int>(niveaux.size()) + 1);
    table_synthese_->setObjectName("table_synthese");
    QStringList entetes;
    for (const std::string& n : niveaux) entetes << q(n);
    entetes << QStringLiteral("Heures");
    table_synthese_->setHorizontalHeaderLabels(entetes);
    table_synthese_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_synthese_->setSelectionMode(QAbstractItemView::NoSelection);
    table_synthese_->setWordWrap(true);
    table_synthese_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_synthese_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(table_synthese_, &QTableWidget::cellClicked, this, &FenetreResultats::proposer_epingles);
    // The table starts hidden and the status label takes its place; lancer_synthese swaps the two
    // when the result arrives.
    table_synthese_->hide();
    disposition->addWidget(table_synthese_, 1);
    label_hsa_inevitables_ = new QLabel;
    label_hsa_inevitables_->setObjectName("label_hsa_inevitables");
    label_hsa_inevitables_->setWordWrap(true);
    label_hsa_inevitables_->setToolTip(QString::fromUtf8(TEXTE_AIDE_HSA_INEVITABLES));
    label_hsa_inevitables_->hide();
    disposition->addWidget(label_hsa_inevitables_);
    label_etat_synthese_ = new QLabel(QStringLiteral("⏳ Calcul de la synthèse..."));
    label_etat_synthese_->setObjectName("label_etat_synthese");
    label_etat_synthese_->setAlignment(Qt::AlignCenter);
    label_etat_synthese_->setWordWrap(true);
    disposition->addWidget(label_etat_synthese_, 1);

    auto* rangee = new QWidget;
    rangee->setObjectName("rangee_epingles");
    // This layout keeps the label at index 0 and the stretch at the end, with the pins' buttons
    // between them. rafraichir_synthese counts on these two fixed elements, so nothing else may be
    // added to the row without changing it there.
    rangee_epingles_ = new QHBoxLayout(rangee);
    rangee_epingles_->setContentsMargins(0, 5, 0, 0);
    label_epingles_ = new QLabel(QStringLiteral("Aucun choix fixé."));
    label_epingles_->setObjectName("label_epingles");
    rangee_epingles_->addWidget(label_epingles_);
    rangee_epingles_->addStretch(1);
    disposition->addWidget(rangee);
    return page;
}

// Redraws the table, the overtime line and the row of pins from synthese_. Called before the first
// result, it does nothing.
void FenetreResultats::rafraichir_synthese() {
    if (!synthese_) return;
    const ModeleSynthese& synthese = *synthese_;
    const std::vector<std::string>& enseignants = modele_.enseignants();
    const std::vector<std::string>& niveaux = modele_.niveaux();
    table_synthese_->setRowCount(static_cast<int>(enseignants.size()));
    // A text made only of spaces counts as none, and the label is then hidden rather than left as
    // a blank line.
    QString hsa = q(synthese.hsa_inevitables()).trimmed();
    label_hsa_inevitables_->setText(hsa);
    label_hsa_inevitables_->setVisible(!hsa.isEmpty());
    QStringList noms;
    for (const std::string& e : enseignants) noms << q(e);
    table_synthese_->setVerticalHeaderLabels(noms);
    for (std::size_t r = 0; r < enseignants.size(); ++r) {
        // The bound is inclusive on purpose: the extra turn, where l equals the number of levels,
        // fills the "Heures" column.
        for (std::size_t l = 0; l <= niveaux.size(); ++l) {
            auto* cellule = new QTableWidgetItem;
            cellule->setTextAlignment(Qt::AlignCenter);
            if (l == niveaux.size()) {
                cellule->setText(q(synthese.heures(enseignants[r])));
            } else {
                const CelluleSynthese c = synthese.cellule(enseignants[r], l);
                cellule->setText(texte_cellule(c.texte + (c.epinglee ? " 📌" : "")));
                if (c.forcee) cellule->setFont(police(10, true));
                // The shade is worked out from the table's own base colour, so that it suits a
                // light or a dark palette.
                cellule->setBackground(
                    couleur_case(table_synthese_->palette().color(QPalette::Base), c.forcee, c.ouverture));
                // The hint appears only on cells that offer values, the same condition under which
                // proposer_epingles opens its menu.
                if (!c.valeurs.empty()) cellule->setToolTip(QStringLiteral("Cliquez pour fixer un nombre de groupes"));
            }
            // The table takes ownership of the new item and deletes the one it replaces, so
            // refreshing again does not pile up cells.
            table_synthese_->setItem(static_cast<int>(r), static_cast<int>(l), cellule);
        }
    }
    // The pins, each with its button to remove it.
    while (rangee_epingles_->count() > 2) {
        QLayoutItem* element = rangee_epingles_->takeAt(1);
        delete element->widget();
        delete element;
    }
    const std::vector<Epingle>& epingles = synthese.epingles();
    label_epingles_->setText(epingles.empty() ? QStringLiteral("Aucun choix fixé.") : QStringLiteral("Choix fixés :"));
    for (std::size_t i = 0; i < epingles.size(); ++i) {
        QPushButton* b = creer_bouton(("btn_retirer_epingle_" + std::to_string(i)).c_str(),
                                      q("✖ " + ModeleSynthese::texte_epingle(epingles[i])));
        b->setToolTip(QStringLiteral("Retirer ce choix"));
        // The button remembers its pin by index. That holds because the whole row of buttons is
        // rebuilt here after each change of pins, which renumbers them from 0.
        connect(b, &QPushButton::clicked, this, [this, i] { retirer_epingle(i); });
        rangee_epingles_->insertWidget(static_cast<int>(i) + 1, b);
    }
}

void FenetreResultats::proposer_epingles(int ligne, int colonne) {
    const std::vector<std::string>& enseignants = modele_.enseignants();
    // Negative indices are ruled out before the conversion to an unsigned type, which would turn
    // them into huge values. The test on the column also discards the "Heures" column, whose index
    // equals the number of levels.
    if (!synthese_ || ligne < 0 || colonne < 0 || static_cast<std::size_t>(ligne) >= enseignants.size() ||
        static_cast<std::size_t>(colonne) >= modele_.niveaux().size())
        return;
    const std::string enseignant = enseignants[static_cast<std::size_t>(ligne)];
    const auto niveau = static_cast<std::size_t>(colonne);
    const CelluleSynthese c = synthese_->cellule(enseignant, niveau);
    if (c.valeurs.empty()) return;
    // popup returns at once and the choice comes later, so the menu lives on the heap and deletes
    // itself when closed. For the same reason the actions capture the name, the level and the
    // number by value rather than by reference to this call's locals.
    auto* menu = new QMenu(this);
    menu->setObjectName("menu_epingler");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (std::int64_t k : c.valeurs) {
        QAction* action =
            menu->addAction(q("Fixer à " + std::to_string(k) + " groupe(s) de " + modele_.niveaux()[niveau]));
        action->setObjectName(q("epingler_" + std::to_string(k)));
        connect(action, &QAction::triggered, this, [this, enseignant, niveau, k] { epingler(enseignant, niveau, k); });
    }
    // visualRect is given in the coordinates of the table's viewport, without the headers, so the
    // conversion to the screen must start from the viewport and not from the table.
    const QRect rect = table_synthese_->visualRect(table_synthese_->model()->index(ligne, colonne));
    menu->popup(table_synthese_->viewport()->mapToGlobal(rect.center()));
}

void FenetreResultats::epingler(const std::string& enseignant, std::size_t niveau, std::int64_t k) {
    if (!synthese_) return;
    // Pins change in three stages: synthese_ proposes the new list, or no value and nothing
    // happens; appliquer_epingles computes its synthesis; and the rest of the window follows only
    // if that succeeded.
    if (std::optional<std::vector<Epingle>> epingles = synthese_->epingles_avec(enseignant, niveau, k))
        if (appliquer_epingles(std::move(*epingles))) suivre_epingles();
}

void FenetreResultats::retirer_epingle(std::size_t i) {
    if (!synthese_) return;
    if (std::optional<std::vector<Epingle>> epingles = synthese_->epingles_sans(i))
        if (appliquer_epingles(std::move(*epingles))) suivre_epingles();
}

// Computes the synthesis for a complete list of pins and installs it. Returns false, with the
// previous pins and synthesis untouched, when the user cancels or the calculation fails.
bool FenetreResultats::appliquer_epingles(std::vector<Epingle> epingles) {
    CalculSynthese calcul;
    std::string erreur;
    const Attente attente{
        QStringLiteral("Synthèse"), QStringLiteral("⏳ Calcul des solutions retenues..."), {}, std::nullopt, {}};
    // The work refers to calcul, erreur and epingles, all local here, so attendre_travail must not
    // return before the work has ended. It moves the pins out, so it can run only once.
    const bool fini = attendre_travail(*this, attente, [&](SuiviRecherche& suivi) {
        try {
            // The calculation starts again from solutions_, the full list, and not from the one on
            // show: removing a pin can therefore bring back solutions that it had excluded.
            calcul = calculer_synthese(solutions_, std::move(epingles), &suivi);
        } catch (const RechercheAnnulee&) {
        } catch (const std::exception& e) {
            erreur = e.what();
        }
    });
    // A cancelled search is not an error: its exception is swallowed in the work above, and this
    // result alone reports it, without a message.
    if (!fini) return false;
    if (!erreur.empty()) {
        dialogues_.erreur("Erreur", "Erreur lors de la recherche : " + erreur);
        return false;
    }
    synthese_->installer(std::move(calcul));
    return true;
}

// Rebuilds the solutions tab on the list that the pins leave. The ranking is stopped first, since
// it was launched from the model about to be replaced.
void FenetreResultats::suivre_epingles() {
    arreter_classement();
    // The new model holds the restricted list, while the wishes, the limits and the names come
    // from the members kept since construction. solutions_ itself stays complete for the next
    // change of pins.
    modele_ = ModeleResultats(synthese_->solutions(), synthese_->contraintes(), niveaux_souhaites_, nb_niveaux_max_,
                              etablissement_, matiere_);
    label_entete_->setText(q(synthese_->entete(etablissement_, matiere_)));
    ajuster_entree_index();
    label_nombre_->setText(q(modele_.texte_nombre()));
    rafraichir();
    mettre_a_jour_navigation();
    rafraichir_synthese();
    // Comes after the new model is in place, because the ranking takes its list from it. The model
    // has no ranking yet, so until the new one arrives the solutions are browsed without it.
    lancer_classement();
}

}  // namespace orvanel
