// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/controles_saisie.h"

#include "moteur/nombres.h"

namespace orvanel {

namespace {

// Empty text counts 0 in the totals.
std::optional<double> heures_ou_zero(const Champ& champ) {
    if (vue_sans_blancs(champ.valeur()).empty()) return 0.0;
    return lire_decimal(champ.valeur());
}

}  // namespace

double calculer_total_heures_niveaux(const CopieDeTravail& copie) {
    double total = 0.0;
    for (const Niveau& n : copie.niveaux_data_liste) total += n.heures().valeur() * static_cast<double>(n.groupes());
    return total;
}

std::pair<double, double> calculer_total_hp_enseignants(const CopieDeTravail& copie, const Grille& grille) {
    double hp_total = 0.0;
    double hsa_total = 0.0;
    for (const std::string& nom : copie.enseignants_liste) {
        const SaisieEnseignant* s = grille.trouver(nom);
        if (s == nullptr) continue;
        auto hp = heures_ou_zero(s->hp);
        if (!hp) continue;
        hp_total += *hp;
        auto hsa = heures_ou_zero(s->hsa);
        if (!hsa) continue;
        hsa_total += *hsa;
    }
    return {hp_total, hsa_total};
}

BilanHeures bilan_total_heures(const CopieDeTravail& copie, const Grille& grille) {
    const double t = calculer_total_heures_niveaux(copie);
    const auto [h, s] = calculer_total_hp_enseignants(copie, grille);
    const double m = h + s;
    const std::string chiffres =
        "Total heures : " + une_decimale(t) + "h (HP: " + une_decimale(h) + "h, max: " + une_decimale(m) + "h)";
    if (heures_egales(h, 0.0) && heures_egales(m, 0.0)) return {"Total heures : en attente", std::nullopt};
    if (!heures_au_plus(h, t))
        return {"⚠️ " + chiffres + " → Manque " + une_decimale(h - t) + "h", CouleurTotal::orange};
    if (!heures_au_plus(t, m))
        return {"❌ " + chiffres + " → Dépassement de " + une_decimale(t - m) + "h", CouleurTotal::rouge};
    return {"✅ " + chiffres, CouleurTotal::vert};
}

bool compatibilite_globale(const CopieDeTravail& copie, const Grille& grille) {
    const double t = calculer_total_heures_niveaux(copie);
    const auto [h, s] = calculer_total_hp_enseignants(copie, grille);
    const double m = h + s;
    if (heures_egales(h, 0.0) && heures_egales(m, 0.0)) return false;
    return heures_au_plus(h, t) && heures_au_plus(t, m);
}

std::vector<std::pair<std::string, ResultatCompatibilite>> verifier_compatibilite_heures(const CopieDeTravail& copie,
                                                                                         const Grille& grille) {
    std::vector<std::pair<std::string, ResultatCompatibilite>> resultats;
    for (const std::string& nom : copie.enseignants_liste) {
        const SaisieEnseignant* s = grille.trouver(nom);
        if (s == nullptr) continue;
        double total = 0.0;
        for (const Niveau& niveau : copie.niveaux_data_liste) {
            const SaisieNiveau* saisie = s->niveaux.trouver(niveau.nom());
            if (saisie == nullptr) continue;
            auto max = lire_entier(saisie->max.valeur());
            if (!max) continue;
            total += static_cast<double>(*max) * niveau.heures().valeur();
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

std::string resume_compatibilite(const CopieDeTravail& copie, const Grille& grille) {
    std::string ligne;
    for (const auto& [nom, r] : verifier_compatibilite_heures(copie, grille)) {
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
    return ligne.empty() ? std::string("Prêt") : ligne;
}

std::optional<std::string> bloc2_calcule(const SaisieEnseignant& ligne) {
    auto hp = lire_decimal(ligne.hp.valeur());
    auto bloc1 = lire_decimal(ligne.bloc1.valeur());
    if (!hp || !bloc1) return std::nullopt;
    const double bloc2 = *hp - *bloc1;
    return heures_au_plus(bloc2, 0.0) ? std::string() : une_decimale(bloc2);
}

std::optional<std::string> bloc2_marque(const SaisieEnseignant& ligne) {
    auto hp = lire_decimal(ligne.hp.valeur());
    auto bloc1 = lire_decimal(ligne.bloc1.valeur());
    auto bloc2 = lire_decimal(ligne.bloc2.valeur());
    if (!hp || !bloc1 || !bloc2 || heures_proches(*bloc1 + *bloc2, *hp)) return std::nullopt;
    // The mark makes the text unparsable, which ends the cascade it starts.
    return une_decimale(*bloc2) + " ⚠️";
}

}  // namespace orvanel
