// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/champ.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanel {
namespace {

// Fixes the rules that the input models rely on: how Champ and CaseACocher notify their listeners,
// and how CarteOrdonnee stores its entries. Listeners receive no argument and read the field back,
// so the tests log what valeur() gives at the time of each call. Notification happens inside
// ecrire, which is why nested writes and changes to the listener list during a write need defined
// results.
TEST(Champ, ToutEcritureNotifieMemeSansChangement) {
    Champ champ("18");
    std::vector<std::string> vus;
    champ.ecouter([&] { vus.push_back(champ.valeur()); });
    EXPECT_TRUE(vus.empty()) << "la valeur initiale ne notifie rien";
    champ.ecrire("18");
    champ.ecrire("18");
    champ.ecrire("20");
    EXPECT_EQ(vus, (std::vector<std::string>{"18", "18", "20"}));

    CaseACocher fixe;
    int coches = 0;
    fixe.ecouter([&] { ++coches; });
    fixe.ecrire(false);
    fixe.ecrire(false);
    EXPECT_EQ(coches, 2);
}

TEST(Champ, LesEcrituresImbriqueesSeFontDansLEcriture) {
    // A listener that rewrites its own field until the text is marked, as
    // the block check does: the inner write finishes before the outer one returns.
    Champ champ;
    std::vector<std::string> journal;
    champ.ecouter([&] {
        journal.push_back("debut " + champ.valeur());
        // The test for the mark ends the recursion: "7" is rewritten as "7!", and the nested call
        // finds the mark and stops.
        if (champ.valeur().find('!') == std::string::npos) champ.ecrire(champ.valeur() + "!");
        journal.push_back("fin " + champ.valeur());
    });
    champ.ecrire("7");
    EXPECT_EQ(champ.valeur(), "7!");
    // The outer call logs "fin 7!" although it began with "7", since the nested write has already
    // replaced the value.
    EXPECT_EQ(journal, (std::vector<std::string>{"debut 7", "debut 7!", "fin 7!", "fin 7!"}));
}

TEST(Champ, EcouteursRetiresOuAjoutesPendantUneNotification) {
    Champ champ;
    int premier = 0, second = 0, tardif = 0;
    std::size_t id_second = 0;
    champ.ecouter([&] {
        ++premier;
        // id_second is captured by reference because it gets its value only after this listener is
        // registered.
        champ.retirer(id_second);
        champ.ecouter([&] { ++tardif; });
    });
    id_second = champ.ecouter([&] { ++second; });
    champ.ecrire("x");
    EXPECT_EQ(premier, 1);
    EXPECT_EQ(second, 0) << "retiré avant son tour";
    EXPECT_EQ(tardif, 0) << "ajouté pendant l'écriture, il attend la suivante";
    champ.ecrire("y");
    // The second write adds one more late listener, which waits in turn, so the count is 1 and not
    // 2.
    EXPECT_EQ(tardif, 1);
}

TEST(CarteOrdonnee, GardeLOrdreEtLAdresseDesValeurs) {
    CarteOrdonnee<Champ> carte;
    Champ& b = carte.ajouter("b");
    carte.ajouter("a");
    // Enough insertions to make contiguous storage reallocate; the reference b must still point at
    // its entry afterwards.
    for (int i = 0; i < 50; ++i) carte.ajouter("n" + std::to_string(i));
    EXPECT_EQ(carte.trouver("b"), &b);
    std::vector<std::string> cles;
    for (const auto& [cle, valeur] : carte) cles.push_back(cle);
    EXPECT_EQ(cles[0], "b");
    EXPECT_EQ(cles[1], "a");
    carte.ajouter("b").ecrire("neuf");
    EXPECT_EQ(carte.begin()->first, "b") << "un nom repris garde sa place";
    EXPECT_EQ(carte.trouver("b")->valeur(), "neuf");
    EXPECT_EQ(carte.trouver("z"), nullptr);
}

}  // namespace
}  // namespace orvanel
