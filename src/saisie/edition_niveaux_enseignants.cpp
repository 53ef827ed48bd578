// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Level and teacher edits of the constraint window's working copy.

#include <algorithm>
#include <cmath>
#include <variant>

#include "moteur/nombres.h"
#include "saisie/modele_contraintes.h"

namespace orvanel {

namespace {

// Shared by the hours, groups, per-teacher maximum and coefficient fields for text that is no
// number; values out of range get messages of their own.
constexpr const char* NOMBRES_INVALIDES = "Veuillez entrer des nombres valides";

// A name made of blanks only is no name for the user.
bool est_blanc(const std::string& nom) { return vue_sans_blancs(nom).empty(); }

// The hours and groups of both level forms, checked in this order; the
// error text of the first that fails.
struct HeuresGroupes {
    double heures = 0.0;
    // Zero is a valid count, and also what a blank groups field gives.
    std::int64_t groupes = 0;
};

// Gives either both values or one message. The hours are judged first, so "0" hours with "-1"
// groups reports the hours alone, and the groups are not read until the hours are accepted.
std::variant<HeuresGroupes, std::string> lire_heures_groupes(const std::string& heures, const std::string& groupes) {
    HeuresGroupes r;
    auto h = lire_decimal(heures);
    // Infinity would pass the test for > 0 below, so finiteness is checked here, with the text for
    // unreadable numbers.
    if (!h || !std::isfinite(*h)) return std::string(NOMBRES_INVALIDES);
    if (!(*h > 0.0)) return std::string("Les heures doivent être > 0");
    r.heures = *h;
    // Blank groups skip the reading and keep the 0 set above instead of counting as a mistake.
    if (!vue_sans_blancs(groupes).empty()) {
        auto g = lire_entier(groupes);
        if (!g) return std::string(NOMBRES_INVALIDES);
        if (*g < 0) return std::string("Le nombre de groupes doit être >= 0");
        r.groupes = *g;
    }
    return r;
}

}  // namespace

// Copies what the rows hold, keyed by teacher and then by level name. It has to run before
// rafraichir_apres_edition, because creer_tableau empties vars and the typed values would be gone.
std::map<std::string, ModeleContraintes::SaisiesLigne> ModeleContraintes::relever_saisies() const {
    std::map<std::string, SaisiesLigne> releve;
    for (const auto& [nom, s] : vars) {
        SaisiesLigne& l = releve[nom];
        l.hp = s->hp.valeur();
        l.hsa = s->hsa.valeur();
        l.bloc1 = s->bloc1.valeur();
        l.bloc2 = s->bloc2.valeur();
        l.nb_niveaux_max = s->nb_niveaux_max.valeur();
        l.niveau_souhait = s->niveau_souhait.valeur();
        for (const auto& [niveau, saisie] : s->niveaux)
            l.niveaux[niveau] = {saisie->max.valeur(), saisie->fixe.valeur()};
    }
    return releve;
}

// Rebuilds the table after copie_ has been edited, then puts the typed values back into the new
// rows. The caller edits copie_ first and passes a snapshot taken from the old rows; renommages
// maps old level names to new ones and stays empty when no level was renamed.
void ModeleContraintes::rafraichir_apres_edition(bool niveaux, const std::map<std::string, SaisiesLigne>& releve,
                                                 const std::map<std::string, std::string>& renommages) {
    // Holds checks and view notifications back while the fields below are rewritten one by one; a
    // single check follows when it is destroyed at the end of the function.
    const Regroupement regroupement(*this);
    if (niveaux) {
        mettre_a_jour_affichage_niveaux();
    } else {
        mettre_a_jour_enseignants();
    }
    // Destroys the old rows and builds new ones from the main data and the preferences file. The
    // loop below then overwrites those values with the snapshot, so what the user typed wins.
    creer_tableau();

    // What was typed goes back through the fields, so the checks and the
    // block assistance run as if typed: HP before the blocks, the first
    // block before the second.
    auto nouveau_nom = [&](const std::string& niveau) {
        // With {"5e" -> "5eA"}, "5e" gives "5eA" and "4e" gives "4e", so a snapshot keyed by old
        // names can be matched to the new rows.
        auto it = renommages.find(niveau);
        return it == renommages.end() ? niveau : it->second;
    };
    // Walking the edited list drops the snapshot of a removed teacher. A teacher just added has no
    // snapshot and keeps the values creer_tableau gave the row.
    for (const std::string& nom : copie_.enseignants_liste) {
        SaisieEnseignant* s = vars.trouver(nom);
        auto ancien = releve.find(nom);
        if (s == nullptr || ancien == releve.end()) continue;
        const SaisiesLigne& l = ancien->second;
        s->hp.ecrire(l.hp);
        s->hsa.ecrire(l.hsa);
        s->bloc1.ecrire(l.bloc1);
        s->bloc2.ecrire(l.bloc2);
        s->nb_niveaux_max.ecrire(l.nb_niveaux_max);
        for (const auto& [niveau, valeurs] : l.niveaux) {
            // A deleted level has no cell in the new row, so its typed maximum and tick are
            // dropped here.
            if (SaisieNiveau* saisie = s->niveaux.trouver(nouveau_nom(niveau))) {
                saisie->max.ecrire(valeurs.first);
                saisie->fixe.ecrire(valeurs.second);
            }
        }
        // A wish for a level that went goes with it; a renamed one follows its level.
        std::string souhait = l.niveau_souhait;
        if (!souhait.empty()) {
            const std::string suivi = nouveau_nom(souhait);
            // Three cases, by the levels the old row had. With "5e" renamed to "5eA", a wish for
            // "5e" becomes "5eA"; with "5e" deleted, it is emptied; a wish that matched no level
            // before the edit was not broken by it and stays as typed.
            const bool connu = l.niveaux.contains(souhait);
            souhait = !connu || s->niveaux.contient(suivi) ? suivi : std::string();
        }
        s->niveau_souhait.ecrire(souhait);
    }
    // Since regroupement is still alive, this call just marks the check as due; the check itself
    // runs once the last grouping ends.
    afficher_compatibilite();
}

// The form calls valider with the texts of its fields in the order of f.champs. A refusal shows
// one message and returns false before copie_ is touched, so a rejected entry leaves no trace.
void ModeleContraintes::ajouter_niveau() {
    Formulaire f;
    f.titre = "Ajouter un niveau";
    f.largeur = 400;
    f.hauteur = 250;
    f.champs = {{"Nom du niveau :", "", 15, {}}, {"Heures :", "4.0", 10, {}}, {"Groupes :", "0", 10, {}}};
    f.bouton = "✅ Ajouter";
    // Set by valider on success and read once the form has returned, so a form closed without
    // adding anything shows no success message.
    std::optional<std::string> ajoute;
    f.valider = [&](const std::vector<std::string>& textes) {
        const std::string nom = texte_sans_blancs(textes.at(0));
        if (nom.empty()) {
            dialogues_.erreur("Erreur", "Veuillez entrer un nom");
            return false;
        }
        // The lookup uses the trimmed name, so " 6e " is refused when "6e" exists.
        if (copie_.niveau(nom) != nullptr) {
            dialogues_.erreur("Erreur", "Le niveau '" + nom + "' existe déjà");
            return false;
        }
        auto valeurs = lire_heures_groupes(textes.at(1), textes.at(2));
        if (const std::string* erreur = std::get_if<std::string>(&valeurs)) {
            dialogues_.erreur("Erreur", *erreur);
            return false;
        }
        const HeuresGroupes& v = std::get<HeuresGroupes>(valeurs);
        // Must come before the refresh, which destroys the rows being read.
        const auto releve = relever_saisies();
        // The form does not ask for the maximum per teacher; a new level starts with the default
        // and modifier_niveau can change it.
        copie_.niveaux_data_liste.push_back(
            Niveau::creer(nom, Nombre::decimal(v.heures), v.groupes, MAX_PAR_ENSEIGNANT_DEFAUT));
        rafraichir_apres_edition(true, releve);
        ajoute = nom;
        return true;
    };
    dialogues_.formulaire(f);
    if (ajoute) dialogues_.information("Info", "Niveau '" + *ajoute + "' ajouté avec succès");
}

// The four texts stand in the order of fields 1 to 4 of modifier_niveau's form, which copies them
// in by position; a change of order here must be made there too. An unknown name gives no value.
std::optional<std::vector<std::string>> ModeleContraintes::charger_niveau(const std::string& nom) const {
    const Niveau* n = copie_.niveau(nom);
    if (n == nullptr) return std::nullopt;
    return std::vector<std::string>{n->nom(), forme_simple(n->heures()), forme_simple(n->groupes()),
                                    std::to_string(n->max_par_enseignant())};
}

void ModeleContraintes::modifier_niveau() {
    if (copie_.niveaux_data_liste.empty()) {
        dialogues_.erreur("Erreur", "Aucun niveau à modifier");
        return;
    }
    Formulaire f;
    f.titre = "Modifier un niveau";
    f.largeur = 400;
    f.hauteur = 350;
    const std::vector<std::string> noms = copie_.niveaux_liste();
    const std::string& premier = noms.front();
    // Four empty texts stand in if the level is not found, so textes[0] to textes[3] exist in
    // either case.
    const std::vector<std::string> textes = charger_niveau(premier).value_or(std::vector<std::string>(4));
    f.champs = {{"Niveau à modifier :", premier, 12, noms},
                {"Nouveau nom :", textes[0], 15, {}},
                {"Nouvelles heures :", textes[1], 10, {}},
                {"Groupes :", textes[2], 10, {}},
                {"Max par enseignant :", textes[3], 10, {}}};
    f.bouton = "✅ Enregistrer";
    // Choosing a level reloads fields 1 to 4 and keeps the choice in field 0. A single field has a
    // list here, so the index of the changed field can be ignored, unlike in ponderer_niveau.
    f.sur_choix = [this](const std::vector<std::string>& actuels, std::size_t) {
        std::vector<std::string> nouveaux = actuels;
        if (auto valeurs = charger_niveau(actuels.at(0)))
            std::copy(valeurs->begin(), valeurs->end(), nouveaux.begin() + 1);
        return nouveaux;
    };
    bool modifie = false;
    f.valider = [&](const std::vector<std::string>& t) {
        const std::string ancien = t.at(0);
        const std::string nom = texte_sans_blancs(t.at(1));
        if (nom.empty()) {
            dialogues_.erreur("Erreur", "Veuillez entrer un nom");
            return false;
        }
        // The level's own name has to pass, or changing just its hours would be refused as a
        // duplicate of itself.
        if (nom != ancien && copie_.niveau(nom) != nullptr) {
            dialogues_.erreur("Erreur", "Le niveau '" + nom + "' existe déjà");
            return false;
        }
        auto valeurs = lire_heures_groupes(t.at(2), t.at(3));
        if (const std::string* erreur = std::get_if<std::string>(&valeurs)) {
            dialogues_.erreur("Erreur", *erreur);
            return false;
        }
        // A blank field means the default maximum, not the one the level had before.
        std::int64_t max = MAX_PAR_ENSEIGNANT_DEFAUT;
        if (!vue_sans_blancs(t.at(4)).empty()) {
            auto lu = lire_entier(t.at(4));
            if (!lu) {
                dialogues_.erreur("Erreur", NOMBRES_INVALIDES);
                return false;
            }
            if (*lu < 1) {
                dialogues_.erreur("Erreur", "Le max doit être >= 1");
                return false;
            }
            max = *lu;
        }
        Niveau* niveau = copie_.niveau(ancien);
        if (niveau == nullptr) return false;
        const HeuresGroupes& v = std::get<HeuresGroupes>(valeurs);
        const auto releve = relever_saisies();
        niveau->modifier(nom, Nombre::decimal(v.heures), v.groupes, max);
        std::map<std::string, std::string> renommages;
        // Criteria refer to levels by name and must follow the rename. The same pair lets
        // rafraichir_apres_edition carry the typed cells and wishes over to the new name.
        if (nom != ancien) {
            renommages[ancien] = nom;
            copie_.criteres.renommer_niveau(ancien, nom);
        }
        rafraichir_apres_edition(true, releve, renommages);
        modifie = true;
        return true;
    };
    dialogues_.formulaire(f);
    if (modifie) dialogues_.information("Info", "Niveau modifié avec succès");
}

namespace {

// These constants serve as the choices offered, the text loaded for a level and the value compared
// on saving, so the three must go on sharing them.
inline constexpr const char* PLAFOND_NON = "non";
inline constexpr const char* PLAFOND_OUI = "oui";

// Two texts in the order of fields 1 and 2 of the weighting form; a level without weighting gives
// an empty text and "non".
std::vector<std::string> textes_ponderation(const Niveau& n) {
    const auto& p = n.ponderation();
    return {p ? forme_simple(p->coefficient) : std::string(), p && p->plafonnee ? PLAFOND_OUI : PLAFOND_NON};
}

// Empty text: no coefficient; else a number > 0, or the message to show.
std::variant<std::optional<Nombre>, std::string> lire_coefficient(const std::string& texte) {
    // The empty optional is a success, not an error: on saving it removes the coefficient.
    if (vue_sans_blancs(texte).empty()) return std::optional<Nombre>();
    const auto k = lire_decimal(texte);
    if (!k || !std::isfinite(*k)) return std::string(NOMBRES_INVALIDES);
    if (!(*k > 0.0)) return std::string("Le coefficient doit être > 0");
    return std::optional<Nombre>(Nombre::decimal(*k));
}

}  // namespace

// One form edits two scopes: fields 0 to 2 concern the chosen level, field 3 a coefficient kept
// once for the whole working copy.
void ModeleContraintes::ponderer_niveau() {
    if (copie_.niveaux_data_liste.empty()) {
        dialogues_.erreur("Erreur", "Aucun niveau à pondérer");
        return;
    }
    Formulaire f;
    f.titre = "Pondération des heures";
    f.largeur = 460;
    f.hauteur = 300;
    const std::vector<std::string> noms = copie_.niveaux_liste();
    const std::vector<std::string> textes = textes_ponderation(copie_.niveaux_data_liste.front());
    f.champs = {{"Niveau :", noms.front(), 12, noms},
                {"Coefficient (vide : aucun) :", textes[0], 10, {}},
                {"Plafond 1re/Terminale (10 h) :", textes[1], 6, {PLAFOND_NON, PLAFOND_OUI}},
                {"Coefficient REP+ de l'établissement :",
                 copie_.coefficient_rep_plus ? forme_simple(*copie_.coefficient_rep_plus) : std::string(),
                 10,
                 {}}};
    f.bouton = "✅ Enregistrer";
    f.sur_choix = [this](const std::vector<std::string>& actuels, std::size_t i) {
        std::vector<std::string> nouveaux = actuels;
        // The cap field has a list as well, so the index is tested: without i == 0, picking "oui"
        // would reload the level's stored texts over the coefficient just typed. Field 3 is left
        // as it is, since it does not depend on the level.
        if (const Niveau* n = copie_.niveau(actuels.at(0)); i == 0 && n != nullptr) {
            const std::vector<std::string> t = textes_ponderation(*n);
            std::copy(t.begin(), t.end(), nouveaux.begin() + 1);
        }
        return nouveaux;
    };
    bool modifie = false;
    f.valider = [&](const std::vector<std::string>& t) {
        const auto coefficient = lire_coefficient(t.at(1));
        const auto rep_plus = lire_coefficient(t.at(3));
        // Both texts are judged before anything is written, so a bad establishment coefficient
        // also keeps the level's weighting from changing.
        for (const auto* lu : {&coefficient, &rep_plus})
            if (const std::string* erreur = std::get_if<std::string>(lu)) {
                dialogues_.erreur("Erreur", *erreur);
                return false;
            }
        Niveau* niveau = copie_.niveau(t.at(0));
        if (niveau == nullptr) return false;
        const auto& k = std::get<std::optional<Nombre>>(coefficient);
        const auto releve = relever_saisies();
        // The cap exists only together with a coefficient: an empty coefficient with "oui" stores
        // no weighting, and the form shows "non" next time.
        niveau->definir_ponderation(k ? std::optional<PonderationNiveau>({*k, t.at(2) == PLAFOND_OUI}) : std::nullopt);
        copie_.coefficient_rep_plus = std::get<std::optional<Nombre>>(rep_plus);
        rafraichir_apres_edition(true, releve);
        modifie = true;
        return true;
    };
    dialogues_.formulaire(f);
    if (modifie) dialogues_.information("Info", "Pondération enregistrée");
}

void ModeleContraintes::supprimer_niveau() {
    if (!niveau_a_supprimer) {
        dialogues_.erreur("Erreur", "Veuillez sélectionner un niveau");
        return;
    }
    // Without any level creer_tableau builds no rows, so there would be nowhere to put the typed
    // values back.
    if (copie_.niveaux_data_liste.size() <= 1) {
        dialogues_.erreur("Erreur", "Il doit rester au moins un niveau");
        return;
    }
    const std::string nom = *niveau_a_supprimer;
    if (!dialogues_.question("Confirmation", "Supprimer le niveau '" + nom + "' ?")) return;
    const auto releve = relever_saisies();
    std::erase_if(copie_.niveaux_data_liste, [&](const Niveau& n) { return n.nom() == nom; });
    rafraichir_apres_edition(true, releve);
}

void ModeleContraintes::ajouter_enseignant() {
    auto reponse = dialogues_.saisir_texte("Ajouter un enseignant", "Nom du nouvel enseignant :", "");
    // A cancelled or empty answer ends quietly, whereas blanks alone get a message below.
    if (!reponse || reponse->empty()) return;
    // Surrounding blanks stay part of the name; blanks alone are no name.
    const std::string nom = *reponse;
    if (est_blanc(nom)) {
        dialogues_.erreur("Erreur", "Veuillez entrer un nom");
        return;
    }
    if (copie_.contient_enseignant(nom)) {
        dialogues_.erreur("Erreur", "L'enseignant '" + nom + "' existe déjà");
        return;
    }
    const auto releve = relever_saisies();
    copie_.enseignants_liste.push_back(nom);
    // The main window's list changes at once along with the copy; a level added in this window
    // goes into copie_ alone at that moment.
    principal_.enseignants_liste.push_back(nom);
    rafraichir_apres_edition(false, releve);
    dialogues_.information("Info", "Enseignant '" + nom + "' ajouté");
}

void ModeleContraintes::supprimer_enseignant() {
    if (!enseignant_a_supprimer) {
        dialogues_.erreur("Erreur", "Veuillez sélectionner un enseignant");
        return;
    }
    if (copie_.enseignants_liste.size() <= 1) {
        dialogues_.erreur("Erreur", "Il doit rester au moins un enseignant");
        return;
    }
    // A copy is needed: the refresh sets enseignant_a_supprimer to the first remaining name before
    // the closing message uses this one.
    const std::string nom = *enseignant_a_supprimer;
    if (!dialogues_.question("Confirmation", "Supprimer l'enseignant '" + nom + "' ?")) return;
    const auto releve = relever_saisies();
    std::erase(copie_.enseignants_liste, nom);
    auto& liste = principal_.enseignants_liste;
    // The main list may not hold the name, and erasing at end() is undefined.
    if (auto it = std::find(liste.begin(), liste.end(), nom); it != liste.end()) liste.erase(it);
    rafraichir_apres_edition(false, releve);
    dialogues_.information("Info", "Enseignant '" + nom + "' supprimé");
}

}  // namespace orvanel
