// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string_view>
#include <vector>

#include "export/commun.h"
#include "export/export.h"
#include "moteur/secours.h"
#include "moteur/service.h"

namespace orvanel {

namespace {

// Widths count characters (code points), not bytes, so that "Hélène" fills
// the same room as "Helene".
std::size_t nb_caracteres(std::string_view s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the mask leaves 0x80 and they are not
    // counted: "é" is the two bytes C3 A9 and adds one to n.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Pads on the right up to largeur characters. A longer text is returned whole, never cut, so it
// pushes the rest of its row to the right. The test before the subtraction matters because
// std::size_t would wrap below zero.
std::string a_gauche(std::string_view s, std::size_t largeur) {
    std::string r(s);
    const std::size_t n = nb_caracteres(s);
    if (n < largeur) r.append(largeur - n, ' ');
    return r;
}

// The same padding on the left, for columns whose right edges line up. The cell includes its own
// gap: "12" in a width of 6 gives four spaces then the digits, so the callers put no separator
// between level columns.
std::string a_droite(std::string_view s, std::size_t largeur) {
    const std::size_t n = nb_caracteres(s);
    std::string r = n < largeur ? std::string(largeur - n, ' ') : std::string();
    return r.append(s);
}

std::string a_droite(std::int64_t v, std::size_t largeur) { return a_droite(std::to_string(v), largeur); }

// An exact count takes precedence over a maximum. A null pointer, or a constraint with neither,
// gives six blanks, so the columns after it keep their place. An exact 2 gives "    =2" and a
// maximum of 3 gives "   <=3".
std::string cellule_contrainte(const ContrainteNiveau* c) {
    std::string texte;
    if (c != nullptr && c->exact)
        texte.append("=").append(std::to_string(*c->exact));
    else if (c != nullptr && c->max)
        texte.append("<=").append(std::to_string(*c->max));
    return a_droite(texte, 6);
}

// Writes the whole report, section by section, to one stream. The members are references, so the
// stream, the solutions and the constraints must outlive the object; ecrire_rapport_texte uses it
// as a temporary within a single statement. The data set is the one jeu() gives at construction,
// and every section reads it through d_.
class RapportTexte {
public:
    RapportTexte(std::ostream& sortie, const ListeSolutions& solutions, const ContraintesUtilisateur& contraintes)
        : o_(sortie), d_(jeu()), solutions_(solutions), contraintes_(contraintes) {}

    // The order of the calls is the order of the sections in the report. The school and the
    // subject get a line only when they are not empty. Each section before the results ends with
    // an empty line, which separates it from the next banner.
    void ecrire(const std::string& etablissement, const std::string& matiere, const DateHeure& date) {
        ligne(std::string(70, '='));
        ligne("ORVANEL");
        ligne(std::string(70, '='));
        if (!etablissement.empty()) ligne("Établissement : " + etablissement);
        if (!matiere.empty()) ligne("Matière : " + matiere);
        ligne("Date : " + date_rapport(date));
        ligne("");
        constantes();
        niveaux();
        enseignants();
        contraintes();
        resultats();
    }

private:
    void ligne(const std::string& texte) { o_ << texte << '\n'; }

    void banniere(const std::string& titre) {
        ligne(std::string(70, '-'));
        ligne(titre);
        ligne(std::string(70, '-'));
    }

    void constantes() {
        banniere("CONSTANTES GLOBALES");
        ligne("  Nombre max de niveaux par enseignant (structure) : " + std::to_string(NB_NIVEAUX_MAX_STRUCTURE));
        ligne("  Nombre total de niveaux définis : " + std::to_string(d_.nb_total_niveaux));
        ligne("  Nombre max effectif : " + std::to_string(d_.nb_niveaux_max_effectif));
        ligne("");
    }

    // Reads the detailed records in niveaux_data, whereas the tables of constraints and of
    // solutions take their columns from the list of names d_.niveaux.
    void niveaux() {
        banniere("NIVEAUX");
        if (d_.niveaux_data.empty()) {
            ligne("Aucun niveau défini");
        } else {
            ligne(a_gauche("Niveau", 8) + " " + a_gauche("Heures", 8) + " " + a_gauche("Groupes", 10) + " " +
                  a_gauche("Max/enseignant", 15));
            std::int64_t total = 0;
            for (const Niveau& n : d_.niveaux_data) {
                ligne(a_gauche(n.nom(), 8) + " " + a_gauche(forme_simple(n.heures()), 8) + " " +
                      a_gauche(std::to_string(n.groupes()), 10) + " " +
                      a_gauche(std::to_string(n.max_par_enseignant()), 15));
                total += n.groupes();
            }
            // Eight blanks stand for the hours, which are not summed, so that the total falls
            // under Groupes: 8 + 1 + 8 + 1 = 18 characters come before it, as in the rows above.
            ligne(a_gauche("Total", 8) + " " + std::string(8, ' ') + " " + a_gauche(std::to_string(total), 10));
        }
        ligne("");
    }

    void enseignants() {
        banniere("ENSEIGNANTS ET LEURS CONTRAINTES");
        // No early return is needed: the loop below runs zero times on an empty list and the
        // closing empty line is still written.
        if (d_.enseignants_data.empty()) ligne("Aucun enseignant défini");
        for (const auto& e : d_.enseignants_data) {
            ligne("");
            ligne(e->nom + " :");
            ligne("  Horaire : " + detail::horaire_rapport(*e));
            if (auto repartition = detail::repartition_rapport(*e)) ligne("  Contrainte répartition : " + *repartition);
        }
        ligne("");
    }

    void contraintes() {
        banniere("CONTRAINTES SAISIES PAR NIVEAU");
        if (d_.enseignants.empty() || d_.niveaux.empty()) {
            ligne("Aucune contrainte saisie");
        } else {
            // The first column is 12 wide and each level takes 6, the width that
            // cellule_contrainte pads to. These widths must change together; with three levels the
            // line is 30 characters long when no name overflows.
            std::string entete = a_gauche("Enseignant", 12);
            for (const std::string& niveau : d_.niveaux) entete += a_droite(niveau, 6);
            ligne(entete);
            for (const std::string& nom : d_.enseignants) {
                std::string rang = a_gauche(nom, 12);
                for (const std::string& niveau : d_.niveaux)
                    rang += cellule_contrainte(detail::contrainte_de(contraintes_, nom, niveau));
                ligne(rang);
            }
        }
        ligne("");
    }

    void resultats() {
        banniere("RÉSULTATS");
        ligne("Nombre total de solutions : " + texte_nombre_solutions(solutions_));
        ligne("");
        if (solutions_.vide()) {
            ligne("AUCUNE SOLUTION TROUVÉE");
            return;
        }
        // The frame and the loop below take the same limit, so that the sentences before and after
        // the blocks speak of the solutions really shown.
        const detail::CadreSolutions cadre = detail::cadre_solutions(solutions_, LIMITE_SOLUTIONS_TEXTE);
        if (!cadre.avant.empty()) {
            ligne(cadre.avant);
            ligne("");
        }
        // Numbering starts at 1 and follows the order in which premieres gives the solutions.
        int idx = 1;
        for (const Solution& s : solutions_.premieres(LIMITE_SOLUTIONS_TEXTE)) bloc(idx++, s);
        if (!cadre.apres.empty()) ligne(cadre.apres);
    }

    // One solution as a table: a row per teacher, a column per level, then the hours and the
    // number of levels used. Under the second rule come the group totals per level, to be compared
    // with the expected ones.
    void bloc(int idx, const Solution& solution) {
        ligne("--- Solution " + std::to_string(idx) + " ---");
        if (d_.enseignants.empty() || d_.niveaux.empty()) {
            ligne("  Données manquantes pour afficher la solution");
            ligne("");
            return;
        }
        const std::size_t nb = d_.niveaux.size();
        std::string entete = a_gauche("Enseignant", 12);
        for (const std::string& niveau : d_.niveaux) entete += a_droite(niveau, 6);
        // The weighted column only when a weighting is set: the layout stays as it was otherwise.
        const RegleService regle(d_);
        const bool pondere = regle.active();
        ligne(entete + a_droite("Total", 8) + (pondere ? a_droite("Pondéré", 9) : "") + " " + a_droite("NbNiv", 6));
        // The extra 9 is the width of the weighted column. With three levels the rule has 12 + 18
        // + 14 = 44 dashes, or 53 when a weighting is set.
        const std::string tirets(12 + 6 * nb + 14 + (pondere ? 9 : 0), '-');
        ligne(tirets);

        // Stands in for a teacher absent from the solution, who still gets a row, built from an
        // empty allocation. It is static so that grp has a lasting object to refer to.
        static const Affectation aucune;
        // Indexed like d_.niveaux: sommes[i] gathers the groups of level i while the rows are
        // written, so the totals can only be printed after the last teacher.
        std::vector<std::int64_t> sommes(nb, 0);
        for (const std::string& nom : d_.enseignants) {
            auto it = solution.find(nom);
            const Affectation& grp = it == solution.end() ? aucune : it->second;
            std::string rang = a_gauche(nom, 12);
            for (std::size_t i = 0; i < nb; ++i) {
                const std::int64_t g = groupes_de(grp, d_.niveaux[i]);
                sommes[i] += g;
                rang += a_droite(g, 6);
            }
            if (pondere)
                rang += a_droite(une_decimale(total_heures(grp)), 8) + a_droite(une_decimale(regle.service(grp)), 9);
            else
                rang += a_droite(une_decimale(total_heures(grp)), 8);
            ligne(rang + "   " + a_droite(nb_niveaux_utilises(grp), 5));
        }
        ligne(tirets);

        std::string effectifs = a_gauche("Effectifs", 12);
        for (std::int64_t s : sommes) effectifs += a_droite(s, 6);
        ligne(effectifs);
        // Without expected numbers the line is left out altogether. When some are known, a level
        // with no entry shows 0, so that each figure stays under its own level.
        if (!d_.effectifs.empty()) {
            std::string attendu = a_gauche("Attendu", 12);
            for (const std::string& niveau : d_.niveaux) {
                auto it = d_.effectifs.find(niveau);
                attendu += a_droite(it == d_.effectifs.end() ? 0 : it->second, 6);
            }
            ligne(attendu);
        }
        ligne("");
    }

    std::ostream& o_;
    const JeuDeDonnees& d_;
    const ListeSolutions& solutions_;
    const ContraintesUtilisateur& contraintes_;
};

}  // namespace

void ecrire_rapport_texte(std::ostream& sortie, const ListeSolutions& solutions,
                          const ContraintesUtilisateur& contraintes_utilisateur, const std::string& etablissement,
                          const std::string& matiere, const DateHeure& date) {
    RapportTexte(sortie, solutions, contraintes_utilisateur).ecrire(etablissement, matiere, date);
}

// The two unnamed parameters have no effect on this format. The content comes from
// ecrire_rapport_texte, so a saved report and one written to a stream have the same text for the
// same arguments.
std::optional<std::filesystem::path> sauvegarder_texte(const ListeSolutions& solutions,
                                                       const ContraintesUtilisateur& contraintes_utilisateur,
                                                       const NiveauxSouhaites&, const NbNiveauxMax&,
                                                       const std::optional<std::filesystem::path>& chemin,
                                                       const std::string& etablissement, const std::string& matiere,
                                                       const DateHeure& date) {
    return detail::sauvegarder_rapport(solutions, chemin, "txt", matiere, date, [&](std::ostream& o) {
        ecrire_rapport_texte(o, solutions, contraintes_utilisateur, etablissement, matiere, date);
    });
}

}  // namespace orvanel
