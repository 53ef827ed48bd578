// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogues_scriptes.h"

namespace orvanel::test {

namespace {
// Each dialog call is logged in appels first and then answered from the front of a scripted queue,
// so a test can both steer the code and read back what it showed. Opening and saving files share
// reponses_fichier, and the two boxes with an action share reponses_action. Calls that go through
// prendre report a test failure when their queue is empty and then return a refusal, whereas the
// action boxes quietly answer false. Forms replay whole attempts against their own callbacks until
// one is accepted or cancelled.
std::string decrire(const std::vector<FiltreFichier>& filtres) {
    std::string texte;
    for (const auto& f : filtres) {
        if (!texte.empty()) texte += ";;";
        texte += f.nom + " (" + f.motif + ")";
    }
    return texte;
}

// Returning defaut after the failure lets the caller carry on down its cancel path. The callers
// push their entry before calling, so appels.back() describes the very dialog that found no
// answer.
template <typename T>
T prendre(std::deque<T>& file, T defaut, const DialoguesScriptes::Appel& appel) {
    if (file.empty()) {
        echouer_test("Dialogue sans réponse prévue (" + appel.genre + ") : « " + appel.titre + " » " + appel.texte);
        return defaut;
    }
    // Moved out first because pop_front destroys the element.
    T v = std::move(file.front());
    file.pop_front();
    return v;
}
}  // namespace

void DialoguesScriptes::information(const std::string& titre, const std::string& texte) {
    appels.push_back({"information", titre, texte, "", "", "", ""});
}
bool DialoguesScriptes::information_avec_action(const std::string& titre, const std::string& texte,
                                                const std::string& action) {
    appels.push_back({"information", titre, texte, "", "", "", action});
    if (reponses_action.empty()) return false;
    const bool choisie = reponses_action.front();
    reponses_action.pop_front();
    return choisie;
}
void DialoguesScriptes::avertissement(const std::string& titre, const std::string& texte) {
    appels.push_back({"avertissement", titre, texte, "", "", "", ""});
}
void DialoguesScriptes::avertissement_detaille(const std::string& titre, const std::string& texte,
                                               const std::string& details) {
    appels.push_back({"avertissement", titre, texte, "", "", details, ""});
}
bool DialoguesScriptes::avertissement_avec_action(const std::string& titre, const std::string& texte,
                                                  const std::string& resume, const std::string& details,
                                                  const std::string& action) {
    // An empty resume adds no blank line: "A" with "" is recorded as "A", and "A" with "B" as
    // "A\n\nB".
    appels.push_back(
        {"avertissement", titre, resume.empty() ? texte : texte + "\n\n" + resume, "", "", details, action});
    // Without an action label there is no second button to click, so the scripted answer stays
    // queued for a later box.
    if (action.empty() || reponses_action.empty()) return false;
    const bool choisie = reponses_action.front();
    reponses_action.pop_front();
    return choisie;
}
void DialoguesScriptes::erreur(const std::string& titre, const std::string& texte) {
    appels.push_back({"erreur", titre, texte, "", "", "", ""});
}
bool DialoguesScriptes::question(const std::string& titre, const std::string& texte) {
    appels.push_back({"question", titre, texte, "", "", "", ""});
    return prendre(reponses_question, false, appels.back());
}
ReponseEnregistrement DialoguesScriptes::enregistrer_modifications(const std::string& titre, const std::string& texte) {
    appels.push_back({"enregistrer_modifications", titre, texte, "", "", "", ""});
    return prendre(reponses_enregistrement, ReponseEnregistrement::annuler, appels.back());
}
std::optional<std::string> DialoguesScriptes::saisir_texte(const std::string& titre, const std::string& invite,
                                                           const std::string& texte_initial) {
    appels.push_back({"saisie", titre, invite, "", texte_initial, "", ""});
    return prendre(reponses_saisie, std::optional<std::string>{}, appels.back());
}
std::optional<std::filesystem::path> DialoguesScriptes::fichier_a_ouvrir(const std::string& titre,
                                                                         const std::vector<FiltreFichier>& filtres,
                                                                         const std::string& extension_defaut) {
    appels.push_back({"ouvrir", titre, decrire(filtres), extension_defaut, "", "", ""});
    return prendre(reponses_fichier, std::optional<std::filesystem::path>{}, appels.back());
}
std::optional<std::filesystem::path> DialoguesScriptes::fichier_a_enregistrer(const std::string& titre,
                                                                              const std::vector<FiltreFichier>& filtres,
                                                                              const std::string& extension_defaut,
                                                                              const std::string& nom_initial) {
    appels.push_back({"enregistrer", titre, decrire(filtres), extension_defaut, nom_initial, "", ""});
    return prendre(reponses_fichier, std::optional<std::filesystem::path>{}, appels.back());
}

namespace {
// Empty texts keep their place: {"a", "", "b"} gives "a||b", so positions still match the fields.
std::string joindre(const std::vector<std::string>& textes) {
    std::string texte;
    for (std::size_t i = 0; i < textes.size(); ++i) texte += (i > 0 ? "|" : "") + textes[i];
    return texte;
}
}  // namespace

// textes holds what the fields show and survives a rejected attempt, so the next Tentative needs
// to give only the lines it changes.
void DialoguesScriptes::formulaire(const Formulaire& f) {
    std::vector<std::string> textes;
    for (const ChampFormulaire& c : f.champs) textes.push_back(c.texte);
    appels.push_back({"formulaire", f.titre, joindre(textes), "", "", "", ""});
    while (!reponses_formulaire.empty()) {
        Tentative tentative = std::move(reponses_formulaire.front());
        reponses_formulaire.pop_front();
        // Cancelling consumes the item and leaves without calling valider or recording a
        // validation.
        if (tentative.empty()) return;
        // A Tentative shorter than the form leaves the remaining fields as they are; entries
        // beyond the last field are ignored.
        for (std::size_t i = 0; i < f.champs.size() && i < tentative.size(); ++i) {
            if (!tentative[i]) continue;
            textes[i] = *tentative[i];
            // sur_choix replaces all the texts, and later lines are applied on top. With {"X",
            // "5"} and a list in field 0, it runs with "X" in place, then "5" overwrites whatever
            // it put in field 1. It must return a text for every field, since the loop goes on
            // indexing them.
            if (!f.champs[i].choix.empty() && f.sur_choix) textes = f.sur_choix(textes, i);
        }
        // Recorded before valider runs, so a dialog that valider opens comes after this entry in
        // appels.
        appels.push_back({"validation", f.titre, joindre(textes), "", "", "", ""});
        if (f.valider(textes)) return;
    }
    echouer_test("Formulaire resté ouvert sans suite prévue : « " + f.titre + " » " + joindre(textes));
}

// Returned by value, so the result stays valid when later calls make appels grow.
DialoguesScriptes::Appel DialoguesScriptes::dernier() const { return appels.empty() ? Appel{} : appels.back(); }

std::vector<DialoguesScriptes::Appel> DialoguesScriptes::de_genre(const std::string& genre) const {
    std::vector<Appel> resultat;
    for (const auto& a : appels)
        if (a.genre == genre) resultat.push_back(a);
    return resultat;
}

}  // namespace orvanel::test
