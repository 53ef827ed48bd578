// The search launch: from the entries to the main window's solution list.

#include <exception>

#include "moteur/nombres.h"
#include "moteur/recherche.h"
#include "saisie/modele_contraintes.h"

namespace orvanel {

void ModeleContraintes::lancer_recherche() {
    const std::string etablissement = rogne(var_etablissement.valeur());
    const std::string matiere = rogne(var_matiere.valeur());
    principal_.etablissement = etablissement;
    principal_.matiere = matiere;
    principal_.mettre_a_jour_titre();

    if (!compatible_globale_) {
        const double t = calculer_total_heures_niveaux();
        const auto [h, s] = calculer_total_hp_enseignants();
        dialogues_.erreur("Erreur",
                          "Impossible de lancer la recherche : le total des heures des niveaux n'est pas compatible "
                          "avec le total HP+HSA des enseignants.\n\nTotal niveaux : " +
                              une_decimale(t) + "h\nTotal HP : " + une_decimale(h) + "h\nTotal HSA : " +
                              une_decimale(s) + "h\nTotal max : " + une_decimale(h + s) + "h");
        return;
    }

    synchroniser_data_avec_interface();

    ContraintesUtilisateur contraintes;
    NiveauxSouhaites niveaux_souhaites;
    NbNiveauxMax nb_niveaux_max;
    for (const std::string& nom : enseignants_liste) {
        const SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;
        std::map<std::string, ContrainteNiveau>& par_niveau = contraintes[nom];
        for (const std::string& niveau : niveaux_liste) {
            const SaisieNiveau* saisie = s->niveaux.trouver(niveau);
            ContrainteNiveau c;
            if (saisie != nullptr && !rogner(saisie->max.valeur()).empty()) {
                auto max = lire_entier(saisie->max.valeur());
                if (!max) {
                    dialogues_.erreur("Erreur", "Pour " + nom + " - " + niveau + " : veuillez entrer un nombre valide.");
                    return;
                }
                if (*max < 0) {
                    dialogues_.erreur("Erreur", "Pour " + nom + " - " + niveau + " : max doit être >= 0");
                    return;
                }
                c.max = *max;
                if (saisie->fixe.valeur()) c.exact = *max;
            }
            par_niveau[niveau] = c;
        }

        const std::string souhait = rogne(s->niveau_souhait.valeur());
        niveaux_souhaites[nom] = souhait.empty() ? std::nullopt : std::optional<std::string>(souhait);

        // Outside 2..maximum the window's maximum applies, without a message.
        auto cap = lire_entier(s->nb_niveaux_max.valeur());
        nb_niveaux_max[nom] = cap && *cap >= 2 && *cap <= nb_niveaux_max_effectif ? *cap : nb_niveaux_max_effectif;
    }
    if (contraintes.empty()) {
        dialogues_.erreur("Erreur", "Aucune contrainte définie");
        return;
    }

    // The search, the results window and the reports work on what this window shows.
    JeuDeDonnees& d = jeu();
    d.definir_niveaux(niveaux_data_liste);
    d.nb_niveaux_max_effectif = nb_niveaux_max_effectif;
    d.enseignants = enseignants_liste;
    d.enseignants_data.clear();
    for (const std::string& nom : enseignants_liste)
        if (auto it = d.data.find(nom); it != d.data.end()) d.enseignants_data.push_back(it->second);

    definir_statut("⏳ Recherche en cours...");
    if (sur_debut_recherche) sur_debut_recherche();
    ListeSolutions solutions;
    std::optional<std::string> echec;
    try {
        solutions = rechercher_solutions(contraintes, niveaux_souhaites, nb_niveaux_max, enseignants_liste);
    } catch (const std::exception& e) {
        echec = e.what();
    } catch (...) {
        echec = "erreur inconnue";
    }
    if (sur_fin_recherche) sur_fin_recherche();
    if (echec) {
        dialogues_.erreur("Erreur", "Erreur lors de la recherche : " + *echec);
        definir_statut("❌ Erreur");
        return;
    }

    const bool trouve = !solutions.vide();
    const std::string n = solutions.taille().get_str();
    principal_.set_solutions(std::move(solutions), std::move(contraintes), std::move(niveaux_souhaites),
                             std::move(nb_niveaux_max), etablissement, matiere);
    if (trouve) {
        definir_statut("✅ " + n + " solution(s) trouvée(s)");
        dialogues_.information("Recherche terminée", n + " solution(s) trouvée(s) !\n\nCliquez sur 'Voir les "
                                                         "résultats' dans la fenêtre principale.");
        if (sur_fermeture) sur_fermeture();
    } else {
        definir_statut("❌ Aucune solution trouvée");
        dialogues_.avertissement("Recherche terminée",
                                 "Aucune solution trouvée.\nVérifiez vos contraintes ou assouplissez-les.");
    }
}

}  // namespace orvanel
