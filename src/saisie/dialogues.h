// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every message box, text prompt and file dialog goes through this interface:
// the GUI shows real dialogs, the tests script the answers, the command-line
// tool writes messages to standard error.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvanel {

struct FiltreFichier {
    std::string nom;    // "Fichiers JSON"
    std::string motif;  // "*.json"
};

// One line of a form: a label and, to its right, an entry or a read-only
// drop-down list.
struct ChampFormulaire {
    std::string libelle;             // "Nom du niveau :"
    std::string texte;               // the entry's first text, or the name chosen at first
    int largeur = 10;                // in characters
    std::vector<std::string> choix;  // not empty: a drop-down list of these names
};

// A modal form owned by the window that asks (the level dialogs): a
// heading, its lines, a confirming button and, under it, "❌ Annuler".
// The caller decides: valider gets the texts as they stand (for a list, the
// chosen name) and returns true to close the form, false to leave it open
// with its texts as typed (having shown why). Cancelling closes it.
struct Formulaire {
    std::string titre;  // the window title and the heading
    int largeur = 400;
    int hauteur = 250;
    std::vector<ChampFormulaire> champs;
    std::string bouton;  // "✅ Ajouter"
    // Run when the user chooses a name in the list of line i: the new texts of every line.
    std::function<std::vector<std::string>(const std::vector<std::string>& textes, std::size_t i)> sur_choix;
    std::function<bool(const std::vector<std::string>& textes)> valider;
};

// The three answers of the prompt before unsaved entries are dropped.
enum class ReponseEnregistrement { enregistrer, ne_pas_enregistrer, annuler };

class Dialogues {
public:
    virtual ~Dialogues() = default;

    virtual void information(const std::string& titre, const std::string& texte) = 0;
    // An information box with a second button, labelled action, beside OK;
    // true when the user chose that button.
    virtual bool information_avec_action(const std::string& titre, const std::string& texte,
                                         const std::string& action) = 0;
    virtual void avertissement(const std::string& titre, const std::string& texte) = 0;
    // A warning whose details (several lines) the user may unfold below the text.
    virtual void avertissement_detaille(const std::string& titre, const std::string& texte,
                                        const std::string& details) = 0;
    // The same with a summary of the details after the text (a window shows
    // it under the text; a windowless run, whose details say it all, leaves
    // it out) and a second button, labelled action, beside OK; true when the
    // user chose that button.
    virtual bool avertissement_avec_action(const std::string& titre, const std::string& texte,
                                           const std::string& resume, const std::string& details,
                                           const std::string& action) = 0;
    virtual void erreur(const std::string& titre, const std::string& texte) = 0;
    // Yes/no question; true for yes.
    virtual bool question(const std::string& titre, const std::string& texte) = 0;
    // "Enregistrer", "Ne pas enregistrer" or "Annuler"; closing the box cancels.
    virtual ReponseEnregistrement enregistrer_modifications(const std::string& titre, const std::string& texte) = 0;
    // One-line prompt; no value when cancelled.
    virtual std::optional<std::string> saisir_texte(const std::string& titre, const std::string& invite,
                                                    const std::string& texte_initial) = 0;
    // No value when cancelled.
    virtual std::optional<std::filesystem::path> fichier_a_ouvrir(const std::string& titre,
                                                                  const std::vector<FiltreFichier>& filtres,
                                                                  const std::string& extension_defaut) = 0;
    virtual std::optional<std::filesystem::path> fichier_a_enregistrer(const std::string& titre,
                                                                       const std::vector<FiltreFichier>& filtres,
                                                                       const std::string& extension_defaut,
                                                                       const std::string& nom_initial) = 0;
    // Returns once the form is closed, validated or cancelled.
    virtual void formulaire(const Formulaire& formulaire) = 0;
};

// A dialog service with nobody to answer: every question is answered no,
// every prompt, file dialog and form cancelled. Windowless runs (the
// command-line tool, the fuzz targets, the benchmark) say what they do with
// the messages.
class DialoguesSansReponse : public Dialogues {
public:
    bool information_avec_action(const std::string& titre, const std::string& texte, const std::string&) override {
        information(titre, texte);
        return false;
    }
    bool avertissement_avec_action(const std::string& titre, const std::string& texte, const std::string&,
                                   const std::string& details, const std::string&) override {
        avertissement_detaille(titre, texte, details);
        return false;
    }
    bool question(const std::string&, const std::string&) override { return false; }
    // Nothing typed is dropped without an answer.
    ReponseEnregistrement enregistrer_modifications(const std::string&, const std::string&) override {
        return ReponseEnregistrement::annuler;
    }
    std::optional<std::string> saisir_texte(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> fichier_a_ouvrir(const std::string&, const std::vector<FiltreFichier>&,
                                                          const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> fichier_a_enregistrer(const std::string&, const std::vector<FiltreFichier>&,
                                                               const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void formulaire(const Formulaire&) override {}
};

}  // namespace orvanel
