// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The entries of the constraint grid and the live checks over them. The
// checks are functions of the working copy and the entries alone: they
// change nothing, and the constraint window's model shows what they give.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "moteur/service.h"
#include "saisie/champ.h"
#include "saisie/copie_de_travail.h"

namespace orvanel {

// One teacher's entries for one level.
struct SaisieNiveau {
    Champ max;         // largest number of groups; empty for no limit
    CaseACocher fixe;  // "Fixe": the number is exact
};

// The entries of one row of the grid. The level pairs live apart from the
// teacher's own fields, so a level may bear any name.
struct SaisieEnseignant {
    Champ hp;
    Champ hsa;
    Champ bloc1;
    Champ bloc2;
    CarteOrdonnee<SaisieNiveau> niveaux;
    Champ nb_niveaux_max;
    Champ niveau_souhait;  // the radio choice: a level name, empty for "Aucun"
};

// The grid: one row per teacher, in the order of the teacher list.
using Grille = CarteOrdonnee<SaisieEnseignant>;

// The grid's cells by place: the rows in the order of the teacher list
// (only the teachers that have one), each with its level entries in the
// table's order. The checks read cells through it, not by name; it holds
// while the copy's teacher list and level names and the grid's rows stay.
struct IndexGrille {
    IndexGrille(const CopieDeTravail& copie, const Grille& grille);
    // Whether the copy still has the teachers and levels it was made for.
    bool vaut_pour(const CopieDeTravail& copie) const;

    struct Ligne {
        std::size_t enseignant;  // place in enseignants
        const SaisieEnseignant* saisie;
        std::vector<const SaisieNiveau*> niveaux;  // null where the row has none
    };
    std::vector<std::string> enseignants;
    std::vector<std::string> niveaux;
    std::vector<Ligne> lignes;
};

// The per-teacher hours check of one teacher.
struct ResultatCompatibilite {
    bool compatible = true;
    double total = 0.0;  // service of the entered maxima
    double max = 0.0;    // HP + HSA
    std::string message;
};

// Colour of the hours total label.
enum class CouleurTotal { aucune, orange, rouge, vert };

// The hours total label; no colour for "en attente", which keeps the last one.
// What the totals say when a sum of hours passes what a number holds.
inline constexpr const char* TEXTE_TOTAL_INCALCULABLE =
    "trop grand pour être calculé ; vérifiez les heures et les groupes des niveaux et les heures des enseignants";

struct BilanHeures {
    std::string texte;
    std::optional<CouleurTotal> couleur;
};

// Hours of the level table: the sum of hours x groups.
double calculer_total_heures_niveaux(const CopieDeTravail& copie);

// (HP, HSA) summed over the rows of the copy's teachers. An empty entry
// counts 0; an unparsable HP leaves out the teacher's HSA as well.
std::pair<double, double> calculer_total_hp_enseignants(const CopieDeTravail& copie, const Grille& grille);
std::pair<double, double> calculer_total_hp_enseignants(const CopieDeTravail& copie, const IndexGrille& index);

// The service the level table's hours make, at least and at most: both the
// hours when no weighting is set; with one, what each group counts at least
// and at most (a capped level's bonus depends on who teaches it).
std::pair<double, double> service_des_niveaux(const CopieDeTravail& copie);

// Compares the level hours (their service, with a weighting) with the
// teachers' HP and HP + HSA.
BilanHeures bilan_total_heures(const CopieDeTravail& copie, const Grille& grille);
BilanHeures bilan_total_heures(const CopieDeTravail& copie, const IndexGrille& index);

// The global check that allows saving and searching: the level service may
// lie between HP and HP + HSA; false while both HP and HSA total 0.
bool compatibilite_globale(const CopieDeTravail& copie, const Grille& grille);
bool compatibilite_globale(const CopieDeTravail& copie, const IndexGrille& index);

// The hours of each teacher's entered maxima against HP + HSA, in the order
// of the teacher list, for the teachers that have a row.
std::vector<std::pair<std::string, ResultatCompatibilite>> verifier_compatibilite_heures(const CopieDeTravail& copie,
                                                                                         const Grille& grille);
std::vector<std::pair<std::string, ResultatCompatibilite>> verifier_compatibilite_heures(const CopieDeTravail& copie,
                                                                                         const IndexGrille& index);

// The status line of that check: the teachers with maxima entered, or "Prêt".
std::string resume_compatibilite(const CopieDeTravail& copie, const Grille& grille);
std::string resume_compatibilite(const CopieDeTravail& copie, const IndexGrille& index);

// Block assistance. The text the second block takes once the first is
// written (HP minus the first, empty when nothing is left); no value when
// HP or the first block does not read.
std::optional<std::string> bloc2_calcule(const SaisieEnseignant& ligne);
// What the block assistance puts after a second block that does not add up.
inline constexpr const char* MARQUE_BLOCS = " ⚠️";
// The marked text of a second block whose sum with the first is not HP; no
// value when the blocks add up or an entry does not read.
std::optional<std::string> bloc2_marque(const SaisieEnseignant& ligne);

// The levels whose groups exceed what the teachers' maxima allow before any
// search: "3e : 7 groupes, 0 possibles", joined by " | "; empty when none.
// An empty or unreadable maximum counts as the level's max per teacher.
std::string alerte_groupes(const CopieDeTravail& copie, const Grille& grille);
std::string alerte_groupes(const CopieDeTravail& copie, const IndexGrille& index);

// A cell the search would not take as typed: refused (erreur) when its text
// does not read as its kind, replaced (not erreur) when the search uses
// another value instead, as the global maximum for a teacher's level cap.
struct MarqueSaisie {
    const Champ* champ = nullptr;
    std::string enseignant;
    std::string colonne;  // "HP", "HSA", "1er bloc", "2nd bloc", "max {niveau}", "Nb niveaux max"
    std::string raison;   // in French, without the teacher or the column
    bool erreur = true;
    friend bool operator==(const MarqueSaisie&, const MarqueSaisie&) = default;
};

// Every marked cell, row by row in the order of the teacher list, columns
// left to right. Empty cells are never marked: each reader gives them a
// meaning. A second block carrying the block mark is the assistance's, not
// an entry error.
std::vector<MarqueSaisie> marques_saisie(const CopieDeTravail& copie, const Grille& grille);
std::vector<MarqueSaisie> marques_saisie(const CopieDeTravail& copie, const IndexGrille& index);

// The status line for a marked cell: "❌ {e}, {colonne} : {raison}", "⚠️"
// for a replaced one.
std::string texte_marque(const MarqueSaisie& marque);

}  // namespace orvanel
