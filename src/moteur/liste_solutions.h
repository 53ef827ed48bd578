// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answer of a search: an immutable list of solutions in ascending
// canonical-key order, with what the solutions share (the overview's
// marginals) and the narrower lists that pins give. The list is lazy: its
// size is the exact count and solution i is rebuilt on demand from the
// counting tables, so nothing ever holds every solution.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "moteur/jeu_de_donnees.h"
#include "moteur/suivi.h"

namespace orvanel {

// About how many solutions a department has whose exact count did not
// finish: an estimate with a confidence interval (moteur/secours.h says how
// it is made). Powers of ten, so that no count is too large for it.
struct EstimationSolutions {
    double log10_valeur = 0.0;
    // The 99 % interval; log10_bas is -infinity when it reaches 0.
    double log10_bas = 0.0, log10_haut = 0.0;
    std::uint64_t tirages = 0;
    // How many draws of equal weight the draws are worth ((sum w)^2 / sum
    // w^2): few, and the spread they show says little of the true one.
    double tirages_efficaces = std::numeric_limits<double>::infinity();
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

// Why the Synthèse tab is unavailable for a list that is not exact.
inline constexpr const char* TEXTE_SYNTHESE_INDISPONIBLE =
    "La synthèse demande les tables du dénombrement exact, qui n'a pas pu aboutir : elle n'est pas disponible "
    "pour ces solutions.";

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
    // Whether the list holds the first solutions in canonical order: always
    // for an exact list; not for solutions the fallback's draws or its
    // solver found.
    bool premieres_en_ordre() const;
    // The estimate of the count, for a list that is not exact and when the
    // sampling produced one.
    const std::optional<EstimationSolutions>& estimation() const;
    // The exact number of solutions of a list that is not exact, when the
    // fallback could count them in another teacher order: the list holds
    // only some of them (premieres_en_ordre() says which), and there is no
    // estimate then.
    const std::optional<mpz_class>& compte_exact() const;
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
    friend ListeSolutions liste_exacte(std::shared_ptr<const Contenu> contenu);
    friend ListeSolutions liste_partielle(std::shared_ptr<const Partielle> partielle);
    friend std::shared_ptr<const Contenu> contenu_exact(const ListeSolutions& liste);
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

}  // namespace orvanel
