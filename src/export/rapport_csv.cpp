// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <string_view>
#include <vector>

#include "export/commun.h"
#include "export/export.h"
#include "moteur/secours.h"
#include "moteur/service.h"

namespace orvanel {

namespace {

using Rang = std::vector<std::string>;

// A French spreadsheet opened by double-click splits on ';', reads "18,5" as
// a number and runs a cell beginning with = + - @ as a formula.
struct Dialecte {
    char separateur = ',';
    // Turns on both the decimal comma and the apostrophe protection; the separator is set apart
    // from it.
    bool francais = false;
};

// Writes one report from top to bottom: heading, constants, levels, teachers, constraints, then
// results. Each section sends its cells through rang, the one place where separators, protection,
// quoting and line ends are applied, so a section never deals with the dialect except to pass its
// decimal numbers through decimal. The object holds references to the stream, the list and the
// constraints, which must outlive it; the callers below use it as a temporary within a single
// statement.
class RapportCsv {
public:
    RapportCsv(std::ostream& sortie, const ListeSolutions& solutions, const ContraintesUtilisateur& contraintes,
               Dialecte dialecte)
        : o_(sortie), d_(jeu()), solutions_(solutions), contraintes_(contraintes), dialecte_(dialecte) {}

    void ecrire(const std::string& etablissement, const std::string& matiere, const DateHeure& date) {
        // The UTF-8 byte-order mark goes straight to the stream, before any row, since it counts
        // only as the very first bytes.
        o_ << "\xEF\xBB\xBF";
        rang({"ORVANEL - EXPORT CSV"});
        if (!etablissement.empty()) rang({"Établissement", etablissement});
        if (!matiere.empty()) rang({"Matière", matiere});
        rang({"Date", date_rapport(date)});
        // A row without cells writes CR LF alone, which makes the blank line between sections.
        rang({});
        rang({"CONSTANTES GLOBALES"});
        rang({"Nombre max de niveaux par enseignant (structure)", std::to_string(NB_NIVEAUX_MAX_STRUCTURE)});
        rang({"Nombre total de niveaux définis", std::to_string(d_.nb_total_niveaux)});
        rang({"Nombre max effectif", std::to_string(d_.nb_niveaux_max_effectif)});
        rang({});
        niveaux();
        rang({});
        enseignants();
        rang({});
        contraintes();
        rang({});
        resultats();
    }

private:
    // CR LF whatever the platform: the file is opened in binary mode.
    void rang(const Rang& cellules) {
        for (std::size_t i = 0; i < cellules.size(); ++i) {
            if (i > 0) o_ << dialecte_.separateur;
            // Protection comes before quoting, so that the apostrophe ends up inside the quotes:
            // "=A1;B2" becomes '=A1;B2 and is then quoted because of its ';'. The other way round,
            // the first character would be a quote and the formula sign would go unnoticed.
            o_ << detail::cellule_csv(dialecte_.francais ? texte_protege(cellules[i]) : cellules[i],
                                      dialecte_.separateur);
        }
        o_ << "\r\n";
    }

    // A decimal number cell: the comma in the French dialect.
    std::string decimal(std::string nombre) const {
        // "18.5" becomes "18,5", which needs no quotes as long as the separator is ';'. Only cells
        // known to be numbers pass here, as the replacement would also alter the points in a name.
        if (dialecte_.francais) std::replace(nombre.begin(), nombre.end(), '.', ',');
        return nombre;
    }

    void niveaux() {
        rang({"NIVEAUX"});
        if (d_.niveaux_data.empty()) {
            rang({"Aucun niveau défini"});
            return;
        }
        rang({"Niveau", "Heures", "Groupes", "Max par enseignant"});
        std::int64_t total = 0;
        for (const Niveau& n : d_.niveaux_data) {
            rang({n.nom(), decimal(forme_simple(n.heures())), std::to_string(n.groupes()),
                  std::to_string(n.max_par_enseignant())});
            // Only the groups are added up; the total row leaves the hours and the maximum empty
            // but keeps its four cells.
            total += n.groupes();
        }
        rang({"Total", "", std::to_string(total), ""});
    }

    void enseignants() {
        rang({"ENSEIGNANTS ET CONTRAINTES"});
        if (d_.enseignants_data.empty()) {
            rang({"Aucun enseignant défini"});
            return;
        }
        rang({"Nom", "Horaire", "Contrainte répartition"});
        for (const auto& e : d_.enseignants_data)
            rang({e->nom, detail::horaire_rapport(*e), detail::repartition_rapport(*e).value_or("Aucune")});
    }

    void contraintes() {
        rang({"CONTRAINTES SAISIES PAR NIVEAU"});
        // Without teachers or without levels there is no grid to draw, so a single line replaces
        // the column heads too.
        if (d_.enseignants.empty() || d_.niveaux.empty()) {
            rang({"Aucune contrainte saisie"});
            return;
        }
        Rang entete{"Enseignant"};
        entete.insert(entete.end(), d_.niveaux.begin(), d_.niveaux.end());
        entete.push_back("Observations");
        rang(entete);
        for (const std::string& nom : d_.enseignants) {
            Rang r{nom};
            std::string observations;
            for (const std::string& niveau : d_.niveaux) {
                const ContrainteNiveau* c = detail::contrainte_de(contraintes_, nom, niveau);
                // An exact value wins over a maximum when both are set, and only exact values are
                // repeated in the observations.
                if (c != nullptr && c->exact) {
                    r.push_back("exact=" + std::to_string(*c->exact));
                    if (!observations.empty()) observations += ", ";
                    // Two exact values give "6e=2, 5e=1" in one cell; its comma makes cellule_csv
                    // quote it in the comma dialect, so the row keeps its number of columns.
                    observations += niveau + "=" + std::to_string(*c->exact);
                } else if (c != nullptr && c->max) {
                    r.push_back("max=" + std::to_string(*c->max));
                } else {
                    r.push_back("");
                }
            }
            // Pushed even when empty, so that each row has as many cells as the heading.
            r.push_back(observations);
            rang(r);
        }
    }

    void resultats() {
        rang({"RÉSULTATS"});
        rang({"Nombre total de solutions", texte_nombre_solutions(solutions_)});
        rang({});
        // The count above is written even for an empty list; the notes and blocks below are for
        // lists with solutions.
        if (solutions_.vide()) {
            rang({"AUCUNE SOLUTION TROUVÉE"});
            return;
        }
        // Receives the same limit as premieres below, so the notes before and after the blocks
        // must be kept in step with the number of blocks written.
        const detail::CadreSolutions cadre = detail::cadre_solutions(solutions_, LIMITE_SOLUTIONS_CSV);
        if (!cadre.avant.empty()) {
            rang({cadre.avant});
            rang({});
        }
        int idx = 1;
        for (const Solution& s : solutions_.premieres(LIMITE_SOLUTIONS_CSV)) bloc(idx++, s);
        if (!cadre.apres.empty()) {
            rang({});
            rang({cadre.apres});
        }
    }

    void bloc(int idx, const Solution& solution) {
        // The blank line precedes each block but the first, so none trails after the last one.
        if (idx > 1) rang({});
        rang({"SOLUTION " + std::to_string(idx)});
        if (d_.enseignants.empty() || d_.niveaux.empty()) {
            rang({"Données manquantes pour afficher la solution"});
            return;
        }
        // The empty first cell shifts the table one column to the right of the "SOLUTION" title;
        // the rows below begin with the same empty cell.
        Rang entete{"", "Enseignant"};
        entete.insert(entete.end(), d_.niveaux.begin(), d_.niveaux.end());
        // The weighted column only when a weighting is set: the layout stays as it was otherwise.
        const RegleService regle(d_);
        // Decides the width of the whole block: the heading, the teacher rows and the padding of
        // the two closing rows must all follow it.
        const bool pondere = regle.active();
        entete.push_back("Total heures");
        if (pondere) entete.push_back("Heures pondérées");
        entete.push_back("Nb niveaux");
        rang(entete);

        static const Affectation aucune;
        // One sum per level, at the same position as in d_.niveaux, filled while the teacher rows
        // are written.
        std::vector<std::int64_t> sommes(d_.niveaux.size(), 0);
        for (const std::string& nom : d_.enseignants) {
            auto it = solution.find(nom);
            // A teacher absent from the solution still gets a row, with zeros, unlike in the
            // proposal, where the row is left out.
            const Affectation& grp = it == solution.end() ? aucune : it->second;
            Rang r{"", nom};
            for (std::size_t i = 0; i < d_.niveaux.size(); ++i) {
                const std::int64_t g = groupes_de(grp, d_.niveaux[i]);
                sommes[i] += g;
                r.push_back(std::to_string(g));
            }
            r.push_back(decimal(une_decimale(total_heures(grp))));
            if (pondere) r.push_back(decimal(une_decimale(regle.service(grp))));
            r.push_back(std::to_string(nb_niveaux_utilises(grp)));
            rang(r);
        }

        Rang totaux{"", "TOTAUX"};
        for (std::int64_t s : sommes) totaux.push_back(std::to_string(s));
        // Empty cells stand under the columns that are not summed: total hours and number of
        // levels, plus the weighted hours when shown. With 4 levels and a weighting, the row has 2
        // + 4 + 3 = 9 cells, like the heading.
        totaux.insert(totaux.end(), pondere ? 3 : 2, "");
        rang(totaux);
        // Sits right under the totals, column by column, so the groups given can be compared with
        // those expected; a level without an entry in effectifs counts as 0.
        if (!d_.effectifs.empty()) {
            Rang attendus{"", "ATTENDUS"};
            for (const std::string& niveau : d_.niveaux) {
                auto e = d_.effectifs.find(niveau);
                attendus.push_back(std::to_string(e == d_.effectifs.end() ? 0 : e->second));
            }
            attendus.insert(attendus.end(), pondere ? 3 : 2, "");
            rang(attendus);
        }
    }

    std::ostream& o_;
    const JeuDeDonnees& d_;
    const ListeSolutions& solutions_;
    const ContraintesUtilisateur& contraintes_;
    Dialecte dialecte_;
};

}  // namespace

namespace detail {

// Quotes a cell only if it holds the separator, a quote, CR or LF, and doubles each inner quote:
// a"b becomes "a""b". The result depends on the separator: 18,5 is quoted when it is ',' and left
// bare when it is ';'.
std::string cellule_csv(const std::string& texte, char separateur) {
    if (texte.find_first_of(std::string{separateur, '"', '\r', '\n'}) == std::string::npos) return texte;
    std::string r = "\"";
    for (char c : texte) {
        if (c == '"') r += '"';
        r += c;
    }
    return r += '"';
}

}  // namespace detail

void ecrire_rapport_csv(std::ostream& sortie, const ListeSolutions& solutions,
                        const ContraintesUtilisateur& contraintes_utilisateur, const std::string& etablissement,
                        const std::string& matiere, const DateHeure& date) {
    RapportCsv(sortie, solutions, contraintes_utilisateur, Dialecte{}).ecrire(etablissement, matiere, date);
}

void ecrire_rapport_csv_fr(std::ostream& sortie, const ListeSolutions& solutions,
                           const ContraintesUtilisateur& contraintes_utilisateur, const std::string& etablissement,
                           const std::string& matiere, const DateHeure& date) {
    RapportCsv(sortie, solutions, contraintes_utilisateur, Dialecte{';', true}).ecrire(etablissement, matiere, date);
}

std::string texte_protege(const std::string& texte) {
    // The empty text is ruled out first, since front() needs a character. Only the first character
    // counts: "-3" gets an apostrophe, while "6e-5e" does not.
    if (texte.empty() || std::string_view("=+-@\t\r").find(texte.front()) == std::string_view::npos) return texte;
    return "'" + texte;
}

// The two unnamed parameters are accepted but have no effect on the report.
std::optional<std::filesystem::path> sauvegarder_csv(const ListeSolutions& solutions,
                                                     const ContraintesUtilisateur& contraintes_utilisateur,
                                                     const NiveauxSouhaites&, const NbNiveauxMax&,
                                                     const std::optional<std::filesystem::path>& chemin,
                                                     const std::string& etablissement, const std::string& matiere,
                                                     const DateHeure& date) {
    // The lambda only fills the stream it is given; naming, opening and replacing the file are
    // left to the shared helper. It captures by reference, so it must run before this call
    // returns.
    return detail::sauvegarder_rapport(solutions, chemin, "csv", matiere, date, [&](std::ostream& o) {
        ecrire_rapport_csv(o, solutions, contraintes_utilisateur, etablissement, matiere, date);
    });
}

std::optional<std::filesystem::path> sauvegarder_csv_fr(const ListeSolutions& solutions,
                                                        const ContraintesUtilisateur& contraintes_utilisateur,
                                                        const std::optional<std::filesystem::path>& chemin,
                                                        const std::string& etablissement, const std::string& matiere,
                                                        const DateHeure& date) {
    // Passes the same "csv" extension as sauvegarder_csv, so without chemin both dialects take the
    // same default name for a given subject and minute. A caller who wants the two files side by
    // side must give a path.
    return detail::sauvegarder_rapport(solutions, chemin, "csv", matiere, date, [&](std::ostream& o) {
        ecrire_rapport_csv_fr(o, solutions, contraintes_utilisateur, etablissement, matiere, date);
    });
}

}  // namespace orvanel
