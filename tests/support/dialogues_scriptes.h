// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Dialogues double: records every call and pops scripted answers. A
// question, prompt, file dialog or form that nothing answers fails the test:
// a window that asks more than the test expects is a fault, not a "no".

#include <deque>
#include <string>
#include <vector>

#include "saisie/dialogues.h"

namespace orvanel::test {

// Records a failure of the running test and lets it go on. Each test
// framework links its own: echec_gtest.cpp or echec_qtest.cpp.
void echouer_test(const std::string& message);

class DialoguesScriptes : public Dialogues {
public:
    struct Appel {
        // "information", "avertissement", "erreur", "question", "enregistrer_modifications",
        // "saisie", "ouvrir", "enregistrer",
        // "formulaire" (texte: the first texts joined by "|"), "validation" (texte: the texts
        // handed to valider, joined by "|")
        std::string genre;
        std::string titre;
        std::string texte;  // the message, the prompt, or the filters as "nom (motif);;..."
        std::string extension_defaut;
        std::string nom_initial;
        std::string details;  // a detailed warning's details
        std::string action;   // the second button of an information box
    };

    std::vector<Appel> appels;
    // Answers, consumed in order; a call with no answer left fails the test,
    // then gets "no"/cancel.
    std::deque<bool> reponses_question;
    std::deque<ReponseEnregistrement> reponses_enregistrement;
    // The choice in a box with a second button: true clicks it.
    // With none left the user clicks OK, as for any information box.
    std::deque<bool> reponses_action;
    std::deque<std::optional<std::string>> reponses_saisie;
    std::deque<std::optional<std::filesystem::path>> reponses_fichier;
    // What the user does in forms, one confirming click per item, consumed
    // across forms: a text per line, no value to leave the line as it shows
    // (for a list, a name chooses it first, running sur_choix). An empty
    // item clicks "❌ Annuler". A form still open with no item left fails the
    // test, then is cancelled.
    using Tentative = std::vector<std::optional<std::string>>;
    std::deque<Tentative> reponses_formulaire;

    void information(const std::string& titre, const std::string& texte) override;
    // Recorded as an "information" with its action.
    bool information_avec_action(const std::string& titre, const std::string& texte,
                                 const std::string& action) override;
    void avertissement(const std::string& titre, const std::string& texte) override;
    // Recorded as an "avertissement" with its details.
    void avertissement_detaille(const std::string& titre, const std::string& texte,
                                const std::string& details) override;
    // Recorded as an "avertissement" whose texte is the text shown (the
    // summary after an empty line), with its details and action; answered
    // from reponses_action.
    bool avertissement_avec_action(const std::string& titre, const std::string& texte, const std::string& resume,
                                   const std::string& details, const std::string& action) override;
    void erreur(const std::string& titre, const std::string& texte) override;
    bool question(const std::string& titre, const std::string& texte) override;
    // Recorded as "enregistrer_modifications".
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

    // The last call, or an empty Appel when there was none.
    Appel dernier() const;
    // Calls of one kind, in order.
    std::vector<Appel> de_genre(const std::string& genre) const;
};

}  // namespace orvanel::test
