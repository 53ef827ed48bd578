// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The search: every allocation of all groups of all levels to the teachers in
// which each teacher's allocation is admissible and every level's groups are
// all handed out.
//
// How: the admissible allocations of each teacher are listed once; the ways
// to finish from each state (teacher index, groups still to hand out) are
// counted over the teachers in canonical order (code-point order of names),
// layer by layer: the states each teacher can reach from the start and the
// teachers after can still finish, then their counts from the last teacher
// back, in fixed-width words sized beforehand. The result is a lazy
// random-access list in ascending canonical-key order whose size is the
// exact count; solution i is rebuilt on demand by walking the counts, so
// nothing ever holds every solution.

#include <gmpxx.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

// The canonical key of a solution: one item per teacher of the list, sorted
// ascending by name (code point) then counts; each item is the name and the
// teacher's count of each level of the table, in table order (0 when absent).
using CleSolution = std::vector<std::pair<std::string, std::vector<std::int64_t>>>;

// enseignants_liste defaults to jeu().enseignants.
CleSolution solution_to_tuple(const Solution& sol,
                              const std::optional<std::vector<std::string>>& enseignants_liste = std::nullopt);

// The memory a search may use for its tables unless told otherwise (1 Go),
// also when it is run without a SuiviRecherche.
inline constexpr std::size_t BUDGET_MEMOIRE_DEFAUT = std::size_t{1} << 30;

// The time the program gives the exact count before it answers with the
// fallback of moteur/secours.h instead.
inline constexpr std::chrono::milliseconds LIMITE_TEMPS_DEFAUT{10000};

// Lets another thread follow a running search and stop it. The search reads
// annule() every few milliseconds (a cancelled search stops well within
// 100 ms) and writes progression() as it goes: it only grows, reaches 1 when
// the search ends normally and stays where it was when it throws. Its first
// tenth covers listing each teacher's allocations; counting takes the rest. A suivi
// serves one search; cancelled, it cancels every later search at once.
class SuiviRecherche {
public:
    // What runs: the search itself, then, when it found nothing, its
    // diagnosis; or, when the exact count stopped, the fallback (secours.h).
    enum class Etape { recherche, diagnostic, secours };

    explicit SuiviRecherche(std::size_t budget_memoire = BUDGET_MEMOIRE_DEFAUT) : budget_memoire_(budget_memoire) {}

    void annuler() { annule_.store(true, std::memory_order_relaxed); }
    bool annule() const { return annule_.load(std::memory_order_relaxed); }
    // From 0 at the start to 1 when the count is done.
    double progression() const { return progression_.load(std::memory_order_relaxed); }
    void definir_progression(double p) { progression_.store(p, std::memory_order_relaxed); }
    std::size_t budget_memoire() const { return budget_memoire_; }
    Etape etape() const { return etape_.load(std::memory_order_relaxed); }
    void definir_etape(Etape e) { etape_.store(e, std::memory_order_relaxed); }
    // The time the searches run with this suivi may take, each from its
    // start; none by default. Set before the search starts.
    std::optional<std::chrono::milliseconds> limite_temps() const { return limite_temps_; }
    void definir_limite_temps(std::optional<std::chrono::milliseconds> limite) { limite_temps_ = limite; }

private:
    std::atomic<bool> annule_{false};
    std::atomic<Etape> etape_{Etape::recherche};
    std::atomic<double> progression_{0.0};
    std::size_t budget_memoire_;
    std::optional<std::chrono::milliseconds> limite_temps_;
};

// Thrown by rechercher_solutions once SuiviRecherche::annuler() was called.
class RechercheAnnulee : public std::runtime_error {
public:
    RechercheAnnulee() : std::runtime_error("Recherche annulée") {}
};

// Thrown by rechercher_solutions when its tables would pass the memory budget,
// and instead of std::bad_alloc when the machine runs out of memory before.
// The message is French and names the limit ("La recherche demande plus de
// mémoire que la limite de 1 Go : ...").
class MemoireInsuffisante : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by rechercher_solutions when the suivi's time limit passes; the
// message is French and names the limit.
class LimiteDeTempsAtteinte : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// About how many solutions a department has whose exact count did not
// finish: an estimate with a confidence interval (moteur/secours.h says how
// it is made). Powers of ten, so that no count is too large for it.
struct EstimationSolutions {
    double log10_valeur = 0.0;
    // The 99 % interval; log10_bas is -infinity when it reaches 0.
    double log10_bas = 0.0, log10_haut = 0.0;
    std::uint64_t tirages = 0;
};

// An immutable, cheaply copied list of solutions. It keeps what it needs to
// rebuild any solution, so later changes of jeu() do not reach it.
struct Synthese;

// A pin fixes one teacher's count of one level for one search.
struct Epingle {
    std::string enseignant;
    std::string niveau;
    std::int64_t groupes = 0;
    friend bool operator==(const Epingle&, const Epingle&) = default;
};

// What counting a list took: the states kept in its tables, the pairs of a
// state and an allocation tried, and the most memory its tables held at once.
struct StatistiquesComptage {
    std::uint64_t etats = 0;
    std::uint64_t transitions = 0;
    std::size_t octets_max = 0;
};

class ListeSolutions {
public:
    ListeSolutions();  // empty

    // The exact number of solutions; for a list that is not exacte(), the
    // number of solutions it holds, which the true count may pass.
    const mpz_class& taille() const;
    bool vide() const;
    // The size when it fits in 64 bits, else no value.
    std::optional<std::uint64_t> taille_64() const;

    // Solution i in ascending canonical-key order: every teacher of the
    // list, each with every level of the table in table order, zeros
    // included. Throws std::out_of_range when i is not below taille().
    Solution solution(const mpz_class& i) const;
    Solution operator[](std::uint64_t i) const;

    // The first min(n, taille()) solutions, in order.
    std::vector<Solution> premieres(std::uint64_t n) const;

    // What the solutions share, from the counting tables: about as long as
    // the count itself, never one solution at a time. With a suivi it throws
    // RechercheAnnulee and MemoireInsuffisante as the search does.
    Synthese synthese(SuiviRecherche* suivi = nullptr) const;

    // The solutions of this list that give each pinned teacher the pinned
    // count, in the same order: the list a search with appliquer_epingles
    // would give, counted again from this list's own tables, so later
    // changes of jeu() do not reach it either. Throws std::runtime_error
    // (French, naming the pin) for a teacher or level the list does not
    // have, a negative count or two pins that disagree; RechercheAnnulee and
    // MemoireInsuffisante as the search does.
    ListeSolutions epingler(const std::vector<Epingle>& epingles, SuiviRecherche* suivi = nullptr) const;

    // False for the fallback's answer when the exact count stopped at the
    // memory budget or the time limit (moteur/secours.h): the list holds the
    // first solutions in canonical order, as an exact list would give them,
    // and estimation() about how many there are in all. synthese() and
    // epingler() then throw std::runtime_error with a French message.
    bool exacte() const;
    // The estimate of the count, for a list that is not exact and when the
    // sampling produced one.
    const std::optional<EstimationSolutions>& estimation() const;
    // Why the count is not exact, in French; empty for an exact list.
    const std::string& raison_inexacte() const;
    // Whether synthese() and epingler() can work: only on the counting
    // tables of the exact search, which the fallback's answer lacks.
    bool synthese_disponible() const;

    // Zero for an empty list and for the fallback's answer.
    const StatistiquesComptage& statistiques() const;

    struct Contenu;
    struct Partielle;

private:
    explicit ListeSolutions(std::shared_ptr<const Contenu> etat);
    std::shared_ptr<const Contenu> etat_;
    std::shared_ptr<const Partielle> partielle_;  // the fallback's answer, when not exact
    friend ListeSolutions liste_partielle(std::shared_ptr<const Partielle> partielle);
    friend ListeSolutions rechercher_solutions(const ContraintesUtilisateur&, const NiveauxSouhaites&,
                                               const NbNiveauxMax&, const std::optional<std::vector<std::string>>&,
                                               SuiviRecherche*);
};

// One teacher's share of the solutions of a list.
struct MargesEnseignant {
    std::string nom;
    // par_niveau[l][k]: the solutions giving the teacher k groups of level l
    // of the table, for k from 0 to the largest count any solution gives.
    std::vector<std::vector<mpz_class>> par_niveau;
    // The totals of hours that occur, ascending (summed as total_heures
    // sums them), each with its solutions.
    std::vector<std::pair<double, mpz_class>> par_heures;
    // par_nb_niveaux[n]: the solutions giving the teacher n distinct levels.
    std::vector<mpz_class> par_nb_niveaux;
    // The allocations that occur, counts in table order, ascending.
    std::vector<std::pair<std::vector<std::int64_t>, mpz_class>> par_affectation;

    // The count of level l that every solution gives, when there is at
    // least one solution and they all agree.
    std::optional<std::int64_t> valeur_forcee(std::size_t l) const;
    // The smallest and largest counts of level l over the solutions; no
    // value without solutions.
    std::optional<std::pair<std::int64_t, std::int64_t>> etendue(std::size_t l) const;
};

// What all the solutions of a list share, teacher by teacher.
struct Synthese {
    mpz_class total;
    std::vector<std::string> niveaux;
    // Every teacher of the search, ascending by name; none when the list is empty.
    std::vector<MargesEnseignant> enseignants;

    const MargesEnseignant* enseignant(const std::string& nom) const;
};

// The request with each pin as a "Fixe" maximum of its count, so that the
// pinned search's solutions are exactly those of the request that give each
// pinned teacher the pinned count. Throws std::runtime_error, with a French
// message naming the pin, when a pin names a teacher or a level that the
// request lacks, has a negative count, disagrees with another pin, or asks
// more than the entry's maximum or other than its fixed count (the pin would
// widen the request instead of narrowing it).
ContraintesUtilisateur appliquer_epingles(const ContraintesUtilisateur& contraintes,
                                          const std::vector<Epingle>& epingles);

// Searches jeu() for every solution of the request. enseignants_liste
// defaults to jeu().enseignants. Throws std::runtime_error naming the teacher
// (and the level) when the request lacks an entry the search needs: none for
// a teacher without any possible group count, and the entries of
// nb_niveaux_max and niveaux_souhaites only for a teacher that placing the
// teachers one by one, fewest candidates first, would reach (when it would
// not, there is no solution). Also throws when the list names a teacher twice.
// It may be run on a worker thread as long as nothing changes jeu()
// meanwhile. With a suivi it throws RechercheAnnulee once the suivi is
// cancelled (also when it already is at the call), and MemoireInsuffisante
// rather than pass the suivi's budget; without one it cannot be cancelled and
// stops at BUDGET_MEMOIRE_DEFAUT. Either way it never lets std::bad_alloc out,
// and after a throw the next search starts afresh.
ListeSolutions rechercher_solutions(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste = std::nullopt,
                                    SuiviRecherche* suivi = nullptr);

// How the search counts. By default it goes by the department's size: layer
// by layer over sorted arrays of states when the remaining groups have a
// small enough index space (the next layer's states found through a plain
// array of ranks when the space is smaller still, else through a bitmap; a
// layer's work split between two threads when the machine has them and the
// layer is large), else in hash tables keyed by one 64-bit word, or by
// several when the levels' counts do not fit in one. All give the same
// list. Forced, couches finds states through the bitmap on one thread, and
// couches_deux_fils the same with every layer split between two threads.
enum class FaconDeCompter { selon_la_taille, couches, couches_deux_fils, table_a_un_mot, table_a_plusieurs_mots };

// For tests, which compare the ways on the same departments: the searches
// that follow, on every thread, count the given way wherever it can hold the
// department (the layers and the one-word tables cannot always), and
// by size elsewhere.
void forcer_facon_de_compter(FaconDeCompter facon);

}  // namespace orvanel
