// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the dataset's levels and teachers in two tables, the
// commands to load a preferences file, enter constraints and see results.
// Its state and every text it shows come from ModelePrincipal; this class
// holds the widgets and the wiring.

#include <QMainWindow>
#include <QSize>
#include <memory>
#include <optional>

#include "saisie/demarrage.h"
#include "saisie/dialogues.h"
#include "saisie/modele_principal.h"

class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace orvanel {

// The program's own directories: the application directory (where the
// shipped preferences_defaut.json lies: beside the executable, or once
// installed the user's $XDG_DATA_HOME/orvanel when it holds a preferences
// file, else ../share/orvanel), the working directory, the home directory,
// and the last file the user opened or saved.
DossiersDemarrage dossiers_du_programme();
// The user's documents folder, or the home folder when there is none.
std::filesystem::path dossier_documents();

class FenetrePrincipale : public QMainWindow, private VueTables {
    Q_OBJECT

public:
    // Small enough for a 1024 x 700 screen, or 1600 x 1000 at 200 %; the
    // body scrolls below its natural size.
    static constexpr QSize TAILLE_MINIMALE{560, 400};

    // dialogues: the dialog service (null: real dialogs over this window);
    // dossiers: where start-up looks (no value: dossiers_du_programme()).
    explicit FenetrePrincipale(Dialogues* dialogues = nullptr, std::optional<DossiersDemarrage> dossiers = {},
                               QWidget* parent = nullptr);
    ~FenetrePrincipale() override;

    ModelePrincipal& modele() { return modele_; }
    Dialogues& dialogues() { return *dialogues_; }

    void mettre_a_jour_donnees();
    void mettre_a_jour_titre();
    void mettre_a_jour_affichage();
    void ouvrir_preferences();
    void ouvrir_contraintes();
    void ouvrir_resultats();
    void a_propos();
    // "Quitter": each constraint window holding unsaved work asks first;
    // "Annuler" in any of them keeps the program running.
    void quitter();
    void set_solutions(ListeSolutions solutions, ContraintesUtilisateur contraintes, NiveauxSouhaites niveaux_souhaites,
                       NbNiveauxMax nb_niveaux_max, const std::string& etablissement = "",
                       const std::string& matiere = "");

protected:
    void closeEvent(QCloseEvent* evenement) override;

private:
    bool confirmer_quitter();
    void creer_widgets();
    void creer_menus();
    QWidget* creer_cadre_niveaux();
    QWidget* creer_cadre_enseignants();
    QWidget* creer_boutons();
    void refleter_etat();
    void ajuster_hauteur_niveaux();

    // VueTables
    void vider() override;
    void ajouter_niveau(const std::vector<std::string>& cellules) override;
    void ajouter_enseignant(const std::vector<std::string>& cellules) override;
    void definir_info(const std::string& texte) override;

    ModelePrincipal modele_;
    std::unique_ptr<Dialogues> dialogues_propres_;
    Dialogues* dialogues_;

    QTreeWidget* tree_niveaux_ = nullptr;
    QTreeWidget* tree_ens_ = nullptr;
    QLabel* label_info_ = nullptr;
    QPushButton* btn_resultats_ = nullptr;
    QAction* action_resultats_ = nullptr;
    QLabel* statusbar_ = nullptr;
};

}  // namespace orvanel
