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
        maximum,         // a per-level maximum or "Fixe": no limit instead
        souhait,         // the wished level: none instead
        nb_niveaux_max,  // the teacher's level cap: the window's maximum instead
        hsa,             // the teacher's HSA: raised to the next half hour
    };
    Genre genre;
    std::string enseignant;
    std::string niveau;  // for maximum
    // "le « Fixe » de Anne en 6e", "le maximum de Anne en 6e (2)", ...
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
    // At most PISTES_MAX, most solutions first, then in the order tried.
    std::vector<Piste> pistes;
    // Relaxations (single or pairs) left untried when the budget ran out.
    std::size_t non_essayees = 0;
    // Whether pairs were tried (no single relaxation gave a solution).
    bool paires_essayees = false;
};

inline constexpr std::size_t PISTES_MAX = 10;
inline constexpr std::chrono::milliseconds BUDGET_DIAGNOSTIC{2000};

// Diagnoses the request over jeu() for the teachers of enseignants_liste,
// whose search found no solution. jeu() is changed only for the time of one
// counting (a teacher's HSA) and put back before returning, also on failure.
// Throws RechercheAnnulee once suivi (when given) is cancelled, and what
// rechercher_solutions throws for a request it refuses.
Diagnostic diagnostiquer(const ContraintesUtilisateur& contraintes_utilisateur,
                         const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                         const std::vector<std::string>& enseignants_liste,
                         std::chrono::milliseconds budget = BUDGET_DIAGNOSTIC, SuiviRecherche* suivi = nullptr);

// The diagnosis as lines for the user: the reasons, then "En levant ... :
// {n} solution(s)" for each lead, then what was not tried. Empty when the
// diagnosis found nothing to say.
std::string texte_diagnostic(const Diagnostic& diagnostic);

}  // namespace orvanel
