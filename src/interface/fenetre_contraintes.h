// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The constraint window: the grid of per-teacher entries, the live checks,
// the preferences commands and the search launch. ModeleContraintes decides
// everything; this class holds the widgets and mirrors the model's fields
// both ways without echo: a user edit writes its field (the model's checks
// run inside the write), a write by the model updates the widget with its
// signals blocked and the cursor left where it was.
//
// The grid scrolls in both directions under a frozen column of teacher
// names. The search runs on a worker thread; meanwhile no user input reaches
// any window but the progress dialog, since the search reads jeu().

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "saisie/modele_contraintes.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;

namespace orvanel {

class FenetrePrincipale;

class FenetreContraintes : public QMainWindow {
    Q_OBJECT

public:
    // Small enough for a 1024 x 700 screen, or 1600 x 1000 at 200 %; the
    // window's body scrolls below its natural size.
    static constexpr QSize TAILLE_MINIMALE{640, 440};

    // The search a launch runs on its worker thread; by default
    // executer_recherche. It must return once suivi is cancelled.
    using Recherche = std::function<IssueRecherche(const RequeteRecherche&, SuiviRecherche&)>;

    // A top-level window owned by principal, deleted when it closes. Its
    // boxes and dialogs go to dialogues, or without one to real dialogs over
    // this window.
    FenetreContraintes(FenetrePrincipale& principal, Dialogues& dialogues);
    explicit FenetreContraintes(FenetrePrincipale& principal);
    ~FenetreContraintes() override;

    ModeleContraintes& modele() { return *modele_; }
    void definir_recherche(Recherche recherche) { recherche_ = std::move(recherche); }

    // The user's commands.
    void lancer_recherche();
    void fermer_fenetre();
    void a_propos();

protected:
    void closeEvent(QCloseEvent* evenement) override;

private:
    FenetreContraintes(FenetrePrincipale& principal, Dialogues* dialogues);
    void creer_widgets();
    void creer_menus();
    QWidget* creer_informations();
    QWidget* creer_configuration();
    QWidget* creer_contraintes();
    QWidget* creer_boutons();

    // The widgets of one teacher's row of the grid.
    struct LigneGrille {
        QLabel* nom = nullptr;
        // One per column of the entries' grid.
        std::vector<QWidget*> cellules;
        // What Tab reaches, in reading order.
        std::vector<QWidget*> ordre;
        std::vector<std::pair<QLineEdit*, const Champ*>> entrees;
    };
    void creer_tableau();
    std::vector<QWidget*> creer_entetes(const std::vector<std::string>& niveaux) const;
    LigneGrille creer_ligne(const std::string& nom, SaisieEnseignant& s, const std::vector<std::string>& niveaux,
                            bool premiere);
    void ordonner_tabulation();
    void refleter_etat();
    void marquer_cellules();
    QLineEdit* cellule_de(const Champ* champ) const;
    const Champ* cellule_de_vue(const QWidget* vue) const;

    // Mirrors of one field: the widget follows every write of the field.
    void lier(QLineEdit& entree, Champ& champ);
    void lier(QCheckBox& boite, CaseACocher& champ);
    void lier(QButtonGroup& groupe, const std::vector<std::string>& valeurs, Champ& champ);

    IssueRecherche attendre_recherche(const RequeteRecherche& requete);

    FenetrePrincipale* principal_;
    std::unique_ptr<Dialogues> dialogues_propres_;
    Dialogues& dialogues_;
    std::unique_ptr<ModeleContraintes> modele_;
    Recherche recherche_;
    bool recherche_en_cours_ = false;
    bool fermeture_acceptee_ = false;

    QLineEdit* var_etablissement_ = nullptr;
    QLineEdit* var_matiere_ = nullptr;
    QLabel* label_fichier_ = nullptr;
    QLineEdit* var_nb_max_niveaux_ = nullptr;
    QLabel* label_niveaux_ = nullptr;
    QComboBox* combo_supprimer_niveau_ = nullptr;
    QLabel* label_total_heures_ = nullptr;
    QComboBox* combo_supprimer_enseignant_ = nullptr;
    QPushButton* btn_supprimer_enseignant_ = nullptr;
    QLabel* label_nb_enseignants_ = nullptr;
    QScrollArea* zone_noms_ = nullptr;
    QScrollArea* zone_grille_ = nullptr;
    QScrollArea* zone_entete_ = nullptr;
    QLabel* coin_ = nullptr;
    QPushButton* btn_sauvegarder_ = nullptr;
    QLabel* statusbar_ = nullptr;
    QMenu* menu_suggestions_ = nullptr;
    std::uint64_t version_pistes_ = 0;

    std::vector<std::string> choix_niveaux_;
    std::vector<std::string> choix_enseignants_;
    // The focusable widgets of the grid in reading order.
    std::vector<QWidget*> ordre_grille_;
    // The grid's entries and their fields, for the marks and the focus.
    std::vector<std::pair<QPointer<QLineEdit>, const Champ*>> cellules_;
    std::uint64_t version_marques_ = 0;
    QMetaObject::Connection suivi_focus_;
};

}  // namespace orvanel
