// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/modele_resultats.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "export/export.h"
#include "export/presse_papiers.h"
#include "moteur/entiers_gmp.h"
#include "moteur/nombres.h"
#include "moteur/secours.h"

namespace orvanel {

namespace {

// Sign and digits only: an integer, however large.
bool forme_entiere(std::string_view texte) {
    std::string_view s = vue_sans_blancs(texte);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct FormeExport {
    const char* extension;
    const char* titre;
    FiltreFichier filtre;
    const char* extension_defaut;
};

FormeExport forme(FormatExport format) {
    if (format == FormatExport::texte) return {"txt", "Exporter en TXT", {"Fichiers texte", "*.txt"}, ".txt"};
    return {"csv", "Exporter en CSV", {"Fichiers CSV", "*.csv"}, ".csv"};
}

}  // namespace

std::string titre_resultats(const std::string& etablissement, const std::string& matiere) {
    if (etablissement.empty()) return "Résultats";
    return "Résultats - " + matiere + " - " + etablissement;
}

std::string texte_entete_resultats(const std::string& etablissement, const std::string& matiere,
                                   const mpz_class& nb_solutions) {
    std::string texte;
    if (!etablissement.empty()) texte += etablissement + " - ";
    if (!matiere.empty()) texte += matiere + " - ";
    return texte + nb_solutions.get_str() + " solution(s) trouvée(s)";
}

std::string texte_entete_resultats(const std::string& etablissement, const std::string& matiere,
                                   const ListeSolutions& solutions) {
    if (solutions.exacte()) return texte_entete_resultats(etablissement, matiere, solutions.taille());
    std::string texte;
    if (!etablissement.empty()) texte += etablissement + " - ";
    if (!matiere.empty()) texte += matiere + " - ";
    return texte + texte_solutions_trouvees(solutions);
}

std::string texte_note_resultats(const mpz_class& nb_solutions) {
    if (nb_solutions <= mpz_depuis_i64(LIMITE_AFFICHAGE)) return "";
    return " (affichage des " + std::to_string(LIMITE_AFFICHAGE) + " premières)";
}

std::string marque_horaire(const Enseignant* enseignant, double total) {
    if (enseignant == nullptr) return "❓";
    const auto [hp, hsa] = enseignant->horaire;
    const bool conforme = heures_egales(hsa, 0.0) ? heures_egales(total, hp)
                                                  : heures_au_plus(hp, total) && heures_au_plus(total, hp + hsa);
    return conforme ? "✅" : "❌";
}

ModeleResultats::ModeleResultats(ListeSolutions solutions, ContraintesUtilisateur contraintes,
                                 NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max,
                                 std::string etablissement, std::string matiere)
    : solutions_(std::move(solutions)),
      contraintes_(std::move(contraintes)),
      niveaux_souhaites_(std::move(niveaux_souhaites)),
      nb_niveaux_max_(std::move(nb_niveaux_max)),
      etablissement_(std::move(etablissement)),
      matiere_(std::move(matiere)) {
    const JeuDeDonnees& d = jeu();
    enseignants_ = d.enseignants;
    niveaux_ = d.niveaux;
    for (const auto& [nom, enseignant] : d.data)
        if (enseignant) data_.emplace(nom, *enseignant);
    solutions_affichees_ = std::min(i64_depuis_mpz(solutions_.taille()).value_or(LIMITE_AFFICHAGE), LIMITE_AFFICHAGE);
    afficher_solution(0);
}

std::string ModeleResultats::titre() const { return titre_resultats(etablissement_, matiere_); }

std::string ModeleResultats::entete() const { return texte_entete_resultats(etablissement_, matiere_, solutions_); }

std::string ModeleResultats::avertissement() const {
    // A walk that saw every solution counts them exactly, without tables.
    if (solutions_.exacte()) return solutions_.synthese_disponible() ? "" : TEXTE_SYNTHESE_INDISPONIBLE;
    return texte_avertissement_inexacte(solutions_) + "\n" + TEXTE_SYNTHESE_INDISPONIBLE;
}

std::string ModeleResultats::note() const { return texte_note_resultats(nb_solutions()); }

std::string ModeleResultats::texte_nombre() const { return "/ " + std::to_string(solutions_affichees_); }

std::vector<std::string> ModeleResultats::colonnes() const {
    std::vector<std::string> colonnes{"Enseignant"};
    colonnes.insert(colonnes.end(), niveaux_.begin(), niveaux_.end());
    colonnes.emplace_back("Total");
    colonnes.emplace_back("NbNiv");
    return colonnes;
}

EtatNavigation ModeleResultats::navigation() const {
    const bool debut = index_actuel_ <= 0;
    const bool fin = index_actuel_ >= solutions_affichees_ - 1;
    return {!debut, !debut, !fin, !fin};
}

bool ModeleResultats::afficher_solution(std::int64_t p) {
    if (p < 0 || p >= solutions_affichees_) return false;
    solution_actuelle_ = solutions_[static_cast<std::uint64_t>(p)];
    index_actuel_ = p;
    texte_index_ = std::to_string(p + 1);

    static const Affectation aucune;
    lignes_.clear();
    for (const std::string& nom : enseignants_) {
        const auto it = solution_actuelle_.find(nom);
        const Affectation& grp = it == solution_actuelle_.end() ? aucune : it->second;
        const double total = total_heures(grp);
        const auto fiche = data_.find(nom);
        std::vector<std::string> ligne{nom};
        for (const std::string& niveau : niveaux_) ligne.push_back(std::to_string(groupes_de(grp, niveau)));
        ligne.push_back(une_decimale(total) + "h " +
                        marque_horaire(fiche == data_.end() ? nullptr : &fiche->second, total));
        ligne.push_back(std::to_string(nb_niveaux_utilises(grp)));
        lignes_.push_back(std::move(ligne));
    }
    return true;
}

void ModeleResultats::aller_premier() { afficher_solution(0); }
void ModeleResultats::aller_dernier() { afficher_solution(solutions_affichees_ - 1); }
void ModeleResultats::aller_suivant() { afficher_solution(index_actuel_ + 1); }
void ModeleResultats::aller_precedent() { afficher_solution(index_actuel_ - 1); }

IssueAller ModeleResultats::aller_index(std::string_view texte, Dialogues& dialogues) {
    texte_index_ = std::string(texte);
    const std::optional<std::int64_t> numero = lire_entier(texte);
    if (!numero && !forme_entiere(texte)) {
        dialogues.avertissement("Attention", "Veuillez entrer un nombre valide.");
        return IssueAller::pas_un_nombre;
    }
    // A number too large for 64 bits is out of range all the same.
    if (!numero || *numero < 1 || *numero > solutions_affichees_) {
        dialogues.avertissement("Attention", "Index invalide (1 à " + std::to_string(solutions_affichees_) + ")");
        return IssueAller::hors_limites;
    }
    afficher_solution(*numero - 1);
    return IssueAller::affichee;
}

std::string ModeleResultats::texte_copie() const {
    if (solutions_affichees_ == 0) return "";
    std::string texte = texte_presse_papiers(solution_actuelle_, enseignants_, niveaux_, etablissement_, matiere_);
    if (!solutions_.exacte())
        texte += "\nSolution " + std::to_string(index_actuel_ + 1) + " parmi les premières en ordre canonique ; " +
                 "nombre de solutions : " + texte_nombre_solutions(solutions_) + "\n";
    return texte;
}

void ModeleResultats::copier(Dialogues& dialogues,
                             const std::function<void(const std::string&)>& mettre_dans_presse_papiers) const {
    if (solutions_affichees_ == 0) return;
    mettre_dans_presse_papiers(texte_copie());
    dialogues.information("Copié", "La solution a été copiée dans le presse-papiers.");
}

void ModeleResultats::exporter(FormatExport format, Dialogues& dialogues) const {
    const FormeExport f = forme(format);
    const auto chemin =
        dialogues.fichier_a_enregistrer(f.titre, {f.filtre, {"Tous les fichiers", "*.*"}}, f.extension_defaut,
                                        get_nom_fichier_defaut(f.extension, matiere_));
    if (!chemin) return;
    try {
        if (format == FormatExport::texte)
            sauvegarder_texte(solutions_, contraintes_, niveaux_souhaites_, nb_niveaux_max_, *chemin, etablissement_,
                              matiere_);
        else
            sauvegarder_csv(solutions_, contraintes_, niveaux_souhaites_, nb_niveaux_max_, *chemin, etablissement_,
                            matiere_);
        dialogues.information("Export terminé", "Export terminé : " + chemin->filename().string());
    } catch (const std::exception& e) {
        dialogues.erreur("Erreur", std::string("Erreur lors de l'export : ") + e.what());
    }
}

}  // namespace orvanel
