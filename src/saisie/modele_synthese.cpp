// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/modele_synthese.h"

#include <algorithm>
#include <utility>

#include "export/proposition.h"
#include "export/synthese.h"
#include "saisie/modele_resultats.h"

namespace orvanel {

CalculSynthese calculer_synthese(const ListeSolutions& tout, std::vector<Epingle> epingles, SuiviRecherche* suivi) {
    CalculSynthese calcul;
    // Without counting tables there is nothing to narrow or sum up.
    if (!tout.synthese_disponible()) {
        calcul.solutions = tout;
        return calcul;
    }
    calcul.solutions = epingles.empty() ? tout : tout.epingler(epingles, suivi);
    calcul.synthese = calcul.solutions.synthese(suivi);
    calcul.epingles = std::move(epingles);
    return calcul;
}

ModeleSynthese::ModeleSynthese(ListeSolutions solutions, ContraintesUtilisateur contraintes)
    : tout_(std::move(solutions)), contraintes_(std::move(contraintes)) {
    installer(calculer_synthese(tout_, {}));
    hsa_inevitables_ = lignes_hsa_inevitables(synthese_);
}

ModeleSynthese::ModeleSynthese(ListeSolutions solutions, ContraintesUtilisateur contraintes,
                               CalculSynthese sans_epingle)
    : tout_(std::move(solutions)), contraintes_(std::move(contraintes)) {
    installer(std::move(sans_epingle));
    // The regulatory question is about every solution: the first overview has no pin.
    if (epingles_.empty()) hsa_inevitables_ = lignes_hsa_inevitables(synthese_);
}

void ModeleSynthese::installer(CalculSynthese calcul) {
    epingles_ = std::move(calcul.epingles);
    solutions_ = std::move(calcul.solutions);
    synthese_ = std::move(calcul.synthese);
}

ContraintesUtilisateur ModeleSynthese::contraintes() const { return appliquer_epingles(contraintes_, epingles_); }

std::string ModeleSynthese::entete(const std::string& etablissement, const std::string& matiere) const {
    if (epingles_.empty()) return texte_entete_resultats(etablissement, matiere, tout_);
    std::string texte;
    if (!etablissement.empty()) texte += etablissement + " - ";
    if (!matiere.empty()) texte += matiere + " - ";
    return texte + nombre_lisible(solutions_.taille()) + " solution(s) sur " + nombre_lisible(tout_.taille());
}

CelluleSynthese ModeleSynthese::cellule(const std::string& enseignant, std::size_t niveau) const {
    CelluleSynthese c;
    const MargesEnseignant* m = synthese_.enseignant(enseignant);
    if (m == nullptr || niveau >= synthese_.niveaux.size()) return c;
    c.texte = texte_cellule_niveau(*m, niveau, synthese_.total);
    c.forcee = m->valeur_forcee(niveau).has_value();
    c.ouverture = ouverture_cellule(*m, niveau, synthese_.total);
    c.epinglee = std::any_of(epingles_.begin(), epingles_.end(), [&](const Epingle& e) {
        return e.enseignant == enseignant && e.niveau == synthese_.niveaux[niveau];
    });
    if (!c.forcee)
        for (std::size_t k = 0; k < m->par_niveau[niveau].size(); ++k)
            if (m->par_niveau[niveau][k] != 0) c.valeurs.push_back(static_cast<std::int64_t>(k));
    return c;
}

std::string ModeleSynthese::heures(const std::string& enseignant) const {
    const MargesEnseignant* m = synthese_.enseignant(enseignant);
    return m == nullptr ? "" : texte_heures(*m) + texte_service(*m, synthese_.niveaux, RegleService(jeu()));
}

std::string ModeleSynthese::texte_epingle(const Epingle& epingle) {
    return epingle.enseignant + " : " + epingle.niveau + " = " + std::to_string(epingle.groupes);
}

std::optional<std::vector<Epingle>> ModeleSynthese::epingles_avec(const std::string& enseignant, std::size_t niveau,
                                                                  std::int64_t k) const {
    const CelluleSynthese c = cellule(enseignant, niveau);
    if (std::find(c.valeurs.begin(), c.valeurs.end(), k) == c.valeurs.end()) return std::nullopt;
    std::vector<Epingle> epingles = epingles_;
    epingles.push_back({enseignant, synthese_.niveaux[niveau], k});
    return epingles;
}

std::optional<std::vector<Epingle>> ModeleSynthese::epingles_sans(std::size_t i) const {
    if (i >= epingles_.size()) return std::nullopt;
    std::vector<Epingle> epingles = epingles_;
    epingles.erase(epingles.begin() + static_cast<std::ptrdiff_t>(i));
    return epingles;
}

// Worked out aside before anything changes, so that a failure leaves the model as it was.
bool ModeleSynthese::epingler(const std::string& enseignant, std::size_t niveau, std::int64_t k) {
    std::optional<std::vector<Epingle>> epingles = epingles_avec(enseignant, niveau, k);
    if (!epingles) return false;
    installer(calculer_synthese(tout_, std::move(*epingles)));
    return true;
}

void ModeleSynthese::retirer(std::size_t i) {
    if (std::optional<std::vector<Epingle>> epingles = epingles_sans(i))
        installer(calculer_synthese(tout_, std::move(*epingles)));
}

}  // namespace orvanel
