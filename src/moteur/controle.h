// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The follow-up of the search running on this thread: cancellation, progress
// and the memory its tables take. Engine-internal: rechercher_solutions makes
// one per call and makes it current for the call, so that the loops of the
// search, of get_nb_groupes_possibles and of generer_combinaisons_enseignant
// all reach it without a parameter. Outside a search there is none, and those
// functions run unchecked.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>

#include "moteur/suivi.h"

namespace orvanel {

// The CPU time this thread has run so far; the clock of this thread's CPU
// time, which another thread can read; the time such a clock gives.
std::chrono::nanoseconds temps_cpu_du_fil();
clockid_t horloge_cpu_du_fil();
std::chrono::nanoseconds temps_cpu(clockid_t horloge);

class ControleRecherche {
public:
    // Without a suivi: never cancelled, no progress shown, the default budget.
    // With the suivi's time limit, when it has one: the request's deadline
    // once the suivi started a request, else counted from now.
    explicit ControleRecherche(SuiviRecherche* suivi);
    // With the given deadline instead of the suivi's limit, which only the
    // messages name; a deadline already past stops the first loop that
    // looks, not the construction.
    using Horloge = std::chrono::steady_clock;
    ControleRecherche(SuiviRecherche* suivi, std::optional<Horloge::time_point> echeance);

    // Cheap enough for the innermost loops: the cancellation flag is read once
    // every 1024 steps of work, well under a millisecond. A loop over the
    // children of a state counts them all at once.
    void point(std::size_t pas = 1) {
        pas_ += pas;
        if (pas_ >= 1024) {
            pas_ = 0;
            verifier_annulation();
        }
    }
    // Throws RechercheAnnulee once the suivi is cancelled, and
    // LimiteDeTempsAtteinte once the deadline has passed (PhaseHorsDelai
    // while a phase is named).
    void verifier_annulation() const;

    // Names the phase under way for the message of a stop at the deadline,
    // with its size ("La préparation des répartitions de 10 000 enseignants
    // et 4 niveaux"); empty, the default, for the exact count. While it is
    // named, the deadline moves marge later.
    void definir_phase(std::string phase, std::chrono::milliseconds marge = std::chrono::milliseconds(0)) {
        phase_ = std::move(phase);
        marge_phase_ = phase_.empty() ? std::chrono::milliseconds(0) : marge;
    }

    // Throws LimiteDeTempsAtteinte, well before the deadline, when the work
    // left at the pace of the work done so far would end past it: a count out
    // of reach gives way early to an answer that can be had. fait and reste
    // in any one unit; judged only after a second, so that a short search is
    // never stopped on a first guess. The pace is that of this thread's CPU
    // time since the construction (which must be on this thread): a machine
    // busy with other work slows the wall clock, not the work per CPU
    // second, and the deadline itself stops a count that it slows too much.
    void prevoir(double fait, double reste) const;

    // Counts octets more as taken; throws MemoireInsuffisante, before the
    // caller allocates them, when that would pass the budget.
    void reserver(std::size_t octets, const char* quoi);
    void liberer(std::size_t octets) { utilise_ -= octets < utilise_ ? octets : utilise_; }
    // The most ever taken at once.
    std::size_t pic() const { return pic_; }

    // Progress from 0 to 1; never goes back.
    void avancer(double fraction);

    // The message of a search stopped at the budget, and of one that the
    // machine ran out of memory for before.
    std::string message_memoire(const char* quoi) const;
    std::string message_memoire_epuisee() const;

    static ControleRecherche* courant();

    // Makes a control current on this thread for its lifetime.
    class Actif {
    public:
        explicit Actif(ControleRecherche& controle);
        ~Actif();
        Actif(const Actif&) = delete;
        Actif& operator=(const Actif&) = delete;

    private:
        ControleRecherche* precedent_;
    };

private:
    SuiviRecherche* suivi_;
    Horloge::time_point debut_ = Horloge::now();
    std::chrono::nanoseconds cpu_debut_ = temps_cpu_du_fil();
    std::optional<Horloge::time_point> echeance_;
    std::optional<std::chrono::milliseconds> limite_;  // as the message names it
    std::size_t budget_;
    std::size_t utilise_ = 0;
    std::size_t pic_ = 0;
    std::size_t pas_ = 0;
    double progression_ = 0.0;
    std::string phase_;
    std::chrono::milliseconds marge_phase_{0};
};

// A stop at the deadline in a named phase before the count (the teachers'
// allocations, their bounds): neither the count nor the fallback, which
// work on what the phase makes, can answer. Its message names the phase
// and its size.
class PhaseHorsDelai : public LimiteDeTempsAtteinte {
public:
    using LimiteDeTempsAtteinte::LimiteDeTempsAtteinte;
};

// What follows a count stopped at the request's deadline (the fallback) or a
// count without solution (the diagnosis) ends at most this long after that
// deadline: a request with a time limit answers within it plus this margin.
inline constexpr std::chrono::milliseconds MARGE_APRES_ECHEANCE{1000};

// The end of a phase that may take duree from now, within the request of
// suivi: no later than its deadline plus MARGE_APRES_ECHEANCE.
ControleRecherche::Horloge::time_point fin_de_phase(const SuiviRecherche* suivi, std::chrono::milliseconds duree);

// "10 000": a count of teachers or levels as the messages show it.
std::string nombre_en_milliers(std::uint64_t n);

// The control point of loops that may run outside a search.
inline void point_de_controle() {
    if (ControleRecherche* c = ControleRecherche::courant()) c->point();
}
inline void reserver_memoire(std::size_t octets, const char* quoi) {
    if (ControleRecherche* c = ControleRecherche::courant()) c->reserver(octets, quoi);
}

// "10 s", "0,05 s": a duration as the messages show it.
std::string duree_lisible(std::chrono::milliseconds duree);

// "1 Go", "512 Mo", "64 ko", "900 octets": a size as the messages show it.
std::string taille_lisible(std::size_t octets);

}  // namespace orvanel
