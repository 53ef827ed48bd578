// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "banc_fenetres.h"

#include <QIcon>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include "interface/application.h"
#include "interface/styles.h"
#include "saisie/demarrage.h"

namespace orvanel::test {

QStringList lignes_de(const QTreeWidget& table) {
    QStringList resultat;
    for (int i = 0; i < table.topLevelItemCount(); ++i) {
        QStringList cellules;
        for (int c = 0; c < table.columnCount(); ++c) cellules << table.topLevelItem(i)->text(c);
        resultat << cellules.join('|');
    }
    return resultat;
}

void BancFenetres::preparer() {
    // As the program starts, but with its memory between runs kept apart
    // from the user's, and empty at each test.
    static QTranslator traduction;
    static const bool prete = [] {
        preparer_application(traduction);
        QStandardPaths::setTestModeEnabled(true);
        // Each process its own settings: the C and French runs of a test
        // may run at once.
        static QTemporaryDir reglages;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglages.path());
        return true;
    }();
    (void)prete;
    QSettings().clear();
    propre_ = std::make_unique<JeuPropre>();
    racine_ = std::make_unique<DossierTemporaire>();
    std::filesystem::create_directory(appli());
    dialogues_ = std::make_unique<DialoguesScriptes>();
}

void BancFenetres::nettoyer() {
    principale_.reset();
    dialogues_.reset();
    racine_.reset();
    propre_.reset();
}

FenetrePrincipale& BancFenetres::demarrer_sur(const std::string& departement) {
    ecrire_fichier(appli() / "preferences_defaut.json", departement);
    principale_ = std::make_unique<FenetrePrincipale>(dialogues_.get(), DossiersDemarrage{appli(), appli(), appli()});
    return *principale_;
}

bool icone_orvanel_complete(const QWidget& fenetre) {
    const QIcon icone = fenetre.windowIcon();
    for (int taille : TAILLES_ICONE)
        if (icone.pixmap(QSize(taille, taille)).size() != QSize(taille, taille)) return false;
    return true;
}

}  // namespace orvanel::test
