// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The search launch: from the entries to the main window's solution list.

#include <exception>

#include "moteur/diagnostic.h"
#include "moteur/nombres.h"
#include "moteur/recherche.h"
#include "moteur/secours.h"
#include "saisie/modele_contraintes.h"

namespace orvanel {

namespace {

// The diagnosis of a search without solution, as text. A failure of the
// diagnosis alone leaves the outcome standing and says so in the text.
std::string diagnostic_de(const RequeteRecherche& requete, SuiviRecherche* suivi) {
    if (suivi != nullptr) {
        suivi->definir_progression(0.0);
        suivi->definir_etape(SuiviRecherche::Etape::diagnostic);
    }
    try {
        return texte_diagnostic(diagnostiquer(requete.contraintes, requete.niveaux_souhaites, requete.nb_niveaux_max,
                                              requete.enseignants, BUDGET_DIAGNOSTIC, suivi));
    } catch (const RechercheAnnulee&) {
        throw;
    } catch (const std::exception& e) {
        return std::string("Les causes n'ont pas pu être recherchées : ") + e.what();
    }
}

}  // namespace

IssueRecherche executer_recherche(const RequeteRecherche& requete, SuiviRecherche* suivi, bool avec_diagnostic) {
    IssueRecherche issue;
    try {
        ListeSolutions solutions = rechercher_ou_estimer(requete.contraintes, requete.niveaux_souhaites,
                                                         requete.nb_niveaux_max, requete.enseignants, suivi);
        if (avec_diagnostic && solutions.vide() && !(suivi != nullptr && suivi->annule()))
            issue.diagnostic = diagnostic_de(requete, suivi);
        if (suivi != nullptr && suivi->annule())
            issue.annulee = true;
        else
            issue.solutions = std::move(solutions);
    } catch (const RechercheAnnulee&) {
        issue = IssueRecherche{};
        issue.annulee = true;
    } catch (const std::exception& e) {
        issue.erreur = e.what();
    } catch (...) {
        issue.erreur = "erreur inconnue";
    }
    return issue;
}

std::variant<RequeteRecherche, std::string> ModeleContraintes::construire_requete() const {
    RequeteRecherche r;
    const std::vector<std::string> niveaux = copie_.niveaux_liste();
    const std::int64_t nb_niveaux_max_effectif = copie_.nb_niveaux_max_effectif;
    for (const std::string& nom : copie_.enseignants_liste) {
        const SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;
        std::map<std::string, ContrainteNiveau>& par_niveau = r.contraintes[nom];
        for (const std::string& niveau : niveaux) {
            const SaisieNiveau* saisie = s->niveaux.trouver(niveau);
            ContrainteNiveau c;
            if (saisie != nullptr && !vue_sans_blancs(saisie->max.valeur()).empty()) {
                auto max = lire_entier(saisie->max.valeur());
                if (!max) return "Pour " + nom + " - " + niveau + " : veuillez entrer un nombre valide.";
                if (*max < 0) return "Pour " + nom + " - " + niveau + " : max doit être >= 0";
                c.max = *max;
                if (saisie->fixe.valeur()) c.exact = *max;
            }
            par_niveau[niveau] = c;
        }

        const std::string souhait = texte_sans_blancs(s->niveau_souhait.valeur());
        r.niveaux_souhaites[nom] = souhait.empty() ? std::nullopt : std::optional<std::string>(souhait);

        // Outside 2..maximum the window's maximum applies, without a message.
        auto cap = lire_entier(s->nb_niveaux_max.valeur());
        r.nb_niveaux_max[nom] = cap && *cap >= 2 && *cap <= nb_niveaux_max_effectif ? *cap : nb_niveaux_max_effectif;
    }
    if (r.contraintes.empty()) return std::string("Aucune contrainte définie");
    r.enseignants = copie_.enseignants_liste;
    return r;
}

std::optional<LancementRecherche> ModeleContraintes::preparer_recherche() {
    const std::string etablissement_avant = principal_.etablissement;
    const std::string matiere_avant = principal_.matiere;
    const std::string etablissement = texte_sans_blancs(var_etablissement.valeur());
    const std::string matiere = texte_sans_blancs(var_matiere.valeur());
    principal_.etablissement = etablissement;
    principal_.matiere = matiere;
    principal_.mettre_a_jour_titre();

    if (!compatible_globale_) {
        const double t = calculer_total_heures_niveaux(copie_);
        const auto [h, s] = calculer_total_hp_enseignants(copie_, vars);
        dialogues_.erreur("Erreur",
                          "Impossible de lancer la recherche : le total des heures des niveaux n'est pas compatible "
                          "avec le total HP+HSA des enseignants.\n\nTotal niveaux : " +
                              une_decimale(t) + "h\nTotal HP : " + une_decimale(h) +
                              "h\nTotal HSA : " + une_decimale(s) + "h\nTotal max : " + une_decimale(h + s) + "h");
        return std::nullopt;
    }

    JeuDeDonnees jeu_avant = jeu().copie_separee();
    synchroniser_data_avec_interface();

    auto requete = construire_requete();
    if (const std::string* erreur = std::get_if<std::string>(&requete)) {
        dialogues_.erreur("Erreur", *erreur);
        return std::nullopt;
    }

    // The search, the results window and the reports work on what this window shows.
    JeuDeDonnees& d = jeu();
    d.definir_niveaux(copie_.niveaux_data_liste);
    d.nb_niveaux_max_effectif = copie_.nb_niveaux_max_effectif;
    d.definir_enseignants(copie_.enseignants_liste);

    definir_statut(TEXTE_STATUT_RECHERCHE);
    return LancementRecherche{std::get<RequeteRecherche>(std::move(requete)),
                              etablissement,
                              matiere,
                              std::move(jeu_avant),
                              etablissement_avant,
                              matiere_avant};
}

void ModeleContraintes::terminer_recherche(LancementRecherche lancement, IssueRecherche issue) {
    if (issue.annulee) {
        // As before the launch: the synchronised hours, the handed-over
        // working copy and the main window's title are undone.
        jeu() = std::move(lancement.jeu_avant);
        principal_.etablissement = std::move(lancement.etablissement_avant);
        principal_.matiere = std::move(lancement.matiere_avant);
        principal_.mettre_a_jour_titre();
        definir_statut(TEXTE_STATUT_ANNULEE);
        return;
    }
    if (!issue.solutions) {
        dialogues_.erreur("Erreur", "Erreur lors de la recherche : " + issue.erreur);
        definir_statut("❌ Erreur");
        return;
    }

    ListeSolutions& solutions = *issue.solutions;
    RequeteRecherche& r = lancement.requete;
    const bool trouve = !solutions.vide();
    const std::string trouvees = texte_solutions_trouvees(solutions);
    // A count that is not exact says why under the count.
    const std::string pourquoi = solutions.exacte() ? "" : "\n\n" + texte_avertissement_inexacte(solutions);
    principal_.set_solutions(std::move(solutions), std::move(r.contraintes), std::move(r.niveaux_souhaites),
                             std::move(r.nb_niveaux_max), lancement.etablissement, lancement.matiere);
    if (trouve) {
        definir_statut("✅ " + trouvees);
        dialogues_.information("Recherche terminée", trouvees + " !" + pourquoi +
                                                         "\n\nCliquez sur 'Voir les résultats' dans la fenêtre "
                                                         "principale.");
        if (sur_fermeture) sur_fermeture();
    } else {
        definir_statut("❌ Aucune solution trouvée");
        if (issue.diagnostic.empty())
            dialogues_.avertissement("Recherche terminée", TEXTE_AUCUNE_SOLUTION);
        else
            dialogues_.avertissement_detaille("Recherche terminée", TEXTE_AUCUNE_SOLUTION, issue.diagnostic);
    }
}

void ModeleContraintes::lancer_recherche() {
    std::optional<LancementRecherche> lancement = preparer_recherche();
    if (!lancement) return;
    if (sur_debut_recherche) sur_debut_recherche();
    IssueRecherche issue = executer_recherche(lancement->requete);
    if (sur_fin_recherche) sur_fin_recherche();
    terminer_recherche(std::move(*lancement), std::move(issue));
}

}  // namespace orvanel
