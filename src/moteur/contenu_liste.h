// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a ListeSolutions holds: the counting tables of the exact search, or
// the fallback's answer. Engine-internal: the search, the fallback, the
// overview's marginals and the pins build and read it.

#include <gmpxx.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "moteur/denombrement_couches.h"
#include "moteur/denombrement_memo.h"
#include "moteur/liste_solutions.h"

namespace orvanel {

using Denombrements = std::variant<denombrement::DenombrementCouches, denombrement::DenombrementMemo<denombrement::Mot>,
                                   denombrement::DenombrementMemo<denombrement::Mots>>;

// The exact search's list.
struct ListeSolutions::Contenu {
    std::vector<std::string> niveaux;
    std::vector<double> heures;  // of one group of each level, as at the search
    Comptes effectifs;           // groups of each level, as at the search
    // In canonical order, each with its admissible allocations ascending.
    std::vector<std::string> enseignants;
    std::vector<std::vector<Comptes>> affectations;
    std::optional<Denombrements> denombrement;
    mpz_class total;
    StatistiquesComptage statistiques;

    // The solution whose allocation index of teacher t is chemin[t].
    Solution construire(const std::vector<std::size_t>& chemin) const;
};

// The fallback's answer.
struct ListeSolutions::Partielle {
    std::vector<std::string> niveaux;
    std::vector<std::string> enseignants;  // canonical order
    // Each solution found, teacher by teacher, counts in table order.
    std::vector<std::vector<Comptes>> trouvees;
    mpz_class nombre;  // trouvees.size()
    bool exacte = false;
    // Whether trouvees are the first solutions in canonical order, as the
    // walk gives them; the draws' and the solver's are others, in canonical
    // order.
    bool premieres = true;
    std::optional<EstimationSolutions> estimation;
    // The count in another teacher order, when it ended: the exact number of
    // solutions, of which trouvees holds only some; no estimate then.
    std::optional<mpz_class> compte_exact;
    std::string raison;

    Solution solution(std::size_t i) const;
};

// Counts the teachers of affectations in their order into sortie, the way
// the search chooses by the department's size (or the way forced for
// tests): the layers when the department fits them, else the hash tables.
// For at least one teacher who together can take every group. Throws what
// the count throws on controle.
void denombrer(std::optional<Denombrements>& sortie, const Comptes& effectifs, const std::vector<double>& heures,
               const std::vector<std::vector<Comptes>>& affectations, std::int64_t total_groupes,
               ControleRecherche& controle);

ListeSolutions liste_exacte(std::shared_ptr<const ListeSolutions::Contenu> contenu);
ListeSolutions liste_partielle(std::shared_ptr<const ListeSolutions::Partielle> partielle);
// The counting tables of an exact list; null for the fallback's answer.
std::shared_ptr<const ListeSolutions::Contenu> contenu_exact(const ListeSolutions& liste);

}  // namespace orvanel
