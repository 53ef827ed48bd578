// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The solutions of an exact list ranked by the department's criteria
// (moteur/criteres.h): the best scores, exactly how many solutions reach
// each, and any solution of those classes by its rank, best first.
//
// How: a teacher's allocation adds its own score, so the score of a
// solution is a sum over the teachers, as its count is a product. Over the
// states of the list's count, each state with completions gets the best
// scores of its completions, each with their number, kept to the few best:
// a completion whose score is not among them cannot finish a solution of the
// best classes, since the better ones would finish better solutions from the
// same start. Solution k of a class is then rebuilt as the list rebuilds
// solution k, walking the teachers in canonical order and skipping the
// allocations whose completions of the needed score are fewer than what is
// left of k. With « le moins bien servi d'abord », the classes are those of
// the smallest per-teacher wish score m, from the highest: for each m, only
// the allocations scoring at least m count, and a state tells apart the
// completions where some teacher scores exactly m.
//
// Over the layered count, the classes of each layer's states are merged
// inside the count's own pass going back (DenombrementCouches::remonter)
// and kept in flat arrays, as narrow as the layer's scores and counts
// allow; the other ways of counting keep them in a table per teacher.
// There a forward pass first bounds the score of the ways to each state
// (DenombrementCouches::plus_courts_chemins), and a state keeps only the
// classes that can still reach the best ones overall, measured against
// solutions met going back: an exact bar, so the classes and their counts
// stay exact, and most states keep nothing. The ranking stops at the request's
// deadline, at its cancellation and at its memory budget as the count does.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "moteur/criteres.h"
#include "moteur/liste_solutions.h"
#include "moteur/suivi.h"

namespace orvanel {

// A score class: the solutions reaching one score (with the switch, one
// smallest wish score and one weighted sum).
struct ClasseScore {
    std::int64_t score = 0;
    std::int64_t moins_bien_servi = 0;  // only with the switch; else 0
    mpz_class nombre;
};

// The classes a ranking keeps unless asked for more.
inline constexpr std::size_t NB_CLASSES_DEFAUT = 5;

class MeilleuresSolutions {
public:
    MeilleuresSolutions();  // no solution

    bool moins_bien_servi_d_abord() const;
    // The best classes, best first: by smallest wish score then weighted sum
    // with the switch, by weighted sum alone without.
    const std::vector<ClasseScore>& classes() const;
    // The solutions of the list ranked, and those of classes().
    const mpz_class& total() const;
    const mpz_class& taille() const;

    // Solution k of classes() taken together, best first, ties in canonical
    // order. Throws std::out_of_range when k is not below taille().
    Solution solution(const mpz_class& k) const;
    // The class of solution k.
    const ClasseScore& classe_de(const mpz_class& k) const;
    // The first min(n, taille()) solutions, best first.
    std::vector<Solution> premieres(std::uint64_t n) const;

    // The most memory the ranking's tables held.
    std::size_t octets() const;

    struct Etat;

private:
    explicit MeilleuresSolutions(std::shared_ptr<const Etat> etat);
    std::shared_ptr<const Etat> etat_;
    friend MeilleuresSolutions classer_solutions(const ListeSolutions&, const Criteres&, std::size_t, std::uint64_t,
                                                 SuiviRecherche*);
};

// Ranks the solutions of an exact list by c, on jeu()'s services (HP of each
// teacher): at least nb_classes classes when the list has that many scores,
// and more until they hold at least au_moins solutions (or every one).
// The list keeps what it needs, so later changes of jeu() do not reach it.
// Throws std::runtime_error (French) for the fallback's answer, and
// RechercheAnnulee, MemoireInsuffisante as the search does.
MeilleuresSolutions classer_solutions(const ListeSolutions& liste, const Criteres& c,
                                      std::size_t nb_classes = NB_CLASSES_DEFAUT, std::uint64_t au_moins = 0,
                                      SuiviRecherche* suivi = nullptr);

}  // namespace orvanel
