// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Synchronisation into the dataset, saving, opening, reset and close.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <utility>

#include "export/export.h"
#include "fichiers/fichiers.h"
#include "moteur/nombres.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"

namespace orvanel {

// Runs the block check that would otherwise wait for the active field to be left. champ_actif_ is
// null while verifier_blocs runs, so the check sees no field being typed in, and it is put back
// afterwards. The name is passed as a copy, so the check does not depend on the string that
// nom_du_bloc2 points to. When the active field is not a second block, nothing is checked.
void ModeleContraintes::completer_saisie() {
    const Champ* actif = champ_actif_;
    champ_actif_ = nullptr;
    if (const std::string* nom = nom_du_bloc2(actif)) verifier_blocs(std::string(*nom));
    champ_actif_ = actif;
}

// Moves the typed values from the input fields into jeu(), teacher by teacher. A text that does
// not read as a number is passed over and the dataset keeps its former value, so this can run on a
// half-filled table.
void ModeleContraintes::synchroniser_data_avec_interface() {
    JeuDeDonnees& d = jeu();
    // The wishes and weights go with the hours, so that the next window
    // starts from them.
    d.criteres = copie_.criteres;
    for (const std::string& nom : copie_.enseignants_liste) {
        const SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;

        // Hours go in as a pair: with HP "18" and an empty HSA, neither is stored and the record's
        // former hours stay.
        auto hp = lire_decimal(s->hp.valeur());
        auto hsa = lire_decimal(s->hsa.valeur());
        // A new record goes to data alone: the teacher lists change only
        // through a load or a search launch.
        if (hp && hsa) d.enseignant_ou_defaut(nom).horaire = {*hp, *hsa};

        // An emptied or marked block leaves the record's split as it was.
        auto bloc1 = lire_decimal(s->bloc1.valeur());
        auto bloc2 = lire_decimal(s->bloc2.valeur());
        // Looked up after the hours are stored, because enseignant_ou_defaut may just have created
        // this record. It is still null for a teacher with no record and unreadable hours; a split
        // is then dropped, as there is nothing to hold it.
        Enseignant* e = d.enseignant(nom);
        if (bloc1 && bloc2 && e != nullptr)
            e->contrainte_repartition = std::vector<Nombre>{Nombre::decimal(*bloc1), Nombre::decimal(*bloc2)};
    }
}

// The full record, levels included, as it is written to the file.
Preferences ModeleContraintes::construire_preferences() const { return construire(true); }

// The same record with an empty "niveaux" array. noter_reference keeps the levels beside it as
// plain Niveau values.
Preferences ModeleContraintes::construire_saisies() const { return construire(false); }

// Takes the present entries as the saved state that later comparisons start from. Call it once the
// fields and copie_ hold their final values, after a successful write or load. The cached row
// verdicts are dropped because they were reached against the previous reference.
void ModeleContraintes::noter_reference() {
    reference_ = construire_saisies();
    niveaux_reference_ = copie_.niveaux_data_liste;
    lignes_comparees_.clear();
}

// Builds one teacher's member of "enseignants". Texts are stored as typed, less their blanks, so
// an unreadable entry is kept too. enseignants_modifies compares the result with the stored
// member, so a change of form here makes rows differ from a reference taken earlier.
Preferences ModeleContraintes::entree_de(const SaisieEnseignant& s,
                                         const std::vector<std::string>& noms_niveaux) const {
    Preferences entree = Preferences::object();
    entree["hp"] = texte_sans_blancs(s.hp.valeur());
    entree["hsa"] = texte_sans_blancs(s.hsa.valeur());
    entree["bloc1"] = texte_sans_blancs(s.bloc1.valeur());
    entree["bloc2"] = texte_sans_blancs(s.bloc2.valeur());
    auto bloc1 = lire_decimal(s.bloc1.valeur());
    auto bloc2 = lire_decimal(s.bloc2.valeur());
    // The parsed split needs both blocks: "9" and "9" give [9, 9], while "9" and an empty text
    // give null, with the "9" still kept under "bloc1".
    entree["contrainte_repartition"] = bloc1 && bloc2 ? Preferences::array({*bloc1, *bloc2}) : Preferences();
    Preferences niveaux = Preferences::object();
    for (const std::string& niveau : noms_niveaux) {
        const SaisieNiveau* saisie = s.niveaux.trouver(niveau);
        if (saisie == nullptr) continue;
        Preferences membre = Preferences::object();
        membre["max"] = texte_sans_blancs(saisie->max.valeur());
        membre["fixe"] = saisie->fixe.valeur();
        ajouter_membre(niveaux, niveau, std::move(membre));  // level names are unique
    }
    entree["niveaux"] = std::move(niveaux);
    entree["nb_niveaux_max"] = texte_sans_blancs(s.nb_niveaux_max.valeur());
    entree["niveau_souhait"] = texte_sans_blancs(s.niveau_souhait.valeur());
    return entree;
}

// Builds the record from copie_ and the input fields, not from jeu(). The two flags empty their
// section but keep its key, so the record has the same outline either way. Teachers follow the
// order of enseignants_liste, and those without input fields are left out; enseignants_modifies
// walks the list by the same rule.
Preferences ModeleContraintes::construire(bool avec_niveaux, bool avec_enseignants) const {
    Preferences p = Preferences::object();
    // Room for the seven members first: growing would copy the levels whole.
    static_cast<Preferences::object_t::Container&>(p.get_ref<Preferences::object_t&>()).reserve(7);

    const std::vector<std::string> noms_niveaux = copie_.niveaux_liste();
    Preferences enseignants = Preferences::object();
    if (avec_enseignants)
        for (const std::string& nom : copie_.enseignants_liste)
            if (const SaisieEnseignant* s = vars.trouver(nom))
                ajouter_membre(enseignants, nom, entree_de(*s, noms_niveaux));  // teacher names are unique
    p["enseignants"] = std::move(enseignants);

    Preferences niveaux = Preferences::array();
    if (avec_niveaux)
        for (const Niveau& n : copie_.niveaux_data_liste) niveaux.push_back(n.objet());
    p["niveaux"] = std::move(niveaux);
    // Written only when set, so that a file without it keeps its bytes.
    if (copie_.coefficient_rep_plus)
        p["coefficient_rep_plus"] = copie_.coefficient_rep_plus->est_entier()
                                        ? Preferences(copie_.coefficient_rep_plus->valeur_entiere())
                                        : Preferences(copie_.coefficient_rep_plus->valeur());
    p["nb_niveaux_max_global"] = copie_.nb_niveaux_max_effectif;
    p["version"] = VERSION_PREFERENCES;
    p["enseignants_liste"] = copie_.enseignants_liste;
    p["etablissement"] = texte_sans_blancs(var_etablissement.valeur());
    p["matiere"] = texte_sans_blancs(var_matiere.valeur());
    ecrire_criteres(copie_.criteres, copie_.enseignants_liste, copie_.niveaux_liste(), p);
    return p;
}

// Tells whether the teacher rows differ from reference_ without building the whole record. Rows
// are compared by position, so a changed order counts as a change. A reference without a usable
// "enseignants" object counts as modified.
bool ModeleContraintes::enseignants_modifies() const {
    const auto stockes = reference_.find("enseignants");
    if (stockes == reference_.end() || !stockes->is_object()) return true;
    const auto& membres = stockes->get_ref<const Preferences::object_t&>();
    // entree_de writes a member per level name, so a changed list of levels makes the earlier
    // verdicts void.
    if (std::vector<std::string> noms = copie_.niveaux_liste(); noms != niveaux_compares_) {
        lignes_comparees_.clear();
        niveaux_compares_ = std::move(noms);
    }
    std::size_t k = 0;
    for (const std::string& nom : copie_.enseignants_liste) {
        const SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;
        // The cache holds, per teacher, the position compared and whether the row matched. A
        // verdict is reused while the position stays the same, which means that an edited row
        // needs its entry removed before this runs.
        auto [vue, nouvelle] = lignes_comparees_.try_emplace(s, k, false);
        if (nouvelle || vue->second.first != k) {
            // k can reach or pass the number of stored rows. The min stops the iterator at the
            // end, and the test k < membres.size() comes first so that the end is not
            // dereferenced.
            const auto stocke = membres.begin() + static_cast<std::ptrdiff_t>(std::min(k, membres.size()));
            vue->second = {
                k, k < membres.size() && stocke->first == nom && stocke->second == entree_de(*s, niveaux_compares_)};
        }
        if (!vue->second.second) return true;
        ++k;
    }
    // Catches rows removed at the end: with A, B, C stored and A, B left, both rows match but k is
    // 2 against 3.
    return k != membres.size();
}

// Returns true once the file is written. It and sauvegarder_sous call each other: without a path,
// or with one that may not be replaced, the user chooses a file and the save starts again from the
// top. Cancelling that dialog ends the exchange with false.
bool ModeleContraintes::sauvegarder_preferences() {
    completer_saisie();
    if (!compatible_globale_) {
        dialogues_.erreur("Erreur",
                          "Impossible de sauvegarder : le total des heures des niveaux n'est pas compatible avec "
                          "le total HP+HSA des enseignants.");
        return false;
    }
    if (!fichier_preferences_) {
        // Runs this save again once a path is chosen.
        return sauvegarder_sous();
    }
    const std::filesystem::path chemin = *fichier_preferences_;
    if (!principal_.enregistrable(chemin)) {
        // The shipped example of an installed program, or a file this user may
        // not write: the user's own copy goes to a new file, never over it.
        definir_statut("⚠️ " + chemin.filename().string() +
                       " ne peut pas être modifié : choisissez où enregistrer vos préférences");
        const std::string nom = nom_fichier_preferences_suggere(texte_sans_blancs(var_matiere.valeur()),
                                                                texte_sans_blancs(var_etablissement.valeur()));
        // Without a documents folder the dialog gets the bare file name.
        return sauvegarder_sous(principal_.dossier_documents.empty() ? nom
                                                                     : (principal_.dossier_documents / nom).string());
    }
    // Read and cleared in one step, so the full path appears in the status line for this save and
    // the next one goes back to the short name.
    const bool propose = std::exchange(fichier_propose_, false);
    try {
        synchroniser_data_avec_interface();
        ecrire_preferences(chemin, construire_preferences());
        // Comes after the write: if ecrire_preferences throws, the old reference stays and the
        // entries still count as unsaved.
        noter_reference();
        principal_.fichier_preferences = chemin;
        principal_.mettre_a_jour_donnees();
        principal_.mettre_a_jour_affichage();
        // A file the user did not pick by name before is named in full.
        definir_statut("✅ Préférences sauvegardées dans " + (propose ? chemin.string() : chemin.filename().string()));
        mettre_a_jour_label_fichier();
        principal_.noter_fichier_utilise(chemin);
        dialogues_.information("Sauvegarde", "Préférences sauvegardées dans :\n" + chemin.string());
        return true;
    } catch (const std::exception& e) {
        dialogues_.erreur("Erreur", std::string("Erreur lors de la sauvegarde : ") + e.what());
        return false;
    }
}

bool ModeleContraintes::sauvegarder_sous(const std::string& nom_initial) {
    auto chemin = dialogues_.fichier_a_enregistrer("Enregistrer les préférences sous...", filtres_preferences(),
                                                   ".json", nom_initial);
    if (!chemin) return false;
    // A non-empty initial name means that the program suggested the file, which makes the status
    // line name it in full.
    fichier_propose_ = !nom_initial.empty();
    // Both models take the path before the save, since sauvegarder_preferences reads its target
    // from fichier_preferences_.
    fichier_preferences_ = *chemin;
    principal_.fichier_preferences = *chemin;
    mettre_a_jour_label_fichier();
    return sauvegarder_preferences();
}

void ModeleContraintes::ouvrir_preferences() {
    if (!confirmer_abandon()) return;
    auto chemin = dialogues_.fichier_a_ouvrir("Ouvrir un fichier de préférences", filtres_preferences(), ".json");
    if (chemin) charger_depuis(*chemin);
}

void ModeleContraintes::ouvrir_fichier(const std::filesystem::path& fichier) {
    if (confirmer_abandon()) charger_depuis(fichier);
}

// Loads a file through the main model, then rebuilds this window from the result. The caller has
// already asked about unsaved entries. A file that cannot be read or is refused throws on the
// first step, before any path or field here changes.
void ModeleContraintes::charger_depuis(const std::filesystem::path& fichier) {
    const std::filesystem::path* chemin = &fichier;
    try {
        // The main window's own loading: dataset, copies, establishment and subject, title, tables.
        principal_.appliquer_preferences(lire_preferences(*chemin));
        principal_.fichier_preferences = *chemin;

        fichier_preferences_ = *chemin;
        mettre_a_jour_label_fichier();
        // The copies are refreshed first, as the steps below read them: the maximum shown comes
        // from copie_.
        recharger_donnees();
        mettre_a_jour_affichage_niveaux();
        mettre_a_jour_enseignants();
        var_nb_max_niveaux.ecrire(std::to_string(copie_.nb_niveaux_max_effectif));
        var_etablissement.ecrire(principal_.etablissement);
        var_matiere.ecrire(principal_.matiere);

        creer_tableau();
        mettre_a_jour_total_heures();
        verifier_compatibilite_globale();
        charger_valeurs_depuis_moteur();
        // Last of the value steps, so that a freshly loaded file does not count as modified.
        noter_reference();
        definir_statut("✅ Préférences chargées : " + chemin->filename().string());
        principal_.noter_fichier_utilise(*chemin);
    } catch (const std::exception& e) {
        dialogues_.erreur("Erreur", std::string("Erreur lors du chargement : ") + e.what());
        definir_statut(std::string("❌ Erreur : ") + e.what());
    }
}

// Puts the input fields back to their defaults after a confirmation. The teachers and levels
// themselves stay, and no file is written here.
void ModeleContraintes::reinitialiser() {
    if (!dialogues_.question("Confirmation", "Voulez-vous réinitialiser toutes les saisies ?")) return;
    const std::string nb_max = std::to_string(copie_.nb_niveaux_max_effectif);
    const std::vector<std::string> noms_niveaux = copie_.niveaux_liste();
    {
        // The guard spans the teacher loop and ends before the establishment and subject are
        // cleared and the compatibility is shown.
        const Regroupement regroupement(*this);
        for (const std::string& nom : copie_.enseignants_liste) {
            SaisieEnseignant* s = vars.trouver(nom);
            if (s == nullptr) continue;
            s->hp.ecrire(forme_simple(static_cast<std::int64_t>(HP_DEFAUT)));
            s->hsa.ecrire("0");
            s->bloc1.ecrire("");
            s->bloc2.ecrire("");
            for (const std::string& niveau : noms_niveaux) {
                if (SaisieNiveau* saisie = s->niveaux.trouver(niveau)) {
                    saisie->max.ecrire("");
                    saisie->fixe.ecrire(false);
                }
            }
            // Goes back to the global maximum, not to an empty text.
            s->nb_niveaux_max.ecrire(nb_max);
            s->niveau_souhait.ecrire("");
        }
    }
    var_etablissement.ecrire("");
    var_matiere.ecrire("");
    afficher_compatibilite();
    definir_statut("🔄 Réinitialisé");
}

// Closing without saving still hands the readable hours and splits to jeu(), and the main window
// is refreshed from there. A refused confirmation leaves everything as it was.
void ModeleContraintes::fermer_fenetre() {
    if (!confirmer_abandon()) return;
    synchroniser_data_avec_interface();
    principal_.mettre_a_jour_donnees();
    principal_.mettre_a_jour_affichage();
    // Comes last, so nothing of this model is used after the callback.
    if (sur_fermeture) sur_fermeture();
}

}  // namespace orvanel
