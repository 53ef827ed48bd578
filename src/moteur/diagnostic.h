// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Why a search of jeu() finds no solution, and which single change of the
// request (or of a teacher's HSA) would give some.
//
// Two kinds of answer. Structural reasons are exact and cheap: a teacher who
// can take no allocation at all, a level whose groups exceed what the
// teachers can take at most (or fall short of what they must take at least),
// the groups in all against what the teachers must or can take. Relaxations
// are counted: for each constraint the user entered, the search is run again
// with that one constraint lifted, and those that give solutions are kept,
// most solutions first. When none does, pairs of the most promising are
// tried while the time budget lasts.

#include <gmpxx.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "moteur/jeu_de_donnees.h"
#include "moteur/recherche.h"

namespace orvanel {

// One constraint that the diagnosis can lift.
struct Assouplissement {
    enum class Genre {
        fixe,            // a "Fixe": unticked, its number kept as the maximum
        maximum,         // a per-level maximum, "Fixe" or not: no limit instead
        souhait,         // the wished level: none instead
        nb_niveaux_max,  // the teacher's level cap: the window's maximum instead
        hsa,             // the teacher's HSA: raised to the next half hour
    };
    Genre genre;
    std::string enseignant;
    std::string niveau;  // for fixe and maximum
    // "levant le « Fixe » de Anne en 6e (2)", "levant le maximum de Anne en 6e (2)", ...
    std::string description;
};

// One relaxation, or a pair, that gives solutions.
struct Piste {
    std::vector<Assouplissement> changements;  // one, or two for a pair
    mpz_class nb_solutions;
};

struct Diagnostic {
    // Structural reasons, each a French sentence, in a fixed order: teachers
    // without any allocation, then levels, then the groups in all.
    std::vector<std::string> raisons;
    // At most PISTES_MAX, most solutions first, then teacher by teacher in
    // list order, level by level in table order. An emptied "Fixe" entry
    // that gives as many solutions as unticking it is left out.
    std::vector<Piste> pistes;
    // The single relaxations the request offers.
    std::size_t nb_assouplissements = 0;
    // Relaxations (single or pairs) left untried when the budget ran out or
    // whose count would pass the memory budget.
    std::size_t non_essayees = 0;
    // Whether pairs were tried (no single relaxation gave a solution).
    bool paires_essayees = false;
};

inline constexpr std::size_t PISTES_MAX = 10;
inline constexpr std::chrono::milliseconds BUDGET_DIAGNOSTIC{2000};

// Diagnoses the request over jeu() for the teachers of enseignants_liste,
// whose search found no solution. jeu() is changed only for the time of one
// counting (a teacher's HSA or block split) and put back before returning,
// also on failure: like the search, it may run on a worker thread as long as
// nothing else reads or writes jeu() meanwhile. The single relaxations are
// tried most promising first (closest to the structural bounds), so that a
// short budget still finds the likely ones. Throws RechercheAnnulee once suivi
// (when given) is cancelled, and what rechercher_solutions throws for a
// request it refuses. Writes its progression to suivi.
Diagnostic diagnostiquer(const ContraintesUtilisateur& contraintes_utilisateur,
                         const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                         const std::vector<std::string>& enseignants_liste,
                         std::chrono::milliseconds budget = BUDGET_DIAGNOSTIC, SuiviRecherche* suivi = nullptr);

// The HSA a relaxation of kind hsa gives: the next half hour above.
double hsa_relevee(double hsa);

// The diagnosis as lines for the user: the reasons, then "En levant ... :
// {n} solution(s)" for each lead (or that no lead was found), then what was
// not tried. Empty only when there is neither a reason nor any constraint to
// lift.
std::string texte_diagnostic(const Diagnostic& diagnostic);

}  // namespace orvanel
