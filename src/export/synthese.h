// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The synthesis of a search as text: the cells of the overview table, the
// table itself and its CSV form.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "moteur/recherche.h"
#include "moteur/service.h"

namespace orvanel {

// The help on the weighting and on the overtime no allocation avoids, for
// the tooltips and the guide.
inline constexpr const char* TEXTE_AIDE_PONDERATION =
    "Avec une pondération, chaque heure enseignée compte pour le coefficient de son niveau (1,1 en 1re et "
    "Terminale sur les 10 premières heures de ces niveaux, 1,25 en STS) ou pour celui de l'établissement REP+, "
    "le plus grand des deux sans cumul, et c'est ce service pondéré qui est comparé à HP et à HP + HSA. "
    "Le découpage en deux blocs reste un découpage des heures enseignées, sans pondération.";
inline constexpr const char* TEXTE_AIDE_HSA_INEVITABLES =
    "Pour chaque enseignant, la synthèse donne le plus petit dépassement de son HP en heures pondérées parmi "
    "toutes les répartitions : au-dessus de zéro, aucune répartition du département ne lui évite ces heures "
    "supplémentaires, condition pour les lui imposer. La colonne HSA garde son sens, les heures supplémentaires "
    "que l'enseignant accepte, et ce calcul ne change pas les répartitions admises.";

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

// The teacher's service over the solutions when the rule sets a weighting:
// " (18.0h pondérées)" when every solution agrees, else
// " (17.5h–19.1h pondérées)"; empty without a weighting or solutions.
std::string texte_service(const MargesEnseignant& m, const std::vector<std::string>& niveaux,
                          const RegleService& regle);

// The overtime no solution avoids: the smallest amount by which the
// teacher's service (service_pondere) passes HP over the solutions, 0 when
// some solution stays within HP. No value without solutions.
std::optional<double> hsa_inevitables(const MargesEnseignant& m, const std::vector<std::string>& niveaux,
                                      const RegleService& regle, const Horaire& horaire);

// "HSA inévitables : au moins 1.0h dans toutes les répartitions" above 0,
// else "aucune HSA n'est nécessaire".
std::string texte_hsa_inevitables(double hsa);

// One line "{nom} : {texte_hsa_inevitables}" per teacher of the synthesis
// with a record in jeu(), each ended by '\n'; empty without a weighting.
std::string lignes_hsa_inevitables(const Synthese& synthese);

// The teacher's number of levels used, as the level cells show counts.
std::string texte_nb_niveaux(const MargesEnseignant& m, const mpz_class& total);

// "Synthèse des {N} solution(s)", an empty line, the column line
// (Enseignant, the levels, Heures, NbNiv) and one line per teacher, fields
// separated by TABs, every line ended by '\n'. Without solution, only the
// first line. With a weighting set in jeu(), the hours are followed by
// texte_service.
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
