// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The synthesis of a search as text: the cells of the overview table, the
// table itself and its CSV form.

#include <filesystem>
#include <ostream>
#include <string>

#include "moteur/recherche.h"

namespace orvanel {

// The share n of total as a whole percentage, rounded to the nearest: "41 %";
// "< 1 %" and "> 99 %" rather than a rounding that hides a rare or a
// missing choice.
std::string texte_part(const mpz_class& n, const mpz_class& total);

// The cell of one teacher and one level: "2 🔒" when every solution gives
// that count, else the range and each count's share, "2–3 · 2 : 41 % · 3 : 59 %";
// empty without solutions.
std::string texte_cellule_niveau(const MargesEnseignant& m, std::size_t niveau, const mpz_class& total);

// The teacher's total hours: "19.0h 🔒" when every solution agrees, else
// the range, "17.0h–19.0h".
std::string texte_heures(const MargesEnseignant& m);

// The teacher's number of levels used, as the level cells show counts.
std::string texte_nb_niveaux(const MargesEnseignant& m, const mpz_class& total);

// "Synthèse des {N} solution(s)", an empty line, the column line
// (Enseignant, the levels, Heures, NbNiv) and one line per teacher, fields
// separated by TABs, every line ended by '\n'. Without solution, only the
// first line.
std::string texte_synthese(const Synthese& synthese);

// The CSV form: byte-order mark, the heading Enseignant,Niveau,Groupes,
// Solutions,Part then one row per teacher, level and count given in at
// least one solution; the share is a fraction with six decimals. Rows end
// by CR LF. sauvegarder_synthese_csv replaces chemin atomically, as the
// reports are (detail::ecrire_fichier), and throws ErreurFichier with a
// French message when it cannot, leaving the previous file as it was.
void ecrire_synthese_csv(std::ostream& sortie, const Synthese& synthese);
void sauvegarder_synthese_csv(const Synthese& synthese, const std::filesystem::path& chemin);

}  // namespace orvanel
