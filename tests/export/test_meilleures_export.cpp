// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The line of the solver's best allocation: its score and how far it may be
// from the best, in singular, plural and none.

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
        EXPECT_EQ(texte_meilleure_trouvee(m), c.texte);
    }
    EXPECT_EQ(texte_meilleure_trouvee(MeilleureTrouvee{}), "Aucune répartition trouvée");
}

}  // namespace
}  // namespace orvanel
