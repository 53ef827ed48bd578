// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every window test starts from: a clean dataset, a temporary folder
// whose "appli" folder serves the start-up, scripted dialogs, and the main
// window once started. A Qt Test class derives from QObject first, then from
// this, and calls preparer() from init() and nettoyer() from cleanup().

#include <QObject>
#include <QStringList>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <string>

#include "dialogues_scriptes.h"
#include "interface/fenetre_principale.h"
#include "jeu_temporaire.h"

namespace orvanel::test {

// The named child of parent; a missing one ends the test run.
template <typename T>
T* enfant(const QObject* parent, const char* nom) {
    T* w = parent->findChild<T*>(nom);
    if (w == nullptr) qFatal("widget introuvable : %s", nom);
    return w;
}

// Each row of a table as its cells joined by "|".
QStringList lignes_de(const QTreeWidget& table);

// Whether a window's icon draws the program's icon at each of its sizes
// (an icon whose files are missing draws nothing).
bool icone_orvanel_complete(const QWidget& fenetre);

class BancFenetres {
protected:
    std::unique_ptr<JeuPropre> propre_;
    std::unique_ptr<DossierTemporaire> racine_;
    std::unique_ptr<DialoguesScriptes> dialogues_;
    std::unique_ptr<FenetrePrincipale> principale_;

    std::filesystem::path appli() const { return racine_->chemin() / "appli"; }

    // A clean dataset, a new folder with "appli", new dialogs.
    void preparer();
    // The main window and all it opened first, then the rest.
    void nettoyer();
    // The main window started on the department, written as the default file of "appli".
    FenetrePrincipale& demarrer_sur(const std::string& departement);
};

}  // namespace orvanel::test
