// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The constraint window without widgets: its working copy of the dataset
// (CopieDeTravail), the grid of per-teacher entries, the live checks
// (controles_saisie.h) run inside every write of an entry, the level and
// teacher edits, saving and opening preferences files, and the search launch.
//
// Data flow: jeu() and the current preferences file -> working copy and
// entries (creer_tableau, charger_valeurs_depuis_moteur) -> live checks (the
// totals label, the status line, the save button) -> synchronisation of hours
// and block splits into jeu() (closing, saving, launching) -> the saved
// record, or the search request handed to jeu() and rechercher_solutions ->
// ModelePrincipal::set_solutions.
//
// The Qt window and the command-line tool are views over this model: they
// write the entries through the fields, run the user's commands, and read
// back the state below. Messages and file choices go through Dialogues.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "moteur/diagnostic.h"
#include "moteur/jeu_de_donnees.h"
#include "moteur/recherche.h"
#include "moteur/secours.h"
#include "saisie/champ.h"
#include "saisie/controles_saisie.h"
#include "saisie/copie_de_travail.h"
#include "saisie/dialogues.h"
#include "saisie/modele_principal.h"

namespace orvanel {

// The three maps of a search request and the teachers searched.
struct RequeteRecherche {
    ContraintesUtilisateur contraintes;
    NiveauxSouhaites niveaux_souhaites;
    NbNiveauxMax nb_niveaux_max;
    std::vector<std::string> enseignants;
    // How the fallback runs when the exact count is out of reach: the
    // program's requests count again in the order chosen for the count.
    OptionsSecours secours{.compte_autre_ordre = true};
};

// A launch whose checks passed: its request is in jeu() and ready to run.
// It keeps what the launch changed, so that a cancelled search puts it back.
struct LancementRecherche {
    RequeteRecherche requete;
    std::string etablissement;  // the trimmed entries, handed over with the outcome
    std::string matiere;
    JeuDeDonnees jeu_avant;  // its own records, not shared with jeu()
    std::string etablissement_avant;
    std::string matiere_avant;
};

// How a search run ended: solutions, cancelled, or failed with a message.
struct IssueRecherche {
    std::optional<ListeSolutions> solutions;
    bool annulee = false;
    std::string erreur;  // the failure's own message when neither of the above
    // With no solution: why, and what would give some (texte_diagnostic);
    // empty when not asked for or when there is nothing to say.
    std::string diagnostic;
    // The diagnosis itself, when it ran to its end.
    std::optional<Diagnostic> diagnostic_complet;
};

// Runs the request over jeu(), then, when it finds no solution and
// avec_diagnostic is true, diagnoses it within BUDGET_DIAGNOSTIC (suivi's
// stage becomes Etape::diagnostic). Safe on a worker thread as long as
// nothing else reads or writes jeu() meanwhile: the diagnosis changes a
// teacher's record for the time of one counting. Catches every failure; a
// run that ends after suivi was cancelled, also during the diagnosis, counts
// as cancelled, whatever it found.
IssueRecherche executer_recherche(const RequeteRecherche& requete, SuiviRecherche* suivi = nullptr,
                                  bool avec_diagnostic = true);

inline constexpr const char* TEXTE_STATUT_RECHERCHE = "⏳ Recherche en cours...";
// The progress text while the diagnosis runs.
inline constexpr const char* TEXTE_PROGRESSION_DIAGNOSTIC = "⏳ Aucune solution : recherche des contraintes en cause...";
inline constexpr const char* TEXTE_AUCUNE_SOLUTION =
    "Aucune solution trouvée.\nVérifiez vos contraintes ou assouplissez-les.";
inline constexpr const char* TEXTE_STATUT_ANNULEE = "Recherche annulée";

inline constexpr const char* TEXTE_AUCUN_NIVEAU = "Aucun niveau défini. Veuillez ajouter des niveaux.";

class ModeleContraintes {
public:
    // Builds the working copy from jeu() and the main window, then the grid,
    // filled from jeu() and the main window's current file.
    ModeleContraintes(ModelePrincipal& principal, Dialogues& dialogues);
    ~ModeleContraintes();
    ModeleContraintes(const ModeleContraintes&) = delete;
    ModeleContraintes& operator=(const ModeleContraintes&) = delete;

    // The working copy. The level and teacher edits change it.
    const CopieDeTravail& copie() const { return copie_; }
    // Replaces the working copy and shows it: the levels line, the teacher
    // count and both removal choices, then the grid, built afresh from jeu()
    // and the current file, and its checks.
    void definir_copie(CopieDeTravail copie);
    // The wishes, weights and switch of the « ✨ Vœux et critères… » dialog
    // go into the working copy: the entries stay as typed, the next save
    // writes them, and modifie() sees them until then. The retained
    // allocation is not the dialog's: the copy keeps its own, which learns
    // each one retained meanwhile (apprendre_retenue).
    void definir_criteres(Criteres criteres);
    // An allocation retained in the results (ModelePrincipal::annoncer_retenue)
    // for the department of fichier: when it is this window's file, the
    // working copy takes it, so that the next save writes it and the next
    // launch ranks by it. When the file holds it already, the last save's
    // record takes it too: it is no unsaved work of this window.
    void apprendre_retenue(const RepartitionRetenue& r, const std::optional<std::filesystem::path>& fichier,
                           bool dans_fichier);
    // The current preferences file, which saves write to.
    const std::optional<std::filesystem::path>& fichier_preferences() const { return fichier_preferences_; }

    // Entries outside the grid; they notify nothing in the model.
    Champ var_etablissement;
    Champ var_matiere;
    Champ var_nb_max_niveaux;

    // One row per teacher of the copy's teacher list, in that order.
    Grille vars;

    // The choices of the two removal lists; no value when nothing is chosen.
    std::optional<std::string> niveau_a_supprimer;
    std::optional<std::string> enseignant_a_supprimer;

    // What the window shows besides the entries.
    bool compatible_globale() const { return compatible_globale_; }
    bool sauvegarde_active() const { return sauvegarde_active_; }
    const std::string& statut() const { return statut_; }
    const std::string& texte_total_heures() const { return texte_total_; }
    CouleurTotal couleur_total_heures() const { return couleur_total_; }
    const std::string& texte_niveaux() const { return texte_niveaux_; }
    const std::string& texte_nb_enseignants() const { return texte_nb_enseignants_; }
    const std::string& texte_fichier() const { return texte_fichier_; }
    // The last grid build found no level: the grid shows TEXTE_AUCUN_NIVEAU.
    bool tableau_vide() const { return tableau_vide_; }
    // "(max {m})" under a level's column heading.
    std::string entete_max(const std::string& niveau) const;
    void definir_statut(std::string texte);

    // Unsaved work: the record a save would write differs from the one the
    // entries gave when the file was last opened or saved here (or when the
    // window opened).
    bool modifie() const;
    // "Saisie des contraintes", with " *" while modifie().
    std::string titre() const;
    // Before the entries are dropped: true when they may go (nothing to
    // save, saved now, or the user drops them), false when the user cancels
    // or the save does not happen.
    bool confirmer_abandon();

    // The cells marked by the live checks (marques_saisie), and the mark of
    // one field; version() changes whenever the marks do.
    const std::vector<MarqueSaisie>& marques() const { return marques_; }
    const MarqueSaisie* marque(const Champ& champ) const;
    std::uint64_t version_marques() const { return version_marques_; }
    // The cell a refused launch stopped at; null after any other outcome.
    const Champ* champ_refuse() const { return champ_refuse_; }

    // The entry that has the keyboard focus. The block assistance never
    // rewrites it; it completes the second block when the focus leaves.
    void entrer_champ(const Champ* champ);
    void quitter_champ();
    // Completes the entry that has the focus as leaving it would, before a
    // save or a launch reads the entries.
    void completer_saisie();

    // Whether the user asked, in the end-of-search box, to see the results.
    bool voir_resultats_demande() const { return voir_resultats_; }

    // The leads of the last search without solution, best first: the
    // window offers each; empty after any other outcome or a grid build.
    const std::vector<Piste>& pistes() const { return pistes_; }
    std::uint64_t version_pistes() const { return version_pistes_; }
    // "En levant ... : {n} solution(s)".
    static std::string texte_piste(const Piste& piste);
    // Changes the entries as the lead says (an emptied maximum, an unticked
    // "Fixe", no wish, the global cap, the raised HSA) and marks them; the
    // user may search again at once.
    void appliquer_piste(std::size_t i);
    // Whether the field was changed by appliquer_piste since the grid was built.
    bool assoupli(const Champ& champ) const;

    // Set by the view. sur_etat: a label, the status line, the save button
    // or a removal list changed. sur_tableau: vars was rebuilt; the view
    // rebuilds its rows from it (the checks and the fill that follow write
    // through the fields). sur_debut_recherche / sur_fin_recherche: around
    // the search of lancer_recherche (busy cursor, pending drawing). sur_fermeture: the
    // window is to be destroyed; the model has done all its work and is not
    // touched afterwards, so the view may destroy it from there.
    std::function<void()> sur_etat;
    std::function<void()> sur_tableau;
    std::function<void()> sur_debut_recherche;
    std::function<void()> sur_fin_recherche;
    std::function<void()> sur_fermeture;

    // Writes into the rows the entries of a record as construire_preferences
    // gives it ("enseignants", the establishment and subject), for the
    // teachers and levels the grid has.
    void appliquer_saisies(const Preferences& saisies);

    // The grid: creer_tableau rebuilds the rows from jeu() for the copy's
    // teachers and levels, then fills them; charger_valeurs_depuis_moteur
    // writes into the rows the values of jeu() and of the current file.
    void creer_tableau();
    void charger_valeurs_depuis_moteur();

    // "✅ Appliquer": the global maximum entry becomes the copy's maximum and
    // every row's cap.
    void appliquer_nb_max_niveaux();

    // Level and teacher edits of the working copy, asked and acknowledged
    // through Dialogues. After each change: the levels line or the teacher
    // count, the grid, the checks. The rows of the teachers still listed and
    // the columns of the levels still there keep what was typed (a renamed
    // level's column under its new name); new rows and columns are filled
    // from jeu() and the current file.
    void ajouter_niveau();
    void modifier_niveau();
    // The weighting form: a level's coefficient and cap, and the
    // establishment's REP+ coefficient (an empty coefficient removes it).
    void ponderer_niveau();
    void supprimer_niveau();
    void ajouter_enseignant();
    void supprimer_enseignant();

    // Files, reset and close.
    void synchroniser_data_avec_interface();
    // The record a save writes, from the entries as they are.
    Preferences construire_preferences() const;
    // The same record with an empty "niveaux": the entries alone, without a
    // copy of the level records (which may hold large members of their own).
    Preferences construire_saisies() const;
    // True once the file is written.
    bool sauvegarder_preferences();
    // nom_initial: the name (or whole path) the dialog offers first.
    bool sauvegarder_sous(const std::string& nom_initial = "");
    // Asks first (confirmer_abandon) when the entries hold unsaved work.
    void ouvrir_preferences();
    // The same without the dialog (a recent file); asks first too.
    void ouvrir_fichier(const std::filesystem::path& chemin);
    void reinitialiser();
    // Asks first when the entries hold unsaved work; then synchronises,
    // refreshes the main window and asks to be closed.
    void fermer_fenetre();

    // The request from the entries as they are, or the text of the first
    // entry error ("Pour {e} - {n} : ...", "Aucune contrainte définie").
    // Changes nothing. champ, when given, receives the refused cell.
    std::variant<RequeteRecherche, std::string> construire_requete(const Champ** champ = nullptr) const;

    // The launch in three steps, so that a view can run the search on a
    // worker thread between the first and the last:
    // preparer_recherche passes the establishment and subject to the main
    // window, runs the global check, synchronises, builds the request and
    // hands the working copy to jeu(); a refusal shows its error box and
    // gives no value. Otherwise the status line reads
    // TEXTE_STATUT_RECHERCHE. Nothing may change jeu() until
    // terminer_recherche, which hands the outcome to the main window (or
    // puts everything back when the search was cancelled) and asks to be
    // closed when solutions were found.
    std::optional<LancementRecherche> preparer_recherche();
    void terminer_recherche(LancementRecherche lancement, IssueRecherche issue);

    // The three steps in a row, the search on the calling thread.
    void lancer_recherche();

private:
    void recharger_donnees();
    void mettre_a_jour_label_fichier();
    void mettre_a_jour_affichage_niveaux();
    void mettre_a_jour_enseignants();

    // The live checks, shown: the total label, the save button, the status line.
    void mettre_a_jour_total_heures();
    void verifier_compatibilite_globale();
    void afficher_compatibilite();
    void calculer_bloc2(const std::string& enseignant);
    void verifier_blocs(const std::string& enseignant);

    // The four entries of the modify form for the level of that name: name,
    // hours, groups, max per teacher; no value without such a level.
    std::optional<std::vector<std::string>> charger_niveau(const std::string& nom) const;

    template <typename T>
    void trace_var(ChampObserve<T>& champ, std::function<void()> operation) {
        champ.ecouter(std::move(operation));
    }
    void notifier_etat();

    // While one lives, the whole-grid checks and the view's refresh that each
    // write asks for wait, and the last one to go runs them once: the writes
    // of a row-by-row fill then cost the grid's size, not its square. The
    // row's own cascade (the blocks) still runs inside each write.
    class Regroupement {
    public:
        explicit Regroupement(ModeleContraintes& m) : m_(m) { ++m_.regroupement_; }
        ~Regroupement();
        Regroupement(const Regroupement&) = delete;
        Regroupement& operator=(const Regroupement&) = delete;

    private:
        ModeleContraintes& m_;
    };
    int regroupement_ = 0;
    bool verification_due_ = false;
    bool notification_due_ = false;

    // What a row shows, to put back after a grid build.
    struct SaisiesLigne {
        std::string hp, hsa, bloc1, bloc2, nb_niveaux_max, niveau_souhait;
        std::map<std::string, std::pair<std::string, bool>> niveaux;  // max, fixe
    };
    std::map<std::string, SaisiesLigne> relever_saisies() const;
    // The refresh after an edit; renommages maps a level's old name to its new one.
    void rafraichir_apres_edition(bool niveaux, const std::map<std::string, SaisiesLigne>& releve,
                                  const std::map<std::string, std::string>& renommages = {});

    // The per-level entries, cap and wish of a file or saved record into one
    // row; with heures also its hours and blocks, as typed.
    void remplir_ligne(SaisieEnseignant& ligne, const Preferences& entree, bool heures);
    const std::string* nom_du_bloc2(const Champ* champ) const;

    ModelePrincipal& principal_;
    std::size_t suivi_retenue_ = 0;
    Dialogues& dialogues_;
    std::optional<std::filesystem::path> fichier_preferences_;
    // The file being saved was offered because the current one cannot be replaced.
    bool fichier_propose_ = false;
    void charger_depuis(const std::filesystem::path& chemin);
    CopieDeTravail copie_;

    bool compatible_globale_ = false;
    bool sauvegarde_active_ = false;
    std::string statut_ = "Prêt";
    std::string texte_total_;
    CouleurTotal couleur_total_ = CouleurTotal::aucune;
    std::string texte_niveaux_;
    std::string texte_nb_enseignants_;
    std::string texte_fichier_;
    bool tableau_vide_ = false;

    // What modifie() compares with: the entries, and the level table.
    Preferences reference_;
    std::vector<Niveau> niveaux_reference_;
    void noter_reference();
    // The record; without avec_enseignants, its "enseignants" is empty.
    Preferences construire(bool avec_niveaux, bool avec_enseignants = true) const;
    // One row's member of "enseignants".
    Preferences entree_de(const SaisieEnseignant& s, const std::vector<std::string>& noms_niveaux) const;
    // Per row, whether its entry equals the reference's at the same place
    // (that place, that answer): modifie() runs at every refresh of the
    // view, and a keystroke changes one row. A row leaves it as soon as one
    // of its fields is written; a grid build or a new reference empties it.
    mutable std::unordered_map<const SaisieEnseignant*, std::pair<std::size_t, bool>> lignes_comparees_;
    mutable std::vector<std::string> niveaux_compares_;  // the level names the rows were compared with
    bool enseignants_modifies() const;
    // The grid's cells by place for the checks, made again once the grid or
    // the copy's teachers or level names change.
    std::optional<IndexGrille> index_grille_;
    const IndexGrille& index_grille();
    // Each marked field to its mark in marques_.
    std::unordered_map<const Champ*, std::size_t> index_marques_;
    std::vector<MarqueSaisie> marques_;
    std::uint64_t version_marques_ = 0;
    const Champ* champ_refuse_ = nullptr;
    const Champ* champ_actif_ = nullptr;
    bool voir_resultats_ = false;
    std::vector<Piste> pistes_;
    std::uint64_t version_pistes_ = 0;
    std::vector<const Champ*> assouplis_;
};

}  // namespace orvanel
