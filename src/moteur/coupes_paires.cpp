// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/coupes_paires.h"

#include <algorithm>
#include <set>
#include <utility>

#include "moteur/controle.h"
#include "moteur/nombres.h"

namespace orvanel {

namespace {

// dst |= src shifted by decalage bits towards the high ones, within mots words.
void ajouter_decale(std::uint64_t* dst, const std::uint64_t* src, std::size_t mots, std::size_t decalage) {
    // A shift of 70 gives m = 1 whole word and b = 6 bits. A shift of mots words or more leaves
    // dst unchanged.
    const std::size_t m = decalage / 64, b = decalage % 64;
    for (std::size_t i = mots; i-- > m;) {
        std::uint64_t x = src[i - m] << b;
        // The bits that cross over from the next lower word. Without the test on b, a multiple of
        // 64 would shift by 64, which is undefined.
        if (b != 0 && i - m > 0) x |= src[i - m - 1] >> (64 - b);
        dst[i] |= x;
    }
}

}  // namespace

CoupesPaires::CoupesPaires(const std::vector<std::vector<Comptes>>& affectations, const Comptes& effectifs,
                           std::int64_t total_groupes, std::size_t max_octets, ControleRecherche& controle)
    : effectifs_(effectifs), total_(total_groupes) {
    const std::size_t nb = affectations.size();
    // An early return leaves bits_ empty, which admettent reads as no cut.
    if (total_groupes < 0 || total_groupes >= INT64_MAX / 2) return;
    double lignes = 0.0;
    for (const std::int64_t n : effectifs) {
        if (n < 0) return;
        lignes += static_cast<double>(n) + 1.0;
    }
    // Sized in double so that huge counts cannot overflow, and never below the real size: a total
    // of 100 gives 2.56 here, 2 in mots_.
    const double mots = static_cast<double>(total_groupes) / 64.0 + 1.0;
    if (lignes * mots * static_cast<double>(nb + 1) * sizeof(std::uint64_t) > static_cast<double>(max_octets)) return;
    lignes_ = static_cast<std::size_t>(lignes);
    mots_ = static_cast<std::size_t>(total_groupes) / 64 + 1;
    std::size_t ligne = 0;
    for (const std::int64_t n : effectifs) {
        premiere_ligne_.push_back(ligne);
        ligne += static_cast<std::size_t>(n) + 1;
    }
    // The distinct pairs each teacher can take of each level, then the work
    // of the shifts they cost: a cut that would take longer than the draws
    // it serves is not made.
    std::vector<std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>>> paires(nb);
    double travail = 0.0;
    for (std::size_t t = 0; t < nb; ++t) {
        paires[t].resize(effectifs.size());
        for (std::size_t l = 0; l < effectifs.size(); ++l) {
            std::set<std::pair<std::int64_t, std::int64_t>> distinctes;
            for (const Comptes& a : affectations[t]) {
                controle.point();
                std::int64_t g = 0;
                for (const std::int64_t x : a) g = somme_saturee(g, x);
                // A pair beyond either limit could never be part of a state that admettent looks
                // up. The set keeps one copy of the pairs that several allocations share.
                if (a[l] <= effectifs[l] && g <= total_groupes) distinctes.emplace(a[l], g);
            }
            paires[t][l].assign(distinctes.begin(), distinctes.end());
            travail += static_cast<double>(distinctes.size()) * (static_cast<double>(effectifs[l]) + 1.0) * mots;
        }
    }
    if (travail > TRAVAIL_MAX) {
        lignes_ = mots_ = 0;
        premiere_ligne_.clear();
        return;
    }
    bits_.assign((nb + 1) * lignes_ * mots_, 0);
    // After the last teacher, nothing is left to take.
    for (std::size_t l = 0; l < effectifs.size(); ++l) bits_[(nb * lignes_ + premiere_ligne_[l]) * mots_] = 1;
    const std::size_t mots_ligne = mots_;
    for (std::size_t t = nb; t-- > 0;) {
        for (std::size_t l = 0; l < effectifs.size(); ++l) {
            const std::uint64_t* apres = &bits_[((t + 1) * lignes_ + premiere_ligne_[l]) * mots_];
            std::uint64_t* ici = &bits_[(t * lignes_ + premiere_ligne_[l]) * mots_];
            for (const auto& [a, g] : paires[t][l]) {
                for (std::int64_t x = 0; x + a <= effectifs[l]; ++x) {
                    controle.point(mots_ligne);
                    ajouter_decale(ici + static_cast<std::size_t>(x + a) * mots_,
                                   apres + static_cast<std::size_t>(x) * mots_, mots_, static_cast<std::size_t>(g));
                }
            }
        }
    }
    // The bits past the total, which the shifts may have set, are never read.
}

bool CoupesPaires::admettent(std::size_t t, const Comptes& reste, std::int64_t somme) const {
    if (bits_.empty()) return true;
    // A larger somme would read bits the shifts left past the total, or another line.
    if (somme < 0 || somme > total_) return false;
    for (std::size_t l = 0; l < reste.size(); ++l) {
        if (reste[l] < 0 || reste[l] > effectifs_[l]) return false;
        // Each level is checked on its own, so false rules the state out, while true does not
        // promise one completion that suits every level.
        if (!contient(t, premiere_ligne_[l] + static_cast<std::size_t>(reste[l]), somme)) return false;
    }
    return true;
}

}  // namespace orvanel
