#include "saisie/modele_principal.h"

namespace orvanel {

void ModelePrincipal::mettre_a_jour_donnees() {
    const JeuDeDonnees& d = jeu();
    enseignants_liste = d.enseignants;
    niveaux_liste = d.niveaux;
    niveaux_data_liste = d.niveaux_data;
    niveaux_dict.clear();
    for (const Niveau& n : niveaux_data_liste) niveaux_dict.insert_or_assign(n.nom(), n);
    nb_niveaux_max_effectif = d.nb_niveaux_max_effectif;
}

void ModelePrincipal::mettre_a_jour_affichage() {
    if (sur_affichage) sur_affichage();
}

void ModelePrincipal::mettre_a_jour_titre() { notifier_etat(); }

std::string ModelePrincipal::titre() const {
    if (etablissement.empty() && matiere.empty()) return "Orvanel";
    if (etablissement.empty()) return matiere + " - v2.1";
    if (matiere.empty()) return etablissement + " - v2.1";
    return etablissement + " - " + matiere + " - v2.1";
}

void ModelePrincipal::definir_statut(std::string texte) {
    statut = std::move(texte);
    notifier_etat();
}

void ModelePrincipal::set_solutions(ListeSolutions nouvelles, ContraintesUtilisateur contraintes,
                                    NiveauxSouhaites souhaits, NbNiveauxMax nb_niveaux_max,
                                    const std::string& nouvel_etablissement, const std::string& nouvelle_matiere) {
    solutions = std::move(nouvelles);
    contraintes_utilisateur = std::move(contraintes);
    niveaux_souhaites = std::move(souhaits);
    nb_niveaux_max_utilisateur = std::move(nb_niveaux_max);
    if (!nouvel_etablissement.empty()) etablissement = nouvel_etablissement;
    if (!nouvelle_matiere.empty()) matiere = nouvelle_matiere;
    statut = solutions.vide() ? std::string("❌ Aucune solution trouvée")
                              : "✅ " + solutions.taille().get_str() + " solution(s) trouvée(s)";
    notifier_etat();
}

void ModelePrincipal::notifier_etat() {
    if (sur_etat) sur_etat();
}

}  // namespace orvanel
