// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The search launch: from the entries to the main window's solution list.

#include <algorithm>
#include <cmath>
#include <exception>

#include "moteur/diagnostic.h"
#include "moteur/nombres.h"
#include "moteur/recherche.h"
#include "moteur/secours.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_resultats.h"

namespace orvanel {

namespace {

// The diagnosis of a search without solution, as text and as found. A
// failure of the diagnosis alone leaves the outcome standing and says so in
// the text.
void diagnostiquer_issue(const RequeteRecherche& requete, SuiviRecherche* suivi, IssueRecherche& issue) {
    // Progress goes back to 0 before the stage changes, so the diagnosis does not start from the
    // value the search left. Without a tracker the diagnosis runs unreported.
    if (suivi != nullptr) {
        suivi->definir_progression(0.0);
        suivi->definir_etape(SuiviRecherche::Etape::diagnostic);
    }
    try {
        Diagnostic d = diagnostiquer(requete.contraintes, requete.niveaux_souhaites, requete.nb_niveaux_max,
                                     requete.enseignants, BUDGET_DIAGNOSTIC, suivi);
        // The text has to be made first, because the next line moves d away.
        issue.diagnostic = texte_diagnostic(d);
        issue.diagnostic_complet = std::move(d);
    } catch (const RechercheAnnulee&) {
        // A cancel is also caught by type before the general handler, so it reaches
        // executer_recherche as a cancel instead of being written up as a failed diagnosis.
        throw;
    } catch (const std::exception& e) {
        // diagnostic_complet stays empty here, so terminer_recherche shows this text without any
        // suggestion to apply.
        issue.diagnostic = std::string("Les causes n'ont pas pu être recherchées : ") + e.what();
    }
}

}  // namespace

// Works from its arguments alone and turns exceptions into an outcome. The result is one of three:
// annulee set, solutions present (possibly an empty list, which is a finished search), or neither,
// with a text in erreur. terminer_recherche tests them in that order.
IssueRecherche executer_recherche(const RequeteRecherche& requete, SuiviRecherche* suivi, bool avec_diagnostic) {
    IssueRecherche issue;
    try {
        ListeSolutions solutions =
            rechercher_ou_estimer(requete.contraintes, requete.niveaux_souhaites, requete.nb_niveaux_max,
                                  requete.enseignants, suivi, requete.secours);
        // The diagnosis explains an empty result, so it is skipped when there are solutions or
        // when the user has already cancelled.
        if (avec_diagnostic && solutions.vide() && !(suivi != nullptr && suivi->annule()))
            diagnostiquer_issue(requete, suivi, issue);
        // Asked again because a cancel may arrive without an exception, during the search or the
        // diagnosis; the list is then dropped, even if it holds solutions.
        if (suivi != nullptr && suivi->annule())
            issue.annulee = true;
        else
            issue.solutions = std::move(solutions);
    } catch (const RechercheAnnulee&) {
        // Starts from a blank outcome, so nothing filled in before the cancel remains beside the
        // flag.
        issue = IssueRecherche{};
        issue.annulee = true;
    } catch (const std::exception& e) {
        issue.erreur = e.what();
    } catch (...) {
        issue.erreur = "erreur inconnue";
    }
    return issue;
}

// Reads the rows in list order and stops at the first cell it refuses, returning its message. If
// champ is not null it receives the address of that cell; a null champ means the caller wants just
// the message.
std::variant<RequeteRecherche, std::string> ModeleContraintes::construire_requete(const Champ** champ) const {
    RequeteRecherche r;
    const std::vector<std::string> niveaux = copie_.niveaux_liste();
    const std::int64_t nb_niveaux_max_effectif = copie_.nb_niveaux_max_effectif;
    for (const std::string& nom : copie_.enseignants_liste) {
        const SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;
        // Created before any cell is read, so a teacher with blank cells is still in the request;
        // contraintes ends up empty only when no teacher has a row.
        std::map<std::string, ContrainteNiveau>& par_niveau = r.contraintes[nom];
        for (const std::string& niveau : niveaux) {
            const SaisieNiveau* saisie = s->niveaux.trouver(niveau);
            ContrainteNiveau c;
            // A blank cell keeps the default constraint even if its box is ticked, because fixe is
            // looked at only beside a number.
            if (saisie != nullptr && !vue_sans_blancs(saisie->max.valeur()).empty()) {
                auto max = lire_entier(saisie->max.valeur());
                if ((!max || *max < 0) && champ != nullptr) *champ = &saisie->max;
                if (!max) return "Pour " + nom + " - " + niveau + " : veuillez entrer un nombre valide.";
                if (*max < 0) return "Pour " + nom + " - " + niveau + " : max doit être >= 0";
                c.max = *max;
                // "3" with the box ticked asks for exactly 3 groups of the level; without it, 3 is
                // just the upper bound.
                if (saisie->fixe.valeur()) c.exact = *max;
            }
            par_niveau[niveau] = c;
        }

        const std::string souhait = texte_sans_blancs(s->niveau_souhait.valeur());
        r.niveaux_souhaites[nom] = souhait.empty() ? std::nullopt : std::optional<std::string>(souhait);

        // Outside 2..maximum the window's maximum applies, without a message.
        auto cap = lire_entier(s->nb_niveaux_max.valeur());
        // With a window maximum of 4, "3" gives 3 while "1", "5" and blank text give 4. With a
        // maximum of 1 the range 2..1 is empty and each row gets 1.
        r.nb_niveaux_max[nom] = cap && *cap >= 2 && *cap <= nb_niveaux_max_effectif ? *cap : nb_niveaux_max_effectif;
    }
    if (r.contraintes.empty()) return std::string("Aucune contrainte définie");
    r.enseignants = copie_.enseignants_liste;
    return r;
}

// First half of a launch: checks the entries, hands them to the main data and returns what the
// search needs, plus what terminer_recherche needs to undo it all after a cancel. An empty result
// means a message has been shown and no search must run.
std::optional<LancementRecherche> ModeleContraintes::preparer_recherche() {
    completer_saisie();
    champ_refuse_ = nullptr;
    voir_resultats_ = false;
    // Leads belong to the entries of the search that found them. The version number goes up
    // whenever the list changes.
    pistes_.clear();
    ++version_pistes_;
    // Read before the two assignments below overwrite them; a cancel puts them back.
    const std::string etablissement_avant = principal_.etablissement;
    const std::string matiere_avant = principal_.matiere;
    const std::string etablissement = texte_sans_blancs(var_etablissement.valeur());
    const std::string matiere = texte_sans_blancs(var_matiere.valeur());
    principal_.etablissement = etablissement;
    principal_.matiere = matiere;
    principal_.mettre_a_jour_titre();

    // Relies on the verdict of the last verifier_compatibilite_globale, then recomputes the totals
    // just to explain the refusal.
    if (!compatible_globale_) {
        const double t = calculer_total_heures_niveaux(copie_);
        const auto [bas, haut] = service_des_niveaux(copie_);
        // The weighted range appears only when it differs from the plain total: 100 h with a range
        // of 100 to 100 adds nothing, while 90 to 100 adds the parenthesis.
        const std::string pondere = heures_egales(bas, t) && heures_egales(haut, t)
                                        ? std::string()
                                        : " (" + une_decimale(bas) + " à " + une_decimale(haut) + "h pondérées)";
        const auto [h, s] = calculer_total_hp_enseignants(copie_, vars);
        // Infinity or NaN would print as meaningless hours, so one general sentence replaces the
        // figures.
        const std::string totaux = std::isfinite(t) && std::isfinite(h + s)
                                       ? "Total niveaux : " + une_decimale(t) + "h" + pondere +
                                             "\nTotal HP : " + une_decimale(h) + "h\nTotal HSA : " + une_decimale(s) +
                                             "h\nTotal max : " + une_decimale(h + s) + "h"
                                       : std::string("Total des heures : ") + TEXTE_TOTAL_INCALCULABLE + ".";
        dialogues_.erreur("Erreur",
                          "Impossible de lancer la recherche : le total des heures des niveaux n'est pas compatible "
                          "avec le total HP+HSA des enseignants.\n\n" +
                              totaux);
        return std::nullopt;
    }

    // The copy must precede the synchronisation, which writes the entries into the main data;
    // taken later, it could not restore the former hours.
    JeuDeDonnees jeu_avant = jeu().copie_separee();
    synchroniser_data_avec_interface();

    auto requete = construire_requete(&champ_refuse_);
    if (const std::string* erreur = std::get_if<std::string>(&requete)) {
        dialogues_.erreur("Erreur", *erreur);
        return std::nullopt;
    }

    // The search, the results window and the reports work on what this window shows.
    JeuDeDonnees& d = jeu();
    // Done after construire_requete has accepted the cells, so a refused entry does not hand the
    // levels, teachers and criteria over.
    d.definir_niveaux(copie_.niveaux_data_liste);
    d.nb_niveaux_max_effectif = copie_.nb_niveaux_max_effectif;
    d.coefficient_rep_plus = copie_.coefficient_rep_plus;
    d.definir_enseignants(copie_.enseignants_liste);
    d.criteres = copie_.criteres;

    definir_statut(TEXTE_STATUT_RECHERCHE);
    return LancementRecherche{std::get<RequeteRecherche>(std::move(requete)),
                              etablissement,
                              matiere,
                              std::move(jeu_avant),
                              etablissement_avant,
                              matiere_avant};
}

// Second half of a launch. Both arguments are taken by value because their contents are moved into
// the main window.
void ModeleContraintes::terminer_recherche(LancementRecherche lancement, IssueRecherche issue) {
    // Tested first: a cancelled outcome has no solutions either and would otherwise be reported as
    // an error.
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
    // This flag and the two texts below are taken from the list before set_solutions moves it
    // away.
    const bool trouve = !solutions.vide();
    // The window closes on solutions; the next one starts from these entries.
    if (trouve) principal_.saisies_recherche = construire_saisies();
    const std::string trouvees = texte_lisible(texte_solutions_trouvees(solutions));
    // A count that is not exact says why under the count.
    const std::string pourquoi = solutions.exacte() ? "" : "\n\n" + texte_avertissement_inexacte(solutions);
    // An empty list is handed over as well, so the main window does not keep the results of an
    // earlier search.
    principal_.set_solutions(std::move(solutions), std::move(r.contraintes), std::move(r.niveaux_souhaites),
                             std::move(r.nb_niveaux_max), lancement.etablissement, lancement.matiere);
    if (trouve) {
        definir_statut("✅ " + trouvees);
        // The answer is stored before sur_fermeture runs, so its handler can already read it.
        voir_resultats_ = dialogues_.information_avec_action("Recherche terminée",
                                                             trouvees + " !" + pourquoi +
                                                                 "\n\nCliquez sur 'Voir les résultats' dans la "
                                                                 "fenêtre principale.",
                                                             "📊 Voir les résultats");
        // Nothing in this branch touches the model after the call, which leaves the handler free
        // to close the window.
        if (sur_fermeture) sur_fermeture();
    } else {
        definir_statut("❌ Aucune solution trouvée");
        if (issue.diagnostic.empty()) {
            dialogues_.avertissement("Recherche terminée", TEXTE_AUCUNE_SOLUTION);
            return;
        }
        // The first reason and the best lead under the text, the whole diagnosis below it.
        std::string resume;
        // Missing when the diagnosis itself failed; pistes_ then stays empty and the dialog offers
        // no action.
        if (issue.diagnostic_complet) {
            pistes_ = issue.diagnostic_complet->pistes;
            ++version_pistes_;
            if (!issue.diagnostic_complet->raisons.empty()) resume = issue.diagnostic_complet->raisons.front();
            if (!pistes_.empty())
                resume += (resume.empty() ? "" : "\n\n") + std::string("Suggestion : ") + texte_piste(pistes_.front());
        }
        // Notified before the dialog opens, so the view can show the new leads while the dialog
        // waits for an answer.
        notifier_etat();
        const std::string action = pistes_.empty() ? "" : "✅ Appliquer la suggestion";
        if (dialogues_.avertissement_avec_action("Recherche terminée", TEXTE_AUCUNE_SOLUTION, resume, issue.diagnostic,
                                                 action))
            appliquer_piste(0);
    }
}

// Two changes A and B with 12 solutions read "en A et en B : 12 solution(s)".
std::string ModeleContraintes::texte_piste(const Piste& piste) {
    std::string changements;
    for (const Assouplissement& a : piste.changements)
        changements += (changements.empty() ? "en " : " et en ") + a.description;
    return changements + " : " + nombre_lisible(piste.nb_solutions) + " solution(s)";
}

// Fields are recognised by address, which is why creer_tableau empties assouplis_ before it
// destroys them.
bool ModeleContraintes::assoupli(const Champ& champ) const {
    return std::find(assouplis_.begin(), assouplis_.end(), &champ) != assouplis_.end();
}

// Writes the changes of one lead through the fields, so their listeners check them like typed
// text. An index outside the list does nothing, which covers the call with 0 when there is no
// lead.
void ModeleContraintes::appliquer_piste(std::size_t i) {
    if (i >= pistes_.size()) return;
    // A copy, since pistes_ is cleared below while the status text still needs the lead.
    const Piste piste = pistes_[i];
    using G = Assouplissement::Genre;
    for (const Assouplissement& a : piste.changements) {
        SaisieEnseignant* s = vars.trouver(a.enseignant);
        if (s == nullptr) continue;
        // A change that names no level concerns the whole row.
        SaisieNiveau* saisie = a.niveau.empty() ? nullptr : s->niveaux.trouver(a.niveau);
        switch (a.genre) {
            case G::fixe:
                if (saisie == nullptr) break;
                // The number stays: a cell fixed at 3 becomes a maximum of 3.
                saisie->fixe.ecrire(false);
                assouplis_.push_back(&saisie->max);
                break;
            case G::maximum:
                if (saisie == nullptr) break;
                // Both parts go: a blank, unticked cell sets no limit of its own in
                // construire_requete.
                saisie->fixe.ecrire(false);
                saisie->max.ecrire("");
                assouplis_.push_back(&saisie->max);
                break;
            case G::souhait:
                s->niveau_souhait.ecrire("");
                break;
            case G::nb_niveaux_max:
                s->nb_niveaux_max.ecrire(std::to_string(copie_.nb_niveaux_max_effectif));
                assouplis_.push_back(&s->nb_niveaux_max);
                break;
            case G::hsa:
                // Text that is no number cannot be raised and is left as typed, without a mark.
                if (auto hsa = lire_decimal(s->hsa.valeur())) {
                    s->hsa.ecrire(forme_simple(hsa_relevee(*hsa)));
                    assouplis_.push_back(&s->hsa);
                }
                break;
        }
    }
    // The remaining leads were worked out for the entries before this change and no longer apply.
    pistes_.clear();
    ++version_pistes_;
    ++version_marques_;
    // Has to come last, because the field writes above run checks that set the status line
    // themselves.
    definir_statut("✅ Suggestion appliquée : " + texte_piste(piste) + ". Relancez la recherche.");
}

// Runs the whole launch in one call, waiting for the search. Because executer_recherche turns
// exceptions into an outcome, sur_fin_recherche still follows sur_debut_recherche when the search
// fails, and it runs before terminer_recherche opens a dialog.
void ModeleContraintes::lancer_recherche() {
    std::optional<LancementRecherche> lancement = preparer_recherche();
    if (!lancement) return;
    if (sur_debut_recherche) sur_debut_recherche();
    IssueRecherche issue = executer_recherche(lancement->requete);
    if (sur_fin_recherche) sur_fin_recherche();
    terminer_recherche(std::move(*lancement), std::move(issue));
}

}  // namespace orvanel
