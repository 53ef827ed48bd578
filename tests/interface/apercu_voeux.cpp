// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the wishes' dialog and the ranked results for a look under a virtual
// display (not a test):
//   apercu_voeux dialogue [sombre]   the « ✨ Vœux et critères… » dialog on 16 teachers and 10 levels;
//   apercu_voeux contraintes         the constraint window under it, with its « ✨ Vœux et critères… » button;
//   apercu_voeux resultats           the results of the shipped department, wishes set, best first;
//   apercu_voeux synthese            their « Synthèse des meilleures ».

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "departement_seize_sur_dix.h"
#include "dialogues_scriptes.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_resultats.h"
#include "jeu_temporaire.h"
#include "palette_sombre.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"

using namespace orvanel;

void orvanel::test::echouer_test(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

namespace {

// The shipped department with wishes and weights.
Preferences livre_avec_voeux() {
    Preferences p = lire_preferences(std::filesystem::path(ORVANEL_DONNEES_DIR) / "preferences_defaut.json");
    p["voeux"] = Preferences::parse(R"({"Anne Castagnet": {"6e": "souhaité", "3e": "à éviter"},
        "Julien Perrichon": {"5e": "souhaité"}, "Sophie Vasseur": {"4e": "souhaité", "6e": "à éviter"},
        "Marc Delorme": {"3e": "souhaité"}})");
    p["criteres"] = {{"voeux", 2}, {"hsa", 1}, {"niveaux", 1}, {"continuite", 0}, {"moins_bien_servi_d_abord", false}};
    return p;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const std::string choix = argc > 1 ? argv[1] : "dialogue";
    if (argc > 2 && std::string(argv[2]) == "sombre") {
        test::installer_palette_sombre();
    }
    QTemporaryDir dossier;
    const std::filesystem::path racine = dossier.path().toStdString();
    ecrire_preferences(racine / "preferences_defaut.json",
                       choix == "resultats" || choix == "synthese" ? livre_avec_voeux() : test::seize_sur_dix(true));
    FenetrePrincipale fenetre(nullptr, DossiersDemarrage{racine, racine, racine});
    fenetre.show();
    if (choix == "resultats" || choix == "synthese") {
        test::DialoguesScriptes muets;
        {
            ModeleContraintes saisie(fenetre.modele(), muets);
            saisie.lancer_recherche();
        }
        if (fenetre.modele().solutions.vide()) return 1;
        fenetre.ouvrir_resultats();
        auto* resultats = fenetre.findChild<FenetreResultats*>();
        while (!resultats->classement_pret() || !resultats->synthese_prete())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (choix == "synthese") {
            resultats->findChild<QTabWidget*>("onglets")->setCurrentIndex(1);
            resultats->findChild<QCheckBox*>("case_meilleures")->setChecked(true);
        }
    } else {
        fenetre.ouvrir_contraintes();
        auto* contraintes = fenetre.findChild<FenetreContraintes*>();
        if (choix == "dialogue") contraintes->findChild<QPushButton*>("btn_voeux")->click();
    }
    return application.exec();
}
