// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How another thread follows and stops a running search, and the ways a
// search stops early. The bottom of the engine's search: it includes no
// other header of the engine.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>

namespace orvanel {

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
    // Starts a request: from now on, the search, its fallback and its
    // diagnosis share one deadline, the time limit counted from this call,
    // instead of each counting it from its own start.
    void commencer_requete() { debut_requete_ = std::chrono::steady_clock::now(); }
    // That deadline; no value without a limit or before a request starts.
    std::optional<std::chrono::steady_clock::time_point> echeance_requete() const {
        if (!limite_temps_ || !debut_requete_) return std::nullopt;
        return *debut_requete_ + *limite_temps_;
    }
    bool requete_commencee() const { return debut_requete_.has_value(); }

private:
    std::atomic<bool> annule_{false};
    std::atomic<Etape> etape_{Etape::recherche};
    std::atomic<double> progression_{0.0};
    std::size_t budget_memoire_;
    std::optional<std::chrono::milliseconds> limite_temps_;
    std::optional<std::chrono::steady_clock::time_point> debut_requete_;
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

}  // namespace orvanel
