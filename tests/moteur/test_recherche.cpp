// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/calcul.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "departement.h"
#include "exploration_reference.h"
#include "jeu_temporaire.h"

namespace orvanel {
namespace {

using ::testing::HasSubstr;
using Comptes = std::vector<std::int64_t>;

// What A takes of ("6e", "5e", "4e") in each solution, in list order.
std::vector<Comptes> parts_de(const ListeSolutions& s, const std::string& nom) {
    std::vector<Comptes> r;
    // Stops at 100 solutions, well above what the tests using this helper expect.
    for (const Solution& sol : s.premieres(100)) {
        Comptes c;
        // Only the counts are kept, in the order the allocation lists its levels, so the expected
        // vectors must follow the level table.
        for (const auto& [niveau, n] : sol.at(nom)) c.push_back(n);
        r.push_back(c);
    }
    return r;
}

// Without a list the search takes the teachers of the dataset; with one, it places those named and
// no others.
ListeSolutions chercher(const test::Requete& r, const std::optional<std::vector<std::string>>& liste = std::nullopt) {
    return rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, liste);
}

// Two teachers of HP 19: each needs two groups of 5.5 h and two of 4.0 h.
class DeuxEnseignants : public ::testing::Test {
protected:
    void SetUp() override {
        // With levels of 5.5 h and 4 h, 19 h can only be made as 2 × 5.5 + 2 × 4. The eight groups
        // are exactly two such services.
        jeu().definir_niveaux({test::niveau("6e", 5.5, 4), test::niveau("5e", 4.0, 2), test::niveau("4e", 4.0, 2)});
        test::ajouter_enseignant("A", 19, 0);
        test::ajouter_enseignant("B", 19, 0);
    }
    // Held as a member so that it exists before SetUp fills the dataset and lasts until the test
    // body is done.
    test::JeuPropre propre;
};

TEST_F(DeuxEnseignants, TroisSolutionsDansL_ordreDesCles) {
    const ListeSolutions s = chercher(test::requete_libre());
    EXPECT_EQ(s.taille(), 3);
    // Both teachers take two groups of 6e, and B gets what A leaves of the other two levels. The
    // list ascends by A's counts, so B's column runs the other way.
    EXPECT_EQ(parts_de(s, "A"), (std::vector<Comptes>{{2, 0, 2}, {2, 1, 1}, {2, 2, 0}}));
    EXPECT_EQ(parts_de(s, "B"), (std::vector<Comptes>{{2, 2, 0}, {2, 1, 1}, {2, 0, 2}}));
}

TEST_F(DeuxEnseignants, SouhaitsEtPlafonds) {
    struct Cas {
        const char* nom;
        std::int64_t plafond;
        std::optional<std::string> souhait_a;
        std::vector<Comptes> parts_a;
    };
    // A ceiling of two levels drops {2, 1, 1}, which uses three; a wish for 5e drops {2, 0, 2},
    // which has none. A wish outside the table gives an empty list and no error.
    const Cas cas[] = {
        {"plafond 2", 2, std::nullopt, {{2, 0, 2}, {2, 2, 0}}},
        {"souhait 5e", 3, "5e", {{2, 1, 1}, {2, 2, 0}}},
        {"souhait 5e, plafond 2", 2, "5e", {{2, 2, 0}}},
        {"souhait hors table", 3, "2nde", {}},
    };
    for (const Cas& c : cas) {
        // The ceiling applies to both teachers. This removes nothing more, since B's share always
        // uses as many levels as A's.
        test::Requete r = test::requete_libre(c.plafond);
        r.souhaits["A"] = c.souhait_a;
        EXPECT_EQ(parts_de(chercher(r), "A"), c.parts_a) << c.nom;
    }
}

TEST_F(DeuxEnseignants, EnseignantSansFicheSansRegardAuxHeures) {
    // B loses its record but stays in the list of teachers. It must then take the four groups A
    // leaves, so the three solutions are the same as with its 19 h.
    jeu().data.erase("B");
    jeu().definir_enseignants(jeu().enseignants);
    const ListeSolutions s = chercher(test::requete_libre());
    EXPECT_EQ(parts_de(s, "A"), (std::vector<Comptes>{{2, 0, 2}, {2, 1, 1}, {2, 2, 0}}));
    EXPECT_EQ(parts_de(s, "B"), (std::vector<Comptes>{{2, 2, 0}, {2, 1, 1}, {2, 0, 2}}));
}

TEST_F(DeuxEnseignants, ServiceImpossibleAucuneSolution) {
    // No mix of 5.5 h and 4 h groups makes exactly 18 h, and without overtime nothing else is
    // accepted.
    jeu().data.at("A")->horaire = {18, 0};
    EXPECT_TRUE(chercher(test::requete_libre()).vide());
}

TEST_F(DeuxEnseignants, LesHeuresSontReluesAChaqueRecherche) {
    const test::Requete r = test::requete_libre();
    EXPECT_EQ(chercher(r).taille(), 3);
    // The hours are changed directly in the record, with no other call, and the request is the
    // same object throughout. A result kept from one search to the next would show up as a wrong
    // count here.
    jeu().data.at("A")->horaire = {18, 0};
    EXPECT_EQ(chercher(r).taille(), 0);
    jeu().data.at("A")->horaire = {19, 0};
    EXPECT_EQ(chercher(r).taille(), 3);
}

TEST_F(DeuxEnseignants, LaListeNeSuitPasLesChangementsDuJeu) {
    const ListeSolutions s = chercher(test::requete_libre());
    // Taken before the dataset is replaced by one with another level and no teacher. The list must
    // then give the same solution from what it holds itself, names included.
    const Solution avant = s[1];
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("2nde", 3.0, 1)});
    EXPECT_EQ(s[1], avant);
    EXPECT_EQ(s.taille(), 3);
}

TEST_F(DeuxEnseignants, AccesHorsDeLaListe) {
    const ListeSolutions s = chercher(test::requete_libre());
    // Three solutions have indexes 0 to 2, so 3 is the first one out of range. A negative index
    // and any index into an empty list must throw as well.
    EXPECT_THROW(s[3], std::out_of_range);
    EXPECT_THROW(s.solution(mpz_class(-1)), std::out_of_range);
    EXPECT_THROW(ListeSolutions()[0], std::out_of_range);
    // Asking for too many is not an error, unlike indexing: the result is cut to what exists, and
    // is empty for an empty list.
    EXPECT_EQ(s.premieres(10).size(), 3u);
    EXPECT_EQ(s.premieres(2), (std::vector<Solution>{s[0], s[1]}));
    EXPECT_EQ(s.taille_64(), std::optional<std::uint64_t>(3));
    EXPECT_TRUE(ListeSolutions().premieres(5).empty());
}

// Every way of counting reports what its tables held; an empty list nothing.
TEST_F(DeuxEnseignants, StatistiquesDuComptage) {
    EXPECT_EQ(ListeSolutions().statistiques().etats, 0u);
    EXPECT_EQ(ListeSolutions().statistiques().transitions, 0u);
    for (const FaconDeCompter f :
         {FaconDeCompter::selon_la_taille, FaconDeCompter::couches, FaconDeCompter::couches_deux_fils,
          FaconDeCompter::table_a_un_mot, FaconDeCompter::table_a_plusieurs_mots}) {
        forcer_facon_de_compter(f);
        const ListeSolutions s = chercher(test::requete_libre());
        // Put back before the first assertion, because a fatal one leaves the test at once and
        // would otherwise leave the forced way in place for the tests that follow.
        forcer_facon_de_compter(FaconDeCompter::selon_la_taille);
        ASSERT_EQ(s.taille(), 3);
        const StatistiquesComptage& st = s.statistiques();
        // At least the start and one state after A on the way to each solution.
        EXPECT_GE(st.etats, 2u) << static_cast<int>(f);
        // A's allocations tried from the start at least.
        EXPECT_GE(st.transitions, 3u) << static_cast<int>(f);
        EXPECT_GT(st.octets_max, 0u) << static_cast<int>(f);
    }
}

TEST_F(DeuxEnseignants, ChaqueSolutionDonneTousLesEnseignantsEtTousLesNiveaux) {
    test::ajouter_enseignant("Zéro", 0, 0);  // takes nothing, still listed
    const ListeSolutions s = chercher(test::requete_libre());
    ASSERT_EQ(s.taille(), 3);
    // The zero counts are written out: a teacher who takes nothing still has an entry for each
    // level, in table order.
    const Affectation zero{{"6e", 0}, {"5e", 0}, {"4e", 0}};
    for (const Solution& sol : s.premieres(3)) {
        ASSERT_EQ(sol.size(), 3u);
        EXPECT_EQ(sol.at("Zéro"), zero);
        EXPECT_EQ(sol.at("A")[0].first, "6e");
        EXPECT_EQ(sol.at("A")[2].first, "4e");
    }
}

TEST(SansEnseignant, UneSolutionVideQuandIlNYARienADistribuer) {
    test::JeuPropre propre;
    struct Cas {
        const char* nom;
        std::vector<Niveau> table;
        int attendu;
    };
    // With nothing to hand out there is exactly one way to do it, the empty solution. A single
    // group with nobody to take it leaves none.
    const Cas cas[] = {
        {"table vide", {}, 1},
        {"niveaux sans groupe", {test::niveau("6e", 5.5, 0), test::niveau("5e", 4.0, 0)}, 1},
        {"groupes sans enseignant", {test::niveau("6e", 5.5, 0), test::niveau("5e", 4.0, 1)}, 0},
    };
    for (const Cas& c : cas) {
        jeu().definir_niveaux(c.table);
        const ListeSolutions s = rechercher_solutions({}, {}, {});
        EXPECT_EQ(s.taille(), c.attendu) << c.nom;
        if (c.attendu == 1) {
            // The one solution has no teacher entry at all, even when the table has levels.
            EXPECT_EQ(s[0], Solution{}) << c.nom;
        }
    }
}

// A hand-written file may split a service into any number of blocks; the
// block check takes them as they are.
TEST(BlocsEcritsALaMain, TroisBlocsSeChargentEtSontCherches) {
    test::JeuPropre propre;
    // The groups total 3 × 6 + 2 × 4.5 + 9 × 3 = 54 h, just the three services of 18 h, so nobody
    // can fall short or go over. "Trois" must split into three blocks of 6 h and "Deux" into two
    // of 9 h.
    charger_donnees(Preferences::parse(R"({
        "niveaux": [{"nom": "A", "heures": 6.0, "groupes": 3, "max_par_enseignant": 3},
                    {"nom": "B", "heures": 4.5, "groupes": 2, "max_par_enseignant": 3},
                    {"nom": "C", "heures": 3.0, "groupes": 9, "max_par_enseignant": 6}],
        "enseignants_liste": ["Trois", "Deux", "Libre"],
        "enseignants": {"Trois": {"hp": 18.0, "contrainte_repartition": [6.0, 6.0, 6.0]},
                        "Deux": {"hp": 18.0, "contrainte_repartition": [9.0, 9.0]},
                        "Libre": {"hp": 18.0}}})"));
    // All three blocks must survive the load before the search results mean anything.
    ASSERT_EQ(jeu().enseignant("Trois")->contrainte_repartition->size(), 3u);
    const test::Requete r = test::requete_libre(3);
    const ListeSolutions s = chercher(r);
    EXPECT_EQ(s.taille(), 13);
    const std::set<CleSolution> reference = test::exploration_reference(r.contraintes, r.souhaits, r.nb_max);
    ASSERT_EQ(reference.size(), 13u);
    auto cle = reference.begin();
    // Index and set iterator move together, so each solution must be the right one at the right
    // rank. The sizes checked above keep both within bounds.
    for (std::int64_t i = 0; i < s.taille(); ++i, ++cle) EXPECT_EQ(solution_to_tuple(s[i]), *cle) << i;
}

TEST(ListeExplicite, SeulsLesEnseignantsDeLaListeSontPlaces) {
    test::JeuPropre propre;
    // There are 19 h in all, enough for one of the two teachers. With both to place there would be
    // no solution, so the single result shows that A was really left out.
    jeu().definir_niveaux({test::niveau("6e", 5.5, 2), test::niveau("5e", 4.0, 2)});
    test::ajouter_enseignant("A", 19, 0);
    test::ajouter_enseignant("B", 19, 0);
    const test::Requete r = test::requete_libre();
    const ListeSolutions s = chercher(r, std::vector<std::string>{"B"});
    ASSERT_EQ(s.taille(), 1);
    // A is absent from the solution, not listed with zeros.
    EXPECT_EQ(s[0], (Solution{{"B", {{"6e", 2}, {"5e", 2}}}}));
    // A name given twice is refused, and the message must quote the repeated one even though
    // another name stands between the two.
    EXPECT_THAT(
        [&] {
            chercher(r, std::vector<std::string>{"B", "A", "B"});
        },
        ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("« B »")));
}

TEST(OrdreCanonique, NomsCompareesParPointDeCode) {
    // Byte order of UTF-8 is code point order: "Z" < "a" < "É".
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("6e", 1.0, 2)});
    // Added in an order that differs from the expected one, so the sorting cannot pass by luck. A
    // dictionary order would put "alain" first.
    for (const char* nom : {"Élise", "alain", "Zoé"}) test::ajouter_enseignant(nom, 0, 2);
    test::Requete r = test::requete_libre();
    const ListeSolutions s = chercher(r);
    // Every teacher takes 0, 1 or 2 groups (up to 2 h over an HP of 0): 6 ways to share 2 groups.
    ASSERT_EQ(s.taille(), 6);
    std::vector<Comptes> suite;
    for (const Solution& sol : s.premieres(6)) {
        std::vector<std::string> noms;
        for (const auto& [nom, grp] : sol) noms.push_back(nom);
        EXPECT_EQ(noms, (std::vector<std::string>{"Zoé", "alain", "Élise"}));
        suite.push_back({sol.at("Zoé")[0].second, sol.at("alain")[0].second, sol.at("Élise")[0].second});
    }
    // The counts ascend with "Zoé" as the leading key, then "alain", then "Élise": the order of
    // names also settles the order of solutions.
    EXPECT_EQ(suite, (std::vector<Comptes>{{0, 0, 2}, {0, 1, 1}, {0, 2, 0}, {1, 0, 1}, {1, 1, 0}, {2, 0, 0}}));
}

// Many levels of one group each: past 21 levels the remaining groups are
// counted in hash tables rather than dense arrays, past 32 they no longer fit
// in one 64-bit word. Levels go by pairs of equal hours, so that teachers can
// swap them.
TEST(GrandeTable, GrandsNombresDeNiveaux) {
    test::JeuPropre propre;
    // 22 and 33 are the first sizes beyond each of the two limits.
    for (const int nb_niveaux : {22, 33}) {
        jeu() = JeuDeDonnees{};
        std::vector<Niveau> table;
        for (int i = 0; i < nb_niveaux; ++i)
            table.push_back(test::niveau("N" + std::to_string(i), 1.0 + 0.75 * (i / 2), 1, 1));
        jeu().definir_niveaux(table);
        // One teacher for every three levels, rounded up: 8 teachers for 22 levels, the last with
        // a single level, and 11 for 33.
        for (int e = 0; 3 * e < nb_niveaux; ++e) {
            double hp = 0.0;
            // Each teacher's hours are the sum of three neighbouring levels, so at least one
            // solution exists. The hours are multiples of a quarter, which doubles add exactly.
            for (int i = 3 * e; i < std::min(3 * e + 3, nb_niveaux); ++i)
                hp += table[static_cast<std::size_t>(i)].heures().valeur();
            test::ajouter_enseignant("E" + std::to_string(e), hp, 0);
        }
        const test::Requete r = test::requete_libre();
        const std::set<CleSolution> attendu = test::exploration_reference(r.contraintes, r.souhaits, r.nb_max);
        // Pairs that straddle two teachers make swaps possible: N2 belongs to E0's three levels
        // and N3 to E1's, with equal hours. A single solution would test neither counting nor
        // order properly.
        ASSERT_GT(attendu.size(), 1u) << nb_niveaux;
        const ListeSolutions s = chercher(r);
        ASSERT_EQ(s.taille(), attendu.size()) << nb_niveaux;
        const std::vector<Solution> toutes = s.premieres(attendu.size());
        std::size_t i = 0;
        for (const CleSolution& cle : attendu) {
            EXPECT_EQ(solution_to_tuple(toutes[i]), cle) << nb_niveaux << " niveaux, solution " << i;
            // Reading by index and reading the first ones in bulk must agree at every rank.
            EXPECT_EQ(s[i], toutes[i]) << nb_niveaux << " niveaux, solution " << i;
            ++i;
        }
    }
}

TEST(SolutionToTuple, TrieeParNomPuisComptesAvecLesAbsentsAZero) {
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("6e", 5.5, 4), test::niveau("5e", 4.0, 2)});
    test::ajouter_sans_fiche("b");
    test::ajouter_sans_fiche("A");
    test::ajouter_sans_fiche("C");
    // Deliberately untidy: "b" lists 5e before 6e and has a level outside the table, "A" has no
    // entry for 5e, and "C" is missing altogether.
    const Solution sol{{"b", {{"5e", 1}, {"6e", 2}, {"2nde", 7}}}, {"A", {{"6e", 3}}}};
    // Counts are put back in table order, so "b" gives {2, 1} and its seven groups of 2nde are
    // dropped. Capitals sort before small letters, hence "C" before "b".
    EXPECT_EQ(solution_to_tuple(sol), (CleSolution{{"A", {3, 0}}, {"C", {0, 0}}, {"b", {2, 1}}}));
    // An explicit list replaces the dataset's teachers: "A" is left out although the solution has
    // it.
    EXPECT_EQ(solution_to_tuple(sol, std::vector<std::string>{"b"}), (CleSolution{{"b", {2, 1}}}));
}

// Each case changes the request or the dataset of DeuxEnseignants; the error,
// if any, must be the one the teacher-by-teacher exploration meets.
struct CasEntreeManquante {
    // Also used as the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* nom;
    // Runs on a free request after SetUp; it may also change the global dataset.
    std::function<void(test::Requete&)> preparer;
    const char* erreur;  // null: no error and no solution
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; failures then show the case's name instead of its raw bytes.
void PrintTo(const CasEntreeManquante& c, std::ostream* os) { *os << c.nom; }

// Inherits the two-teacher dataset, so each case starts from a department with three solutions and
// one deliberate change.
class EntreeManquante : public DeuxEnseignants, public ::testing::WithParamInterface<CasEntreeManquante> {};

TEST_P(EntreeManquante, ErreurSeulementSiL_explorationLaLit) {
    const CasEntreeManquante& c = GetParam();
    test::Requete r = test::requete_libre();
    c.preparer(r);
    bool reference_echoue = false;
    // Only whether the reference fails is recorded, not its message. Comparing that with the table
    // checks the expectation itself before the search is tried.
    try {
        test::exploration_reference(r.contraintes, r.souhaits, r.nb_max);
    } catch (const std::exception&) {
        reference_echoue = true;
    }
    EXPECT_EQ(reference_echoue, c.erreur != nullptr);
    if (c.erreur) {
        // The message must match in full, so an error about another teacher or level would not
        // pass.
        EXPECT_THAT([&] { chercher(r); }, ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq(c.erreur)));
    } else {
        EXPECT_TRUE(chercher(r).vide());
    }
}

// Leaves the teacher without any possible number of groups, as no mix of 5.5 h and 4 h makes 18 h.
void sans_service(const char* nom) { jeu().data.at(nom)->horaire = {18, 0}; }
// A smaller estimate than B's, so A is placed first.
void a_d_abord(test::Requete& r) { r.contraintes["A"]["5e"].max = 2; }

INSTANTIATE_TEST_SUITE_P(
    Paresse, EntreeManquante,
    ::testing::Values(
        CasEntreeManquante{"enseignant_absent_des_contraintes", [](test::Requete& r) { r.contraintes.erase("A"); },
                           "Contraintes manquantes pour l'enseignant « A »"},
        CasEntreeManquante{"niveau_absent_des_contraintes", [](test::Requete& r) { r.contraintes["B"].erase("4e"); },
                           "Contraintes manquantes pour l'enseignant « B », niveau « 4e »"},
        CasEntreeManquante{"contraintes_inutiles_sans_nombre_possible",
                           [](test::Requete& r) {
                               // With no possible number of groups for A, the search ends before
                               // any of A's entries is needed, so all three may be missing without
                               // an error.
                               sans_service("A");
                               r.contraintes.erase("A");
                               r.nb_max.erase("A");
                               r.souhaits.erase("A");
                           },
                           nullptr},
        CasEntreeManquante{"plafond_absent", [](test::Requete& r) { r.nb_max.erase("B"); },
                           "Nombre maximal de niveaux manquant pour l'enseignant « B »"},
        CasEntreeManquante{"souhait_absent", [](test::Requete& r) { r.souhaits.erase("B"); },
                           "Niveau souhaité manquant pour l'enseignant « B »"},
        CasEntreeManquante{"plafond_jamais_lu_apres_un_enseignant_sans_affectation",
                           [](test::Requete& r) {
                               a_d_abord(r);
                               // A comes first but its wish is outside the table, so it has no
                               // allocation and the exploration never gets to B's missing ceiling.
                               r.souhaits["A"] = "2nde";
                               r.nb_max.erase("B");
                           },
                           nullptr},
        CasEntreeManquante{"plafond_lu_apres_un_enseignant_place",
                           [](test::Requete& r) {
                               // The counterpart of the case before: A can be placed here, so B is
                               // reached and its ceiling is read.
                               a_d_abord(r);
                               r.nb_max.erase("B");
                           },
                           "Nombre maximal de niveaux manquant pour l'enseignant « B »"},
        CasEntreeManquante{"estimation_nulle_d_abord_fin_immediate",
                           [](test::Requete& r) {
                               // A can have no number of groups, which is enough to conclude, and
                               // B's two missing entries are never looked at.
                               sans_service("A");
                               r.nb_max.erase("B");
                               r.souhaits.erase("B");
                           },
                           nullptr},
        CasEntreeManquante{"souhait_jamais_lu_sans_affectation_produite",
                           [](test::Requete& r) {
                               // With every level closed B produces no allocation, and the wish is
                               // only consulted for one that has been produced.
                               for (auto& [niveau, c] : r.contraintes["B"]) c.max = 0;
                               r.souhaits.erase("B");
                           },
                           nullptr},
        CasEntreeManquante{"plafond_lu_meme_sans_niveau_ouvert",
                           [](test::Requete& r) {
                               // Same closed levels, but the ceiling is needed before any
                               // allocation is tried, so this time the missing entry is an error.
                               for (auto& [niveau, c] : r.contraintes["B"]) c.max = 0;
                               r.nb_max.erase("B");
                           },
                           "Nombre maximal de niveaux manquant pour l'enseignant « B »"},
        CasEntreeManquante{"niveaux_pleins_avant_l_enseignant",
                           [](test::Requete& r) {
                               // A takes every group, yet the exploration reaches B and reads its entry.
                               a_d_abord(r);
                               // The table is cut to 2 × 5.5 + 4 + 4 = 19 h, precisely A's
                               // service.
                               jeu().definir_niveaux({test::niveau("6e", 5.5, 2), test::niveau("5e", 4.0, 1),
                                                      test::niveau("4e", 4.0, 1)});
                               r.nb_max.erase("B");
                           },
                           "Nombre maximal de niveaux manquant pour l'enseignant « B »"},
        CasEntreeManquante{"capacite_depassee_avant_l_enseignant",
                           [](test::Requete& r) {
                               a_d_abord(r);
                               // A needs two groups of 6e and only one exists, so A cannot be
                               // placed and B's missing ceiling goes unread.
                               jeu().definir_niveaux({test::niveau("6e", 5.5, 1), test::niveau("5e", 4.0, 2),
                                                      test::niveau("4e", 4.0, 2)});
                               r.nb_max.erase("B");
                           },
                           nullptr}),
    [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace orvanel
