// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the main window and the constraint window on the shipped department
// under a dark Fusion palette, as on a dark desktop, for a look under a
// virtual display (not a test).

#include <QApplication>
#include <QPalette>
#include <QTranslator>

#include "interface/application.h"
#include "interface/fenetre_principale.h"

using namespace orvanel;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTranslator traduction;
    preparer_application(traduction);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette sombre;
    sombre.setColor(QPalette::Window, QColor(45, 45, 45));
    sombre.setColor(QPalette::WindowText, Qt::white);
    sombre.setColor(QPalette::Base, QColor(30, 30, 30));
    sombre.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    sombre.setColor(QPalette::Text, Qt::white);
    sombre.setColor(QPalette::Button, QColor(53, 53, 53));
    sombre.setColor(QPalette::ButtonText, Qt::white);
    sombre.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    sombre.setColor(QPalette::ToolTipText, Qt::white);
    QApplication::setPalette(sombre);
    const std::filesystem::path donnees = ORVANEL_DONNEES_DIR;
    FenetrePrincipale fenetre(nullptr, DossiersDemarrage{donnees, donnees, donnees});
    fenetre.show();
    fenetre.ouvrir_contraintes();
    return application.exec();
}
