// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnosis of an empty search: its structural reasons on departments
// built to show each one, and its relaxations against the reference
// exploration on random departments without solution.

#include "moteur/diagnostic.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "departement.h"
#include "exploration_reference.h"
#include "jeu_temporaire.h"

namespace orvanel {
namespace {

using test::ajouter_enseignant;
using test::niveau;

// Runs the diagnosis on requests that have no solution and compares its reasons, its leads and its
// text with expected ones. The levels and teachers sit in the shared jeu(), while the request
// carries the constraints, wishes and level caps, so each case fills jeu() first and then builds
// the request. A table of cases covers the reasons. Separate tests cover the order and wording of
// the leads, an exhausted budget and a cancellation. The last test applies each single change by
// hand to random departments and compares the counts.
void fixer(test::Requete& r, const std::string& nom, const std::string& niv, std::int64_t n) {
    r.contraintes[nom][niv] = ContrainteNiveau{n, n};
}

// The default budget of one minute leaves these small departments time to try each relaxation; the
// budget test passes 0 instead. The teachers are read from jeu() at the time of the call.
Diagnostic diagnostiquer_requete(const test::Requete& r, std::chrono::milliseconds budget = std::chrono::minutes(1)) {
    return diagnostiquer(r.contraintes, r.souhaits, r.nb_max, jeu().enseignants, budget);
}

// The department is built by a function, not stored, because it lives in jeu(): the cases are
// listed when the tests are registered, and construire runs only inside the test that uses it.
struct CasRaison {
    const char* nom;
    std::function<test::Requete()> construire;
    std::vector<std::string> raisons;
};

// GoogleTest finds this by argument lookup and prints the case name in its reports.
void PrintTo(const CasRaison& c, std::ostream* os) { *os << c.nom; }

class RaisonsStructurelles : public ::testing::TestWithParam<CasRaison> {
protected:
    test::JeuPropre propre;
};

TEST_P(RaisonsStructurelles, NommeeEnEntier) {
    const test::Requete r = GetParam().construire();
    // The reasons are expected only of an empty search, so a case that does have a solution stops
    // here instead of failing on its texts.
    ASSERT_TRUE(rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).vide());
    // The whole list is compared: an extra reason, a missing one or another order fails too.
    EXPECT_EQ(diagnostiquer_requete(r).raisons, GetParam().raisons);
}

INSTANTIATE_TEST_SUITE_P(
    Diagnostic, RaisonsStructurelles,
    ::testing::Values(
        CasRaison{"niveau_au_dela_de_ce_que_les_enseignants_prennent",
                  [] {
                      // Each teacher has 8 h, so 2 groups of 4 h: 4 in all for 5. With a single
                      // level the same shortage appears for the level and for the total, hence two
                      // reasons.
                      jeu().definir_niveaux({niveau("6e", 4.0, 5, 2)});
                      ajouter_enseignant("Anne", 8.0, 0.0);
                      ajouter_enseignant("Bruno", 8.0, 0.0);
                      return test::requete_libre();
                  },
                  {"Le niveau 6e a 5 groupe(s), mais les enseignants ne peuvent en prendre que 4 au plus (Anne : 2, "
                   "Bruno : 2).",
                   "Les enseignants ne peuvent prendre que 4 groupes au plus en tout, mais les niveaux en ont 5."}},
        CasRaison{"niveau_en_deca_de_ce_que_les_enseignants_doivent_prendre",
                  [] {
                      jeu().definir_niveaux({niveau("6e", 4.0, 3), niveau("5e", 4.0, 1)});
                      ajouter_enseignant("Anne", 8.0, 0.0);
                      ajouter_enseignant("Bruno", 8.0, 0.0);
                      test::Requete r = test::requete_libre();
                      // Two fixed groups of 4 h use up the 8 h, which leaves 0 for 5e. Together
                      // the teachers take 4 groups and the levels have 4, so no reason about the
                      // total is expected.
                      fixer(r, "Anne", "6e", 2);
                      fixer(r, "Bruno", "6e", 2);
                      return r;
                  },
                  {"Le niveau 6e a 3 groupe(s), mais les enseignants doivent en prendre 4 au moins (Anne : 2, "
                   "Bruno : 2).",
                   "Le niveau 5e a 1 groupe(s), mais aucun enseignant ne peut en prendre (Anne : 0, Bruno : 0)."}},
        CasRaison{"niveau_ferme_a_tous_avant_le_souhait_qu_il_empeche",
                  [] {
                      // 5e closed to both; Bruno wishes it, so he has no
                      // allocation: the closed level is the cause.
                      jeu().definir_niveaux({niveau("6e", 4.0, 2), niveau("5e", 4.0, 1)});
                      ajouter_enseignant("Anne", 8.0, 0.0);
                      ajouter_enseignant("Bruno", 4.0, 0.0);
                      test::Requete r = test::requete_libre();
                      // Both are closed by a maximum of 0, and the text says so. In the case
                      // before, 5e was out of reach through hours already used, and each teacher's
                      // figure was listed instead.
                      r.contraintes["Anne"]["5e"] = ContrainteNiveau{0, std::nullopt};
                      r.contraintes["Bruno"]["5e"] = ContrainteNiveau{0, std::nullopt};
                      r.souhaits["Bruno"] = "5e";
                      return r;
                  },
                  {"Le niveau 5e a 1 groupe(s), mais aucun enseignant ne peut en prendre (maximum 0 pour chacun).",
                   "Bruno ne peut recevoir aucune répartition : aucune combinaison ne contient son niveau souhaité "
                   "(5e)."}},
        CasRaison{"total_seul",
                  [] {
                      // Anne must take 3 groups, Bruno 2: each level is within
                      // reach, but not the 4 groups in all.
                      jeu().definir_niveaux({niveau("6e", 2.0, 2), niveau("5e", 2.0, 2)});
                      ajouter_enseignant("Anne", 6.0, 0.0);
                      ajouter_enseignant("Bruno", 4.0, 0.0);
                      return test::requete_libre();
                  },
                  {"Les enseignants doivent prendre au moins 5 groupes en tout, mais les niveaux n'en ont que 4."}},
        CasRaison{"heures_qu_aucune_combinaison_ne_fait",
                  [] {
                      // Groups of 4 h make 4, 8 or 12 h: neither exactly 7 h nor anything from 6
                      // to 7 h. The wording differs because Anne has no HSA and Bruno has 1 h.
                      jeu().definir_niveaux({niveau("6e", 4.0, 4)});
                      ajouter_enseignant("Anne", 7.0, 0.0);
                      ajouter_enseignant("Bruno", 6.0, 1.0);
                      return test::requete_libre();
                  },
                  {"Anne ne peut recevoir aucune répartition : aucune combinaison de groupes des niveaux ne fait "
                   "exactement 7.0h.",
                   "Bruno ne peut recevoir aucune répartition : aucune combinaison de groupes des niveaux ne fait "
                   "entre 6.0h et 7.0h."}},
        CasRaison{"fixe_au_dela_des_heures",
                  [] {
                      jeu().definir_niveaux({niveau("6e", 4.0, 5), niveau("5e", 4.0, 2)});
                      ajouter_enseignant("Anne", 8.0, 0.0);
                      test::Requete r = test::requete_libre();
                      // Three groups of 4 h make 12 h for a service of 8 h. 6e has 5 groups, so
                      // the hours are what blocks, not the size of the level.
                      fixer(r, "Anne", "6e", 3);
                      return r;
                  },
                  {"Anne ne peut recevoir aucune répartition : ses « Fixe » font 12.0h, plus que ses 8.0h au plus."}},
        CasRaison{"fixe_au_dela_des_groupes_du_niveau",
                  [] {
                      jeu().definir_niveaux({niveau("6e", 4.0, 2), niveau("5e", 4.0, 4)});
                      ajouter_enseignant("Anne", 12.0, 0.0);
                      test::Requete r = test::requete_libre();
                      // The 3 fixed groups make exactly Anne's 12 h, so the hours are not the
                      // cause: the level has only 2 groups.
                      fixer(r, "Anne", "6e", 3);
                      return r;
                  },
                  {"Anne ne peut recevoir aucune répartition : son « Fixe » en 6e (3) dépasse les 2 groupe(s) du "
                   "niveau."}},
        CasRaison{"fixe_au_dela_du_maximum_par_enseignant",
                  [] {
                      jeu().definir_niveaux({niveau("6e", 4.0, 4, 2), niveau("5e", 4.0, 4)});
                      ajouter_enseignant("Anne", 12.0, 0.0);
                      test::Requete r = test::requete_libre();
                      // Here 6e has 4 groups, enough for the 3 fixed ones, and the 12 h match.
                      // Only the limit of 2 per teacher stands in the way.
                      fixer(r, "Anne", "6e", 3);
                      return r;
                  },
                  {"Anne ne peut recevoir aucune répartition : son « Fixe » en 6e (3) dépasse le maximum de 2 "
                   "groupe(s) par enseignant du niveau."}},
        CasRaison{"niveau_souhaite_absent_du_tableau",
                  [] {
                      // The level was renamed after the wish was saved.
                      jeu().definir_niveaux({niveau("6e", 4.0, 2), niveau("5e", 4.0, 2)});
                      ajouter_enseignant("Anne", 8.0, 0.0);
                      ajouter_enseignant("Bruno", 8.0, 0.0);
                      test::Requete r = test::requete_libre();
                      // Two groups would fill Bruno's 8 h, so the unknown name alone leaves him
                      // without an allocation.
                      r.souhaits["Bruno"] = "Cinquième";
                      return r;
                  },
                  {"Bruno ne peut recevoir aucune répartition : son niveau souhaité (Cinquième) n'est pas un niveau "
                   "du tableau."}},
        CasRaison{"decoupage_en_blocs",
                  [] {
                      jeu().definir_niveaux({niveau("6e", 4.0, 2)});
                      // Two groups of 4 h meet the 8 h of service, but the two blocks ask for 16
                      // h, which the 2 groups of the level cannot fill.
                      ajouter_enseignant("Anne", 8.0, 0.0, test::blocs({8.0, 8.0}));
                      return test::requete_libre();
                  },
                  {"Anne ne peut recevoir aucune répartition : aucune combinaison ne se découpe en blocs de 8.0h + "
                   "8.0h."}},
        CasRaison{"niveau_souhaite",
                  [] {
                      jeu().definir_niveaux({niveau("6e", 4.0, 2), niveau("5e", 3.0, 2)});
                      ajouter_enseignant("Anne", 8.0, 0.0);
                      test::Requete r = test::requete_libre();
                      // Only two 6e make 8 h: one 5e would leave 5 h and two would leave 2 h,
                      // neither a multiple of 4. The hours can be met, but never with the wished
                      // level.
                      r.souhaits["Anne"] = "5e";
                      return r;
                  },
                  {"Anne ne peut recevoir aucune répartition : aucune combinaison ne contient son niveau souhaité "
                   "(5e)."}}),
    [](const ::testing::TestParamInfo<CasRaison>& info) { return std::string(info.param.nom); });

TEST(Diagnostic, PistesClasseesEtTexte) {
    test::JeuPropre propre;
    // Both teachers fixed at the two groups of 6e: unticking either "Fixe"
    // sends that teacher to 5e, one way each; emptying the entry gives the
    // same and is not listed.
    jeu().definir_niveaux({niveau("6e", 4.0, 2), niveau("5e", 4.0, 2)});
    ajouter_enseignant("Anne", 8.0, 0.0);
    ajouter_enseignant("Bruno", 8.0, 0.0);
    test::Requete r = test::requete_libre(2);
    fixer(r, "Anne", "6e", 2);
    fixer(r, "Bruno", "6e", 2);
    const Diagnostic d = diagnostiquer_requete(r);
    ASSERT_EQ(d.pistes.size(), 2u);
    // Nothing is left untried, so the text below ends with the leads and has no line about
    // remaining relaxations.
    EXPECT_EQ(d.non_essayees, 0u);
    EXPECT_EQ(texte_diagnostic(d),
              "Le niveau 6e a 2 groupe(s), mais les enseignants doivent en prendre 4 au moins (Anne : 2, Bruno : 2).\n"
              "Le niveau 5e a 2 groupe(s), mais aucun enseignant ne peut en prendre (Anne : 0, Bruno : 0).\n"
              "\n"
              "Pour obtenir des solutions :\n"
              "En levant le « Fixe » de Anne en 6e (2) : 1 solution(s)\n"
              "En levant le « Fixe » de Bruno en 6e (2) : 1 solution(s)\n");
}

// Three teachers, each fixed at one of the two groups of 6e. Unticking a
// "Fixe" sends that teacher out of 6e: two ways for Anne and for Chloé, one
// for Bruno, who is closed to 5e. The leads come by solutions, most first,
// then in the order of the relaxations: Anne, Chloé, Bruno.
TEST(Diagnostic, PistesDansLOrdreDesSolutions) {
    test::JeuPropre propre;
    jeu().definir_niveaux({niveau("6e", 4.0, 2), niveau("5e", 4.0, 2), niveau("4e", 4.0, 2)});
    for (const char* nom : {"Anne", "Bruno", "Chloé"}) ajouter_enseignant(nom, 8.0, 0.0);
    test::Requete r = test::requete_libre();
    for (const char* nom : {"Anne", "Bruno", "Chloé"}) fixer(r, nom, "6e", 1);
    // Bruno can pair his 6e only with a 4e. If Anne is released, Chloé takes either 5e or 4e and
    // Anne gets the two groups left, hence 2 ways. If Bruno is released he must take both 4e, and
    // Anne and Chloé one 5e each, hence 1 way.
    r.contraintes["Bruno"]["5e"] = ContrainteNiveau{0, std::nullopt};
    const Diagnostic d = diagnostiquer_requete(r);
    std::vector<std::pair<std::string, std::string>> pistes;
    // The number of solutions is a big integer, so it is compared through its decimal text. Each
    // lead here holds a single change, and at(0) would throw on one without changes.
    for (const Piste& p : d.pistes) pistes.emplace_back(p.changements.at(0).description, p.nb_solutions.get_str());
    EXPECT_EQ(pistes,
              (std::vector<std::pair<std::string, std::string>>{{"levant le « Fixe » de Anne en 6e (1)", "2"},
                                                                {"levant le « Fixe » de Chloé en 6e (1)", "2"},
                                                                {"levant le « Fixe » de Bruno en 6e (1)", "1"}}));
}

// Unticking a "Fixe" keeps its number as the maximum: here only emptying the
// entry lets Anne take two 6e and the one 5e (Bruno, closed to 5e, takes the
// third 6e).
TEST(Diagnostic, FixeDecocheGardeSonMaximum) {
    test::JeuPropre propre;
    jeu().definir_niveaux({niveau("6e", 4.0, 3), niveau("5e", 4.0, 1)});
    ajouter_enseignant("Anne", 12.0, 0.0);
    ajouter_enseignant("Bruno", 4.0, 0.0);
    test::Requete r = test::requete_libre();
    // Anne needs 3 groups for 12 h. With 6e held to 1 and a single 5e she reaches 2 groups, 8 h,
    // whether the "Fixe" is ticked or not.
    fixer(r, "Anne", "6e", 1);
    r.contraintes["Bruno"]["5e"] = ContrainteNiveau{0, {}};
    ASSERT_TRUE(rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).vide());
    EXPECT_EQ(texte_diagnostic(diagnostiquer_requete(r)),
              "Anne ne peut recevoir aucune répartition : aucune combinaison ne respecte à la fois ses heures, ses "
              "maxima, ses « Fixe » et son nombre maximal de niveaux, dans les groupes des niveaux.\n"
              "\n"
              "Pour obtenir des solutions :\n"
              "En levant le « Fixe » et le maximum de Anne en 6e (1) : 1 solution(s)\n");
}

TEST(Diagnostic, BudgetEpuiseDitCeQuiResteEtRendLeJeu) {
    test::JeuPropre propre;
    jeu().definir_niveaux({niveau("6e", 4.0, 2), niveau("5e", 4.0, 2)});
    // The HSA of 0.5 h is a value the check at the end of the test can recognise, apart from the 0
    // of Bruno.
    ajouter_enseignant("Anne", 8.0, 0.5);
    ajouter_enseignant("Bruno", 8.0, 0.0);
    test::Requete r = test::requete_libre(2);
    fixer(r, "Anne", "6e", 2);
    fixer(r, "Bruno", "6e", 2);
    // A budget of 0 ms is spent before the first relaxation. The diagnosis still returns, with its
    // reasons and the number of changes it did not try, and does not throw.
    const Diagnostic d = diagnostiquer_requete(r, std::chrono::milliseconds(0));
    EXPECT_TRUE(d.pistes.empty());
    EXPECT_EQ(d.non_essayees, 8u);  // two "Fixe" unticked or emptied, two level caps, two HSA
    // The last paragraph starts after the last blank line, and the 2 skips its two line breaks.
    // The reasons before it are left out of the comparison.
    EXPECT_EQ(texte_diagnostic(d).substr(texte_diagnostic(d).rfind("\n\n") + 2),
              "8 assouplissement(s) n'ont pas pu être essayés dans le temps et la mémoire impartis.\n");
    // One of the relaxations concerns the HSA, which is stored in jeu(): after the call Anne must
    // have her own hours again.
    EXPECT_EQ(jeu().enseignant("Anne")->horaire, (Horaire{8.0, 0.5}));
}

TEST(Diagnostic, AnnulationParLAppelant) {
    test::JeuPropre propre;
    jeu().definir_niveaux({niveau("6e", 4.0, 2)});
    ajouter_enseignant("Anne", 8.0, 0.0);
    test::Requete r = test::requete_libre();
    fixer(r, "Anne", "6e", 1);
    SuiviRecherche suivi;
    // Cancelled before the call, so the exception does not depend on timing. The budget of one
    // minute keeps the clock out of the way.
    suivi.annuler();
    EXPECT_THROW(diagnostiquer(r.contraintes, r.souhaits, r.nb_max, jeu().enseignants, std::chrono::minutes(1), &suivi),
                 RechercheAnnulee);
}

// Random small departments without solution: each lead the diagnosis gives
// has the count the reference exploration finds for the same change, and
// every single change that the exploration finds solutions for is listed.
TEST(Diagnostic, PistesConformesALExplorationDeReference) {
    test::JeuPropre propre;
    std::mt19937 alea(20261215);
    auto entier = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
    const std::vector<double> heures{2.0, 3.0, 4.0, 4.5};
    int departements = 0;
    std::map<std::string, int> genres_vus;
    // Draws that cannot be used or that do have a solution are skipped, so up to 4000 are made to
    // reach 80 departments.
    for (int essai = 0; essai < 4000 && departements < 80; ++essai) {
        // A department built around one allocation, so that it is near a
        // solution and single changes often bring some back: each teacher's
        // hours are those of the groups dealt out, HP sometimes a half hour
        // or an hour below them.
        jeu() = JeuDeDonnees{};
        std::vector<Niveau> niveaux;
        for (const char* nom : {"6e", "5e", "4e"})
            if (niveaux.empty() || entier(0, 1)) niveaux.push_back(niveau(nom, heures[entier(0, 3)], entier(1, 3), 2));
        const std::size_t nb_enseignants = static_cast<std::size_t>(entier(2, 3));
        std::vector<double> donnees(nb_enseignants, 0.0);
        std::vector<std::vector<int>> prises(nb_enseignants, std::vector<int>(niveaux.size(), 0));
        bool distribuable = true;
        for (std::size_t l = 0; l < niveaux.size(); ++l)
            for (std::int64_t g = 0; g < niveaux[l].groupes(); ++g) {
                std::size_t t = static_cast<std::size_t>(entier(0, static_cast<int>(nb_enseignants) - 1));
                // Moves on to the next teacher, in a circle, while this one already has 2 groups
                // of the level, the maximum per teacher given to each level above. The count k
                // ends the walk after one full turn.
                for (std::size_t k = 0; k < nb_enseignants && prises[t][l] == 2; ++k) t = (t + 1) % nb_enseignants;
                if (prises[t][l] == 2) distribuable = false;
                ++prises[t][l];
                donnees[t] += niveaux[l].heures().valeur();
            }
        // A teacher who received no group would have 0 h, so the draw is dropped. The exact
        // comparison holds because a sum that was never added to is still exactly 0.0.
        if (!distribuable || std::find(donnees.begin(), donnees.end(), 0.0) != donnees.end()) continue;
        jeu().definir_niveaux(niveaux);
        const char* noms[] = {"Anne", "Bruno", "Chloé"};
        for (std::size_t t = 0; t < nb_enseignants; ++t) {
            // The dealt groups stay within reach only if the HSA covers what was taken off HP: 8 h
            // dealt give 7.5 h + 0.5 h, which fits, or 7 h + 0.5 h, which falls short.
            ajouter_enseignant(noms[t], donnees[t] - 0.5 * entier(0, 2), 0.5 * entier(0, 2));
        }
        test::Requete r = test::requete_libre(entier(1, 3));
        for (const std::string& nom : jeu().enseignants) {
            for (const std::string& niv : jeu().niveaux)
                if (entier(0, 3) == 0) {
                    // A plain maximum of 2 would bind no one: levels cap at 2.
                    const bool fixe = entier(0, 1);
                    // A fixed count may go up to 2 because it binds even at the cap; a plain
                    // maximum stops at 1.
                    const std::int64_t m = entier(0, fixe ? 2 : 1);
                    r.contraintes[nom][niv] = fixe ? ContrainteNiveau{m, m} : ContrainteNiveau{m, {}};
                }
            // The modulo keeps the index valid when there is one level. With three, only the first
            // two can be wished.
            if (entier(0, 3) == 0)
                r.souhaits[nom] = jeu().niveaux[static_cast<std::size_t>(entier(0, 1)) % jeu().niveaux.size()];
        }
        // The diagnosis is for empty searches only, so a department with at least one solution is
        // passed over.
        if (!test::exploration_reference(r.contraintes, r.souhaits, r.nb_max).empty()) continue;
        ++departements;
        SCOPED_TRACE("essai " + std::to_string(essai));

        const Diagnostic d = diagnostiquer_requete(r);
        // The comparison below needs every relaxation tried: with some left out, a missing lead
        // would prove nothing.
        ASSERT_EQ(d.non_essayees, 0u);
        // The single changes, made here by hand, with their reference counts.
        std::map<std::string, std::size_t> attendues;
        // Counts the solutions of one changed request and records the count under its key if there
        // are some. The request is a copy, but a change of hours is made in jeu() itself. It
        // expects a key of the form "hsa:Anne", as the teacher's name is what follows the first
        // colon.
        auto essayer = [&](const std::string& cle, test::Requete changee, std::optional<Horaire> horaire = {}) {
            Enseignant* e = horaire ? jeu().enseignant(cle.substr(cle.find(':') + 1)) : nullptr;
            const Horaire avant = e ? e->horaire : Horaire{};
            if (e) e->horaire = *horaire;
            const std::size_t n =
                test::exploration_reference(changee.contraintes, changee.souhaits, changee.nb_max).size();
            // The former hours must come back before the next change is tried, or the counts that
            // follow would add up several changes.
            if (e) e->horaire = avant;
            if (n > 0) attendues[cle] = n;
        };
        for (const std::string& nom : jeu().enseignants) {
            for (const std::string& niv : jeu().niveaux) {
                const ContrainteNiveau saisie = r.contraintes[nom][niv];
                // A "Fixe" of 0 is not tried: unticking it would keep its maximum of 0 and change
                // nothing.
                if (saisie.exact && *saisie.exact > 0) {
                    test::Requete c = r;
                    // Unticking drops the exact count and keeps the maximum, while the next block
                    // empties the whole entry, plain maximum or "Fixe".
                    c.contraintes[nom][niv] = ContrainteNiveau{saisie.max, std::nullopt};
                    essayer("fixe:" + nom + ":" + niv, c);
                }
                if (saisie.max) {
                    test::Requete c = r;
                    c.contraintes[nom][niv] = {};
                    essayer("max:" + nom + ":" + niv, c);
                }
            }
            if (r.souhaits[nom]) {
                test::Requete c = r;
                c.souhaits[nom] = std::nullopt;
                essayer("souhait:" + nom, c);
            }
            // Raising the cap means something only if it is below the department's own limit,
            // which becomes the new value.
            if (r.nb_max[nom] < jeu().nb_niveaux_max_effectif) {
                test::Requete c = r;
                c.nb_max[nom] = jeu().nb_niveaux_max_effectif;
                essayer("cap:" + nom, c);
            }
            const Horaire h = jeu().enseignant(nom)->horaire;
            // Goes to the next half hour above the present HSA: 0.5 gives floor(1.0) / 2 + 0.5 =
            // 1.0.
            essayer("hsa:" + nom, r, Horaire{h.hp, std::floor(h.hsa * 2.0) / 2.0 + 0.5});
        }
        // An emptied "Fixe" entry is not listed when unticking gives as much.
        for (auto it = attendues.begin(); it != attendues.end();) {
            // The four characters of "max:" are cut off, so "max:Anne:6e" is matched with
            // "fixe:Anne:6e". For other kinds the result is not used, as the test below first asks
            // for the "max:" prefix.
            const auto fixe = attendues.find("fixe:" + it->first.substr(4));
            if (it->first.starts_with("max:") && fixe != attendues.end() && fixe->second == it->second)
                it = attendues.erase(it);
            else
                ++it;
        }
        // Pairs of changes are expected only when no single one helps. Their leads hold two
        // changes and have no counterpart in attendues, so the trial ends here.
        if (d.paires_essayees) {
            EXPECT_TRUE(attendues.empty());
            continue;
        }
        std::map<std::string, std::size_t> obtenues;
        for (const Piste& p : d.pistes) {
            ASSERT_EQ(p.changements.size(), 1u);
            const Assouplissement& a = p.changements[0];
            using G = Assouplissement::Genre;
            // Rebuilds the keys used by essayer from the kind of each change, so that both maps
            // can be compared directly.
            const std::string cle = a.genre == G::fixe      ? "fixe:" + a.enseignant + ":" + a.niveau
                                    : a.genre == G::maximum ? "max:" + a.enseignant + ":" + a.niveau
                                    : a.genre == G::souhait ? "souhait:" + a.enseignant
                                    : a.genre == G::hsa     ? "hsa:" + a.enseignant
                                                            : "cap:" + a.enseignant;
            obtenues[cle] = static_cast<std::size_t>(p.nb_solutions.get_ui());
        }
        // The diagnosis may list no more than PISTES_MAX leads. Beyond that number the maps can
        // differ in size, and only the leads actually given are checked below.
        if (attendues.size() <= PISTES_MAX) {
            EXPECT_EQ(obtenues, attendues);
        }
        for (const auto& [cle, n] : obtenues) {
            // For a lead that was not expected, operator[] inserts 0, which then differs from the
            // count announced.
            EXPECT_EQ(attendues[cle], n) << cle;
            ++genres_vus[cle.substr(0, cle.find(':'))];
        }
    }
    EXPECT_GE(departements, 10);
    // Each kind of change must have appeared in at least one checked lead, so that none goes
    // untested because the draws never called for it.
    for (const char* genre : {"fixe", "max", "souhait", "cap", "hsa"}) EXPECT_GT(genres_vus[genre], 0) << genre;
}

}  // namespace
}  // namespace orvanel
