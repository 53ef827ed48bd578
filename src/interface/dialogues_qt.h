// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Dialogues of the program: Qt message boxes, text prompt and file
// dialogs, modal over the window that asks.

#include <QPointer>
#include <QWidget>

#include "saisie/dialogues.h"

class QFileDialog;

namespace orvanel {

class DialoguesQt : public Dialogues {
public:
    // fenetre: the window the dialogs belong to. A dialog opens over it, or
    // over the modal dialog of that window the user is in (a form).
    explicit DialoguesQt(QWidget* fenetre);

    void information(const std::string& titre, const std::string& texte) override;
    bool information_avec_action(const std::string& titre, const std::string& texte,
                                 const std::string& action) override;
    void avertissement(const std::string& titre, const std::string& texte) override;
    void avertissement_detaille(const std::string& titre, const std::string& texte,
                                const std::string& details) override;
    bool avertissement_avec_action(const std::string& titre, const std::string& texte, const std::string& resume,
                                   const std::string& details, const std::string& action) override;
    void erreur(const std::string& titre, const std::string& texte) override;
    bool question(const std::string& titre, const std::string& texte) override;
    ReponseEnregistrement enregistrer_modifications(const std::string& titre, const std::string& texte) override;
    std::optional<std::string> saisir_texte(const std::string& titre, const std::string& invite,
                                            const std::string& texte_initial) override;
    std::optional<std::filesystem::path> fichier_a_ouvrir(const std::string& titre,
                                                          const std::vector<FiltreFichier>& filtres,
                                                          const std::string& extension_defaut) override;
    std::optional<std::filesystem::path> fichier_a_enregistrer(const std::string& titre,
                                                               const std::vector<FiltreFichier>& filtres,
                                                               const std::string& extension_defaut,
                                                               const std::string& nom_initial) override;
    void formulaire(const Formulaire& formulaire) override;

    // The settings shared by both file dialogs: title, filters, default
    // extension, French labels.
    static void preparer(QFileDialog& dialogue, const std::string& titre, const std::vector<FiltreFichier>& filtres,
                         const std::string& extension_defaut);

private:
    QWidget* parent() const;
    QPointer<QWidget> fenetre_;
};

}  // namespace orvanel
