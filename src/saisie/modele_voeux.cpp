// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/modele_voeux.h"

#include <algorithm>
#include <utility>

namespace orvanel {

namespace {

// The weight's member, const or not as p is.
template <typename P>
auto& poids_de(P& p, Critere c) {
    // Each branch returns a reference into p, so definir_poids can assign through the same switch
    // that poids reads from. The default stands for continuite and also gives every path a return.
    switch (c) {
        case Critere::voeux:
            return p.voeux;
        case Critere::hsa:
            return p.hsa;
        case Critere::niveaux:
            return p.niveaux;
        default:
            return p.continuite;
    }
}

}  // namespace

const char* nom_critere(Critere c) {
    switch (c) {
        case Critere::voeux:
            return "Vœux";
        case Critere::hsa:
            return "HSA équilibrées";
        case Critere::niveaux:
            return "Moins de niveaux";
        default:
            return "Continuité";
    }
}

const char* aide_critere(Critere c) {
    switch (c) {
        case Critere::voeux:
            return "+1 par groupe d'un niveau souhaité, −1 par groupe d'un niveau à éviter";
        case Critere::hsa:
            return "Moins le carré des demi-heures au-delà du service (HP) de chaque enseignant";
        case Critere::niveaux:
            return "Moins le nombre de niveaux différents de chaque enseignant";
        default:
            return "Moins le nombre de groupes qui changent par rapport à la répartition retenue";
    }
}

const char* symbole_voeu(Voeu v) {
    switch (v) {
        case Voeu::souhaite:
            return "✔";
        case Voeu::a_eviter:
            return "✗";
        default:
            return "·";
    }
}

// The default case takes a_eviter back to neutre, closing a cycle of three: three clicks on a cell
// restore its wish.
Voeu voeu_suivant(Voeu v) {
    switch (v) {
        case Voeu::neutre:
            return Voeu::souhaite;
        case Voeu::souhaite:
            return Voeu::a_eviter;
        default:
            return Voeu::neutre;
    }
}

// initiaux_ copies the member criteres_, not the parameter, which has been moved from by then.
// This relies on criteres_ being declared before initiaux_ in the class, since members are
// initialised in declaration order.
ModeleVoeux::ModeleVoeux(std::vector<std::string> enseignants, std::vector<std::string> niveaux, Criteres criteres)
    : enseignants_(std::move(enseignants)),
      niveaux_(std::move(niveaux)),
      criteres_(std::move(criteres)),
      initiaux_(criteres_) {}

// The indices only pick the names; the criteria are asked by teacher and level name. The bounds
// check must come first, as operator[] does not check.
Voeu ModeleVoeux::voeu(std::size_t i, std::size_t j) const {
    if (i >= enseignants_.size() || j >= niveaux_.size()) return Voeu::neutre;
    return criteres_.voeu(enseignants_[i], niveaux_[j]);
}

void ModeleVoeux::definir_voeu(std::size_t i, std::size_t j, Voeu v) {
    if (i >= enseignants_.size() || j >= niveaux_.size()) return;
    criteres_.definir_voeu(enseignants_[i], niveaux_[j], v);
}

void ModeleVoeux::basculer(std::size_t i, std::size_t j) { definir_voeu(i, j, voeu_suivant(voeu(i, j))); }

// The new wish is worked out once, before the loop overwrites cell 0, so the whole row ends up
// equal: ✔ · ✗ becomes ✗ ✗ ✗. For a row out of range, voeu gives neutre and definir_voeu ignores
// each write.
void ModeleVoeux::basculer_ligne(std::size_t i) {
    const Voeu v = voeu_suivant(voeu(i, 0));
    for (std::size_t j = 0; j < niveaux_.size(); ++j) definir_voeu(i, j, v);
}

// As for a row, the first teacher's cell is read before it changes. Without teachers the loop does
// not run.
void ModeleVoeux::basculer_colonne(std::size_t j) {
    const Voeu v = voeu_suivant(voeu(0, j));
    for (std::size_t i = 0; i < enseignants_.size(); ++i) definir_voeu(i, j, v);
}

int ModeleVoeux::poids(Critere c) const { return poids_de(criteres_.poids, c); }

void ModeleVoeux::definir_poids(Critere c, int valeur) {
    // Out of range values are brought to the nearest bound, not refused: -3 is stored as 0.
    poids_de(criteres_.poids, c) = std::clamp(valeur, 0, POIDS_MAX);
}

// Counts the cells of the table only, so wishes kept for teachers or levels not listed do not show
// in the totals.
std::string ModeleVoeux::resume() const {
    int souhaites = 0, a_eviter = 0;
    for (std::size_t i = 0; i < enseignants_.size(); ++i)
        for (std::size_t j = 0; j < niveaux_.size(); ++j) {
            const Voeu v = voeu(i, j);
            souhaites += v == Voeu::souhaite;
            a_eviter += v == Voeu::a_eviter;
        }
    const int total = souhaites + a_eviter;
    // The plural of "vœu" depends on the total, that of "souhaité" on its own count, with 0 taken
    // as singular: a single wish to avoid gives "1 vœu exprimé (0 souhaité, 1 à éviter)".
    std::string t = total == 0 ? std::string("Aucun vœu exprimé")
                               : std::to_string(total) + (total == 1 ? " vœu exprimé (" : " vœux exprimés (") +
                                     std::to_string(souhaites) + (souhaites > 1 ? " souhaités, " : " souhaité, ") +
                                     std::to_string(a_eviter) + " à éviter)";
    std::string poids;
    // The cast needs the enumerators of Critere to run from 0 without gaps and NB_CRITERES to
    // match their number.
    for (std::size_t k = 0; k < NB_CRITERES; ++k) {
        const auto c = static_cast<Critere>(k);
        // this-> is needed because the local string poids hides the method. A criterion of weight
        // 0 is left out.
        if (const int p = this->poids(c); p > 0)
            poids += std::string(poids.empty() ? "" : ", ") + nom_critere(c) + " " + std::to_string(p);
    }
    t += " · critères : " + (poids.empty() ? std::string("aucun") : poids);
    if (criteres_.moins_bien_servi_d_abord) t += " · le moins bien servi d'abord";
    return t;
}

}  // namespace orvanel
