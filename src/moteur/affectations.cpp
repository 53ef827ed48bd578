// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/affectations.h"

#include <algorithm>
#include <limits>

#include "moteur/combinaisons.h"
#include "moteur/controle.h"

namespace orvanel {

namespace {

// The wished level's place in the table; no value without a wish. False
// when the table lacks the wished level, which is then never given a group.
bool rang_du_souhait(const std::optional<std::string>& souhait, std::optional<std::size_t>& rang) {
    // Cleared first, so that no earlier value survives: an empty rang goes both with "no wish"
    // (true) and with "unknown level" (false), and only the return value tells them apart.
    rang.reset();
    if (!souhait) return true;
    const std::vector<std::string>& niveaux = jeu().niveaux;
    const auto it = std::find(niveaux.begin(), niveaux.end(), *souhait);
    if (it == niveaux.end()) return false;
    rang = static_cast<std::size_t>(it - niveaux.begin());
    return true;
}

}  // namespace

std::vector<Comptes> affectations_de(const std::string& nom, const std::vector<std::int64_t>& possibles,
                                     const ContraintesUtilisateur& cu, std::optional<std::int64_t> nb_max,
                                     const std::optional<std::string>& souhait, const Comptes& effectifs) {
    // The dereference relies on max being the largest size_t: the list cannot reach that size, so
    // Trop is not thrown and the optional holds a value.
    return *affectations_au_plus(nom, possibles, cu, nb_max, souhait, effectifs,
                                 std::numeric_limits<std::size_t>::max());
}

std::optional<std::vector<Comptes>> affectations_au_plus(const std::string& nom,
                                                         const std::vector<std::int64_t>& possibles,
                                                         const ContraintesUtilisateur& cu,
                                                         std::optional<std::int64_t> nb_max,
                                                         const std::optional<std::string>& souhait,
                                                         const Comptes& effectifs, std::size_t max) {
    const std::vector<std::string>& niveaux = jeu().niveaux;
    const std::size_t octets = 2 * sizeof(Comptes) + niveaux.size() * sizeof(std::int64_t) + 16;
    std::optional<std::size_t> rang_souhait;
    // An unknown wished level gives an empty list, not nullopt, which is kept for "more than max".
    if (!rang_du_souhait(souhait, rang_souhait)) return std::vector<Comptes>{};
    std::vector<Comptes> resultat;
    // The generator's callback returns nothing, so an exception is what ends the enumeration
    // early; being local, the type catches nothing else, and other exceptions pass through to the
    // caller.
    struct Trop {};
    try {
        // Allocations of different totals differ, so the list has no duplicates across totals as
        // long as possibles repeats no count.
        for (const std::int64_t g : possibles)
            generer_comptes_enseignant(nom, g, cu, nb_max, &effectifs, [&](const Comptes& c) {
                if (rang_souhait && c[*rang_souhait] < 1) return;
                // Tested after the wish, so that only kept allocations count towards max, and
                // before the insertion: with max = 2, two allocations are returned as a list and a
                // third gives nullopt.
                if (resultat.size() == max) throw Trop{};
                reserver_memoire(octets, "la liste des répartitions de chaque enseignant");
                resultat.push_back(c);
            });
    } catch (const Trop&) {
        return std::nullopt;
    }
    return resultat;
}

bool affectation_admissible(const std::string& nom, const std::vector<std::int64_t>& possibles,
                            const ContraintesUtilisateur& cu, std::optional<std::int64_t> nb_max,
                            const std::optional<std::string>& souhait, const Comptes& effectifs, const Comptes& c) {
    // The sizes are checked before anything indexes c or effectifs by level; the wished rank below
    // is a table index too.
    if (c.size() != jeu().niveaux.size() || effectifs.size() != c.size()) return false;
    std::optional<std::size_t> rang_souhait;
    if (!rang_du_souhait(souhait, rang_souhait)) return false;
    if (rang_souhait && c[*rang_souhait] < 1) return false;
    std::int64_t total = 0;
    for (std::size_t l = 0; l < c.size(); ++l) {
        if (c[l] < 0 || c[l] > effectifs[l]) return false;
        total += c[l];
    }
    // The list only walks the totals in possibles, so an allocation with another total is not in
    // it, whatever its levels.
    if (std::find(possibles.begin(), possibles.end(), total) == possibles.end()) return false;
    // Capped at c with c's total, the generator can only produce c.
    bool trouvee = false;
    // With c = {2, 0, 1} the total is 3 and so is the sum of the caps: lowering one count would
    // miss the total. If c gives groups to a level the constraints close, the open levels cannot
    // reach the total and trouvee stays false.
    generer_comptes_enseignant(nom, total, cu, nb_max, &c, [&](const Comptes& a) { trouvee = trouvee || a == c; });
    return trouvee;
}

}  // namespace orvanel
