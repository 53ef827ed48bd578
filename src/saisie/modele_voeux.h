// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The « ✨ Vœux et critères… » dialog without widgets: a wish per teacher
// and level, the four weights and the switch « Le moins bien servi
// d'abord », edited on a copy of the working copy's criteria. The dialog
// shows the cells and the weights from here and hands criteres() back to
// the constraint window once validated.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "moteur/criteres.h"

namespace orvanel {

// The four weighted criteria, in the dialog's order.
enum class Critere : std::size_t { voeux, hsa, niveaux, continuite };
inline constexpr std::size_t NB_CRITERES = 4;

// « Vœux », « HSA équilibrées », « Moins de niveaux », « Continuité ».
const char* nom_critere(Critere c);
// What a criterion counts, for the weight's tooltip.
const char* aide_critere(Critere c);

// The mark of a cell: "✔" wished, "·" neutral, "✗" avoided.
const char* symbole_voeu(Voeu v);
// The next wish of a click: neutre, souhaité, à éviter, neutre again.
Voeu voeu_suivant(Voeu v);

inline constexpr const char* TITRE_VOEUX = "✨ Vœux et critères";
inline constexpr const char* TEXTE_LEGENDE_VOEUX =
    "Cliquez sur une case pour passer de « neutre » (·) à « souhaité » (✔), puis à « à éviter » (✗). "
    "Un clic sur un nom d'enseignant ou de niveau fait de même pour toute sa ligne ou sa colonne.";
inline constexpr const char* TEXTE_AIDE_EQUITE =
    "D'abord la répartition où l'enseignant le moins bien servi par ses vœux l'est le mieux possible, "
    "puis la somme pondérée des critères.";

class ModeleVoeux {
public:
    // The rows and columns of the table; the criteria as they stand. Wishes
    // of teachers or levels not listed are kept as they are.
    ModeleVoeux(std::vector<std::string> enseignants, std::vector<std::string> niveaux, Criteres criteres);

    const std::vector<std::string>& enseignants() const { return enseignants_; }
    const std::vector<std::string>& niveaux() const { return niveaux_; }

    // Row i (teacher), column j (level); indices out of range are ignored
    // by the setters and neutral for voeu().
    Voeu voeu(std::size_t i, std::size_t j) const;
    void definir_voeu(std::size_t i, std::size_t j, Voeu v);
    // One click on a cell.
    void basculer(std::size_t i, std::size_t j);
    // One click on a teacher's name or a level's heading: every cell of the
    // line gets the wish that follows its first cell's.
    void basculer_ligne(std::size_t i);
    void basculer_colonne(std::size_t j);

    int poids(Critere c) const;
    // Kept within 0 and POIDS_MAX.
    void definir_poids(Critere c, int valeur);
    bool moins_bien_servi_d_abord() const { return criteres_.moins_bien_servi_d_abord; }
    void definir_moins_bien_servi_d_abord(bool actif) { criteres_.moins_bien_servi_d_abord = actif; }

    // "12 vœux exprimés (7 souhaités, 5 à éviter) · critères : Vœux 2, HSA équilibrées 1",
    // "aucun critère" when no weight is set.
    std::string resume() const;
    // Anything changed since construction.
    bool modifie() const { return criteres_ != initiaux_; }
    const Criteres& criteres() const { return criteres_; }

private:
    std::vector<std::string> enseignants_;
    std::vector<std::string> niveaux_;
    Criteres criteres_;
    Criteres initiaux_;
};

}  // namespace orvanel
