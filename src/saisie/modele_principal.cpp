// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/modele_principal.h"

#include <new>
#include <stdexcept>

#include "fichiers/fichiers.h"
#include "moteur/secours.h"
#include "orvanel_version.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_resultats.h"

namespace orvanel {

std::string horaire_table_enseignants(const Horaire& horaire) {
    const std::string hp = forme_simple(horaire.hp) + "h";
    // An HSA of 0 or less is left out of the cell.
    if (heures_au_plus(horaire.hsa, 0.0)) return hp;
    return hp + " + " + forme_simple(horaire.hsa) + "h";
}

std::string repartition_table_enseignants(const Enseignant& enseignant) {
    // A split that is present but empty also shows "-", as it would otherwise leave a lone "h".
    if (!enseignant.contrainte_repartition || enseignant.contrainte_repartition->empty()) return "-";
    std::string texte;
    // An empty text marks the first block, which takes no "+". Blocks of 10 and 8 give
    // "10.0+8.0h", with the unit once at the end.
    for (const Nombre& bloc : *enseignant.contrainte_repartition)
        texte += (texte.empty() ? "" : "+") + forme_simple(bloc);
    return texte + "h";
}

std::string texte_info(std::int64_t nb_niveaux, std::size_t nb_enseignants) {
    return "Total niveaux : " + std::to_string(nb_niveaux) + " | Enseignants : " + std::to_string(nb_enseignants);
}

// Rows go to the view as they are built, so the order of the calls is the order on screen.
void dessiner_tables(const JeuDeDonnees& d, VueTables& vue) {
    vue.vider();
    std::int64_t total_groupes = 0;
    for (const Niveau& n : d.niveaux_data) {
        vue.ajouter_niveau({n.nom(), forme_simple(n.heures()) + texte_ponderation(n), forme_simple(n.groupes()),
                            forme_simple(n.max_par_enseignant())});
        total_groupes += n.groupes();
    }
    // Groups are the one column added up: levels with 4 and 3 groups show 7. The blank cells keep
    // the row at four columns.
    vue.ajouter_niveau({"Total", "", forme_simple(total_groupes), ""});
    for (const auto& e : d.enseignants_data)
        vue.ajouter_enseignant({e->nom, horaire_table_enseignants(e->horaire), repartition_table_enseignants(*e)});
    // The teacher count is that of the records drawn above, and the level count is the dataset's
    // own nb_total_niveaux, not the sum of groups.
    vue.definir_info(texte_info(d.nb_total_niveaux, d.enseignants_data.size()));
}

std::string texte_ponderation(const Niveau& niveau) {
    const auto& p = niveau.ponderation();
    // A coefficient of 1 is hidden only without the cap. A capped level with coefficient 1 still
    // gets its text, because the cap has to be seen.
    if (!p || (p->coefficient.valeur() == 1.0 && !p->plafonnee)) return "";
    return " × " + forme_simple(p->coefficient) + (p->plafonnee ? ", 10 h max" : "");
}

std::vector<FiltreFichier> filtres_preferences() { return {{"Fichiers JSON", "*.json"}, {"Tous les fichiers", "*.*"}}; }

// Compares the file's parent folder with dossier_livre, then leaves the decision to remplacable.
bool ModelePrincipal::enregistrable(const std::filesystem::path& chemin) const {
    if (dossier_livre) {
        std::error_code ec1, ec2;
        // Made absolute first, because a bare "a.json" has an empty parent. The canonical forms
        // let two spellings of one folder, or a link to it, compare equal, and the weak variant
        // accepts a path whose end does not exist yet. If either conversion reports an error, the
        // folder test is skipped.
        const auto dossier = std::filesystem::weakly_canonical(std::filesystem::absolute(chemin).parent_path(), ec1);
        const auto livre = std::filesystem::weakly_canonical(*dossier_livre, ec2);
        if (!ec1 && !ec2 && dossier == livre) return false;
    }
    return remplacable(chemin);
}

// Refreshes the copies from jeu(). They do not follow the dataset by themselves, so call this
// after a change to it and before the copies are read.
void ModelePrincipal::mettre_a_jour_donnees() {
    const JeuDeDonnees& d = jeu();
    enseignants_liste = d.enseignants;
    niveaux_liste = d.niveaux;
    niveaux_data_liste = d.niveaux_data;
    niveaux_dict.clear();
    // If two levels share a name, the dictionary keeps the later one while niveaux_data_liste
    // keeps both.
    for (const Niveau& n : niveaux_data_liste) niveaux_dict.insert_or_assign(n.nom(), n);
    nb_niveaux_max_effectif = d.nb_niveaux_max_effectif;
}

void ModelePrincipal::mettre_a_jour_affichage() {
    if (vue_tables != nullptr) {
        try {
            dessiner_tables(jeu(), *vue_tables);
        } catch (const std::exception& e) {
            definir_statut(std::string("⚠️ Erreur d'affichage : ") + e.what());
        }
    }
    // Called even when the drawing failed or no view is set, so the rest of the window still gets
    // its notice.
    if (sur_affichage) sur_affichage();
}

void ModelePrincipal::mettre_a_jour_titre() { notifier_etat(); }

// The version appears as soon as one of the two texts is filled. With both, the title reads
// establishment, subject, then version, joined by " - ".
std::string ModelePrincipal::titre() const {
    if (etablissement.empty() && matiere.empty()) return "Orvanel";
    const std::string version = std::string(" - v") + VERSION;
    if (etablissement.empty()) return matiere + version;
    if (matiere.empty()) return etablissement + version;
    return etablissement + " - " + matiere + version;
}

// The text is stored before the notice, so the view reads the new one when it is told.
void ModelePrincipal::definir_statut(std::string texte) {
    statut = std::move(texte);
    notifier_etat();
}

namespace {

// "etablissement" or "matiere" of a record: no value when absent; null reads
// as an empty text. Anything else is refused before the dataset changes, so
// a record never loads halfway.
std::optional<std::string> texte_facultatif(const Preferences& p, const char* cle) {
    auto it = p.find(cle);
    if (it == p.end()) return std::nullopt;
    if (it->is_null()) return std::string();
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + cle + "\" doit être un texte");
    return it->get<std::string>();
}

}  // namespace

// The checks that can refuse the record come first and the changes follow, so a refusal leaves the
// former state whole.
void ModelePrincipal::appliquer_preferences(const Preferences& preferences) {
    if (!preferences.is_object()) throw std::runtime_error("Le fichier de préférences doit contenir un objet JSON");
    // Read before charger_donnees: a number under "matiere" must be refused while the dataset is
    // still untouched.
    const std::optional<std::string> nouvel_etablissement = texte_facultatif(preferences, "etablissement");
    const std::optional<std::string> nouvelle_matiere = texte_facultatif(preferences, "matiere");
    charger_donnees(preferences);
    // Dropped only once the record is accepted, as the kept search entries belong to the dataset
    // just replaced.
    saisies_recherche.reset();
    mettre_a_jour_donnees();
    // An absent key keeps the current text, while a null one reads as empty and clears it.
    if (nouvel_etablissement) etablissement = *nouvel_etablissement;
    if (nouvelle_matiere) matiere = *nouvelle_matiere;
    mettre_a_jour_titre();
    mettre_a_jour_affichage();
}

// The parsed record is released on all three ways out: success, lack of memory and any other
// failure.
void ModelePrincipal::charger_fichier(const std::filesystem::path& chemin) {
    // The record goes without allocating, as memory may be short by then.
    Preferences preferences = lire_preferences(chemin);
    try {
        appliquer_preferences(preferences);
    } catch (const std::bad_alloc&) {
        // Released before the throw, so that building the new exception has that memory to draw
        // on.
        liberer_sans_allouer(preferences);
        throw std::runtime_error(MESSAGE_MEMOIRE_LECTURE);
    } catch (...) {
        liberer_sans_allouer(preferences);
        throw;
    }
    liberer_sans_allouer(preferences);
    // Set last, so a failed load keeps the former current file.
    fichier_preferences = chemin;
}

void ModelePrincipal::ouvrir_preferences(Dialogues& dialogues) {
    const std::optional<std::filesystem::path> chemin =
        dialogues.fichier_a_ouvrir("Charger un fichier de préférences", filtres_preferences(), ".json");
    if (chemin) ouvrir_fichier(dialogues, *chemin);
}

void ModelePrincipal::ouvrir_fichier(Dialogues& dialogues, const std::filesystem::path& chemin) {
    try {
        charger_fichier(chemin);
        // The old solutions answer the previous dataset, so they go once the load has succeeded; a
        // failure skips this line and keeps them.
        solutions = ListeSolutions();
        definir_statut("✅ Préférences chargées : " + chemin.filename().string());
        // Told here and not in charger_fichier, which can thus load a file without adding it to
        // the recent ones.
        noter_fichier_utilise(chemin);
    } catch (const std::exception& e) {
        dialogues.erreur("Erreur", std::string("Erreur lors du chargement : ") + e.what());
        definir_statut(std::string("❌ Erreur : ") + e.what());
    }
}

void ModelePrincipal::annoncer_retenue(const RepartitionRetenue& r, bool dans_fichier) {
    // A copy: a model told may stop following while it is told.
    const std::map<std::size_t, SuiviRetenue> suivis = suivis_retenue_;
    for (const auto& [numero, suivi] : suivis) suivi(r, fichier_preferences, dans_fichier);
}

// Numbers start at 0 and go up by one without reuse, so a number given back late cannot remove a
// newer follower. annoncer_retenue calls the followers in that order.
std::size_t ModelePrincipal::suivre_retenue(SuiviRetenue suivi) {
    suivis_retenue_.emplace(prochain_suivi_, std::move(suivi));
    return prochain_suivi_++;
}

// A number that is unknown or already removed changes nothing.
void ModelePrincipal::ne_plus_suivre_retenue(std::size_t numero) { suivis_retenue_.erase(numero); }

void ModelePrincipal::noter_fichier_utilise(const std::filesystem::path& chemin) {
    if (sur_fichier_utilise) sur_fichier_utilise(chemin);
}

// Removing before inserting keeps a reopened file from appearing twice: with A to F, opening D
// gives D, A, B, C, E, F, and opening a new G gives G, A, B, C, D, E, with F dropped. Paths are
// compared as written, so two spellings of one file count as two.
std::vector<std::filesystem::path> avec_fichier_recent(std::vector<std::filesystem::path> recents,
                                                       const std::filesystem::path& chemin) {
    std::erase(recents, chemin);
    recents.insert(recents.begin(), chemin);
    if (recents.size() > FICHIERS_RECENTS_MAX) recents.resize(FICHIERS_RECENTS_MAX);
    return recents;
}

bool ModelePrincipal::verifier_resultats(Dialogues& dialogues) const {
    if (resultats_actifs()) return true;
    dialogues.avertissement("Attention", "Aucune solution trouvée. Lancez d'abord la recherche.");
    return false;
}

// Replaces the whole outcome of the last search, even when nothing was found, so the request and
// solutions kept here belong together.
void ModelePrincipal::set_solutions(ListeSolutions nouvelles, ContraintesUtilisateur contraintes,
                                    NiveauxSouhaites souhaits, NbNiveauxMax nb_niveaux_max,
                                    const std::string& nouvel_etablissement, const std::string& nouvelle_matiere) {
    solutions = std::move(nouvelles);
    contraintes_utilisateur = std::move(contraintes);
    niveaux_souhaites = std::move(souhaits);
    nb_niveaux_max_utilisateur = std::move(nb_niveaux_max);
    if (!nouvel_etablissement.empty()) etablissement = nouvel_etablissement;
    if (!nouvelle_matiere.empty()) matiere = nouvelle_matiere;
    // Tests the member, since nouvelles has been moved from. statut is set directly and not
    // through definir_statut, so the view gets one notice, after title, status and results are all
    // in place.
    statut = solutions.vide() ? std::string("❌ Aucune solution trouvée")
                              : "✅ " + texte_lisible(texte_solutions_trouvees(solutions));
    notifier_etat();
}

void ModelePrincipal::notifier_etat() {
    if (sur_etat) sur_etat();
}

}  // namespace orvanel
