// Orvanel, the desktop program: the main window and the event loop. No
// command-line argument is read.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "interface/fenetre_principale.h"
#include "interface/traduction_qt.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);

    // Qt's own French translations when installed, ours for what they lack:
    // the translator installed last is asked first.
    orvanel::TraductionQt traduction;
    application.installTranslator(&traduction);
    QTranslator traduction_systeme;
    if (traduction_systeme.load(QLocale(QLocale::French), "qtbase", "_",
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&traduction_systeme);

    orvanel::FenetrePrincipale fenetre;
    fenetre.show();
    return application.exec();
}
