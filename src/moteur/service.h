// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A teacher's service as the regulations count it: the hours taught, each
// weighted by its level's coefficient or the establishment's REP+
// coefficient, whichever is larger (they do not add up); a capped level's
// coefficient applies only to the first PLAFOND_HEURES_PONDEREES hours of the
// capped levels taken in table order, the REP+ coefficient to the rest.
// Without any weighting the service is the hours taught, summed exactly as
// total_heures sums them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "moteur/jeu_de_donnees.h"

namespace orvanel {

class RegleService {
public:
    RegleService(const std::vector<Niveau>& table, std::optional<Nombre> rep_plus);
    explicit RegleService(const JeuDeDonnees& jd) : RegleService(jd.niveaux_data, jd.coefficient_rep_plus) {}

    // Whether some hour counts other than one hour.
    bool active() const { return active_; }

    // A service built level by level in table order. When every level's hours
    // are a whole number of hundredths and every coefficient a whole number of
    // thousandths, the sums are held exactly, in hundred-thousandths of an hour.
    struct Cumul {
        double service = 0.0;
        double plafonnees = 0.0;  // hours of the capped levels so far
    };
    Cumul ajouter(Cumul cumul, std::size_t niveau, std::int64_t groupes) const;
    // The service of a cumul in hours: the nearest double to the exact value
    // when the sums are exact.
    double heures(const Cumul& cumul) const { return cumul.service / unite_; }

    // The service of an allocation, levels in table order; entries for names
    // outside the table are ignored.
    double service(const Affectation& grp) const;

    // The least and the most one more group of a level adds to the service.
    double par_groupe_min(std::size_t niveau) const;
    double par_groupe_max(std::size_t niveau) const;

private:
    std::vector<std::string> noms_;
    std::vector<double> heures_;       // scaled
    std::vector<double> coefficient_;  // scaled, REP+ included
    std::vector<bool> plafonnee_;
    double hors_plafond_ = 1.0;  // scaled REP+ coefficient
    double limite_ = PLAFOND_HEURES_PONDEREES;
    double unite_ = 1.0;
    bool active_ = false;
};

// A teacher's service: the one place it is computed for an allocation.
// total_heures(grp) when the rule sets no weighting. The first form reads
// jeu(); the second takes a rule built once for many allocations.
double service_pondere(const Affectation& grp);
double service_pondere(const RegleService& regle, const Affectation& grp);

// Whether a service fits the teacher's hours: equal to HP when HSA is 0;
// else between HP and HP + HSA.
bool service_admis(const Horaire& horaire, double service);

// Whether the service of grp on jeu() fits the teacher's: always for a
// teacher without a record.
bool verifier_horaire(const std::string& nom, const Affectation& grp);

// Whether jeu() sets a weighting that changes some service.
bool ponderation_active();

}  // namespace orvanel
