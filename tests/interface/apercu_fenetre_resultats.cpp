// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the results window as a user sees it after a search on the shipped
// department, for a look under a virtual display (not a test):
//   apercu_fenetre_resultats [NUMERO]   NUMERO: the solution to show, from 1.
//   apercu_fenetre_resultats synthese   the "Synthèse" tab;
//   apercu_fenetre_resultats synthese-sombre   the same on a dark palette;
//   apercu_fenetre_resultats epingle    the same after pinning the first open cell;
//   apercu_fenetre_resultats imprimer   the print dialog of « 🖨️ Proposition de répartition »;
//   apercu_fenetre_resultats secours    the answer of a search stopped before its exact count;
//   apercu_fenetre_resultats solveur    the same when the solver, not the walk, found the solutions;
//   apercu_fenetre_resultats compte     the same when the count in another teacher order ended.
// A second argument names another folder holding the department (preferences.json).

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogues_scriptes.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_resultats.h"
#include "moteur/secours.h"
#include "palette_sombre.h"
#include "saisie/modele_contraintes.h"

using namespace orvanel;

// The search launch asks nothing: a question here means the look is not the usual one.
void orvanel::test::echouer_test(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const std::string choix_demande = argc > 1 ? argv[1] : "";
    if (choix_demande == "synthese-sombre") {
        test::installer_palette_sombre();
    }
    const std::filesystem::path donnees = argc > 2 ? std::filesystem::path(argv[2]) : ORVANEL_DONNEES_DIR;
    FenetrePrincipale fenetre(nullptr, DossiersDemarrage{donnees, donnees, donnees});
    fenetre.show();

    // The search as "🔍 Lancer la recherche" runs it, its boxes kept quiet.
    test::DialoguesScriptes muets;
    const std::string choix = choix_demande == "synthese-sombre" ? "synthese" : choix_demande;
    {
        ModeleContraintes saisie(fenetre.modele(), muets);
        if (choix == "secours" || choix == "solveur" || choix == "compte") {
            // As if the time limit had stopped the count at once.
            std::optional<LancementRecherche> lancement = saisie.preparer_recherche();
            if (!lancement) return 1;
            // "compte": the canonical count stopped by a small budget that the
            // count in the chosen order fits (tests/outils/donnees/ordre_a_choisir.json).
            SuiviRecherche suivi(choix == "compte" ? std::size_t{3} << 20 : BUDGET_MEMOIRE_DEFAUT);
            if (choix != "compte") suivi.definir_limite_temps(std::chrono::milliseconds(0));
            // The shipped department has fewer solutions than the walk's 1000: 200 here.
            OptionsSecours options;
            options.premieres = 200;
            if (choix == "solveur") options.duree_parcours = std::chrono::milliseconds(0);
            if (choix == "compte") {
                options.premieres = 50;
                options.compte_autre_ordre = true;
            }
            IssueRecherche issue;
            issue.solutions = rechercher_ou_estimer(
                lancement->requete.contraintes, lancement->requete.niveaux_souhaites, lancement->requete.nb_niveaux_max,
                lancement->requete.enseignants, &suivi, options);
            saisie.terminer_recherche(std::move(*lancement), std::move(issue));
        } else {
            saisie.lancer_recherche();
        }
    }
    if (fenetre.modele().solutions.vide()) {
        std::fprintf(stderr, "aucune solution : %s\n", muets.dernier().texte.c_str());
        return 1;
    }
    fenetre.ouvrir_resultats();
    auto* resultats = fenetre.findChild<FenetreResultats*>();
    if (resultats != nullptr && (choix == "synthese" || choix == "epingle")) {
        resultats->findChild<QTabWidget*>("onglets")->setCurrentIndex(1);
        while (!resultats->synthese_prete()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (choix == "epingle") {
            const ModeleResultats& m = resultats->modele();
            bool fait = false;
            for (const std::string& e : m.enseignants())
                for (std::size_t l = 0; l < m.niveaux().size() && !fait; ++l) {
                    const CelluleSynthese c = resultats->synthese().cellule(e, l);
                    if (!c.valeurs.empty()) {
                        resultats->epingler(e, l, c.valeurs.back());
                        fait = true;
                    }
                }
        }
    } else if (resultats != nullptr && choix == "imprimer") {
        while (!resultats->synthese_prete()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QTimer::singleShot(0, resultats, [resultats] { resultats->imprimer_proposition(); });
    } else if (argc > 1 && resultats != nullptr && choix != "secours" && choix != "solveur" && choix != "compte") {
        resultats->findChild<QLineEdit*>("entry_index")->setText(QString::fromLocal8Bit(argv[1]));
        resultats->aller_index();
    }
    return application.exec();
}
