#pragma once
// The results window: the solutions of the last search one at a time, as a
// table of the teachers against the levels, with the copy and export
// commands. Modal over the whole application. Every decision and text comes
// from ModeleResultats; this class holds the widgets and the wiring.

#include <QDialog>

#include "saisie/dialogues.h"
#include "saisie/modele_resultats.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvanel {

class FenetreResultats : public QDialog {
    Q_OBJECT

public:
    FenetreResultats(QWidget* parent, ListeSolutions solutions, ContraintesUtilisateur contraintes,
                     NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max, const std::string& etablissement,
                     const std::string& matiere, Dialogues& dialogues);

    const ModeleResultats& modele() const { return modele_; }

    void mettre_a_jour_navigation();
    void afficher_solution(std::int64_t p);
    void aller_premier();
    void aller_dernier();
    void aller_suivant();
    void aller_precedent();
    void aller_index();
    void exporter_txt();
    void exporter_csv();
    void copier();

private:
    void creer_widgets();
    QWidget* creer_entete();
    // The navigation row and the table: the solution browser.
    QWidget* creer_navigateur();
    QWidget* creer_boutons();
    // Redraws the table and the entry from the model.
    void rafraichir();

    ModeleResultats modele_;
    Dialogues& dialogues_;

    QPushButton* btn_premier_ = nullptr;
    QPushButton* btn_precedent_ = nullptr;
    QPushButton* btn_aller_ = nullptr;
    QPushButton* btn_suivant_ = nullptr;
    QPushButton* btn_dernier_ = nullptr;
    QLineEdit* entry_index_ = nullptr;
    QTreeWidget* tree_ = nullptr;
};

}  // namespace orvanel
