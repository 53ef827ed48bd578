// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Orvanel, the desktop program: the main window and the event loop. No
// command-line argument is read.

#include <QApplication>
#include <QTranslator>

#include "interface/application.h"
#include "interface/fenetre_principale.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTranslator traduction;
    orvanel::preparer_application(traduction);

    orvanel::FenetrePrincipale fenetre;
    fenetre.show();
    return application.exec();
}
