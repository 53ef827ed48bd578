// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The fallback's answer when the count in another teacher order ended: the
// list holds the first solutions, the count is exact, and every place that
// shows it (header, warning, copy, status, proposal, reports) says so, with
// the digits grouped as the windows group them.

#include <gtest/gtest.h>

#include <string>

#include "../moteur/departement.h"
#include "dialogues_scriptes.h"
#include "export/export.h"
#include "export/proposition.h"
#include "jeu_temporaire.h"
#include "moteur/secours.h"
#include "saisie/modele_principal.h"
#include "saisie/modele_resultats.h"

namespace orvanel {
namespace {

// Passed to the fallback as its reason and expected back word for word at the head of the warning.
// The tests share one path: the helper fills the global data set and runs the fallback, then the
// resulting list goes through the results model, the main model or the exports, whose texts are
// compared with literals.
constexpr const char* RAISON = "Le dénombrement exact dépasse la limite de temps de 10 s.";

// Two teachers share 12 344 groups: 12 345 solutions, of which the walk lists 120.
ListeSolutions compte_exact_hors_liste(std::uint64_t premieres = 120, bool parcours = true) {
    // Starts from an empty data set, so nothing left in the shared one can change the count.
    jeu() = JeuDeDonnees{};
    // The count follows from the split: A takes k groups and B the other 12344 - k, with k from 0
    // to 12344, which gives 12345 solutions. The 20000 ceilings exceed 12344, so neither teacher's
    // limit removes a split.
    jeu().definir_niveaux({test::niveau("6e", 1.0, 12344, 12344)});
    test::ajouter_enseignant("A", 0.0, 20000.0);
    test::ajouter_enseignant("B", 0.0, 20000.0);
    const test::Requete r = test::requete_libre();
    OptionsSecours options;
    options.premieres = premieres;
    options.compte_autre_ordre = true;
    options.premieres_solveur = 0;
    // A zero duration leaves the walk no time, so the listed solutions have to come from the count
    // instead.
    if (!parcours) options.duree_parcours = std::chrono::milliseconds(0);
    return solutions_de_secours(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr, RAISON, options);
}

TEST(ListeAuCompteExact, EnteteAvertissementCopieStatutEtProposition) {
    test::JeuPropre propre;
    const ListeSolutions solutions = compte_exact_hors_liste();
    // The list is not exact, since it is cut at 120, yet its total is. The two properties are
    // checked separately, and the assertion on the count stops the test before the dereference
    // below could read an empty value.
    ASSERT_FALSE(solutions.exacte());
    ASSERT_TRUE(solutions.compte_exact());
    EXPECT_EQ(*solutions.compte_exact(), 12345);
    EXPECT_FALSE(solutions.estimation());
    EXPECT_EQ(solutions.taille(), 120);
    // The digits are grouped with U+202F, a narrow no-break space. The header and the status share
    // this text, while the copy, the proposal and the reports expect a plain 12345.
    const std::string compte =
        "12\u202F345 solutions (compte exact) ; les 120 premières en ordre canonique sont listées";

    ModeleResultats m(solutions, {}, {}, {}, "Collège Nord", "Maths");
    EXPECT_EQ(m.entete(), "Collège Nord - Maths - " + compte);
    EXPECT_EQ(m.solutions_affichees(), 120) << "seules les solutions de la liste se parcourent";
    EXPECT_EQ(m.avertissement(), std::string(RAISON) +
                                     " Seules les 120 premières solutions sont listées ; le nombre total est un compte "
                                     "exact, fait dans un autre ordre des enseignants, qui ne permet pas de parcourir "
                                     "les autres solutions.\n" +
                                     TEXTE_SYNTHESE_INDISPONIBLE);
    // The last position is the end of the list, 120, not the total of 12345.
    m.aller_dernier();
    EXPECT_TRUE(m.texte_copie().ends_with(
        "\nSolution 120 parmi les premières en ordre canonique ; nombre de solutions : 12345 (compte exact)\n"))
        << m.texte_copie();
    const Proposition p = m.proposition(std::nullopt, DateHeure{});
    EXPECT_EQ(p.solution, "Solution 120 sur 12345 (compte exact)");
    EXPECT_EQ(p.nombre, "12345 répartitions admissibles (compte exact)");

    ModelePrincipal principal;
    principal.set_solutions(solutions, {}, {}, {}, "", "");
    EXPECT_EQ(principal.statut, "✅ " + compte);
}

// Without a walk the list holds solutions of the count in its own order:
// solutions of the department, not said to be the first ones.
TEST(ListeAuCompteExact, SansParcoursLesSolutionsDuCompte) {
    test::JeuPropre propre;
    const ListeSolutions solutions = compte_exact_hors_liste(120, false);
    ASSERT_TRUE(solutions.compte_exact());
    EXPECT_FALSE(solutions.premieres_en_ordre());
    EXPECT_EQ(solutions.taille(), 120);
    EXPECT_EQ(texte_solutions_trouvees(solutions),
              "12345 solutions (compte exact) ; 120 solutions listées, pas forcément les premières en ordre canonique");
    // Any 120 solutions may be listed here, so the test checks what holds for every valid split:
    // the groups of A and B add up to 12344.
    for (const Solution& s : solutions.premieres(120))
        EXPECT_EQ(groupes_de(s.at("A"), "6e") + groupes_de(s.at("B"), "6e"), 12344);
}

TEST(ListeAuCompteExact, LesRapportsDisentLeCompteExact) {
    test::JeuPropre propre;
    test::DossierTemporaire dossier;
    ModeleResultats m(compte_exact_hors_liste(), {}, {}, {}, "", "");
    struct Cas {
        FormatExport format;
        std::string fichier, total, cadre, fin;
    };
    // The closing line counts what the report leaves out, and the formats show different amounts:
    // 12345 - 50 = 12295 for text, 12345 - 120 = 12225 for CSV, which also ends its lines with
    // CRLF.
    for (const Cas& c : {Cas{FormatExport::texte, "r.txt", "Nombre total de solutions : 12345 (compte exact)\n",
                             "\nAffichage des 50 premières solutions sur 12345 (compte exact)\n",
                             "\n... 12295 autres solutions non affichées\n"},
                         Cas{FormatExport::csv, "r.csv", "Nombre total de solutions,12345 (compte exact)\r\n",
                             "\r\nAffichage des 120 premières solutions sur 12345 (compte exact)\r\n",
                             "\r\n... 12225 autres solutions non affichées\r\n"}}) {
        SCOPED_TRACE(c.fichier);
        test::DialoguesScriptes dialogues;
        // The scripted answer must be queued before the export, which takes its file path from the
        // dialogues.
        dialogues.reponses_fichier.push_back(dossier / c.fichier);
        m.exporter(c.format, dialogues);
        const std::string r = test::lire_fichier(dossier / c.fichier);
        EXPECT_NE(r.find(c.total), std::string::npos) << r;
        EXPECT_NE(r.find(c.cadre), std::string::npos) << r;
        // On failure only the tail is printed. The min keeps the unsigned subtraction from
        // wrapping when the report has fewer than 200 characters, which would make substr throw.
        EXPECT_TRUE(r.ends_with(c.fin)) << r.substr(r.size() - std::min<std::size_t>(r.size(), 200));
        // An exact total must not carry the wording of an estimate or of a lower bound anywhere in
        // the report.
        EXPECT_EQ(r.find("estimation"), std::string::npos);
        EXPECT_EQ(r.find("au moins"), std::string::npos);
    }
}

}  // namespace
}  // namespace orvanel
