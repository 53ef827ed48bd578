// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/jeu_de_donnees.h"
#include "moteur/service.h"

#include <gtest/gtest.h>

#include "jeu_temporaire.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

using json = nlohmann::ordered_json;

// Fixture for loading records and for the records held afterwards. charger_donnees fills the one
// dataset that jeu() refers to, so the tests read their results there, and successive loads in a
// test build on each other. GoogleTest makes a new fixture object, and so a new propre, for each
// test.
class ChargerDonnees : public ::testing::Test {
protected:
    test::JeuPropre propre;
};

// A valid record with traps in it: the list order differs from the object's, Chloé is listed
// without an entry, Alice's hp is text with a decimal comma, and Bruno has an unknown member and
// no hsa. It has no "niveaux", so loading it leaves the level table alone.
json deux_enseignants() {
    return json::parse(R"({
        "enseignants": {
            "Alice": {"hp": "18,5", "hsa": "", "contrainte_repartition": [9.0, 9.5]},
            "Bruno": {"hp": 17, "bloc1": "x"}
        },
        "enseignants_liste": ["Bruno", "Alice", "Chloé"]
    })");
}

TEST_F(ChargerDonnees, EnregistrementParDefautSansEnseignant) {
    charger_donnees(preferences_par_defaut());
    const JeuDeDonnees& d = jeu();
    EXPECT_EQ(d.niveaux, (std::vector<std::string>{"6e", "5e", "4e", "3e"}));
    EXPECT_EQ(d.effectifs.at("4e"), 7);
    EXPECT_EQ(d.horaire_volume.at("6e"), 5.5);
    EXPECT_EQ(d.max_par_enseignant.at("3e"), 2);
    EXPECT_EQ(d.nb_total_niveaux, 4);
    EXPECT_EQ(d.nb_niveaux_max_effectif, 3);
    EXPECT_TRUE(d.enseignants.empty());
    EXPECT_TRUE(d.enseignants_data.empty());
    EXPECT_TRUE(d.data.empty());
    // The ".0" shows that the hours were kept as a decimal number; hours written as an integer
    // come out without it, as "3" does in ClesAbsentesGardentLeurGroupe.
    EXPECT_EQ(forme_simple(d.niveaux_data[1].heures()), "4.0");
}

TEST_F(ChargerDonnees, EnseignantsLusAvecLaRegleDesHeures) {
    charger_donnees(deux_enseignants());
    const JeuDeDonnees& d = jeu();
    // The order comes from "enseignants_liste", not from the order of the members in
    // "enseignants".
    EXPECT_EQ(d.enseignants, (std::vector<std::string>{"Bruno", "Alice", "Chloé"}));
    ASSERT_EQ(d.enseignants_data.size(), 2u);  // Chloé has no entry: listed, no record
    EXPECT_EQ(d.enseignants_data[0]->nom, "Bruno");
    EXPECT_EQ(d.enseignants_data[0]->horaire, (Horaire{17.0, 0.0}));
    EXPECT_FALSE(d.enseignants_data[0]->contrainte_repartition);
    // "18,5" is read as 18.5, and the empty hsa text counts as 0, like Bruno's missing one.
    EXPECT_EQ(d.enseignants_data[1]->horaire, (Horaire{18.5, 0.0}));
    EXPECT_EQ(*d.enseignants_data[1]->contrainte_repartition,
              (std::vector<Nombre>{Nombre::decimal(9.0), Nombre::decimal(9.5)}));
    EXPECT_EQ(d.enseignant("Chloé"), nullptr);
    // Without a record there is no service to compare with, so the check accepts even 99 groups.
    EXPECT_TRUE(verifier_horaire("Chloé", {{"6e", 99}}));

    // data and enseignants_data share their records
    d.data.at("Alice")->horaire.hp = 20.0;
    EXPECT_EQ(d.enseignants_data[1]->horaire.hp, 20.0);
}

TEST_F(ChargerDonnees, ClesAbsentesGardentLeurGroupe) {
    charger_donnees(preferences_par_defaut());
    charger_donnees(deux_enseignants());
    EXPECT_EQ(jeu().niveaux.size(), 4u);  // no "niveaux": table kept
    // Set by hand to a value other than the default 3, so that a load which wrongly put the
    // default back would show.
    jeu().nb_niveaux_max_effectif = 2;
    // json::array makes the table a list even with a single level in it. The record replaces the
    // whole level table, yet says nothing of the teachers or the global maximum, which must both
    // stay.
    charger_donnees(json{
        {"niveaux", json::array({json{
                        {"nom", "2nde"}, {"heures", 3}, {"groupes", 5}, {"max_par_enseignant", 2}, {"salle", "B"}}})}});
    EXPECT_EQ(jeu().niveaux, std::vector<std::string>{"2nde"});
    EXPECT_EQ(jeu().nb_niveaux_max_effectif, 2);  // not reset to 3
    EXPECT_EQ(jeu().enseignants.size(), 3u);
    // The unknown member "salle" and the order of the members survive the load, because the level
    // keeps its record and not just the typed fields.
    EXPECT_EQ(jeu().niveaux_data[0].objet().dump(),
              R"({"nom":"2nde","heures":3,"groupes":5,"max_par_enseignant":2,"salle":"B"})");
    EXPECT_EQ(forme_simple(jeu().niveaux_data[0].heures()), "3");
}

TEST_F(ChargerDonnees, ListeVideSansObjetEnseignants) {
    // With no name in the list there is nobody to look up, so the missing "enseignants" object is
    // accepted; a single name is enough to make it required.
    EXPECT_NO_THROW(charger_donnees(json{{"enseignants_liste", json::array()}}));
    EXPECT_THROW(charger_donnees(json{{"enseignants_liste", json::array({"A"})}}), std::runtime_error);
}

TEST_F(ChargerDonnees, EnregistrementRefuseNeChangeRien) {
    struct Cas {
        const char* nom;
        const char* enregistrement;
        // Only this fragment is searched for in the message, so the rest of the wording may change
        // without breaking the case.
        const char* extrait_message;
    };
    // Each record breaks one rule. For group counts and maximums the JSON type matters as well as
    // the value: 8.0 groups is refused though it is whole. 18446744073709551615 is 2^64 - 1 and
    // 9223372036854775808 is 2^63; both exceed int64_t, and the message must still show them as
    // written, not wrapped to a negative number. "1e400" is beyond the largest double, about
    // 1.8e308. Positions in messages count from 1, so the empty name in ["A",""] is n°2.
    const Cas cas[] = {
        {"membre manquant", R"({"niveaux":[{"nom":"6e","heures":5.5,"groupes":8}]})",
         "« 6e » : membre \"max_par_enseignant\""},
        {"niveaux pas une liste", R"({"niveaux":{"nom":"6e"}})", "\"niveaux\""},
        {"niveau pas un objet", R"({"niveaux":[3]})", "n°1"},
        {"nom pas un texte", R"({"niveaux":[{"nom":6,"heures":5.5,"groupes":8,"max_par_enseignant":3}]})", "\"nom\""},
        {"heures en texte", R"({"niveaux":[{"nom":"6e","heures":"5,5","groupes":8,"max_par_enseignant":3}]})",
         "\"heures\""},
        {"groupes décimal", R"({"niveaux":[{"nom":"6e","heures":5.5,"groupes":8.0,"max_par_enseignant":3}]})",
         "\"groupes\""},
        {"max décimal", R"({"niveaux":[{"nom":"6e","heures":5.5,"groupes":8,"max_par_enseignant":2.5}]})",
         "\"max_par_enseignant\""},
        {"niveau en double",
         R"({"niveaux":[{"nom":"6e","heures":5.5,"groupes":8,"max_par_enseignant":3},{"nom":"6e","heures":4,"groupes":1,"max_par_enseignant":3}]})",
         "deux fois"},
        {"maximum global décimal", R"({"nb_niveaux_max_global":2.0})", "nb_niveaux_max_global"},
        {"enseignant en double", R"({"enseignants":{},"enseignants_liste":["A","A"]})", "« A » apparaît deux fois"},
        {"nom d'enseignant non texte", R"({"enseignants":{},"enseignants_liste":[1]})", "enseignants_liste"},
        {"nom d'enseignant vide", R"({"enseignants":{},"enseignants_liste":["A",""]})",
         "\"enseignants_liste\" : le nom n°2 est vide ; donnez un nom à l'enseignant"},
        {"nom de niveau vide", R"({"niveaux":[{"nom":"","heures":5.5,"groupes":8,"max_par_enseignant":3}]})",
         "Niveau n°1 : le nom est vide ; donnez un nom au niveau"},
        {"hp en lettres", R"({"enseignants":{"A":{"hp":"abc"}},"enseignants_liste":["A"]})", "« A » : \"hp\""},
        {"hsa nul", R"({"enseignants":{"A":{"hsa":null}},"enseignants_liste":["A"]})", "« A » : \"hsa\""},
        {"blocs en texte", R"({"enseignants":{"A":{"contrainte_repartition":"9+9"}},"enseignants_liste":["A"]})",
         "contrainte_repartition"},
        {"sans objet enseignants", R"({"enseignants_liste":["A"]})", "\"enseignants\""},
        {"pas un objet", R"([1,2])", "objet"},
        {"groupes négatifs", R"({"niveaux":[{"nom":"6e","heures":5.5,"groupes":-1,"max_par_enseignant":3}]})",
         "Niveau « 6e » : \"groupes\" doit être un entier positif ou nul (-1)"},
        {"heures nulles", R"({"niveaux":[{"nom":"6e","heures":0,"groupes":8,"max_par_enseignant":3}]})",
         "Niveau « 6e » : \"heures\" doit être un nombre d'heures strictement positif (0)"},
        {"heures négatives", R"({"niveaux":[{"nom":"6e","heures":-5.5,"groupes":8,"max_par_enseignant":3}]})",
         "Niveau « 6e » : \"heures\" doit être un nombre d'heures strictement positif (-5.5)"},
        {"heures au-delà de 64 bits",
         R"({"niveaux":[{"nom":"6e","heures":18446744073709551615,"groupes":8,"max_par_enseignant":3}]})",
         "Niveau « 6e » : \"heures\" doit être un nombre d'heures strictement positif (18446744073709551615)"},
        {"groupes au-delà de 64 bits",
         R"({"niveaux":[{"nom":"6e","heures":4,"groupes":9223372036854775808,"max_par_enseignant":3}]})",
         "Niveau « 6e » : \"groupes\" doit être un entier positif ou nul (9223372036854775808)"},
        {"max nul", R"({"niveaux":[{"nom":"6e","heures":5.5,"groupes":8,"max_par_enseignant":0}]})",
         "Niveau « 6e » : \"max_par_enseignant\" doit être un entier au moins égal à 1 (0)"},
        {"maximum global nul", R"({"nb_niveaux_max_global":0})",
         "\"nb_niveaux_max_global\" doit être un entier au moins égal à 1 (0)"},
        {"hp négatif", R"({"enseignants":{"A":{"hp":-18}},"enseignants_liste":["A"]})",
         "Enseignant « A » : \"hp\" doit être un nombre d'heures positif ou nul (-18)"},
        {"hsa négatif en texte", R"({"enseignants":{"A":{"hsa":" -0,5 "}},"enseignants_liste":["A"]})",
         "Enseignant « A » : \"hsa\" doit être un nombre d'heures positif ou nul (le texte «  -0,5  »)"},
        {"hp trop grand pour un double", R"({"enseignants":{"A":{"hp":"1e400"}},"enseignants_liste":["A"]})",
         "Enseignant « A » : \"hp\" n'est pas un nombre d'heures valide (le texte « 1e400 »)"},
        {"bloc négatif", R"({"enseignants":{"A":{"contrainte_repartition":[20,-2]}},"enseignants_liste":["A"]})",
         "Enseignant « A » : \"contrainte_repartition\" doit être null ou une liste non vide de nombres d'heures "
         "positifs ou nuls"},
        {"bloc qui n'est pas un nombre",
         R"({"enseignants":{"A":{"contrainte_repartition":[9,"9"]}},"enseignants_liste":["A"]})",
         "Enseignant « A » : \"contrainte_repartition\""},
        {"liste de blocs vide", R"({"enseignants":{"A":{"contrainte_repartition":[]}},"enseignants_liste":["A"]})",
         "Enseignant « A » : \"contrainte_repartition\""},
    };
    for (const auto& c : cas) {
        test::JeuPropre propre_cas;
        // Two loads are needed for a full starting state: this one brings the levels and the
        // global maximum, the next one the teachers. Each group then has something to lose if a
        // refused record is partly applied.
        charger_donnees(preferences_par_defaut());
        const json valide = deux_enseignants();
        charger_donnees(valide);
        // Taken by value, since jeu() gives access to the very dataset that the next load could
        // alter.
        const JeuDeDonnees avant = jeu();
        // Each bad record also carries valid groups, which must not be applied.
        json enregistrement = json::parse(c.enregistrement);
        // The record "[1,2]" cannot take a named member, and the records that test the global
        // maximum must keep their own bad value. The 7 differs from the loaded 3, so applying it
        // would be caught by the comparison below.
        if (enregistrement.is_object() && !enregistrement.contains("nb_niveaux_max_global"))
            enregistrement["nb_niveaux_max_global"] = 7;
        // Only std::runtime_error is expected. The JSON library's own exceptions do not derive
        // from it, so one that escaped the loader would fail the test instead of passing for a
        // proper refusal.
        try {
            charger_donnees(enregistrement);
            ADD_FAILURE() << c.nom << " : accepté";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.extrait_message), std::string::npos) << c.nom << " : " << e.what();
        }
        EXPECT_EQ(jeu().niveaux, avant.niveaux) << c.nom;
        EXPECT_EQ(jeu().nb_niveaux_max_effectif, avant.nb_niveaux_max_effectif) << c.nom;
        EXPECT_EQ(jeu().enseignants, avant.enseignants) << c.nom;
        EXPECT_EQ(jeu().data.size(), avant.data.size()) << c.nom;
    }
}

// The load limits: a file at each limit loads, one level or teacher more is
// refused with the limit named, and the dataset stays as it was.
TEST_F(ChargerDonnees, LimitesDeTailleNommees) {
    // The names are numbered because a repeated level is refused, which would hide the size limit.
    // Zero groups is valid, whereas the hours must be above zero.
    auto niveaux = [](std::size_t n) {
        json table = json::array();
        for (std::size_t i = 0; i < n; ++i)
            table.push_back(
                {{"nom", "N" + std::to_string(i)}, {"heures", 1.0}, {"groupes", 0}, {"max_par_enseignant", 3}});
        return json{{"niveaux", table}};
    };
    // The "enseignants" object is there but empty: a non-empty list requires it, and listed names
    // need no entry, so the length of the list alone decides.
    auto enseignants = [](std::size_t n) {
        json liste = json::array();
        for (std::size_t i = 0; i < n; ++i) liste.push_back("E" + std::to_string(i));
        return json{{"enseignants", json::object()}, {"enseignants_liste", liste}};
    };
    struct Cas {
        json au_maximum, au_dela;
        std::string message;
    };
    // The records follow the constants but the messages hold the figures in full, so changing a
    // limit means updating 101 and 100, or 501 and 500, here too.
    const Cas cas[] = {
        {niveaux(NB_NIVEAUX_CHARGES_MAX), niveaux(NB_NIVEAUX_CHARGES_MAX + 1),
         "\"niveaux\" compte 101 niveaux : la limite est de 100 niveaux par fichier"},
        {enseignants(NB_ENSEIGNANTS_CHARGES_MAX), enseignants(NB_ENSEIGNANTS_CHARGES_MAX + 1),
         "\"enseignants_liste\" compte 501 enseignants : la limite est de 500 enseignants par fichier"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.message);
        // Starts from an empty dataset so that the levels loaded by the first case do not carry
        // over into the second.
        jeu() = JeuDeDonnees{};
        EXPECT_NO_THROW(charger_donnees(c.au_maximum));
        const JeuDeDonnees avant = jeu();
        try {
            charger_donnees(c.au_dela);
            ADD_FAILURE() << "chargé au-delà de la limite";
        } catch (const std::runtime_error& e) {
            // The whole message is compared, unlike the refusals above, where a fragment is
            // enough.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(jeu().niveaux, avant.niveaux);
        EXPECT_EQ(jeu().enseignants, avant.enseignants);
    }
}

TEST_F(ChargerDonnees, HeuresDesEntrees) {
    struct Cas {
        json entree;
        Horaire attendu;
    };
    // A missing or blank hp gives 18 hours and a missing hsa gives 0. Text may use a comma or a
    // point and have spaces around it, so " 19.25 " reads as 19.25.
    const Cas cas[] = {
        {json::parse(R"({"hp":"18,5"})"), {18.5, 0.0}},
        {json::parse(R"({"hp":"  "})"), {18.0, 0.0}},
        {json::parse(R"({"hp":17,"hsa":"2"})"), {17.0, 2.0}},
        {json::parse(R"({"hp":" 19.25 ","hsa":1.5})"), {19.25, 1.5}},
        {json::object(), {18.0, 0.0}},
    };
    for (const auto& c : cas) {
        // In nlohmann's brace syntax, a list made up of pairs that start with a string becomes an
        // object, so {{"X", c.entree}} is an object, while {"X"} is a list of one name.
        charger_donnees(json{{"enseignants", {{"X", c.entree}}}, {"enseignants_liste", {"X"}}});
        EXPECT_EQ(jeu().data.at("X")->horaire, c.attendu) << c.entree.dump();
    }
}

// Fixture for the measures taken on an allocation. SetUp loads the default levels, whose hours the
// expected totals rely on: 5.5 for 6e and 4 for each of the others.
class Mesures : public ::testing::Test {
protected:
    void SetUp() override { charger_donnees(preferences_par_defaut()); }
    // Replaces the teachers with T alone. The record has no "niveaux", so the level table loaded
    // before stays in place, be it the default one or a test's own.
    void avec_service(double hp, double hsa) {
        charger_donnees(json{{"enseignants", {{"T", {{"hp", hp}, {"hsa", hsa}}}}}, {"enseignants_liste", {"T"}}});
    }
    test::JeuPropre propre;
};

TEST_F(Mesures, TotalEtNiveauxUtilises) {
    // 1 x 4 + 2 x 5.5 = 15: a level missing from the table adds no hours, whatever its number of
    // groups.
    EXPECT_EQ(total_heures({{"3e", 1}, {"6e", 2}, {"inconnu", 5}}), 15.0);
    EXPECT_EQ(total_heures({}), 0.0);
    EXPECT_EQ(nb_niveaux_utilises({{"6e", 0}, {"5e", 0}}), 0);
    // Unlike the hours, this count does not need the level to be known: 6e and "inconnu" count
    // because they have groups, and 5e does not because it has none.
    EXPECT_EQ(nb_niveaux_utilises({{"6e", 2}, {"inconnu", 1}, {"5e", 0}}), 2);
}

TEST_F(Mesures, VerifierHoraire) {
    struct Cas {
        double hp, hsa;
        Affectation grp;
        bool attendu;
    };
    // The total must lie between hp and hp + hsa, both ends included. With 18 + 2, 19 h and 20 h
    // pass, 17.5 h falls short of the service and 21.5 h goes over. With no hsa the total has to
    // equal hp, so 19 h fails for 18 and passes for 19.
    const Cas cas[] = {
        {18, 0, {{"6e", 2}, {"5e", 1}, {"4e", 1}}, false},  // 19 h
        {19, 0, {{"6e", 2}, {"5e", 1}, {"4e", 1}}, true},
        {18, 2, {{"6e", 2}, {"5e", 2}}, true},                         // 19 h
        {18, 2, {{"5e", 5}}, true},                                    // 20 h
        {18, 2, {{"5e", 3}, {"6e", 1}}, false},                        // 17.5 h
        {18, 2, {{"5e", 2}, {"6e", 1}, {"4e", 2}}, false},             // 21.5 h
        {18, 2, {{"6e", 1}, {"5e", 1}, {"4e", 1}, {"3e", 1}}, false},  // 17.5 h
        {18, 0.5, {{"5e", 4}, {"6e", 1}}, false},                      // 21.5 h
        {18, -1, {{"5e", 4}, {"6e", 1}}, false},                       // the entry grid can hand over a negative HSA
    };
    for (const auto& c : cas) {
        avec_service(18, 0);
        // Written straight into the record because the loader refuses negative hours, so the case
        // with an hsa of -1 could not come through a file.
        jeu().data.at("T")->horaire = {c.hp, c.hsa};
        EXPECT_EQ(verifier_horaire("T", c.grp), c.attendu)
            << c.hp << " + " << c.hsa << ", " << total_heures(c.grp) << " h";
    }
}

TEST_F(Mesures, EgaliteSansAccidentDeVirgule) {
    // 3 x 4.1 is not 12.3 in binary floating point; the teacher still fits.
    charger_donnees(
        json{{"niveaux", json::array({{{"nom", "N"}, {"heures", 4.1}, {"groupes", 3}, {"max_par_enseignant", 3}}})}});
    // The levels have to be loaded first, as this call leaves them as they are. With no overtime,
    // the total has to match 12.3 from both sides.
    avec_service(12.3, 0);
    EXPECT_TRUE(verifier_horaire("T", {{"N", 3}}));
    // The overtime widens only the upper end. The computed total falls just under 12.3, so the
    // lower end needs its tolerance here too.
    avec_service(12.3, 1);
    EXPECT_TRUE(verifier_horaire("T", {{"N", 3}}));
}

// The lists follow the names given; records stay in data, shared.
TEST_F(ChargerDonnees, DefinirEnseignantsPrendLesFichesDeData) {
    charger_donnees(deux_enseignants());
    JeuDeDonnees& d = jeu();
    // Drops Bruno, keeps Alice, who has a record, and names two teachers without one: Zoé is new,
    // and Chloé was already listed.
    d.definir_enseignants({"Alice", "Zoé", "Chloé"});
    EXPECT_EQ(d.enseignants, (std::vector<std::string>{"Alice", "Zoé", "Chloé"}));
    ASSERT_EQ(d.enseignants_data.size(), 1u) << "Zoé et Chloé n'ont pas d'enregistrement";
    // Compares addresses and not contents: the list must point to the record held in data, or an
    // edit made through one would be missed by the other.
    EXPECT_EQ(d.enseignants_data[0].get(), d.enseignant("Alice"));
    EXPECT_NE(d.enseignant("Bruno"), nullptr) << "hors liste, son enregistrement reste dans data";
    // The argument is the very list that the call replaces, so its names must not be lost while it
    // is being rebuilt.
    d.definir_enseignants(d.enseignants);
    EXPECT_EQ(d.enseignants, (std::vector<std::string>{"Alice", "Zoé", "Chloé"}));
}

TEST_F(ChargerDonnees, EnseignantOuDefautCreeDansDataSeulement) {
    charger_donnees(deux_enseignants());
    JeuDeDonnees& d = jeu();
    // An existing record is returned as it is, at the same address, and its 18.5 hours are not
    // reset to the default 18.
    EXPECT_EQ(&d.enseignant_ou_defaut("Alice"), d.enseignant("Alice"));
    EXPECT_EQ(d.enseignant_ou_defaut("Alice").horaire, (Horaire{18.5, 0.0}));

    // Chloé is listed but has no record, so one is created with 18 hours, no overtime and no split
    // constraint. The reference gives access to the stored record, as the address check below
    // confirms.
    Enseignant& chloe = d.enseignant_ou_defaut("Chloé");
    EXPECT_EQ(chloe, (Enseignant{"Chloé", {18.0, 0.0}, std::nullopt}));
    EXPECT_EQ(d.enseignant("Chloé"), &chloe);
    EXPECT_EQ(d.enseignants_data.size(), 2u) << "les listes ne changent pas";
    EXPECT_EQ(d.enseignants, (std::vector<std::string>{"Bruno", "Alice", "Chloé"}));
}

// The copy keeps one record per teacher, seen from both sides, and no write
// to the original's records reaches it.
TEST_F(ChargerDonnees, CopieSepareeAUnEnregistrementParEnseignant) {
    charger_donnees(deux_enseignants());
    JeuDeDonnees& d = jeu();
    // This teacher is in data but in neither list, so a copy that only went through the lists
    // would miss the record.
    d.enseignant_ou_defaut("Hors liste").horaire.hp = 7.0;
    const JeuDeDonnees copie = d.copie_separee();
    // Both writes come after the copy; the copy must still hold 18.5 and 7, the values at the time
    // it was made.
    d.enseignant("Alice")->horaire.hp = 1.0;
    d.enseignant("Hors liste")->horaire.hp = 2.0;
    EXPECT_EQ(copie.enseignant("Alice")->horaire.hp, 18.5);
    EXPECT_EQ(copie.enseignant("Hors liste")->horaire.hp, 7.0);
    ASSERT_EQ(copie.enseignants_data.size(), 2u);
    // Two ways to go wrong are checked: the copy's list pointing to records other than those in
    // its own data, and the copy still pointing to the original's records.
    for (const auto& e : copie.enseignants_data) {
        EXPECT_EQ(e.get(), copie.enseignant(e->nom)) << e->nom;
        EXPECT_NE(e.get(), d.enseignant(e->nom)) << e->nom;
    }
}

// A level's typed fields and the record it writes agree after an edit, and
// the members the program does not use keep their place.
TEST(Niveau, ModifierGardeChampsEtEnregistrementDAccord) {
    // The unused member "salle" comes first, so a rewrite that put the known members ahead of it
    // would show in the dump.
    const auto objet = json::parse(R"({"salle":"B12","nom":"5e","heures":4,"groupes":3,"max_par_enseignant":2})");
    Niveau n = Niveau::lire(objet, "Niveau « 5e »");
    EXPECT_EQ(n.nom(), "5e");
    EXPECT_EQ(n.heures(), Nombre::entier(4));
    EXPECT_EQ(n.groupes(), 3);
    EXPECT_EQ(n.max_par_enseignant(), 2);
    // Changes all four fields at once, and takes the hours from an integer to a decimal, so the
    // number's kind must follow in the record too.
    n.modifier("5ème", Nombre::decimal(4.5), 6, 1);
    EXPECT_EQ(n.nom(), "5ème");
    EXPECT_EQ(n.heures(), Nombre::decimal(4.5));
    EXPECT_EQ(n.groupes(), 6);
    EXPECT_EQ(n.max_par_enseignant(), 1);
    EXPECT_EQ(n.objet().dump(), R"({"salle":"B12","nom":"5ème","heures":4.5,"groupes":6,"max_par_enseignant":1})");
    // Reading the written record back must give an equal level, which would fail if the edit had
    // reached only the fields or only the record.
    EXPECT_EQ(n, Niveau::lire(n.objet(), "Niveau « 5ème »"));
}

}  // namespace
}  // namespace orvanel
