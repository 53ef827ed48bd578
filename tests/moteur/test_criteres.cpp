// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Wishes, weights and the retained allocation as the file holds them, and
// the score of one teacher's allocation.

#include <gtest/gtest.h>

#include "departement.h"
#include "moteur/bareme.h"
#include "moteur/criteres.h"

namespace orvanel {
namespace {

using json = nlohmann::ordered_json;

// Checks that the criteria survive a load into jeu() and a write back, that an invalid member is
// refused with its exact message and leaves the loaded department as it was, and that Bareme turns
// one allocation into the expected score. The JSON built here is the common starting point of the
// loading tests, which change or remove members of it before passing it to charger_donnees. Those
// tests reset jeu() first because it is shared. The scoring test builds its Criteres directly and
// needs no department.
json departement_avec_criteres() {
    return json::parse(R"({
        "enseignants": {"Ana": {"hp": "18"}, "Zoé": {"hp": "16"}},
        "niveaux": [{"nom": "6e", "heures": 4.0, "groupes": 4, "max_par_enseignant": 3},
                    {"nom": "5e", "heures": 4.5, "groupes": 4, "max_par_enseignant": 3}],
        "nb_niveaux_max_global": 2,
        "version": "2.0",
        "enseignants_liste": ["Ana", "Zoé"],
        "etablissement": "",
        "matiere": "",
        "voeux": {"Ana": {"6e": "souhaité", "5e": "neutre"}, "Zoé": {"5e": "à éviter"}},
        "criteres": {"voeux": 2, "hsa": 1, "niveaux": 0, "continuite": 3, "moins_bien_servi_d_abord": true},
        "repartition_retenue": {"Ana": {"6e": 2, "5e": 2}, "Zoé": {"6e": 2, "5e": 2}}
    })");
}

TEST(Criteres, LusPuisEcritsALIdentique) {
    jeu() = JeuDeDonnees{};
    const json p = departement_avec_criteres();
    charger_donnees(p);
    const Criteres& c = jeu().criteres;
    EXPECT_EQ(c.voeu("Ana", "6e"), Voeu::souhaite);
    EXPECT_EQ(c.voeu("Ana", "5e"), Voeu::neutre);
    EXPECT_EQ(c.voeu("Zoé", "5e"), Voeu::a_eviter);
    // The weights stand in the order voeux, hsa, niveaux, continuite, whatever the order of the
    // members in the JSON.
    EXPECT_EQ(c.poids, (PoidsCriteres{2, 1, 0, 3}));
    EXPECT_TRUE(c.moins_bien_servi_d_abord);
    ASSERT_TRUE(c.retenue);
    EXPECT_EQ(c.retenue->at("Zoé").at("5e"), 2);

    json ecrit = json::object();
    ecrire_criteres(c, jeu().enseignants, jeu().niveaux, ecrit);
    json attendu = p;
    attendu["voeux"]["Ana"].erase("5e");  // a neutral wish is the default
    // Only the three members that ecrire_criteres fills are compared, since it received an empty
    // object and not the whole department.
    EXPECT_EQ(ecrit["voeux"], attendu["voeux"]);
    EXPECT_EQ(ecrit["criteres"], attendu["criteres"]);
    EXPECT_EQ(ecrit["repartition_retenue"], attendu["repartition_retenue"]);

    // Only the listed teachers and levels are written.
    json sans_zoe = json::object();
    ecrire_criteres(c, {"Ana"}, {"5e"}, sans_zoe);
    // Ana's wish for 5e is neutral and so is not written. With only Ana and 5e listed nothing
    // remains, and the member is left out rather than written empty.
    EXPECT_FALSE(sans_zoe.contains("voeux"));
    EXPECT_EQ(sans_zoe["repartition_retenue"], json::parse(R"({"Ana": {"5e": 2}})"));
}

TEST(Criteres, UnDepartementSansCriteresNEcritRien) {
    json p = json::object();
    ecrire_criteres(Criteres{}, {"Ana"}, {"6e"}, p);
    EXPECT_EQ(p, json::object());
    // A whole department without them leaves none from the one before.
    jeu() = JeuDeDonnees{};
    // The first load must bring criteria in, so that the second, without the three members, shows
    // that absence clears them instead of keeping the former values.
    charger_donnees(departement_avec_criteres());
    json sans = departement_avec_criteres();
    for (const char* cle : {"voeux", "criteres", "repartition_retenue"}) sans.erase(cle);
    charger_donnees(sans);
    EXPECT_TRUE(jeu().criteres.vides());
}

TEST(Criteres, RefusesSansRienChanger) {
    // One refused member: the key replaced in the valid department, its bad value, and the
    // complete message expected.
    struct Cas {
        const char* membre;
        json valeur;
        std::string message;
    };
    for (const Cas& c : std::vector<Cas>{
             {"voeux", json::parse(R"({"Ana": {"6e": "adoré"}})"),
              "\"voeux\" de l'enseignant « Ana », niveau « 6e » : « souhaité », « neutre » ou « à éviter » attendu"},
             {"voeux", json::parse(R"([])"), "\"voeux\" doit être un objet, un membre par enseignant"},
             {"criteres", json::parse(R"({"voeux": 6})"),
              "\"criteres\" : le poids \"voeux\" doit être un entier de 0 à 5"},
             {"criteres", json::parse(R"({"hsa": 1.5})"),
              "\"criteres\" : le poids \"hsa\" doit être un entier de 0 à 5"},
             {"criteres", json::parse(R"({"moins_bien_servi_d_abord": 1})"),
              "\"criteres\" : \"moins_bien_servi_d_abord\" doit valoir true ou false"},
             {"criteres", json::parse(R"({"poids": 1})"), "\"criteres\" : membre inconnu \"poids\""},
             {"repartition_retenue", json::parse(R"({"Ana": {"6e": -1}})"),
              "\"repartition_retenue\" de l'enseignant « Ana », niveau « 6e » : un nombre de groupes entier positif "
              "ou nul est attendu"},
         }) {
        // Each case starts again from a freshly loaded valid department, so no case depends on the
        // one before.
        jeu() = JeuDeDonnees{};
        charger_donnees(departement_avec_criteres());
        const Criteres avant = jeu().criteres;
        const std::vector<std::string> enseignants = jeu().enseignants;
        json p = departement_avec_criteres();
        // The refused file also carries a shorter teacher list. If it were applied before the
        // criteria are checked, the comparison of jeu().enseignants below would fail.
        p["enseignants_liste"] = json::array({"Zoé"});
        p[c.membre] = c.valeur;
        try {
            charger_donnees(p);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            // The message is a std::string, so this compares the text and not the pointers.
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(jeu().criteres, avant);
        EXPECT_EQ(jeu().enseignants, enseignants);
    }
}

TEST(Bareme, ChaqueCritereSurUneAffectation) {
    Criteres c;
    c.definir_voeu("Ana", "6e", Voeu::souhaite);
    c.definir_voeu("Ana", "4e", Voeu::a_eviter);
    // 4e is absent from Ana's retained allocation and counts as 0 groups there.
    c.retenue = RepartitionRetenue{{"Ana", {{"6e", 1}, {"5e", 2}}}};
    const std::vector<std::string> niveaux{"6e", "5e", "4e"};
    const std::vector<double> heures{4.5, 4.0, 4.0};
    // The weights follow the order voeux, hsa, niveaux, continuite, and comptes follows niveaux.
    // The wish score is expected unweighted, the total weighted.
    struct Cas {
        PoidsCriteres poids;
        std::vector<std::int64_t> comptes;
        double hp;
        std::int64_t voeux, total;
    };
    // Wishes add 1 per group of a wished level and take 1 per group of an avoided one: {2, 0, 1}
    // gives 2 - 1 = 1. The other criteria are subtracted: the square of the half-hours above HP,
    // the number of levels used, and the groups that differ from the retained allocation. The last
    // row adds all four: 2 × 1 - 1 × 4 - 1 × 2 - 1 × 4 = -8.
    for (const Cas& k : std::vector<Cas>{
             {{1, 0, 0, 0}, {2, 0, 1}, 18.0, 1, 1},
             {{3, 0, 0, 0}, {0, 3, 1}, 18.0, -1, -3},
             // 2 × 4.5 + 3 × 4 = 21 h for 18 h: 6 half-hours above, squared.
             {{0, 2, 0, 0}, {2, 3, 0}, 18.0, 2, -72},
             // 20.5 h for 20.5 h: nothing above; 20 h for 20.5 h: nothing either.
             {{0, 1, 0, 0}, {1, 4, 0}, 20.5, 1, 0},
             {{0, 1, 0, 0}, {0, 5, 0}, 20.5, 0, 0},
             {{0, 0, 4, 0}, {1, 1, 1}, 18.0, 0, -12},
             // |2 - 1| + |0 - 2| + |1 - 0| groups differ from the retained allocation.
             {{0, 0, 0, 5}, {2, 0, 1}, 18.0, 1, -20},
             // 13 h for 12 h: two half-hours above, squared.
             {{2, 1, 1, 1}, {2, 0, 1}, 12.0, 1, 2 - 4 - 2 - 4},
         }) {
        c.poids = k.poids;
        const NoteEnseignant n = Bareme(c, niveaux, heures).noter("Ana", k.hp, k.comptes);
        EXPECT_EQ(n.voeux, k.voeux);
        EXPECT_EQ(n.total, k.total) << k.comptes[0] << k.comptes[1] << k.comptes[2];
    }
    // Another teacher has neither wishes nor a retained allocation.
    c.poids = {1, 0, 0, 1};
    // With nothing retained for Zoé each of her groups counts as a difference: |1 - 0| + |1 - 0| =
    // 2, hence -2.
    EXPECT_EQ(Bareme(c, niveaux, heures).noter("Zoé", 18.0, {1, 1, 0}).total, -2);
}

}  // namespace
}  // namespace orvanel
