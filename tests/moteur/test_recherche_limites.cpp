// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Departments at the edges of what a file may hold: huge group counts and
// bounds, many levels, many small groups under a block split. Each search
// must end with the exact answer; that it ends at all is part of the check.

#include <gtest/gtest.h>

#include <functional>

#include "departement.h"
#include "exploration_reference.h"
#include "jeu_temporaire.h"
#include "moteur/calcul.h"

namespace orvanel {
namespace {

mpz_class compter(const test::Requete& r) { return rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).taille(); }

mpz_class compter_par_reference(const test::Requete& r) {
    return static_cast<unsigned long>(test::exploration_reference(r.contraintes, r.souhaits, r.nb_max).size());
}

struct CasLimite {
    const char* nom;
    // Fills jeu() and returns the count the search must give.
    std::function<mpz_class()> preparer;
};

void PrintTo(const CasLimite& c, std::ostream* os) { *os << c.nom; }

class RechercheAuxLimites : public ::testing::TestWithParam<CasLimite> {
protected:
    test::JeuPropre propre;
};

TEST_P(RechercheAuxLimites, CompteExact) {
    const mpz_class attendu = GetParam().preparer();
    EXPECT_EQ(compter(test::requete_libre()), attendu);
}

// Levels whose bound only the hours limit: A takes four groups of 4 h, B the
// two of 5.5 h and the four other groups of 4 h.
mpz_class bornes_immenses(std::int64_t max) {
    jeu().definir_niveaux(
        {test::niveau("6e", 5.5, 2, max), test::niveau("5e", 4.0, 5, max), test::niveau("4e", 4.0, 3, max)});
    test::ajouter_enseignant("A", 16, 0);
    test::ajouter_enseignant("B", 27, 0);
    EXPECT_EQ(get_nb_groupes_possibles("A"), std::vector<std::int64_t>{4});
    const mpz_class n = compter_par_reference(test::requete_libre());
    EXPECT_GT(n, 1);
    return n;
}

// Nine levels with groups among nb_niveaux (those of index 36 to 44 among
// eighty), each of its own hours; the teachers can only take those.
bool avec_groupes(int i, int nb_niveaux) { return nb_niveaux == 9 || i / 9 == 4; }

std::vector<Niveau> neuf_niveaux_parmi(int nb_niveaux) {
    const std::vector<double> heures{5.5, 4.0, 4.5, 3.0, 3.5, 2.0, 2.5, 1.5, 5.0};
    std::vector<Niveau> table;
    for (int i = 0; i < nb_niveaux; ++i) {
        table.push_back(test::niveau("N" + std::to_string(i), heures[static_cast<std::size_t>(i % 9)],
                                     avec_groupes(i, nb_niveaux) ? 2 : 0));
    }
    return table;
}

mpz_class neuf_niveaux_avec_groupes(int nb_niveaux) {
    jeu().definir_niveaux(neuf_niveaux_parmi(nb_niveaux));
    jeu().nb_niveaux_max_effectif = 3;
    // 2 groups of each of the 9 hours: 63 h in all, for 4 teachers.
    for (const auto& [nom, hp] :
         std::vector<std::pair<const char*, double>>{{"A", 16}, {"B", 16}, {"C", 15.5}, {"D", 15.5}})
        test::ajouter_enseignant(nom, hp, 0);
    return 0;
}

INSTANTIATE_TEST_SUITE_P(
    Limites, RechercheAuxLimites,
    ::testing::Values(
        CasLimite{"groupes_pres_de_2_puissance_63",
                  [] {
                      jeu().definir_niveaux({test::niveau("6e", 5.5, INT64_MAX), test::niveau("5e", 4.0, 1)});
                      test::ajouter_enseignant("A", 19, 0);
                      return mpz_class(0);
                  }},
        CasLimite{"total_des_groupes_au_dela_de_64_bits",
                  [] {
                      const std::int64_t moitie = std::int64_t{1} << 62;
                      jeu().definir_niveaux({test::niveau("6e", 5.5, moitie), test::niveau("5e", 4.0, moitie),
                                             test::niveau("4e", 4.0, 2)});
                      test::ajouter_sans_fiche("A");
                      return mpz_class(0);
                  }},
        CasLimite{"un_niveau_de_2_puissance_63_groupes_et_des_niveaux_pleins",
                  [] {
                      jeu().definir_niveaux({test::niveau("6e", 5.5, 0), test::niveau("5e", 4.0, INT64_MAX, 5)});
                      test::ajouter_enseignant("A", 20, 0);
                      return mpz_class(0);
                  }},
        CasLimite{"max_par_enseignant_un_milliard", [] { return bornes_immenses(1'000'000'000); }},
        CasLimite{"max_par_enseignant_2_puissance_63", [] { return bornes_immenses(INT64_MAX); }},
        CasLimite{"quatre_vingts_niveaux_dont_neuf_avec_groupes",
                  [] {
                      // The same teachers on the nine levels alone give the count.
                      neuf_niveaux_avec_groupes(9);
                      const mpz_class neuf = compter(test::requete_libre());
                      EXPECT_GT(neuf, 1);
                      jeu() = JeuDeDonnees{};
                      neuf_niveaux_avec_groupes(80);
                      return neuf;
                  }},
        CasLimite{"quarante_demi_heures_en_deux_blocs",
                  [] {
                      jeu().definir_niveaux({test::niveau("Option", 0.5, 40, 40)});
                      test::ajouter_enseignant("A", 20, 0, test::blocs({10, 10}));
                      return mpz_class(1);
                  }},
        CasLimite{"quarante_demi_heures_en_blocs_impossibles",
                  [] {
                      jeu().definir_niveaux({test::niveau("Option", 0.5, 40, 40)});
                      test::ajouter_enseignant("A", 20, 0, test::blocs({10.25, 9.75}));
                      return mpz_class(0);
                  }}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(RechercheAuxLimites80Niveaux, ChaqueSolutionDonneLesQuatreVingtsNiveaux) {
    test::JeuPropre propre;
    neuf_niveaux_avec_groupes(80);
    const ListeSolutions s = rechercher_solutions(test::requete_libre().contraintes, test::requete_libre().souhaits,
                                                  test::requete_libre().nb_max);
    ASSERT_FALSE(s.vide());
    const Solution premiere = s[0];
    for (const auto& [nom, grp] : premiere) {
        ASSERT_EQ(grp.size(), 80u) << nom;
        for (std::size_t l = 0; l < 80; ++l)
            if (!avec_groupes(static_cast<int>(l), 80)) {
                EXPECT_EQ(grp[l].second, 0) << nom << " " << grp[l].first;
            }
    }
}

}  // namespace
}  // namespace orvanel
