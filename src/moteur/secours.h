// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answer of a search whose exact count is out of reach: when the memory
// budget or the time limit stops the count, the fallback still says whether
// a solution exists, lists the first solutions in canonical order and
// estimates how many there are, each labelled as such.
//
// Both work on the same per-teacher lists of admissible allocations as the
// count (teachers in canonical order, allocations ascending), with the same
// cuts: from teacher t on, the teachers can take at least and at most so
// many groups in all and of each level, so a state outside those bounds has
// no completion.
//
// When the walk stops before it has seen every solution, the count can run
// again in a teacher order chosen for it (ordre_comptage.h), whose total
// then replaces the estimate.
//
// Existence and first solutions: a depth-first walk in canonical order that
// visits only states within the bounds and remembers the states found to
// have no completion (up to a size), so the solutions come out in the order
// of ListeSolutions::premieres. A walk that ends before its deadline has seen
// every solution: its count is then exact. A walk stopped before its first
// solution leaves the first solutions to the estimate's draws: the distinct
// complete allocations they reach (each drawn head finished with its first
// completion), checked level by level against the groups to hand out, the
// first of them in canonical order.
//
// The estimate: sequential importance sampling. One draw places the teachers
// in turn, each taking one allocation drawn uniformly among the k_t that fit
// and keep the next state within the bounds; its weight is the product of
// the k_t, or 0 when some teacher has none left. Every solution is reached by
// exactly one sequence of choices, drawn with probability 1 / prod k_t, so
// the weight's expectation is the count: the mean of n independent weights
// is an unbiased estimate. The interval is the mean plus or minus 2.576
// standard errors (sample standard deviation over the square root of n), a
// 99 % interval as long as the weights are not too skewed for the central
// limit theorem at that n. Skewed weights make the sample deviation too
// small (the rare heavy draws are missing), so the interval is wider than a
// 95 % one on purpose; the bounds keep dead ends, and so skew, rare. The
// percentage shown is the half-width of that interval over the estimate.
// Weights are handled as logarithms, scaled by the largest, so that counts
// far beyond 64 bits or doubles stay exact enough.
//
// The last teachers' completions are counted exactly rather than drawn when
// that pays: a memo of (teacher, remaining groups) gives the number of ways
// to finish from the state the drawn head reaches, and the weight is the
// head's product times that number, still unbiased with less spread. How
// many teachers the exact tail covers is chosen by short trials (see estimer
// in secours.cpp); for a small department it covers them all and the
// estimate is the count, up to rounding.
//
// The draws place the teachers of fewest allocations first (ties in
// canonical order), with the cuts and the exact tail of that order: the
// estimate needs no canonical order, only the listed solutions do, and the
// teachers with the most ways left at the end make dead ends rarer. Any
// fixed order keeps the estimate unbiased; the solutions the draws reach
// are mapped back to the canonical order.
//
// Each sample of the estimate is a population of draws (sequential Monte
// Carlo): the draws are placed teacher by teacher, and after each teacher
// the population is resampled in proportion to the weights, every survivor
// carrying the mean weight; the product of the mean weights times the mean
// count of the tails is again unbiased, and resampling drops the draws that
// die or weigh little before they cost more, which is what makes lycée
// departments of 8 levels estimable. Populations are independent, so the
// interval above holds over them. A fixed seed and a work measured in
// steps, not seconds, make the same department give the same estimate.

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "moteur/recherche.h"

namespace orvanel {

// The work of the estimate: about half a second on a desktop of 2020.
inline constexpr std::uint64_t PAS_ESTIMATION_DEFAUT = 20'000'000;

struct OptionsSecours {
    // How many first solutions the walk looks for (at least one).
    std::uint64_t premieres = 1000;
    // The walk stops at whichever comes first: its duration or so many
    // steps (one allocation tried).
    std::chrono::milliseconds duree_parcours{2000};
    std::uint64_t pas_parcours = std::numeric_limits<std::uint64_t>::max();
    // How many solutions the solver looks for when the walk finds none in
    // its time (each one more run of the solver); 0 leaves them to the draws.
    std::size_t premieres_solveur = 20;
    // Whether the count runs again in the teacher order chosen for it
    // (ordre_comptage.h) after a walk that did not see every solution: until
    // the request's deadline itself (the margin after it stays for the
    // estimate), or without a time limit for duree_compte. Off by default, so that
    // the walk, the solver and the estimate can be tested and measured on
    // departments that count would finish; the program's requests
    // (RequeteRecherche) turn it on.
    bool compte_autre_ordre = false;
    std::chrono::milliseconds duree_compte{10000};
    // Whether the draws of the estimate place the teachers of fewest
    // allocations first (ties in canonical order), with the cuts and the
    // exact tail of that order, rather than in canonical order; either fixed
    // order gives an unbiased estimate.
    bool tirages_contraints_d_abord = true;
    // The sampling stops at whichever comes first: so many draws, so much
    // work in steps (one allocation tried), which a fixed seed turns into
    // one estimate per department; the duration only guards against a
    // machine far slower than the steps assume.
    std::uint64_t tirages_max = 1000000;
    std::uint64_t pas_estimation = PAS_ESTIMATION_DEFAUT;
    std::chrono::milliseconds duree_estimation{2000};
    std::uint64_t graine = 20260101;
    // The most last teachers whose completions are counted exactly instead
    // of sampled (0: plain sampling).
    std::size_t longueur_queue_max = std::numeric_limits<std::size_t>::max();
    // Each draw of the estimate is a population of this many, resampled
    // teacher by teacher (1: plain independent draws); tirages_max counts
    // populations.
    std::size_t population = 256;
};

// The search as the program runs it: rechercher_solutions, and when the
// memory budget or the suivi's time limit stops it, solutions_de_secours
// with the reason. Throws what rechercher_solutions throws otherwise.
ListeSolutions rechercher_ou_estimer(const ContraintesUtilisateur& contraintes_utilisateur,
                                     const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                     const std::optional<std::vector<std::string>>& enseignants_liste = std::nullopt,
                                     SuiviRecherche* suivi = nullptr, const OptionsSecours& options = {});

// The fallback alone, on the request as rechercher_solutions takes it. The
// list is exact (and then may be empty) when the walk saw every solution,
// else it holds the first solutions found, at least one, with the estimate
// and raison. With options.compte_autre_ordre, the count in the order chosen
// for it runs after a walk that did not see every solution: when it ends, the list carries its total as
// compte_exact() and no estimate, with the walk's first solutions, or the
// count's own when the walk found none (empty and exact for a total of 0;
// exact when it holds them all). When the walk finds none before its deadline, the solver
// (solveur.h) gets two thirds of the time left: a proof that there is none
// gives the empty exact list, its solutions the list (exact when it proved
// there are no others); when it finds none either, the draws of the
// estimate give theirs. Throws std::runtime_error (French, with raison)
// when none of the three found a solution before its deadline,
// RechercheAnnulee once the suivi is
// cancelled, MemoireInsuffisante when the lists pass its budget, and what a
// missing request entry makes rechercher_solutions throw.
ListeSolutions solutions_de_secours(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste,
                                    SuiviRecherche* suivi, const std::string& raison,
                                    const OptionsSecours& options = {});

// "environ 3,2 × 10^19 solutions (± 15 %)"; below a million the estimate is
// written out ("environ 4 800 solutions (± 3 %)"), and an interval wider than
// the estimate itself reads "(ordre de grandeur incertain)", one below 0,5 %
// "(± moins de 1 %)", and one the samples cannot support (wider than ± 50 %,
// or from draws worth fewer than 20 of equal weight) "(ordre de grandeur)".
std::string texte_estimation(const EstimationSolutions& estimation);

// "{n}" for an exact list; "{N} (compte exact)" for one that holds n of the
// N solutions a count in another teacher order found; else "au moins {n}",
// with ", environ ..." when there is an estimate: the count as the reports
// and the status give it.
std::string texte_nombre_solutions(const ListeSolutions& solutions);

// "{n} solution(s) trouvée(s)", or for a list that is not exact "au moins {n}
// solution(s) trouvée(s), environ ...", or with an exact count "{N}
// solutions (compte exact) ; " and texte_solutions_listees.
std::string texte_solutions_trouvees(const ListeSolutions& solutions);

// Which solutions a list that is not exact holds: "les {n} premières en ordre
// canonique sont listées", or "{n} solutions listées, pas forcément les
// premières en ordre canonique".
std::string texte_solutions_listees(const ListeSolutions& solutions);

// What the results window adds under a list that is not exact: why the
// count stopped and what the list holds; empty for an exact list.
std::string texte_avertissement_inexacte(const ListeSolutions& solutions);

// The progress text while the fallback runs.
inline constexpr const char* TEXTE_PROGRESSION_SECOURS =
    "⏳ Dénombrement exact hors de portée : premières solutions et estimation du nombre...";

}  // namespace orvanel
