// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the main window and the constraint window on the shipped department
// under a dark Fusion palette, as on a dark desktop, for a look under a
// virtual display (not a test).

#include <QApplication>
#include <QTranslator>

#include "interface/application.h"
#include "interface/fenetre_principale.h"
#include "palette_sombre.h"

using namespace orvanel;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTranslator traduction;
    preparer_application(traduction);
    test::installer_palette_sombre();
    const std::filesystem::path donnees = ORVANEL_DONNEES_DIR;
    FenetrePrincipale fenetre(nullptr, DossiersDemarrage{donnees, donnees, donnees});
    fenetre.show();
    fenetre.ouvrir_contraintes();
    return application.exec();
}
