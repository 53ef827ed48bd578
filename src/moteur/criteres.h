// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What makes one allocation better than another: each teacher's wishes per
// level, four weighted criteria and the allocation retained last, as the
// department's file stores them. moteur/bareme.h scores allocations by them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvanel {

enum class Voeu : std::int8_t { a_eviter = -1, neutre = 0, souhaite = 1 };

// « souhaité », « neutre », « à éviter ».
const char* texte_voeu(Voeu v);

// The heaviest weight a criterion may get.
inline constexpr int POIDS_MAX = 5;

struct PoidsCriteres {
    int voeux = 0;       // +1 per group of a wished level, -1 per group of an avoided one
    int hsa = 0;         // minus the square of the half-hours above HP
    int niveaux = 0;     // minus the number of distinct levels
    int continuite = 0;  // minus the groups that differ from the retained allocation
    friend bool operator==(const PoidsCriteres&, const PoidsCriteres&) = default;
};

// Teacher name to level name to count.
using RepartitionRetenue = std::map<std::string, std::map<std::string, std::int64_t>>;

struct Criteres {
    // Teacher name to level name to wish; a neutral wish has no entry.
    std::map<std::string, std::map<std::string, Voeu>> voeux;
    PoidsCriteres poids;
    // « Le moins bien servi d'abord »: first the smallest per-teacher wish
    // score, then the weighted sum.
    bool moins_bien_servi_d_abord = false;
    std::optional<RepartitionRetenue> retenue;

    Voeu voeu(const std::string& enseignant, const std::string& niveau) const;
    // Sets a wish; neutral removes the entry.
    void definir_voeu(const std::string& enseignant, const std::string& niveau, Voeu v);
    // A renamed level keeps its wishes and its retained counts.
    void renommer_niveau(const std::string& ancien, const std::string& nouveau);
    // Whether solutions have a score to rank them by: a weight above 0 or the switch.
    bool actifs() const;
    // Nothing a file would store.
    bool vides() const;

    friend bool operator==(const Criteres&, const Criteres&) = default;
};

// The file members: "voeux", "criteres", "repartition_retenue".
inline constexpr const char* CLE_VOEUX = "voeux";
inline constexpr const char* CLE_CRITERES = "criteres";
inline constexpr const char* CLE_RETENUE = "repartition_retenue";

// Whether the record holds any of the three members.
bool contient_criteres(const nlohmann::ordered_json& p);

// The members of the record; absent ones leave what base has. Throws
// std::runtime_error with a French message naming the member, teacher or
// level for a wish other than « souhaité », « neutre », « à éviter », a
// weight that is not an integer from 0 to 5, a switch that is not true or
// false, a retained count that is not an integer >= 0.
Criteres lire_criteres(const nlohmann::ordered_json& p, Criteres base = {});

// Adds the members that hold something, after the others, for the listed
// teachers and levels only: a department without wishes, weights or
// retained allocation gets none, so its file stays as it was.
void ecrire_criteres(const Criteres& c, const std::vector<std::string>& enseignants,
                     const std::vector<std::string>& niveaux, nlohmann::ordered_json& p);

// Overrides weights from "voeux=2,hsa=1,niveaux=1,continuite=0" (any
// subset, any order). Throws std::runtime_error with a French message for
// an unknown name, a repeated one or a weight outside 0..5.
PoidsCriteres lire_poids(const std::string& texte, PoidsCriteres base);

}  // namespace orvanel
