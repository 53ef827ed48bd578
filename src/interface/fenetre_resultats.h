// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window: the solutions of the last search one at a time, as a
// table of the teachers against the levels, with the copy and export
// commands. Modal over the whole application. Every decision and text comes
// from ModeleResultats; this class holds the widgets and the wiring.

#include <QDialog>
#include <QSize>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "export/proposition.h"
#include "saisie/dialogues.h"
#include "saisie/modele_resultats.h"
#include "saisie/modele_synthese.h"

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace orvanel {

class FenetreResultats : public QDialog {
    Q_OBJECT

public:
    // Small enough for a 1024 x 700 screen, or 1600 x 1000 at 200 %; the
    // window's body scrolls below its natural size.
    static constexpr QSize TAILLE_MINIMALE{600, 420};

    FenetreResultats(QWidget* parent, ListeSolutions solutions, ContraintesUtilisateur contraintes,
                     NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max, const std::string& etablissement,
                     const std::string& matiere, Dialogues& dialogues);
    // The same with real dialogs over this window.
    FenetreResultats(QWidget* parent, ListeSolutions solutions, ContraintesUtilisateur contraintes,
                     NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max, const std::string& etablissement,
                     const std::string& matiere);

    ~FenetreResultats() override;

    const ModeleResultats& modele() const { return modele_; }
    // The file « ⭐ Retenir cette répartition » writes to: the main window's
    // current preferences file; none by default.
    void definir_fichier_preferences(std::optional<std::filesystem::path> fichier) {
        fichier_preferences_ = std::move(fichier);
    }
    // Who is told of each allocation « ⭐ Retenir cette répartition »
    // retains (the main window's model, for the constraint windows); no one
    // by default.
    void suivre_retenue(std::function<void(const RepartitionRetenue&, bool dans_fichier)> suivi) {
        modele_.sur_retenue = std::move(suivi);
    }
    // With criteria set, the solutions are ranked on a worker thread as the
    // window opens (and again after each pin); until then the search's order
    // alone is offered and classement_pret() is false.
    bool classement_pret() const { return modele_.classement_disponible(); }
    // « Ordre : Meilleures d'abord / Ordre de la recherche ».
    void choisir_ordre(OrdreResultats ordre);
    // « ⭐ Retenir cette répartition ».
    void retenir();
    // The overview is worked out on a worker thread as the window opens;
    // until then the "Synthèse" tab says so and synthese() has no value.
    bool synthese_prete() const { return synthese_.has_value(); }
    const ModeleSynthese& synthese() const { return *synthese_; }

    // Pins k groups of the level (index in the table) to the teacher, then
    // the browser, the header and the overview follow the narrowed list. The
    // narrowing runs on a worker thread behind a progress dialog; once
    // cancelled, nothing changes.
    void epingler(const std::string& enseignant, std::size_t niveau, std::int64_t k);
    void retirer_epingle(std::size_t i);

    void mettre_a_jour_navigation();
    void afficher_solution(const mpz_class& p);
    void aller_premier();
    void aller_dernier();
    void aller_suivant();
    void aller_precedent();
    void aller_index();
    void exporter_txt();
    void exporter_csv();
    void copier();
    // The « 🖨️ Proposition de répartition » menu: the solution on show as a
    // one-page PDF, or printed through the platform's print dialog.
    void enregistrer_proposition();
    void imprimer_proposition();

private:
    // The proposal of the solution on show; no value without a solution, or
    // while the overview it shows is still being worked out (said in a box).
    std::optional<Proposition> proposition();
    FenetreResultats(QWidget* parent, ListeSolutions solutions, ContraintesUtilisateur contraintes,
                     NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max, const std::string& etablissement,
                     const std::string& matiere, Dialogues* dialogues);
    void creer_widgets();
    QMenuBar* creer_menus();
    void ajuster_entree_index();
    QWidget* creer_entete();
    // The navigation row and the table: the solution browser.
    QWidget* creer_navigateur();
    QWidget* creer_boutons();
    // The "Synthèse" tab: the teachers against the levels, and the pins.
    QWidget* creer_synthese();
    void rafraichir_synthese();
    // Works out the overview without pins on a worker thread; the result
    // comes back to the GUI thread.
    void lancer_synthese();
    // Narrows the whole list by the pins behind a progress dialog; false
    // when cancelled or failed (the error told), with nothing changed.
    bool appliquer_epingles(std::vector<Epingle> epingles);
    // Offers the counts of a cell to pin.
    void proposer_epingles(int ligne, int colonne);
    // After a pin changed: the browser restarts on the narrowed list.
    void suivre_epingles();
    // Redraws the table and the entry from the model.
    void rafraichir();
    // Ranks the list on show by jeu()'s criteria on a worker thread, when
    // they are set and the list is exact; the result comes back to the GUI thread.
    void lancer_classement();
    void lancer_meilleure_trouvee();
    void arreter_classement();
    QWidget* creer_rangee_classement();
    void rafraichir_classement();
    // « Synthèse des meilleures » as its box says, once the overview and the
    // ranking are there; true when what the overview shows changed.
    bool appliquer_meilleures();

    ModeleResultats modele_;
    ListeSolutions solutions_;
    ContraintesUtilisateur contraintes_;
    std::optional<ModeleSynthese> synthese_;
    std::unique_ptr<Dialogues> dialogues_propres_;
    Dialogues& dialogues_;
    NiveauxSouhaites niveaux_souhaites_;
    NbNiveauxMax nb_niveaux_max_;
    std::string etablissement_, matiere_;

    QLabel* label_entete_ = nullptr;
    QLabel* label_nombre_ = nullptr;
    QTableWidget* table_synthese_ = nullptr;
    QHBoxLayout* rangee_epingles_ = nullptr;
    QLabel* label_epingles_ = nullptr;
    QLabel* label_etat_synthese_ = nullptr;
    QLabel* label_hsa_inevitables_ = nullptr;

    QPushButton* btn_premier_ = nullptr;
    QPushButton* btn_precedent_ = nullptr;
    QPushButton* btn_aller_ = nullptr;
    QPushButton* btn_suivant_ = nullptr;
    QPushButton* btn_dernier_ = nullptr;
    QLineEdit* entry_index_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    // The "Vœux" column after the model's, when the criteria hold wishes.
    bool colonne_voeux_ = false;
    QWidget* rangee_classement_ = nullptr;
    QComboBox* combo_ordre_ = nullptr;
    QLabel* label_classement_ = nullptr;
    QPushButton* btn_meilleure_trouvee_ = nullptr;
    QLabel* label_score_ = nullptr;
    QPushButton* btn_retenir_ = nullptr;
    QAction* action_retenir_ = nullptr;
    QCheckBox* case_meilleures_ = nullptr;
    std::optional<std::filesystem::path> fichier_preferences_;
    Criteres criteres_;

    // Last, so that they stop before the members they read go.
    SuiviRecherche suivi_synthese_;
    std::jthread fil_synthese_;
    std::unique_ptr<SuiviRecherche> suivi_classement_;
    // Counts the rankings launched: only the last one's result is shown.
    std::uint64_t generation_classement_ = 0;
    std::jthread fil_classement_;
};

}  // namespace orvanel
