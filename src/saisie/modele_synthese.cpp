// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/modele_synthese.h"

#include <algorithm>
#include <map>
#include <utility>

#include "export/proposition.h"
#include "export/synthese.h"
#include "saisie/modele_resultats.h"

namespace orvanel {

// Works on its arguments alone and touches no model, so it can run aside and its result be handed
// to ModeleSynthese later.
CalculSynthese calculer_synthese(const ListeSolutions& tout, std::vector<Epingle> epingles, SuiviRecherche* suivi) {
    CalculSynthese calcul;
    // Without counting tables there is nothing to narrow or sum up.
    if (!tout.synthese_disponible()) {
        // The pins are not copied into the result: it describes the whole list, and keeping them
        // would announce a narrowing that did not take place.
        calcul.solutions = tout;
        return calcul;
    }
    // Narrowing starts from the full list with all the pins, not from an earlier narrowed list,
    // which is what lets a pin be removed.
    calcul.solutions = epingles.empty() ? tout : tout.epingler(epingles, suivi);
    calcul.synthese = calcul.solutions.synthese(suivi);
    // Moved last, since epingler reads the pins above.
    calcul.epingles = std::move(epingles);
    return calcul;
}

// Counts an overview by going through the solutions one by one, once per teacher, so the cost
// grows with teachers times solutions; it suits short lists such as a best class.
Synthese synthese_des(const std::vector<Solution>& solutions, const std::vector<std::string>& niveaux) {
    Synthese s;
    s.total = static_cast<unsigned long>(solutions.size());
    s.niveaux = niveaux;
    if (solutions.empty()) return s;
    // A solution's teachers come by name, as the list's overview keeps them.
    for (const auto& [nom, affectation] : solutions.front()) {
        MargesEnseignant m;
        m.nom = nom;
        // par_niveau[l][k] is the number of solutions giving this teacher k groups of level l:
        // counts of 2, 0 and 2 over three solutions give {1, 0, 2}.
        m.par_niveau.resize(niveaux.size());
        // Ordered maps, so the two lists assigned from them below come out sorted by hours and by
        // counts.
        std::map<double, mpz_class> heures;
        std::map<std::vector<std::int64_t>, mpz_class> affectations;
        for (const Solution& solution : solutions) {
            const auto it = solution.find(nom);
            static const Affectation aucune;
            const Affectation& a = it == solution.end() ? aucune : it->second;
            std::vector<std::int64_t> comptes;
            for (std::size_t l = 0; l < niveaux.size(); ++l) {
                const auto k = static_cast<std::size_t>(groupes_de(a, niveaux[l]));
                // Grown when a larger count appears; the new entries are mpz_class zeros, so the
                // increment below needs no other preparation.
                if (m.par_niveau[l].size() <= k) m.par_niveau[l].resize(k + 1);
                ++m.par_niveau[l][k];
                comptes.push_back(static_cast<std::int64_t>(k));
            }
            ++heures[total_heures(a)];
            const auto n = static_cast<std::size_t>(nb_niveaux_utilises(a));
            if (m.par_nb_niveaux.size() <= n) m.par_nb_niveaux.resize(n + 1);
            ++m.par_nb_niveaux[n];
            ++affectations[comptes];
        }
        m.par_heures.assign(heures.begin(), heures.end());
        m.par_affectation.assign(affectations.begin(), affectations.end());
        s.enseignants.push_back(std::move(m));
    }
    return s;
}

ModeleSynthese::ModeleSynthese(ListeSolutions solutions, ContraintesUtilisateur contraintes)
    : tout_(std::move(solutions)), contraintes_(std::move(contraintes)) {
    installer(calculer_synthese(tout_, {}));
    // Worked out here and not in installer, so later pins leave it about the whole list.
    hsa_inevitables_ = lignes_hsa_inevitables(synthese_);
}

ModeleSynthese::ModeleSynthese(ListeSolutions solutions, ContraintesUtilisateur contraintes,
                               CalculSynthese sans_epingle)
    : tout_(std::move(solutions)), contraintes_(std::move(contraintes)) {
    installer(std::move(sans_epingle));
    // The regulatory question is about every solution: the first overview has no pin.
    if (epingles_.empty()) hsa_inevitables_ = lignes_hsa_inevitables(synthese_);
}

// The pins, the list and its overview are replaced together, as they come from one calculation;
// changing one alone would make the cells and the header disagree. meilleures_ is dropped at the
// same time.
void ModeleSynthese::installer(CalculSynthese calcul) {
    epingles_ = std::move(calcul.epingles);
    solutions_ = std::move(calcul.solutions);
    synthese_ = std::move(calcul.synthese);
    meilleures_.reset();
}

// contraintes_ stays as first given and the pins are applied at each call, so a removed pin leaves
// no trace.
ContraintesUtilisateur ModeleSynthese::contraintes() const { return appliquer_epingles(contraintes_, epingles_); }

std::string ModeleSynthese::entete(const std::string& etablissement, const std::string& matiere) const {
    // Without pins the full list's own header is used, which can say that its count is not exact.
    // With pins the text gives both sizes, as in "12 solution(s) sur 642".
    if (epingles_.empty()) return texte_entete_resultats(etablissement, matiere, tout_);
    std::string texte;
    if (!etablissement.empty()) texte += etablissement + " - ";
    if (!matiere.empty()) texte += matiere + " - ";
    return texte + nombre_lisible(solutions_.taille()) + " solution(s) sur " + nombre_lisible(tout_.taille());
}

CelluleSynthese ModeleSynthese::cellule(const std::string& enseignant, std::size_t niveau) const {
    CelluleSynthese c;
    const MargesEnseignant* m = affichee().enseignant(enseignant);
    // An unknown teacher or level gives a default cell without values, which epingles_avec then
    // refuses.
    if (m == nullptr || niveau >= affichee().niveaux.size()) return c;
    c.texte = texte_cellule_niveau(*m, niveau, affichee().total);
    c.forcee = m->valeur_forcee(niveau).has_value();
    c.ouverture = ouverture_cellule(*m, niveau, affichee().total);
    c.epinglee = std::any_of(epingles_.begin(), epingles_.end(), [&](const Epingle& e) {
        return e.enseignant == enseignant && e.niveau == affichee().niveaux[niveau];
    });
    // Values are offered for pinning only where there is a choice: counts of {3, 0, 5} offer 0 and
    // 2, while a forced cell offers none.
    if (!c.forcee)
        for (std::size_t k = 0; k < m->par_niveau[niveau].size(); ++k)
            if (m->par_niveau[niveau][k] != 0) c.valeurs.push_back(static_cast<std::int64_t>(k));
    return c;
}

std::string ModeleSynthese::heures(const std::string& enseignant) const {
    const MargesEnseignant* m = affichee().enseignant(enseignant);
    // The weighting is read from jeu() at each call, where ModeleResultats keeps the one it was
    // built with.
    return m == nullptr ? "" : texte_heures(*m) + texte_service(*m, affichee().niveaux, RegleService(jeu()));
}

std::string ModeleSynthese::texte_epingle(const Epingle& epingle) {
    return epingle.enseignant + " : " + epingle.niveau + " = " + std::to_string(epingle.groupes);
}

std::optional<std::vector<Epingle>> ModeleSynthese::epingles_avec(const std::string& enseignant, std::size_t niveau,
                                                                  std::int64_t k) const {
    const CelluleSynthese c = cellule(enseignant, niveau);
    // Accepts just a value the cell offers, so a forced cell, an unknown one or a count found in
    // no solution gives no list.
    if (std::find(c.valeurs.begin(), c.valeurs.end(), k) == c.valeurs.end()) return std::nullopt;
    std::vector<Epingle> epingles = epingles_;
    epingles.push_back({enseignant, synthese_.niveaux[niveau], k});
    return epingles;
}

std::optional<std::vector<Epingle>> ModeleSynthese::epingles_sans(std::size_t i) const {
    // Checked before erase, which has undefined behaviour past the end. The other pins keep their
    // order, so the indexes after i drop by one.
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
    // An index out of range does nothing. The recount starts from tout_ because the narrowed list
    // no longer holds the solutions this pin had excluded.
    if (std::optional<std::vector<Epingle>> epingles = epingles_sans(i))
        installer(calculer_synthese(tout_, std::move(*epingles)));
}

}  // namespace orvanel
