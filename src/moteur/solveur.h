// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The department as a mixed-integer program, for when the exact count is out
// of reach: whether a solution exists, proved either way, and the first
// solutions the solver (COIN-OR CBC) finds.
//
// The model: an integer groups[t][l] per teacher and level within the
// teacher's bounds for the level (the level's structural bound, the
// request's max, the level's groups; the request's exact count; 0 for a
// closed level; at least 1 for the wished level), a binary y[t][l] per
// level the teacher may use (groups <= bound * y, groups >= y) under the cap
// on the number of levels, the teacher's total between the least and the
// most of the possible counts, the service (weighted as service.h weighs it,
// the capped levels' share through min(10 h, capped hours so far) held by an
// auxiliary variable and a binary per capped level) within the teacher's
// window widened by far less than any group's hours, and each level's total
// equal to its groups. A teacher of few allocations (AFFECTATIONS_LISTEES_MAX)
// instead takes one of its admissible allocations, a binary each: on
// departments of many teachers the rows alone leave the solver without a
// first solution for seconds, the lists give it one in a fraction. Every
// allocation the engine admits is a point of the model, so a model without a
// point proves that no solution exists.
//
// What the model does not hold (the block split, and any rule it only
// relaxes) the engine judges: each teacher's allocation in a solution the
// solver proposes goes through affectation_admissible, the rule the lists of
// the count are built with, and the levels' totals are checked. A rejected
// allocation of a teacher is cut off (a no-good cut: some count of it must
// differ) and the solver asked again; each accepted solution is cut off in
// turn (some listed teacher takes another allocation, or some other teacher
// one group more of some level, which any other solution does since the
// levels' totals are fixed) until enough are found.
// Nothing the engine did not check comes out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "moteur/affectations.h"
#include "moteur/criteres.h"
#include "moteur/jeu_de_donnees.h"
#include "moteur/suivi.h"

namespace orvanel {

struct ReponseSolveur {
    enum class Verdict {
        sans_solution,  // proved: no allocation meets every rule
        solutions,      // at least one, each checked by the engine
        inconnu         // the deadline came before either
    };
    Verdict verdict = Verdict::inconnu;
    std::vector<std::string> niveaux;      // the level table
    std::vector<std::string> enseignants;  // canonical order (code points of the names)
    // The solutions found, teacher by teacher in that order, counts in table
    // order; distinct and in ascending canonical order.
    std::vector<std::vector<Comptes>> solutions;
    // Whether the solver proved there is no other solution: then solutions
    // is every solution (empty for sans_solution).
    bool toutes = false;
    // How often the solver ran, and how many teachers' allocations the
    // engine rejected.
    std::size_t resolutions = 0;
    std::size_t rejets = 0;
};

// A teacher with at most so many admissible allocations (affectations_de)
// takes one of them in the program, a binary each, rather than the rows
// above: the relaxation is then their hull, which the solver needs on
// departments of many teachers, and the block split is in it.
inline constexpr std::size_t AFFECTATIONS_LISTEES_MAX = 2000;

// Solves the request (as rechercher_solutions takes it) for up to
// solutions_voulues distinct solutions (at least one) until echeance, the
// teachers of at most affectations_listees_max allocations by their lists
// (0: none). Throws
// RechercheAnnulee once the suivi is cancelled, and what a missing request
// entry makes rechercher_solutions throw; the deadline only ends the search,
// keeping the solutions found so far.
ReponseSolveur resoudre_par_solveur(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste,
                                    SuiviRecherche* suivi, std::chrono::steady_clock::time_point echeance,
                                    std::size_t solutions_voulues = 1,
                                    std::size_t affectations_listees_max = AFFECTATIONS_LISTEES_MAX);

// The best allocation the solver finds by the criteria, for when the exact
// ranking is out of reach, and bounds no allocation passes.
struct MeilleureTrouvee {
    std::vector<std::string> niveaux;      // the level table
    std::vector<std::string> enseignants;  // canonical order
    // Teacher by teacher, counts in table order, checked by the engine; no
    // value when none was found before the deadline (or none exists).
    std::optional<std::vector<Comptes>> solution;
    bool sans_solution = false;  // proved: no allocation meets every rule
    // The weighted sum of solution as Bareme scores it, and an upper bound
    // of the weighted sum of any solution (at least score); with the switch,
    // of any solution whose smallest wish score is at least moins_bien_servi.
    // SANS_BORNE when the deadline came before the program was built.
    std::int64_t score = 0;
    std::int64_t borne = 0;
    static constexpr std::int64_t SANS_BORNE = std::numeric_limits<std::int64_t>::max();
    // « Le moins bien servi d'abord »: solution's smallest per-teacher wish
    // score (0 without teachers), and an upper bound of it over every
    // solution (at least moins_bien_servi). Both 0 without the switch.
    bool moins_bien_servi_d_abord = false;
    std::int64_t moins_bien_servi = 0;
    std::int64_t borne_moins_bien_servi = 0;
    // How many points of weighted sum the best solution may score above
    // solution, when known: without the switch borne - score; with it only
    // once no solution can serve its least served teacher better, as a
    // solution that does comes first whatever its weighted sum. No value
    // without a bound.
    std::optional<std::int64_t> ecart() const;
    // The solution as ListeSolutions gives one. Requires solution.
    Solution en_solution() const;
};

// How long the program lets the solver look for the best allocation.
inline constexpr std::chrono::seconds DUREE_MEILLEURE_TROUVEE{5};

// Maximises the weighted sum of c over the request (as resoudre_par_solveur
// takes it) until echeance. The program's objective is each listed
// teacher's score (a binary per allocation, so exact) and, for the others,
// every term but the overtime's, which only lowers a score: the objective
// is at least the score, so the solver's proven bound on it bounds the best
// score; so does the sum over teachers of what each could score alone. The
// bound is the lower of the two. A first solution comes as
// resoudre_par_solveur finds it, in a third of the time; the solver then
// looks for better ones with the rest (measured on lycée departments of 16
// teachers and 10 levels in 5 s: optimal, or the bound 1 to 6 points
// above).
// With the switch « le moins bien servi d'abord » the order is the exact
// ranking's: the smallest per-teacher wish score first, then the weighted
// sum. The solver then works in two stages over the same program, a column
// m at most each teacher's wish score (exact in both kinds of teacher):
// stage one maximises m with two thirds of what is left after the first
// solution, stage two fixes m at least the best m found and maximises the
// weighted sum as above; when stage two ends early with m not proved the
// best, stage one goes on with the rest (and stage two again for a better
// m). The bound on m is the lower of the solver's and of the least over
// teachers of their best wish score. Throws as resoudre_par_solveur does.
MeilleureTrouvee meilleure_trouvee(const ContraintesUtilisateur& contraintes_utilisateur,
                                   const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                   const std::optional<std::vector<std::string>>& enseignants_liste, const Criteres& c,
                                   SuiviRecherche* suivi, std::chrono::steady_clock::time_point echeance,
                                   std::size_t affectations_listees_max = AFFECTATIONS_LISTEES_MAX);

}  // namespace orvanel
