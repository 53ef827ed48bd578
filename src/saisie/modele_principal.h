#pragma once
// The main window's state without widgets: establishment and subject, the
// current preferences file, the outcome of the last search and the copies of
// the dataset that the constraint window starts from. The Qt window mirrors
// it and redraws when told to.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "moteur/jeu_de_donnees.h"
#include "moteur/recherche.h"

namespace orvanel {

class ModelePrincipal {
public:
    std::string etablissement;
    std::string matiere;
    std::optional<std::filesystem::path> fichier_preferences;

    // The last search: request and outcome.
    ContraintesUtilisateur contraintes_utilisateur;
    NiveauxSouhaites niveaux_souhaites;
    NbNiveauxMax nb_niveaux_max_utilisateur;
    ListeSolutions solutions;

    // Copies of the dataset taken by mettre_a_jour_donnees.
    std::vector<std::string> enseignants_liste;
    std::vector<std::string> niveaux_liste;
    std::vector<Niveau> niveaux_data_liste;
    std::map<std::string, Niveau> niveaux_dict;
    std::int64_t nb_niveaux_max_effectif = 3;

    std::string statut = "Prêt";

    // Set by the view: redraw the tables from jeu(), and reflect a new
    // title, status text or results-button state.
    std::function<void()> sur_affichage;
    std::function<void()> sur_etat;

    void mettre_a_jour_donnees();
    // Asks the view to redraw the tables and the info line.
    void mettre_a_jour_affichage();
    // Tells the view that the title changed.
    void mettre_a_jour_titre();
    std::string titre() const;
    bool resultats_actifs() const { return !solutions.vide(); }
    void definir_statut(std::string texte);

    // Hands over a search outcome; an empty establishment or subject keeps the current one.
    void set_solutions(ListeSolutions nouvelles, ContraintesUtilisateur contraintes, NiveauxSouhaites souhaits,
                       NbNiveauxMax nb_niveaux_max, const std::string& nouvel_etablissement = "",
                       const std::string& nouvelle_matiere = "");

private:
    void notifier_etat();
};

}  // namespace orvanel
