// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The score of allocations by the department's criteria (moteur/criteres.h).

#include <cstdint>
#include <string>
#include <vector>

#include "moteur/criteres.h"
#include "moteur/jeu_de_donnees.h"

namespace orvanel {

// The retained allocation of a solution.
RepartitionRetenue repartition_de(const Solution& s);

// How one teacher's allocation scores, counts in level-table order.
struct NoteEnseignant {
    std::int64_t voeux = 0;  // the wish score
    std::int64_t total = 0;  // the weighted sum
};

// Scores teachers' allocations over one level table.
class Bareme {
public:
    // heures: of one group of each level of niveaux.
    Bareme(const Criteres& c, std::vector<std::string> niveaux, std::vector<double> heures);
    // hp: the teacher's service (HP_DEFAUT without record).
    NoteEnseignant noter(const std::string& enseignant, double hp, const std::vector<std::int64_t>& comptes) const;
    const Criteres& criteres() const { return criteres_; }

private:
    Criteres criteres_;
    std::vector<std::string> niveaux_;
    std::vector<double> heures_;
};

// The service jeu() gives a teacher: its HP, or HP_DEFAUT without record.
double hp_de(const std::string& enseignant);

// The score of a whole solution on jeu()'s level table: the weighted sum,
// and the smallest per-teacher wish score (0 without teachers).
struct ScoreSolution {
    std::int64_t total = 0;
    std::int64_t moins_bien_servi = 0;
};
ScoreSolution noter_solution(const Solution& s, const Criteres& c);

}  // namespace orvanel
