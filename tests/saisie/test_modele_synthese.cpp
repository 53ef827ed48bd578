// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The overview's decisions: cells, pins and their removal, the header and the
// request the reports receive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../moteur/departement.h"
#include "jeu_temporaire.h"
#include "saisie/modele_synthese.h"

namespace orvanel {
namespace {

// A and B of 19 h share "5e" and "4e" in three ways; C of 11 h can only take
// two "6e", so C is forced everywhere and "6e" is forced for all.
struct Departement {
    ListeSolutions solutions;
    ContraintesUtilisateur contraintes;
};

Departement trois_solutions() {
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("6e", 5.5, 6), test::niveau("5e", 4.0, 2), test::niveau("4e", 4.0, 2)});
    jeu().nb_niveaux_max_effectif = 3;
    for (const char* nom : {"A", "B"}) test::ajouter_enseignant(nom, 19, 0);
    test::ajouter_enseignant("C", 11, 0);
    const test::Requete r = test::requete_libre();
    return {rechercher_solutions(r.contraintes, r.souhaits, r.nb_max), r.contraintes};
}

TEST(ModeleSynthese, CellulesEpinglesEtRetrait) {
    test::JeuPropre propre;
    Departement d = trois_solutions();
    ModeleSynthese m(d.solutions, d.contraintes);
    EXPECT_EQ(m.entete("E", "M"), "E - M - 3 solution(s) trouvée(s)");
    const CelluleSynthese forcee = m.cellule("C", 0);
    EXPECT_EQ(forcee.texte, "2 🔒");
    EXPECT_TRUE(forcee.forcee);
    EXPECT_TRUE(forcee.valeurs.empty());
    const CelluleSynthese ouverte = m.cellule("A", 1);
    EXPECT_EQ(ouverte.texte, "0–2 · 0 : 33 % · 1 : 33 % · 2 : 33 %");
    EXPECT_FALSE(ouverte.forcee);
    EXPECT_EQ(ouverte.valeurs, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(m.heures("A"), "19.0h 🔒");

    // A forced cell, an absent count and an unknown teacher are not pinned.
    EXPECT_FALSE(m.epingler("C", 0, 2));
    EXPECT_FALSE(m.epingler("A", 1, 3));
    EXPECT_FALSE(m.epingler("Z", 1, 0));
    EXPECT_TRUE(m.epingles().empty());

    ASSERT_TRUE(m.epingler("A", 1, 2));
    EXPECT_EQ(m.entete("", "M"), "M - 1 solution(s) sur 3");
    EXPECT_EQ(m.solutions().taille(), 1);
    EXPECT_EQ(groupes_de(m.solutions()[0].at("B"), "4e"), 2);
    const CelluleSynthese epinglee = m.cellule("A", 1);
    EXPECT_TRUE(epinglee.forcee);
    EXPECT_TRUE(epinglee.epinglee);
    EXPECT_EQ(m.cellule("B", 2).texte, "2 🔒");
    EXPECT_FALSE(m.cellule("B", 2).epinglee);
    EXPECT_EQ(ModeleSynthese::texte_epingle(m.epingles().at(0)), "A : 5e = 2");
    // The reports see the pin as a fixed entry; the request handed in is unchanged.
    EXPECT_EQ(m.contraintes().at("A").at("5e"), (ContrainteNiveau{2, 2}));
    EXPECT_EQ(d.contraintes.at("A").at("5e"), ContrainteNiveau{});

    m.retirer(0);
    EXPECT_TRUE(m.epingles().empty());
    EXPECT_EQ(m.solutions().taille(), 3);
    EXPECT_EQ(m.entete("", ""), "3 solution(s) trouvée(s)");
    EXPECT_EQ(m.contraintes(), d.contraintes);
}

// The overview of solutions listed one by one counts as the list's own does;
// shown in place of it, it gives the cells and the hours until a pin.
TEST(ModeleSynthese, SyntheseDesMeilleures) {
    test::JeuPropre propre;
    Departement d = trois_solutions();
    ModeleSynthese m(d.solutions, d.contraintes);
    const Synthese listees = synthese_des(d.solutions.premieres(3), m.synthese().niveaux);
    const Synthese& comptee = m.synthese();
    EXPECT_EQ(listees.total, comptee.total);
    ASSERT_EQ(listees.enseignants.size(), comptee.enseignants.size());
    for (std::size_t i = 0; i < comptee.enseignants.size(); ++i) {
        const MargesEnseignant& a = listees.enseignants[i];
        const MargesEnseignant& b = comptee.enseignants[i];
        EXPECT_EQ(a.nom, b.nom);
        EXPECT_EQ(a.par_niveau, b.par_niveau) << b.nom;
        EXPECT_EQ(a.par_heures, b.par_heures) << b.nom;
        EXPECT_EQ(a.par_nb_niveaux, b.par_nb_niveaux) << b.nom;
        EXPECT_EQ(a.par_affectation, b.par_affectation) << b.nom;
    }

    // Two solutions of the three: A's 5e is shared between their two counts.
    const std::vector<Solution> deux{d.solutions[1], d.solutions[2]};
    m.montrer_meilleures(synthese_des(deux, m.synthese().niveaux));
    EXPECT_TRUE(m.meilleures_montrees());
    EXPECT_EQ(m.cellule("A", 1).texte, "1–2 · 1 : 50 % · 2 : 50 %");
    EXPECT_EQ(m.cellule("A", 1).valeurs, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(m.cellule("C", 0).texte, "2 🔒");
    EXPECT_EQ(m.synthese().total, 3) << "la synthèse de la liste reste";
    m.montrer_meilleures(std::nullopt);
    EXPECT_EQ(m.cellule("A", 1).texte, "0–2 · 0 : 33 % · 1 : 33 % · 2 : 33 %");

    m.montrer_meilleures(synthese_des(deux, m.synthese().niveaux));
    ASSERT_TRUE(m.epingler("A", 1, 2));
    EXPECT_FALSE(m.meilleures_montrees()) << "faite pour d'autres choix";
    EXPECT_TRUE(synthese_des({}, m.synthese().niveaux).enseignants.empty());
}

TEST(ModeleSynthese, DeuxEpinglesPuisRetraitDeLaPremiere) {
    test::JeuPropre propre;
    Departement d = trois_solutions();
    ModeleSynthese m(d.solutions, d.contraintes);
    ASSERT_TRUE(m.epingler("A", 1, 1));
    EXPECT_EQ(m.solutions().taille(), 1);
    // Everything is forced now: nothing more to pin.
    EXPECT_FALSE(m.epingler("B", 1, 1));
    ModeleSynthese n(d.solutions, d.contraintes);
    ASSERT_TRUE(n.epingler("A", 2, 1));
    EXPECT_FALSE(n.epingler("C", 1, 0));  // forced
    n.retirer(5);                         // no such pin: nothing changes
    EXPECT_EQ(n.epingles().size(), 1u);
    n.retirer(0);
    EXPECT_EQ(n.solutions().taille(), 3);
}

}  // namespace
}  // namespace orvanel
