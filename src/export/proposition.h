// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The proposal handed to a department meeting, as texts and numbers without
// any drawing: the header, the allocation of one solution teacher by level,
// the overview grid with how settled each cell is, and what every solution
// shares. The document library lays it out on a page.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/export.h"
#include "moteur/recherche.h"

namespace orvanel {

// How open a cell of the overview is: 0 when every solution gives the same
// count, else 1 minus the share of its most frequent count (0.5 for two
// counts half and half, nearer 1 the more evenly the shares spread).
double ouverture_cellule(const MargesEnseignant& m, std::size_t niveau, const mpz_class& total);

struct LigneProposition {
    std::string enseignant;
    std::vector<std::int64_t> groupes;  // one per level, in table order
    std::string heures;                 // "19.0h"
    std::string service;                // "18.0h + 1.0h supp." as the reports write it; "" without a record
    std::string heures_sup;             // hours beyond HP: "1.0h", "" for none
};

struct CaseApercu {
    std::string texte;  // "2" when settled, else the range "1–3"
    bool forcee = false;
    double ouverture = 0.0;
};

struct Proposition {
    std::string titre;  // "Proposition de répartition"
    std::string etablissement, matiere, date;
    // "Solution 3 sur 120" (the list's labelled count when it is not exact).
    std::string solution;
    // "120 répartitions admissibles", or the count labelled as an estimate.
    std::string nombre;
    std::vector<std::string> niveaux;
    std::vector<LigneProposition> lignes;
    // Without an overview (no counting tables), apercu is empty and
    // apercu_absent says why.
    std::vector<std::vector<CaseApercu>> apercu;  // same rows and columns as lignes
    std::string apercu_absent;
    // One sentence per teacher: what every solution gives them.
    std::vector<std::string> choix_communs;
};

// The proposal for solution index (from 0) of solutions; synthese is the
// overview of the same list, no value when it cannot be worked out. Throws
// std::out_of_range when index is not below the list's size.
Proposition construire_proposition(const ListeSolutions& solutions, const std::optional<Synthese>& synthese,
                                   const mpz_class& index, const std::string& etablissement, const std::string& matiere,
                                   const DateHeure& date);
// The same for solution, a solution of the list shown in another order (best
// first) and labelled libelle ("Solution 2 (meilleures d'abord) sur 642").
Proposition construire_proposition(const ListeSolutions& solutions, const std::optional<Synthese>& synthese,
                                   const Solution& solution, std::string libelle, const std::string& etablissement,
                                   const std::string& matiere, const DateHeure& date);

// "Alain : 2 groupes de 6e, 1 groupe de 5e et aucun de 4e dans toutes les
// répartitions." ; "Alain : aucun choix commun à toutes les répartitions." when
// no level is settled.
std::string phrase_choix_communs(const MargesEnseignant& m, const std::vector<std::string>& niveaux);

}  // namespace orvanel
