// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's state without widgets: establishment and subject, the
// current preferences file, the outcome of the last search and the copies of
// the dataset that the constraint window starts from. The Qt window mirrors
// it and redraws when told to; what it draws (cell texts, info line, title,
// status texts) is decided here.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "moteur/jeu_de_donnees.h"
#include "moteur/recherche.h"
#include "saisie/dialogues.h"

namespace orvanel {

// Receives the two tables row by row, so that a redraw that fails part-way
// leaves the rows already drawn.
class VueTables {
public:
    virtual ~VueTables() = default;
    virtual void vider() = 0;
    // "Niveau", "Heures", "Groupes", "Max/enseignant".
    virtual void ajouter_niveau(const std::vector<std::string>& cellules) = 0;
    // "Nom", "Horaire", "Contrainte répartition".
    virtual void ajouter_enseignant(const std::vector<std::string>& cellules) = 0;
    virtual void definir_info(const std::string& texte) = 0;
};

// The cells of the main window's teachers table (the reports write their
// own texts). "Horaire": "18.0h", or "18.0h + 2.0h" when HSA is above 0.
std::string horaire_table_enseignants(const Horaire& horaire);
// "Contrainte répartition": "9.0+9.0h", every block of the split (a file may
// hold other than two), "-" without a split.
std::string repartition_table_enseignants(const Enseignant& enseignant);
// A level's weighting as the level lists show it after the hours: " × 1.1"
// (" × 1.1, 10 h max" for a capped level); empty without weighting.
std::string texte_ponderation(const Niveau& niveau);

// "Total niveaux : {n} | Enseignants : {m}".
std::string texte_info(std::int64_t nb_niveaux, std::size_t nb_enseignants);

// Empties both tables, draws a row per level, the "Total" row and a row per
// teacher record, then the info line. Throws on a record it cannot show;
// the rows drawn before stay and the info line is left as it was.
void dessiner_tables(const JeuDeDonnees& d, VueTables& vue);

// The two filters of every preferences file dialog.
std::vector<FiltreFichier> filtres_preferences();

// The "Fichiers récents" menus: chemin first, each file once, at most FICHIERS_RECENTS_MAX.
inline constexpr std::size_t FICHIERS_RECENTS_MAX = 6;
std::vector<std::filesystem::path> avec_fichier_recent(std::vector<std::filesystem::path> recents,
                                                       const std::filesystem::path& chemin);

class ModelePrincipal {
public:
    std::string etablissement;
    std::string matiere;
    std::optional<std::filesystem::path> fichier_preferences;

    // The entries of the last search that found solutions, as the record a
    // save would write: the next constraint window shows them. A file
    // loaded into the dataset drops them.
    std::optional<Preferences> saisies_recherche;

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
    std::int64_t nb_niveaux_max_effectif = NB_NIVEAUX_MAX_DEFAUT;

    std::string statut = "Prêt";

    // Where the user's own files go. A save that cannot replace its file (a
    // file of dossier_livre, the shipped examples of an installed program, or
    // a file this user may not write) offers a new name in dossier_documents
    // instead. Set by the program; empty by default.
    std::filesystem::path dossier_documents;
    std::optional<std::filesystem::path> dossier_livre;
    // Whether a save may replace the file: neither in dossier_livre nor
    // one this user may not write.
    bool enregistrable(const std::filesystem::path& chemin) const;
    // Told of each preferences file the user opens or saves (the program
    // remembers it between runs); start-up loading does not tell.
    std::function<void(const std::filesystem::path&)> sur_fichier_utilise;
    void noter_fichier_utilise(const std::filesystem::path& chemin);

    // Set by the view: where mettre_a_jour_affichage draws the tables (none:
    // nothing is drawn), then a plain redraw notice, and a notice for a new
    // title, status text or results-button state.
    VueTables* vue_tables = nullptr;
    std::function<void()> sur_affichage;
    std::function<void()> sur_etat;

    void mettre_a_jour_donnees();
    // Redraws the tables and the info line from jeu(); a failure only shows
    // in the status line ("⚠️ Erreur d'affichage : ...").
    void mettre_a_jour_affichage();
    // Tells the view that the title changed.
    void mettre_a_jour_titre();
    std::string titre() const;
    bool resultats_actifs() const { return !solutions.vide(); }
    void definir_statut(std::string texte);

    // Puts a parsed record into jeu(), then refreshes the copies, takes the
    // record's "etablissement" and "matiere" (each only when present), and
    // refreshes the title and the tables. Throws std::runtime_error, leaving
    // everything unchanged, when charger_donnees refuses the record or when
    // "etablissement" or "matiere" is not a text.
    void appliquer_preferences(const Preferences& preferences);
    // Reads the file, applies it as above and makes it the current file.
    // Throws with the failure's own message; nothing changes on failure.
    void charger_fichier(const std::filesystem::path& chemin);

    // The "Charger des préférences" command: asks for a file, loads it and
    // forgets the last search. A cancelled dialog changes nothing; a failure
    // shows an "Erreur" box and the status line, and changes nothing else.
    void ouvrir_preferences(Dialogues& dialogues);
    // The same without the dialog (a recent file).
    void ouvrir_fichier(Dialogues& dialogues, const std::filesystem::path& chemin);

    // The guard before the results window: false, after an "Attention"
    // warning, when there is no solution.
    bool verifier_resultats(Dialogues& dialogues) const;

    // « ⭐ Retenir cette répartition » made r the retained allocation of the
    // department of the current file (or of the session, without one), in
    // jeu() already; dans_fichier when that file holds it too. Every
    // constraint window's model on that file learns it, so that its saves
    // and launches do not put back the one it copied before.
    void annoncer_retenue(const RepartitionRetenue& r, bool dans_fichier);
    // What annoncer_retenue tells: the allocation, the file it concerns and
    // whether the file holds it. suivre_retenue gives the number that
    // ne_plus_suivre_retenue takes.
    using SuiviRetenue =
        std::function<void(const RepartitionRetenue&, const std::optional<std::filesystem::path>&, bool)>;
    std::size_t suivre_retenue(SuiviRetenue suivi);
    void ne_plus_suivre_retenue(std::size_t numero);

    // Hands over a search outcome; an empty establishment or subject keeps the current one.
    void set_solutions(ListeSolutions nouvelles, ContraintesUtilisateur contraintes, NiveauxSouhaites souhaits,
                       NbNiveauxMax nb_niveaux_max, const std::string& nouvel_etablissement = "",
                       const std::string& nouvelle_matiere = "");

private:
    void notifier_etat();
    std::map<std::size_t, SuiviRetenue> suivis_retenue_;
    std::size_t prochain_suivi_ = 0;
};

}  // namespace orvanel
