// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/controle.h"

#include <pthread.h>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "moteur/nombres.h"

namespace orvanel {

namespace {
// Stops a search by exception when it is cancelled, runs out of time or would exceed its memory
// budget. A control takes its deadline, limit and budget from the suivi at construction, and the
// later checks compare against those copies, while the cancellation flag is read afresh each time.
// Actif publishes the control through this thread-local pointer, where courant() finds it for
// loops that receive no parameter. The remaining helpers read CPU clocks and format counts,
// durations and sizes for the French messages.
thread_local ControleRecherche* actif = nullptr;
}  // namespace

ControleRecherche::ControleRecherche(SuiviRecherche* suivi)
    : suivi_(suivi),
      limite_(suivi ? suivi->limite_temps() : std::nullopt),
      budget_(suivi ? suivi->budget_memoire() : BUDGET_MEMOIRE_DEFAUT) {
    // A request already under way keeps its own deadline; adding the limit to the present time
    // would grant it the full duration again.
    if (suivi != nullptr && suivi->requete_commencee())
        echeance_ = suivi->echeance_requete();
    else if (limite_)
        echeance_ = Horloge::now() + *limite_;
    // Throws out of the constructor if the suivi is already cancelled or the deadline already
    // past.
    verifier_annulation();
}

ControleRecherche::ControleRecherche(SuiviRecherche* suivi, std::optional<Horloge::time_point> echeance)
    : suivi_(suivi),
      echeance_(echeance),
      limite_(suivi ? suivi->limite_temps() : std::nullopt),
      budget_(suivi ? suivi->budget_memoire() : BUDGET_MEMOIRE_DEFAUT) {
    // Not verifier_annulation(), which would test the deadline too.
    if (suivi_ && suivi_->annule()) throw RechercheAnnulee();
}

void ControleRecherche::verifier_annulation() const {
    // Tested before the deadline, so a search both cancelled and late reports the cancellation.
    if (suivi_ && suivi_->annule()) throw RechercheAnnulee();
    if (echeance_ && Horloge::now() >= *echeance_ + marge_phase_) {
        // PhaseHorsDelai derives from LimiteDeTempsAtteinte, so a handler that tells them apart
        // must catch it first.
        if (!phase_.empty())
            throw PhaseHorsDelai(phase_ + (limite_ ? " dépasse la limite de temps de " + duree_lisible(*limite_) + "."
                                                   : " dépasse le temps qui lui est donné."));
        if (!limite_) throw LimiteDeTempsAtteinte("La recherche a atteint sa limite de temps.");
        throw LimiteDeTempsAtteinte("Le dénombrement exact dépasse la limite de temps de " + duree_lisible(*limite_) +
                                    ".");
    }
}

void ControleRecherche::prevoir(double fait, double reste) const {
    constexpr auto PREMIER_BILAN = std::chrono::seconds(1);
    // The message needs limite_, and a zero fait would divide by zero below; the negated
    // comparisons also turn away NaN.
    if (!echeance_ || !limite_ || !(fait > 0.0) || !(reste > 0.0)) return;
    const auto cpu = temps_cpu_du_fil() - cpu_debut_;
    if (cpu < PREMIER_BILAN) return;
    const Horloge::time_point maintenant = Horloge::now();
    // With 2 s of CPU spent on fait = 1 and reste = 9, 18 s are still needed: the count goes on
    // only if the deadline is at least 18 s away.
    const double restant = std::chrono::duration<double>(cpu).count() * reste / fait;
    if (restant <= std::chrono::duration<double>(*echeance_ - maintenant).count()) return;
    throw LimiteDeTempsAtteinte(
        "Le dénombrement exact dépasserait la limite de temps de " + duree_lisible(*limite_) +
        " : il est arrêté au bout de " +
        duree_lisible(std::chrono::duration_cast<std::chrono::milliseconds>(maintenant - debut_)) + ".");
}

void ControleRecherche::reserver(std::size_t octets, const char* quoi) {
    // The first test keeps the unsigned subtraction from wrapping. With a budget of 100 and 70
    // taken, asking for 40 throws, since 70 > 60; utilise_ is then unchanged, so there is nothing
    // to release.
    if (octets > budget_ || utilise_ > budget_ - octets) throw MemoireInsuffisante(message_memoire(quoi));
    utilise_ += octets;
    pic_ = std::max(pic_, utilise_);
}

void ControleRecherche::avancer(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction <= progression_) return;
    progression_ = fraction;
    if (suivi_) suivi_->definir_progression(fraction);
}

std::string ControleRecherche::message_memoire(const char* quoi) const {
    // quoi becomes the subject of "dépasse", so it must read as a singular French noun phrase.
    return "La recherche demande plus de mémoire que la limite de " + taille_lisible(budget_) + " : " + quoi +
           " dépasse la limite. Fixez des maxima ou des niveaux pour réduire le nombre de répartitions possibles.";
}

std::string ControleRecherche::message_memoire_epuisee() const {
    return "La recherche demande plus de mémoire que la machine n'en a de libre (limite de la recherche : " +
           taille_lisible(budget_) +
           "). Fixez des maxima ou des niveaux pour réduire le nombre de répartitions possibles.";
}

ControleRecherche* ControleRecherche::courant() { return actif; }

std::chrono::nanoseconds temps_cpu(clockid_t horloge) {
    timespec t{};
    clock_gettime(horloge, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::chrono::nanoseconds temps_cpu_du_fil() { return temps_cpu(CLOCK_THREAD_CPUTIME_ID); }

clockid_t horloge_cpu_du_fil() {
    clockid_t horloge{};
    // The wall clock, should the system refuse: never a clock that stands still.
    if (pthread_getcpuclockid(pthread_self(), &horloge) != 0) return CLOCK_MONOTONIC;
    return horloge;
}

// precedent_ is saved before actif is overwritten, so nested controls restore the outer one when
// destroyed in reverse order, on the same thread.
ControleRecherche::Actif::Actif(ControleRecherche& controle) : precedent_(actif) { actif = &controle; }
ControleRecherche::Actif::~Actif() { actif = precedent_; }

ControleRecherche::Horloge::time_point fin_de_phase(const SuiviRecherche* suivi, std::chrono::milliseconds duree) {
    const ControleRecherche::Horloge::time_point fin = ControleRecherche::Horloge::now() + duree;
    const auto echeance = suivi != nullptr ? suivi->echeance_requete() : std::nullopt;
    // With the deadline 2 s away and a duree of 5 s, the phase ends in 3 s. The result can already
    // be past when the deadline is long gone.
    return echeance ? std::min(fin, *echeance + MARGE_APRES_ECHEANCE) : fin;
}

std::string nombre_en_milliers(std::uint64_t n) {
    const std::string chiffres = std::to_string(n);
    std::string texte;
    for (std::size_t i = 0; i < chiffres.size(); ++i) {
        // A space goes where a multiple of three digits remains: "10000" gets one at i = 2. The
        // test on i keeps "100" from starting with one.
        if (i > 0 && (chiffres.size() - i) % 3 == 0) texte += ' ';
        texte += chiffres[i];
    }
    return texte;
}

std::string duree_lisible(std::chrono::milliseconds duree) {
    const auto ms = duree.count();
    std::string texte = std::to_string(ms / 1000);
    // 50 ms gives "0", then ",050", trimmed to "0,05 s". The remainder is not zero, so the
    // trimming stops at a digit before reaching the comma.
    if (ms % 1000 != 0) {
        char decimales[8];
        std::snprintf(decimales, sizeof decimales, ",%03lld", static_cast<long long>(ms % 1000));
        texte += decimales;
        while (texte.back() == '0') texte.pop_back();
    }
    return texte + " s";
}

std::string taille_lisible(std::size_t octets) {
    struct Unite {
        std::size_t taille;
        const char* nom;
    };
    // Largest unit first, so the first one that fits is used: 2048 gives "2 ko", and 1536, not a
    // whole number of ko, goes through une_decimale.
    for (const Unite u :
         {Unite{std::size_t{1} << 30, "Go"}, Unite{std::size_t{1} << 20, "Mo"}, Unite{std::size_t{1} << 10, "ko"}}) {
        if (octets < u.taille) continue;
        std::string resultat = octets % u.taille == 0
                                   ? std::to_string(octets / u.taille)
                                   : une_decimale(static_cast<double>(octets) / static_cast<double>(u.taille));
        std::replace(resultat.begin(), resultat.end(), '.', ',');  // French decimal comma
        return resultat + " " + u.nom;
    }
    // Below 1024 bytes; 0 and 1 take the singular, as French does.
    return std::to_string(octets) + (octets > 1 ? " octets" : " octet");
}

}  // namespace orvanel
