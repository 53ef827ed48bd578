#include "saisie/modele_synthese.h"

#include <algorithm>
#include <utility>

#include "export/synthese.h"
#include "saisie/modele_resultats.h"

namespace orvanel {

ModeleSynthese::ModeleSynthese(ListeSolutions solutions, ContraintesUtilisateur contraintes)
    : tout_(std::move(solutions)), contraintes_(std::move(contraintes)) {
    recalculer();
}

void ModeleSynthese::recalculer() {
    if (!disponible()) {
        solutions_ = tout_;
        return;
    }
    // Worked out aside, so that a failure leaves the model as it was.
    ListeSolutions solutions = epingles_.empty() ? tout_ : tout_.epingler(epingles_);
    Synthese synthese = solutions.synthese();
    solutions_ = std::move(solutions);
    synthese_ = std::move(synthese);
}

ContraintesUtilisateur ModeleSynthese::contraintes() const { return appliquer_epingles(contraintes_, epingles_); }

std::string ModeleSynthese::entete(const std::string& etablissement, const std::string& matiere) const {
    if (epingles_.empty()) return texte_entete_resultats(etablissement, matiere, tout_);
    std::string texte;
    if (!etablissement.empty()) texte += etablissement + " - ";
    if (!matiere.empty()) texte += matiere + " - ";
    return texte + solutions_.taille().get_str() + " solution(s) sur " + tout_.taille().get_str();
}

CelluleSynthese ModeleSynthese::cellule(const std::string& enseignant, std::size_t niveau) const {
    CelluleSynthese c;
    const MargesEnseignant* m = synthese_.enseignant(enseignant);
    if (m == nullptr || niveau >= synthese_.niveaux.size()) return c;
    c.texte = texte_cellule_niveau(*m, niveau, synthese_.total);
    c.forcee = m->valeur_forcee(niveau).has_value();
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
    return m == nullptr ? "" : texte_heures(*m);
}

std::string ModeleSynthese::texte_epingle(const Epingle& epingle) {
    return epingle.enseignant + " : " + epingle.niveau + " = " + std::to_string(epingle.groupes);
}

bool ModeleSynthese::epingler(const std::string& enseignant, std::size_t niveau, std::int64_t k) {
    const CelluleSynthese c = cellule(enseignant, niveau);
    if (std::find(c.valeurs.begin(), c.valeurs.end(), k) == c.valeurs.end()) return false;
    epingles_.push_back({enseignant, synthese_.niveaux[niveau], k});
    try {
        recalculer();
    } catch (...) {
        epingles_.pop_back();
        throw;
    }
    return true;
}

void ModeleSynthese::retirer(std::size_t i) {
    if (i >= epingles_.size()) return;
    const std::vector<Epingle> avant = epingles_;
    epingles_.erase(epingles_.begin() + static_cast<std::ptrdiff_t>(i));
    try {
        recalculer();
    } catch (...) {
        epingles_ = avant;
        throw;
    }
}

}  // namespace orvanel
