// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the no-solution box of the constraint window, details unfolded, as a
// user sees it after a search on the shipped department in which every
// teacher may take at most one 3e, for a look under a virtual display (not a
// test).

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "interface/traduction_qt.h"

using namespace orvanel;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTranslator traduction;
    installer_traduction_qt(traduction);
    const std::filesystem::path donnees = ORVANEL_DONNEES_DIR;
    FenetrePrincipale principale(nullptr, DossiersDemarrage{donnees, donnees, donnees});
    principale.show();
    principale.findChild<QPushButton*>("btn_contraintes")->click();
    auto* contraintes = principale.findChild<FenetreContraintes*>();
    if (contraintes == nullptr) return 1;
    ModeleContraintes& modele = contraintes->modele();
    for (const std::string& nom : modele.copie().enseignants_liste)
        if (SaisieEnseignant* ligne = modele.vars.trouver(nom))
            if (SaisieNiveau* case_3e = ligne->niveaux.trouver("3e")) case_3e->max.ecrire("1");

    // Unfolds the details once the box is up.
    QTimer deplier;
    QObject::connect(&deplier, &QTimer::timeout, [&] {
        auto* boite = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (boite == nullptr) return;
        deplier.stop();
        for (QAbstractButton* b : boite->buttons())
            if (boite->buttonRole(b) == QMessageBox::ActionRole) b->click();
    });
    deplier.start(100);
    QTimer::singleShot(300, contraintes, [contraintes] { contraintes->lancer_recherche(); });
    return application.exec();
}
