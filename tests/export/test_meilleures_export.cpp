// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The line of the solver's best allocation: its score and how far it may be
// from the best, in singular, plural and none, with and without the least
// served first.

#include <gtest/gtest.h>

#include "export/meilleures.h"

namespace orvanel {
namespace {

TEST(TexteMeilleureTrouvee, ScoreEtEcartAuPlus) {
    struct Cas {
        std::int64_t score, borne;
        const char* texte;
    };
    for (const Cas& c : {Cas{40, 43, "Meilleure trouvée : score 40 (au plus 3 points sous l'optimum)"},
                         Cas{-7, -6, "Meilleure trouvée : score -7 (au plus 1 point sous l'optimum)"},
                         Cas{-600, -600, "Meilleure trouvée : score -600 (optimale)"}}) {
        MeilleureTrouvee m;
        m.solution = std::vector<Comptes>{};
        m.score = c.score;
        m.borne = c.borne;
        EXPECT_EQ(m.ecart(), c.borne - c.score);
        EXPECT_EQ(texte_meilleure_trouvee(m), c.texte);
    }
    EXPECT_EQ(texte_meilleure_trouvee(MeilleureTrouvee{}), "Aucune répartition trouvée");
    for (const bool equite : {false, true}) {
        MeilleureTrouvee sans_borne;
        sans_borne.solution = std::vector<Comptes>{};
        sans_borne.moins_bien_servi_d_abord = equite;
        sans_borne.score = -3;
        sans_borne.borne = sans_borne.borne_moins_bien_servi = MeilleureTrouvee::SANS_BORNE;
        EXPECT_FALSE(sans_borne.ecart());
        EXPECT_EQ(texte_meilleure_trouvee(sans_borne),
                  equite ? "Meilleure trouvée : score -3, moins bien servi : 0 (écart à l'optimum inconnu)"
                         : "Meilleure trouvée : score -3 (écart à l'optimum inconnu)");
    }
}

// With the least served first, the distance only once no solution can serve
// the least served better; until then the score's distance is unknown.
TEST(TexteMeilleureTrouvee, MoinsBienServiDAbord) {
    struct Cas {
        const char* nom;
        std::int64_t score, borne, moins, borne_moins;
        const char* texte;
    };
    for (const Cas& c : {
             Cas{"optimale", 12, 12, 2, 2, "Meilleure trouvée : score 12, moins bien servi : 2 (optimale)"},
             Cas{"un point", 12, 13, -1, -1,
                 "Meilleure trouvée : score 12, moins bien servi : -1 (moins bien servi optimal, score au plus 1 "
                 "point sous l'optimum)"},
             Cas{"des points", -30, -25, 0, 0,
                 "Meilleure trouvée : score -30, moins bien servi : 0 (moins bien servi optimal, score au plus 5 "
                 "points sous l'optimum)"},
             Cas{"non prouvé", 12, 12, 2, 4,
                 "Meilleure trouvée : score 12, moins bien servi : 2 (le moins bien servi pourrait obtenir jusqu'à "
                 "4 ; écart de score à l'optimum inconnu)"},
         }) {
        SCOPED_TRACE(c.nom);
        MeilleureTrouvee m;
        m.solution = std::vector<Comptes>{};
        m.moins_bien_servi_d_abord = true;
        m.score = c.score;
        m.borne = c.borne;
        m.moins_bien_servi = c.moins;
        m.borne_moins_bien_servi = c.borne_moins;
        EXPECT_EQ(m.ecart().has_value(), c.moins == c.borne_moins);
        EXPECT_EQ(texte_meilleure_trouvee(m), c.texte);
    }
}

}  // namespace
}  // namespace orvanel
