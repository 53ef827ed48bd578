// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The working copy as a value, and the live checks run over a copy and a
// grid without any window model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jeu_temporaire.h"
#include "saisie/controles_saisie.h"
#include "saisie/copie_de_travail.h"

namespace orvanel {
namespace {

// These tests pin the rules of the working copy and of the live hour checks. A small copy with two
// levels and a grid filled row by row go as plain arguments to the check functions, so no window
// has to exist. The expected totals follow from those two inputs: the level hours come from the
// copy, the teacher hours from what is typed in the grid.
CopieDeTravail deux_niveaux() {
    CopieDeTravail c;
    c.enseignants_liste = {"Alice", "Bruno"};
    c.niveaux_data_liste = {Niveau::creer("6e", Nombre::decimal(5.5), 2, 3),
                            Niveau::creer("5e", Nombre::entier(4), 2, 2)};
    return c;
}

// Both level columns are added here because callers dereference the result of trouver at once.
SaisieEnseignant& ligne(Grille& g, const std::string& nom, const std::string& hp, const std::string& hsa) {
    SaisieEnseignant& s = g.ajouter(nom);
    s.hp.ecrire(hp);
    s.hsa.ecrire(hsa);
    for (const char* niveau : {"6e", "5e"}) s.niveaux.ajouter(niveau);
    return s;
}

TEST(CopieDeTravail, LesNomsSuiventLaTable) {
    test::JeuPropre propre;
    jeu().definir_niveaux(deux_niveaux().niveaux_data_liste);
    jeu().nb_niveaux_max_effectif = 2;
    jeu().definir_enseignants({"Alice"});
    CopieDeTravail c = CopieDeTravail::depuis(jeu());
    EXPECT_EQ(c.enseignants_liste, std::vector<std::string>{"Alice"});
    EXPECT_EQ(c.nb_niveaux_max_effectif, 2);

    // The edit goes through a pointer into the copy's own table, so the name list and the lookups
    // follow without a second list to update.
    c.niveau("5e")->modifier("5ème", Nombre::entier(4), 2, 2);
    EXPECT_EQ(c.niveaux_liste(), (std::vector<std::string>{"6e", "5ème"}));
    EXPECT_EQ(c.niveau("5e"), nullptr);
    EXPECT_EQ(c.niveau("5ème"), &c.niveaux_data_liste[1]);
    EXPECT_EQ(jeu().niveaux, (std::vector<std::string>{"6e", "5e"})) << "le jeu de données ne suit pas";
    EXPECT_TRUE(c.contient_enseignant("Alice"));
    EXPECT_FALSE(c.contient_enseignant("alice"));
}

// Levels: 2 x 5.5 + 2 x 4 = 19 h. Only the copy's teachers count, each by
// its own row.
TEST(ControlesSaisie, SurUneCopieEtUneGrille) {
    const CopieDeTravail c = deux_niveaux();
    Grille g;
    EXPECT_EQ(calculer_total_heures_niveaux(c), 19.0);
    EXPECT_FALSE(compatibilite_globale(c, g)) << "rien de saisi";
    const BilanHeures attente = bilan_total_heures(c, g);
    EXPECT_EQ(attente.texte, "Total heures : en attente");
    EXPECT_FALSE(attente.couleur) << "la couleur reste celle d'avant";

    ligne(g, "Alice", "11", "0").niveaux.trouver("6e")->max.ecrire("2");
    ligne(g, "Bruno", "8", "1");
    // Summing the rows without regard to the copy's teachers would give 69 h instead of 19.
    ligne(g, "Hors copie", "50", "0");
    EXPECT_EQ(calculer_total_hp_enseignants(c, g), (std::pair<double, double>{19.0, 1.0}));
    // 19 h due <= 19 h of levels <= 19 + 1 h with overtime.
    EXPECT_TRUE(compatibilite_globale(c, g));
    EXPECT_EQ(bilan_total_heures(c, g).couleur, CouleurTotal::vert);
    // Alice's maximum of 2 groups gives 2 x 5.5 = 11 h. Bruno has no maximum typed, so the summary
    // leaves him out.
    const auto resultats = verifier_compatibilite_heures(c, g);
    ASSERT_EQ(resultats.size(), 2u);
    EXPECT_EQ(resultats[0].second.total, 11.0);
    EXPECT_EQ(resultats[1].second.message, "Non saisi");
    EXPECT_EQ(resume_compatibilite(c, g), "Alice: ✅ 11.0/11.0h");
}

TEST(ControlesSaisie, AssistanceDesBlocs) {
    Grille g;
    SaisieEnseignant& s = ligne(g, "Alice", "18", "0");
    EXPECT_FALSE(bloc2_calcule(s)) << "premier bloc vide";
    s.bloc1.ecrire("10");
    EXPECT_EQ(bloc2_calcule(s), "8.0");
    s.bloc1.ecrire("18");
    EXPECT_EQ(bloc2_calcule(s), "") << "plus rien à répartir";
    // 18 + 1 = 19 h is over the 18 due, hence the mark; with 0 the two blocks add up again.
    s.bloc2.ecrire("1");
    EXPECT_EQ(bloc2_marque(s), "1.0 ⚠️");
    s.bloc2.ecrire("0");
    EXPECT_FALSE(bloc2_marque(s));
}

}  // namespace
}  // namespace orvanel
