// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/bareme.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "moteur/nombres.h"

namespace orvanel {

RepartitionRetenue repartition_de(const Solution& s) {
    RepartitionRetenue r;
    for (const auto& [enseignant, grp] : s) {
        // Taking the reference creates the entry, so a teacher without levels still appears in the
        // result, with an empty map.
        auto& siens = r[enseignant];
        for (const auto& [niveau, g] : grp) siens[niveau] = g;
    }
    return r;
}

// niveaux and heures are parallel: noter reads both, and comptes, with the same index, so all
// three need the same order and length.
Bareme::Bareme(const Criteres& c, std::vector<std::string> niveaux, std::vector<double> heures)
    : criteres_(c), niveaux_(std::move(niveaux)), heures_(std::move(heures)) {}

NoteEnseignant Bareme::noter(const std::string& enseignant, double hp, const std::vector<std::int64_t>& comptes) const {
    const Criteres& c = criteres_;
    NoteEnseignant note;
    std::int64_t distincts = 0, ecarts = 0;
    double heures = 0.0;
    // Stays null without a retained allocation or when it lacks this teacher; each retained count
    // is then 0, and ecarts adds up all the teacher's groups.
    const std::map<std::string, std::int64_t>* retenus = nullptr;
    if (c.retenue)
        if (auto it = c.retenue->find(enseignant); it != c.retenue->end()) retenus = &it->second;
    for (std::size_t l = 0; l < niveaux_.size(); ++l) {
        const std::int64_t g = comptes[l];
        note.voeux += static_cast<std::int64_t>(c.voeu(enseignant, niveaux_[l])) * g;
        if (g > 0) ++distincts;
        heures += heures_[l] * static_cast<double>(g);
        std::int64_t r = 0;
        if (retenus)
            if (auto k = retenus->find(niveaux_[l]); k != retenus->end()) r = k->second;
        // The absolute difference: 3 groups retained and 1 now, or the reverse, both add 2.
        ecarts += g > r ? g - r : r - g;
    }
    // Hours above the service in half-hours, so that the square is an integer.
    std::int64_t demi_heures = 0;
    // For 19.5 hours on a service of 18, 1.5 hours above give 3 half-hours, so 9 times the hsa
    // weight is taken off; hours at or below the service cost nothing.
    if (!heures_au_plus(heures, hp)) demi_heures = std::llround((heures - hp) * 2.0);
    note.total = c.poids.voeux * note.voeux - c.poids.hsa * demi_heures * demi_heures - c.poids.niveaux * distincts -
                 c.poids.continuite * ecarts;
    return note;
}

double hp_de(const std::string& enseignant) {
    const Enseignant* e = jeu().enseignant(enseignant);
    return e ? e->horaire.hp : HP_DEFAUT;
}

ScoreSolution noter_solution(const Solution& s, const Criteres& c) {
    const JeuDeDonnees& d = jeu();
    std::vector<double> heures;
    // Throws std::out_of_range for a level without hours.
    for (const std::string& n : d.niveaux) heures.push_back(d.horaire_volume.at(n));
    const Bareme bareme(c, d.niveaux, heures);
    ScoreSolution score;
    std::int64_t moins = std::numeric_limits<std::int64_t>::max();
    for (const auto& [enseignant, grp] : s) {
        std::vector<std::int64_t> comptes;
        // Rebuilt in table order, since noter matches counts to levels by position alone.
        for (const std::string& n : d.niveaux) comptes.push_back(groupes_de(grp, n));
        const NoteEnseignant note = bareme.noter(enseignant, hp_de(enseignant), comptes);
        score.total += note.total;
        // Compares the wish scores before weighting, not the totals.
        moins = std::min(moins, note.voeux);
    }
    // Without teachers, moins still holds its starting maximum, which must not come out as a
    // score.
    score.moins_bien_servi = s.empty() ? 0 : moins;
    return score;
}

}  // namespace orvanel
