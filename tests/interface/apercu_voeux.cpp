// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the wishes' dialog and the ranked results for a look under a virtual
// display (not a test):
//   apercu_voeux dialogue [sombre]   the « ✨ Vœux et critères… » dialog on 16 teachers and 10 levels;
//   apercu_voeux contraintes         the constraint window under it, with its « ✨ Vœux et critères… » button;
//   apercu_voeux resultats           the results of the shipped department, wishes set, best first.

#include <QApplication>
#include <QEventLoop>
#include <QPalette>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogues_scriptes.h"
#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "interface/fenetre_resultats.h"
#include "jeu_temporaire.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"

using namespace orvanel;

void orvanel::test::echouer_test(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

namespace {

// 16 teachers, 10 levels, a few wishes of each kind.
Preferences seize_sur_dix() {
    const char* noms[] = {"Anne Castagnet",  "Julien Perrichon", "Sophie Vasseur",   "Thomas Albaret",
                          "Nadia Kerbrat",   "Hélène Morvan",    "Marc Delorme",     "Claire Fontanel",
                          "Yves Brunetière", "Inès Lagarde",     "Paul Ostermann",   "Léa Rivoallan",
                          "Bruno Tessier",   "Agnès Villaret",   "Karim Benslimane", "Odile Marchetti"};
    const char* niveaux[] = {"6e", "5e", "4e", "3e", "2nde", "1re spé", "1re STMG", "Tle spé", "Tle STMG", "BTS 1"};
    Preferences p = Preferences::object();
    p["niveaux"] = Preferences::array();
    for (const char* n : niveaux)
        p["niveaux"].push_back({{"nom", n}, {"heures", 4.0}, {"groupes", 5}, {"max_par_enseignant", 3}});
    p["enseignants_liste"] = Preferences::array();
    p["enseignants"] = Preferences::object();
    Preferences voeux = Preferences::object();
    for (int i = 0; i < 16; ++i) {
        p["enseignants_liste"].push_back(noms[i]);
        p["enseignants"][noms[i]] = {{"hp", "18"}, {"hsa", "2"}};
        voeux[noms[i]][niveaux[i % 10]] = "souhaité";
        if (i % 3 == 0) voeux[noms[i]][niveaux[(i + 4) % 10]] = "à éviter";
    }
    p["voeux"] = voeux;
    p["criteres"] = {{"voeux", 2}, {"hsa", 1}, {"niveaux", 1}, {"continuite", 0}, {"moins_bien_servi_d_abord", false}};
    return p;
}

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
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette sombre;
        sombre.setColor(QPalette::Window, QColor(45, 45, 45));
        sombre.setColor(QPalette::WindowText, Qt::white);
        sombre.setColor(QPalette::Base, QColor(30, 30, 30));
        sombre.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
        sombre.setColor(QPalette::Text, Qt::white);
        sombre.setColor(QPalette::Button, QColor(45, 45, 45));
        sombre.setColor(QPalette::ButtonText, Qt::white);
        QApplication::setPalette(sombre);
    }
    QTemporaryDir dossier;
    const std::filesystem::path racine = dossier.path().toStdString();
    ecrire_preferences(racine / "preferences_defaut.json", choix == "resultats" ? livre_avec_voeux() : seize_sur_dix());
    FenetrePrincipale fenetre(nullptr, DossiersDemarrage{racine, racine, racine});
    fenetre.show();
    if (choix == "resultats") {
        test::DialoguesScriptes muets;
        {
            ModeleContraintes saisie(fenetre.modele(), muets);
            saisie.lancer_recherche();
        }
        if (fenetre.modele().solutions.vide()) return 1;
        fenetre.ouvrir_resultats();
        auto* resultats = fenetre.findChild<FenetreResultats*>();
        while (!resultats->classement_pret()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        fenetre.ouvrir_contraintes();
        auto* contraintes = fenetre.findChild<FenetreContraintes*>();
        if (choix == "dialogue") contraintes->findChild<QPushButton*>("btn_voeux")->click();
    }
    return application.exec();
}
