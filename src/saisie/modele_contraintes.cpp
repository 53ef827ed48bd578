#include "saisie/modele_contraintes.h"

#include <exception>
#include <system_error>

#include "moteur/nombres.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {

namespace {

// A value read from the file as the entry shows it: a text as stored, a
// number in plain number form.
std::string texte_de(const nlohmann::ordered_json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_float()) return forme_simple(v.get<double>());
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer()) return forme_simple(v.get<std::int64_t>());
    return v.dump();
}

// A member of a level record, the default when it is missing or not a number.
double membre_numerique(const Niveau& n, const char* membre, double defaut) {
    auto it = n.objet.find(membre);
    return it != n.objet.end() && it->is_number() ? it->get<double>() : defaut;
}

// Empty text counts 0 in the totals.
std::optional<double> heures_ou_zero(const Champ& champ) {
    if (vue_sans_blancs(champ.valeur()).empty()) return 0.0;
    return lire_decimal(champ.valeur());
}

std::string texte_compte(std::size_t n) { return "(" + std::to_string(n) + " enseignants)"; }

}  // namespace

ModeleContraintes::ModeleContraintes(ModelePrincipal& principal, Dialogues& dialogues)
    : principal_(principal), dialogues_(dialogues) {
    fichier_preferences = principal_.fichier_preferences;
    recharger_donnees();
    var_etablissement.ecrire(principal_.etablissement);
    var_matiere.ecrire(principal_.matiere);
    var_nb_max_niveaux.ecrire(std::to_string(nb_niveaux_max_effectif));
    mettre_a_jour_label_fichier();
    mettre_a_jour_affichage_niveaux();
    // The removal lists start with nothing chosen; later refreshes choose the first name.
    niveau_a_supprimer.reset();
    texte_nb_enseignants_ = texte_compte(enseignants_liste.size());
    creer_tableau();
    mettre_a_jour_total_heures();
    verifier_compatibilite_globale();
    charger_valeurs_depuis_moteur();
}

std::string ModeleContraintes::entete_max(const std::string& niveau) const {
    auto it = niveaux_dict.find(niveau);
    const std::int64_t m = it == niveaux_dict.end() ? 3 : it->second.max_par_enseignant();
    return "(max " + std::to_string(m) + ")";
}

void ModeleContraintes::definir_statut(std::string texte) {
    statut_ = std::move(texte);
    notifier_etat();
}

void ModeleContraintes::notifier_etat() {
    if (sur_etat) sur_etat();
}

void ModeleContraintes::recharger_donnees() {
    const JeuDeDonnees& d = jeu();
    enseignants_liste = d.enseignants;
    niveaux_liste = d.niveaux;
    niveaux_data_liste = d.niveaux_data;
    reconstruire_niveaux_dict();
    nb_niveaux_max_effectif = d.nb_niveaux_max_effectif;
}

void ModeleContraintes::reconstruire_niveaux_dict() {
    niveaux_dict.clear();
    for (const Niveau& n : niveaux_data_liste) niveaux_dict.insert_or_assign(n.nom(), n);
}

void ModeleContraintes::mettre_a_jour_label_fichier() {
    texte_fichier_ =
        fichier_preferences ? "📁 " + fichier_preferences->filename().string() : std::string("(aucun fichier chargé)");
    notifier_etat();
}

void ModeleContraintes::mettre_a_jour_affichage_niveaux() {
    if (niveaux_data_liste.empty()) {
        texte_niveaux_ = "(aucun niveau défini)";
        notifier_etat();
        return;
    }
    std::string ligne;
    std::vector<std::string> noms;
    for (const Niveau& n : niveaux_data_liste) {
        const auto groupes = n.objet.contains("groupes") ? n.groupes() : 0;
        if (!ligne.empty()) ligne += " | ";
        ligne += n.nom() + " (" + forme_simple(n.heures()) + "h, " + forme_simple(groupes) + " groupes)";
        noms.push_back(n.nom());
    }
    texte_niveaux_ = std::move(ligne);
    niveaux_liste = std::move(noms);
    niveau_a_supprimer = niveaux_liste.front();
    notifier_etat();
}

void ModeleContraintes::mettre_a_jour_enseignants() {
    texte_nb_enseignants_ = texte_compte(enseignants_liste.size());
    enseignant_a_supprimer =
        enseignants_liste.empty() ? std::nullopt : std::optional<std::string>(enseignants_liste.front());
    notifier_etat();
}

void ModeleContraintes::creer_tableau() {
    vars.clear();
    tableau_vide_ = niveaux_data_liste.empty();
    if (tableau_vide_) {
        if (sur_tableau) sur_tableau();
        return;
    }
    const JeuDeDonnees& d = jeu();
    for (const std::string& nom : enseignants_liste) {
        SaisieEnseignant& s = vars.ajouter(nom);
        const Enseignant* e = d.enseignant(nom);
        s.hp.ecrire(e ? forme_simple(e->horaire.hp) : forme_simple(static_cast<std::int64_t>(HP_DEFAUT)));
        s.hsa.ecrire(e ? forme_simple(e->horaire.hsa) : "0");
        if (e && e->contrainte_repartition) {
            const std::vector<Nombre>& blocs = *e->contrainte_repartition;
            if (!blocs.empty()) s.bloc1.ecrire(forme_simple(blocs[0]));
            if (blocs.size() > 1) s.bloc2.ecrire(forme_simple(blocs[1]));
        }
        for (const std::string& niveau : niveaux_liste) s.niveaux.ajouter(niveau);
        s.nb_niveaux_max.ecrire(std::to_string(nb_niveaux_max_effectif));

        // Attached after the initial texts, so building the row checks nothing.
        auto verifier = [this] { afficher_compatibilite(); };
        trace_var(s.hp, verifier);
        trace_var(s.hsa, verifier);
        trace_var(s.bloc1, [this, nom] { calculer_bloc2(nom); });
        trace_var(s.bloc2, [this, nom] { verifier_blocs(nom); });
        for (const auto& [niveau, saisie] : s.niveaux) {
            trace_var(saisie->max, verifier);
            trace_var(saisie->fixe, verifier);
        }
    }
    if (sur_tableau) sur_tableau();
    afficher_compatibilite();
    charger_valeurs_depuis_moteur();
}

void ModeleContraintes::charger_valeurs_depuis_moteur() {
    if (vars.empty()) return;

    // The file only adds the per-level entries, the cap and the wish; one
    // that cannot be read adds nothing, silently.
    Preferences fichier;
    if (fichier_preferences) {
        std::error_code ec;
        if (std::filesystem::exists(*fichier_preferences, ec)) {
            try {
                fichier = lire_preferences(*fichier_preferences);
            } catch (const std::exception&) {
                fichier = Preferences();
            }
        }
    }
    const Preferences* entrees = nullptr;
    if (fichier.is_object() && !fichier.empty()) {
        auto it = fichier.find("enseignants");
        if (it != fichier.end() && it->is_object()) entrees = &*it;
    }

    for (const std::string& nom : enseignants_liste) {
        SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;

        if (const Enseignant* e = jeu().enseignant(nom)) {
            s->hp.ecrire(forme_simple(e->horaire.hp));
            s->hsa.ecrire(forme_simple(e->horaire.hsa));
            if (e->contrainte_repartition && !e->contrainte_repartition->empty()) {
                const std::vector<Nombre> blocs = *e->contrainte_repartition;
                // bloc1 first: its write recomputes bloc2, which the stored value then replaces and checks.
                s->bloc1.ecrire(forme_simple(blocs[0]));
                if (blocs.size() > 1) s->bloc2.ecrire(forme_simple(blocs[1]));
            }
        }

        if (entrees == nullptr) continue;
        auto it = entrees->find(nom);
        if (it == entrees->end() || !it->is_object()) continue;
        const Preferences& entree = *it;
        if (auto v = entree.find("nb_niveaux_max"); v != entree.end()) s->nb_niveaux_max.ecrire(texte_de(*v));
        if (auto v = entree.find("niveau_souhait"); v != entree.end()) s->niveau_souhait.ecrire(texte_de(*v));
        auto niveaux = entree.find("niveaux");
        if (niveaux == entree.end() || !niveaux->is_object()) continue;
        for (const std::string& niveau : niveaux_liste) {
            auto stocke = niveaux->find(niveau);
            SaisieNiveau* saisie = s->niveaux.trouver(niveau);
            if (stocke == niveaux->end() || saisie == nullptr || !stocke->is_object()) continue;
            auto max = stocke->find("max");
            saisie->max.ecrire(max == stocke->end() ? std::string() : texte_de(*max));
            auto fixe = stocke->find("fixe");
            saisie->fixe.ecrire(fixe != stocke->end() && fixe->is_boolean() && fixe->get<bool>());
        }
    }
}

double ModeleContraintes::calculer_total_heures_niveaux() const {
    double total = 0.0;
    for (const Niveau& n : niveaux_data_liste)
        total += membre_numerique(n, "heures", 0.0) * membre_numerique(n, "groupes", 0.0);
    return total;
}

std::pair<double, double> ModeleContraintes::calculer_total_hp_enseignants() const {
    double hp_total = 0.0;
    double hsa_total = 0.0;
    for (const std::string& nom : enseignants_liste) {
        const SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;
        // An unparsable HP leaves out the teacher's HSA as well.
        auto hp = heures_ou_zero(s->hp);
        if (!hp) continue;
        hp_total += *hp;
        auto hsa = heures_ou_zero(s->hsa);
        if (!hsa) continue;
        hsa_total += *hsa;
    }
    return {hp_total, hsa_total};
}

void ModeleContraintes::mettre_a_jour_total_heures() {
    const double t = calculer_total_heures_niveaux();
    const auto [h, s] = calculer_total_hp_enseignants();
    const double m = h + s;
    const std::string chiffres =
        "Total heures : " + une_decimale(t) + "h (HP: " + une_decimale(h) + "h, max: " + une_decimale(m) + "h)";
    if (heures_egales(h, 0.0) && heures_egales(m, 0.0)) {
        texte_total_ = "Total heures : en attente";
    } else if (!heures_au_plus(h, t)) {
        texte_total_ = "⚠️ " + chiffres + " → Manque " + une_decimale(h - t) + "h";
        couleur_total_ = CouleurTotal::orange;
    } else if (!heures_au_plus(t, m)) {
        texte_total_ = "❌ " + chiffres + " → Dépassement de " + une_decimale(t - m) + "h";
        couleur_total_ = CouleurTotal::rouge;
    } else {
        texte_total_ = "✅ " + chiffres;
        couleur_total_ = CouleurTotal::vert;
    }
    notifier_etat();
}

void ModeleContraintes::verifier_compatibilite_globale() {
    const double t = calculer_total_heures_niveaux();
    const auto [h, s] = calculer_total_hp_enseignants();
    const double m = h + s;
    if (heures_egales(h, 0.0) && heures_egales(m, 0.0))
        compatible_globale_ = false;
    else
        compatible_globale_ = heures_au_plus(h, t) && heures_au_plus(t, m);
    sauvegarde_active_ = compatible_globale_;
    notifier_etat();
}

std::vector<std::pair<std::string, ResultatCompatibilite>> ModeleContraintes::verifier_compatibilite_heures() const {
    std::vector<std::pair<std::string, ResultatCompatibilite>> resultats;
    for (const std::string& nom : enseignants_liste) {
        const SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;
        double total = 0.0;
        for (const std::string& niveau : niveaux_liste) {
            const SaisieNiveau* saisie = s->niveaux.trouver(niveau);
            if (saisie == nullptr) continue;
            auto max = lire_entier(saisie->max.valeur());
            if (!max) continue;
            auto it = niveaux_dict.find(niveau);
            const double heures = it == niveaux_dict.end() ? 4.0 : membre_numerique(it->second, "heures", 4.0);
            total += static_cast<double>(*max) * heures;
        }
        auto hp = lire_decimal(s->hp.valeur());
        auto hsa = lire_decimal(s->hsa.valeur());
        ResultatCompatibilite r;
        if (!hp || !hsa) {
            r = {true, 0.0, 0.0, "Erreur de saisie"};
        } else {
            const double service = *hp + *hsa;
            if (heures_egales(total, 0.0))
                r = {true, 0.0, service, "Non saisi"};
            else if (heures_au_plus(total, service))
                r = {true, total, service, "OK"};
            else
                r = {false, total, service, "Dépassement de " + une_decimale(total - service) + "h"};
        }
        resultats.emplace_back(nom, std::move(r));
    }
    return resultats;
}

void ModeleContraintes::afficher_compatibilite() {
    std::string ligne;
    for (const auto& [nom, r] : verifier_compatibilite_heures()) {
        const std::string heures = une_decimale(r.total) + "/" + une_decimale(r.max) + "h";
        std::string item;
        if (!r.compatible)
            item = nom + ": ❌ " + heures + " (" + r.message + ")";
        else if (!heures_au_plus(r.total, 0.0))
            item = nom + ": ✅ " + heures;
        else
            continue;
        if (!ligne.empty()) ligne += " | ";
        ligne += item;
    }
    definir_statut(ligne.empty() ? std::string("Prêt") : ligne);
    mettre_a_jour_total_heures();
    verifier_compatibilite_globale();
}

void ModeleContraintes::appliquer_nb_max_niveaux() {
    auto valeur = lire_entier(var_nb_max_niveaux.valeur());
    if (!valeur) {
        dialogues_.erreur("Erreur", "Veuillez entrer un nombre valide");
        return;
    }
    if (*valeur < 1) {
        dialogues_.erreur("Erreur", "Le nombre max de niveaux doit être >= 1");
        return;
    }
    nb_niveaux_max_effectif = *valeur;
    for (const auto& [nom, s] : vars) s->nb_niveaux_max.ecrire(std::to_string(*valeur));
    definir_statut("✅ Nombre max de niveaux mis à jour : " + std::to_string(*valeur));
    afficher_compatibilite();
}

void ModeleContraintes::calculer_bloc2(const std::string& enseignant) {
    SaisieEnseignant* s = vars.trouver(enseignant);
    if (s == nullptr) return;
    auto hp = lire_decimal(s->hp.valeur());
    auto bloc1 = lire_decimal(s->bloc1.valeur());
    if (!hp || !bloc1) return;
    const double bloc2 = *hp - *bloc1;
    s->bloc2.ecrire(heures_au_plus(bloc2, 0.0) ? std::string() : une_decimale(bloc2));
}

void ModeleContraintes::verifier_blocs(const std::string& enseignant) {
    SaisieEnseignant* s = vars.trouver(enseignant);
    if (s == nullptr) return;
    auto hp = lire_decimal(s->hp.valeur());
    auto bloc1 = lire_decimal(s->bloc1.valeur());
    auto bloc2 = lire_decimal(s->bloc2.valeur());
    if (!hp || !bloc1 || !bloc2) return;
    // The mark makes the text unparsable, which ends the cascade it starts.
    if (!heures_proches(*bloc1 + *bloc2, *hp)) s->bloc2.ecrire(une_decimale(*bloc2) + " ⚠️");
}

}  // namespace orvanel
