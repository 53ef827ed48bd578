// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/blocs.h"

#include <gtest/gtest.h>

#include <random>

#include "departement.h"
#include "jeu_temporaire.h"
#include "partition_reference.h"

namespace orvanel {
namespace {

// Tests verifier_contrainte_blocs_rapide, which tells whether an allocation's groups can be dealt
// to a teacher's blocks of hours, in two ways: named cases with answers set by hand, and random
// allocations whose answer comes from a slower reference. The reference's partition function has
// its own hand-worked cases, so that agreement with it means something. An allocation holds only
// level names and counts; the hours are read from jeu(), so each test of the check defines its
// levels there first, under a JeuPropre.
struct CasBlocs {
    // Also the test's name, through the lambda that ends the list: it must be unique and hold only
    // ASCII letters, digits and underscores.
    const char* nom;
    Affectation groupes;
    std::vector<double> blocs;
    bool attendu;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasBlocs; without it a failing case would be printed as raw bytes.
void PrintTo(const CasBlocs& c, std::ostream* os) { *os << c.nom; }

class BlocsRapide : public ::testing::TestWithParam<CasBlocs> {
protected:
    void SetUp() override {
        jeu().definir_niveaux({test::niveau("A", 5.5, 8), test::niveau("B", 4.0, 8), test::niveau("C", 0.1, 8),
                               test::niveau("D", 0.2, 8), test::niveau("E", 0.3, 8), test::niveau("F", 0.5, 40),
                               test::niveau("G", 1.0, 40)});
    }
    // As a member it is built before SetUp runs and destroyed after the test, so it surrounds the
    // change of levels.
    test::JeuPropre propre;
};

TEST_P(BlocsRapide, Reponse) {
    const CasBlocs& c = GetParam();
    EXPECT_EQ(verifier_contrainte_blocs_rapide(c.groupes, test::blocs(c.blocs)), c.attendu);
}

// Hours may exceed the blocks by 1 or 2: exces_1_reparti has 2 x 5.5 + 2 x 4 = 19 hours for 18,
// dealt as 9.5 and 9.5, while exces_de_3 has 19 for 16 and is refused. Block order counts: {11, 4}
// passes where {4, 11} fails on the same groups. The tolerance is for each block's subset, not for
// the totals: 9.5 fits a block of 9.495, yet 0.3 hours against a single block of 0.301 is refused.
INSTANTIATE_TEST_SUITE_P(
    ListeDeReference, BlocsRapide,
    ::testing::Values(
        CasBlocs{"exces_1_reparti", {{"A", 2}, {"B", 2}}, {9, 9}, true},
        CasBlocs{"grand_bloc_d_abord", {{"A", 2}, {"B", 1}}, {11, 4}, true},
        CasBlocs{"premier_bloc_trop_petit_pour_le_plus_grand_groupe", {{"A", 2}, {"B", 1}}, {4, 11}, false},
        CasBlocs{"deux_groupes_seuls_totaux_compares", {{"A", 1}, {"B", 1}}, {1, 8.5}, true},
        CasBlocs{"deux_groupes_sans_heure_supplementaire", {{"A", 2}}, {5, 5}, false},
        CasBlocs{"moins_d_heures_que_les_blocs", {{"A", 3}}, {9, 9}, false},
        CasBlocs{"exces_non_entier", {{"A", 1}, {"B", 3}}, {8, 8}, false},
        CasBlocs{"blocs_inegaux", {{"A", 1}, {"B", 3}}, {9.5, 8}, true},
        CasBlocs{"exces_2_sans_sous_ensemble", {{"B", 5}}, {9, 9}, false},
        CasBlocs{"bloc_de_zero", {{"A", 2}, {"B", 2}}, {19, 0}, false},
        CasBlocs{"aucun_groupe_blocs_nuls", {{"A", 0}, {"B", 0}}, {0, 0}, true},
        CasBlocs{"aucun_groupe_blocs_non_nuls", {}, {9, 9}, false},
        CasBlocs{"tolerance_des_sous_ensembles", {{"A", 2}, {"B", 2}}, {9.495, 9.505}, true},
        CasBlocs{"exces_de_3", {{"A", 2}, {"B", 2}}, {8, 8}, false},
        CasBlocs{"exces_de_2_reparti", {{"B", 2}, {"A", 2}}, {8.5, 8.5}, true},
        // 0.1 + 0.2 is not 0.3 in binary: the excess rule must not decide on that.
        CasBlocs{"ecart_de_representation_seul", {{"C", 1}, {"D", 1}}, {0.3}, true},
        CasBlocs{"ecart_de_representation_trois_groupes", {{"C", 1}, {"D", 1}, {"E", 1}}, {0.3, 0.3}, true},
        CasBlocs{"ecart_reel_d_un_millieme", {{"C", 1}, {"D", 1}}, {0.301}, false},
        CasBlocs{"ecart_reel_trois_groupes", {{"C", 1}, {"D", 1}, {"E", 1}}, {0.3, 0.299}, false},
        // Many groups of equal hours: counts are dealt out, not subsets of groups.
        CasBlocs{"quarante_demi_heures_en_deux_blocs_egaux", {{"F", 40}}, {10, 10}, true},
        CasBlocs{"quarante_demi_heures_sans_partage_possible", {{"F", 40}}, {10.25, 9.75}, false},
        CasBlocs{"quarante_demi_heures_plus_une_de_trop", {{"F", 40}, {"G", 1}}, {10.25, 9.75}, false},
        CasBlocs{"trente_groupes_de_deux_sortes", {{"G", 10}, {"F", 20}}, {12.5, 7.5}, true},
        CasBlocs{"trente_groupes_exces_2_reparti", {{"G", 12}, {"F", 20}}, {10.5, 9.5}, true},
        CasBlocs{"trois_blocs", {{"A", 1}, {"B", 2}, {"F", 3}}, {5.5, 4.5, 5}, true},
        CasBlocs{"trois_blocs_le_deuxieme_trop_petit_pour_le_plus_grand_restant",
                 {{"A", 3}, {"B", 1}},
                 {11, 4, 5.5},
                 false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(BlocsRapideSansRepartition, ToujoursVrai) {
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("A", 5.5, 8)});
    // Without blocks there is nothing to fill, so even 7 groups, 38.5 hours, pass.
    EXPECT_TRUE(verifier_contrainte_blocs_rapide({{"A", 7}}, std::nullopt));
}

TEST(BlocsRapideOrdre, LesHeuresSontAjouteesDansL_ordreDeL_affectation) {
    // 0.1 + 0.2 + 0.3 and 0.3 + 0.2 + 0.1 differ in the last bit; with the
    // 1e-9 equality both read as 0.6, so the order of entries never decides.
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("C", 0.1, 8), test::niveau("D", 0.2, 8), test::niveau("E", 0.3, 8)});
    EXPECT_TRUE(verifier_contrainte_blocs_rapide({{"C", 1}, {"D", 1}, {"E", 1}}, test::blocs({0.3, 0.3})));
    EXPECT_TRUE(verifier_contrainte_blocs_rapide({{"E", 1}, {"D", 1}, {"C", 1}}, test::blocs({0.3, 0.3})));
}

// The reference check, written straight from the rule.
TEST(PeutPartitionner, ReponsesDeLaReference) {
    using test::peut_partitionner;
    // The sums these groups can reach include 9.5 (5.5 + 4), 8 (4 + 4) and 11 (5.5 + 5.5), but
    // nothing between 11 and 13.5, which is why 12 fails.
    const std::vector<double> groupes{5.5, 5.5, 4.0, 4.0};
    struct Cas {
        const char* nom;
        std::vector<double> blocs;
        bool attendu;
    };
    for (const Cas& c : {Cas{"deux blocs egaux", {9.5, 9.5}, true}, Cas{"grands puis petits", {11.0, 8.0}, true},
                         Cas{"aucun sous-ensemble ne fait 12", {12.0, 7.0}, false},
                         // Every block must receive a group: the last one cannot stay empty.
                         Cas{"dernier bloc vide", {19.0, 0.0}, false}}) {
        // A new memo for each case, so that no answer worked out for other blocks is reused.
        test::MemoPartition memo;
        EXPECT_EQ(peut_partitionner(groupes, {0, 1, 2, 3}, c.blocs, memo), c.attendu) << c.nom;
    }
}

// The check by counts against the check by subsets of groups, on small
// allocations around a split that exists: same answer every time.
TEST(BlocsRapideContreLaReference, MemesReponses) {
    test::JeuPropre propre;
    // 4.0 appears twice to give two distinct levels of equal hours; 0.1, 0.2 and 0.3 bring in sums
    // that binary cannot hold exactly. The draw of levels below runs from 0 to 13 and must follow
    // this list's length.
    const std::vector<double> heures{5.5, 4.0, 4.0, 4.5, 3.0, 1.5, 2.0, 0.5, 0.1, 0.2, 0.3, 4.1, 3.25, 2.75};
    std::vector<Niveau> table;
    for (std::size_t l = 0; l < heures.size(); ++l)
        table.push_back(test::niveau("N" + std::to_string(l), heures[l], 9));
    jeu().definir_niveaux(table);
    // A fixed seed, so a failing trial comes back under the same number on the next run.
    std::mt19937 alea(2718);
    auto entier = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
    int vrais = 0, faux = 0;
    for (int essai = 0; essai < 4000; ++essai) {
        // A few levels in random order, then the groups dealt to 1 to 3 blocks.
        Affectation d;
        std::vector<std::size_t> niveaux;
        // The same level can be drawn twice, which gives the allocation two entries of one name.
        for (int k = entier(1, 4); k > 0; --k) niveaux.push_back(static_cast<std::size_t>(entier(0, 13)));
        std::vector<double> blocs(static_cast<std::size_t>(entier(1, 3)), 0.0);
        int nb = 0;
        for (std::size_t l : niveaux) {
            const int n = entier(0, 3);
            // Nine groups at most, which keeps the reference's search through subsets small.
            if (nb + n > 9) break;
            nb += n;
            // n may be 0: the entry is kept, so levels without a group are covered too.
            d.emplace_back("N" + std::to_string(l), n);
            for (int g = 0; g < n; ++g)
                blocs[static_cast<std::size_t>(entier(0, static_cast<int>(blocs.size()) - 1))] += heures[l];
        }
        // Sometimes off the split: an excess, a shift within the tolerance or past it.
        const std::vector<double> ecarts{0.0, 0.0, 0.0, -1.0, -2.0, 0.005, -0.005, 0.01, 0.5, -0.25};
        const double ecart = ecarts[static_cast<std::size_t>(entier(0, static_cast<int>(ecarts.size()) - 1))];
        // Shifting one block moves the total as well: blocks of 9.5 and 9.5 with -1.0 become 8.5
        // and 9.5, 18 hours for 19 hours of groups, an excess of 1. With 0.5 the blocks ask for
        // more than the groups give.
        blocs[static_cast<std::size_t>(entier(0, static_cast<int>(blocs.size()) - 1))] += ecart;
        // Since the order of blocks can change the answer, one trial in five or so is also checked
        // reversed.
        if (entier(0, 4) == 0) std::reverse(blocs.begin(), blocs.end());
        const bool attendu = test::verifier_blocs_reference(d, test::blocs(blocs));
        // Stops at the first disagreement, as the trial number is enough to find the case again.
        ASSERT_EQ(verifier_contrainte_blocs_rapide(d, test::blocs(blocs)), attendu) << "essai " << essai;
        (attendu ? vrais : faux)++;
    }
    // Both answers must come up in more than a fifth of the 4000 trials; otherwise a check that
    // nearly always said the same thing could pass.
    EXPECT_GT(vrais, 800);
    EXPECT_GT(faux, 800);
}

}  // namespace
}  // namespace orvanel
