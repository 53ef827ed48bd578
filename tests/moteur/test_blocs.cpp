#include "moteur/blocs.h"

#include <gtest/gtest.h>

#include "departement.h"
#include "jeu_temporaire.h"

namespace orvanel {
namespace {

struct CasBlocs {
    const char* nom;
    Affectation groupes;
    std::vector<double> blocs;
    bool attendu;
};

class BlocsRapide : public ::testing::TestWithParam<CasBlocs> {
protected:
    void SetUp() override {
        jeu().definir_niveaux({test::niveau("A", 5.5, 8), test::niveau("B", 4.0, 8), test::niveau("C", 0.1, 8),
                               test::niveau("D", 0.2, 8), test::niveau("E", 0.3, 8)});
    }
    test::JeuPropre propre;
};

TEST_P(BlocsRapide, Reponse) {
    const CasBlocs& c = GetParam();
    EXPECT_EQ(verifier_contrainte_blocs_rapide(c.groupes, test::blocs(c.blocs)), c.attendu);
}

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
        CasBlocs{"ecart_reel_trois_groupes", {{"C", 1}, {"D", 1}, {"E", 1}}, {0.3, 0.299}, false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(BlocsRapideSansRepartition, ToujoursVrai) {
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("A", 5.5, 8)});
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

TEST(PeutPartitionner, MemoriseLesEchecsEtLesSucces) {
    const std::vector<double> groupes{5.5, 5.5, 4.0, 4.0};
    MemoPartition memo;
    EXPECT_TRUE(peut_partitionner(groupes, {0, 1, 2, 3}, {9.5, 9.5}, memo));
    EXPECT_TRUE(memo.at({{0, 1, 2, 3}, {9.5, 9.5}}));
    EXPECT_TRUE(memo.at({{1, 3}, {9.5}}));
    // Every block must receive a group: the last one cannot stay empty.
    memo.clear();
    EXPECT_FALSE(peut_partitionner(groupes, {0, 1, 2, 3}, {19.0, 0.0}, memo));
    EXPECT_FALSE(memo.at({{0, 1, 2, 3}, {19.0, 0.0}}));
    // A stored answer is returned as it is.
    memo[{{0}, {1.0}}] = true;
    EXPECT_TRUE(peut_partitionner({5.5}, {0}, {1.0}, memo));
}

}  // namespace
}  // namespace orvanel
