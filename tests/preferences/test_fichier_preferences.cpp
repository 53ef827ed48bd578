#include "preferences/fichier_preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "jeu_temporaire.h"

namespace orvanel {
namespace {

using json = nlohmann::ordered_json;

const char* const FICHIER_ECRIT = R"({
    "enseignants": {
        "Élodie": {
            "hp": "18,5",
            "hsa": "",
            "bloc1": "9",
            "bloc2": "8.8 ⚠️",
            "contrainte_repartition": null,
            "niveaux": {
                "6e": {
                    "max": "2",
                    "fixe": true
                }
            },
            "nb_niveaux_max": "3",
            "niveau_souhait": ""
        },
        "Marc \"le grand\"": {
            "hp": "18",
            "hsa": "2",
            "bloc1": "9",
            "bloc2": "9",
            "contrainte_repartition": [
                9.0,
                9.0
            ],
            "niveaux": {},
            "nb_niveaux_max": "",
            "niveau_souhait": "6e"
        }
    },
    "niveaux": [
        {
            "nom": "6e",
            "heures": 5.5,
            "groupes": 8,
            "max_par_enseignant": 3,
            "salle": "B12"
        },
        {
            "nom": "5e",
            "heures": 4,
            "groupes": 8,
            "max_par_enseignant": 3
        }
    ],
    "nb_niveaux_max_global": 3,
    "version": "2.0",
    "enseignants_liste": [
        "Élodie",
        "Marc \"le grand\""
    ],
    "etablissement": "Collège",
    "matiere": "Histoire/Géo"
})";

TEST(FichierPreferences, RelitEtReecritOctetPourOctet) {
    test::DossierTemporaire dossier;
    test::ecrire_fichier(dossier / "p.json", FICHIER_ECRIT);
    const Preferences p = lire_preferences(dossier / "p.json");
    EXPECT_EQ(p["niveaux"][1]["heures"].is_number_integer(), true);
    ecrire_preferences(dossier / "copie.json", p);
    EXPECT_EQ(test::lire_fichier(dossier / "copie.json"), FICHIER_ECRIT);
    EXPECT_EQ(lire_preferences(dossier / "copie.json"), p);
}

TEST(FichierPreferences, EnregistrementParDefaut) {
    EXPECT_TRUE(texte_preferences(preferences_par_defaut()).starts_with(
              "{\n    \"enseignants\": {},\n    \"niveaux\": [\n        {\n            \"nom\": \"6e\",\n"
              "            \"heures\": 5.5,\n            \"groupes\": 8,\n  "));
    const std::string texte = texte_preferences(preferences_par_defaut());
    EXPECT_NE(texte.find("\"heures\": 4.0,"), std::string::npos);
    EXPECT_NE(texte.find("\"enseignants_liste\": [],\n    \"etablissement\": \"\",\n    \"matiere\": \"\"\n}"),
              std::string::npos);
    EXPECT_NE(texte.back(), '\n');
}

TEST(FichierPreferences, LecturesRefusees) {
    test::DossierTemporaire dossier;
    struct Cas {
        const char* nom;
        std::string contenu;
        const char* extrait;
    };
    const Cas cas[] = {
        {"marque d'ordre d'octets", "\xEF\xBB\xBF{}", "BOM"},
        {"JSON invalide", "{\"a\": }", "parse error"},
        {"UTF-8 invalide", "{\"a\": \"\xC3\x28\"}", "UTF-8"},
        {"liste au sommet", "[]", "objet JSON"},
        {"vide", "", "parse error"},
    };
    for (const auto& c : cas) {
        test::ecrire_fichier(dossier / "f.json", c.contenu);
        try {
            lire_preferences(dossier / "f.json");
            ADD_FAILURE() << c.nom << " : accepté";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.extrait), std::string::npos) << c.nom << " : " << e.what();
        }
    }
    EXPECT_THROW(lire_preferences(dossier / "absent.json"), std::runtime_error);
    std::filesystem::create_directory(dossier / "preferences.json");
    EXPECT_THROW(lire_preferences(dossier / "preferences.json"), std::runtime_error);
}

TEST(FichierPreferences, EcritureCreeLesDossiersEtRemplace) {
    test::DossierTemporaire dossier;
    const auto cible = dossier / "a" / "b" / "p.json";
    ecrire_preferences(cible, json{{"version", "2.0"}});
    ecrire_preferences(cible, json{{"version", "2.0"}, {"matiere", "Maths"}});
    EXPECT_EQ(test::lire_fichier(cible), "{\n    \"version\": \"2.0\",\n    \"matiere\": \"Maths\"\n}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cible.parent_path()), {}), 1);  // no temporary left
}

TEST(FichierPreferences, EchecDEcritureLaisseLAncienFichier) {
    test::DossierTemporaire dossier;
    const auto cible = dossier / "p.json";
    test::ecrire_fichier(cible, "ancien");
    json invalide = {{"nom", std::string("\xFF")}};  // not UTF-8: the writer refuses it
    EXPECT_THAT([&] { ecrire_preferences(cible, invalide); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("pas en UTF-8 valide")));
    EXPECT_EQ(test::lire_fichier(cible), "ancien");

    test::ecrire_fichier(dossier / "fichier", "x");
    EXPECT_THROW(ecrire_preferences(dossier / "fichier" / "p.json", json::object()), std::runtime_error);
    std::filesystem::create_directory(dossier / "dossier.json");
    EXPECT_THROW(ecrire_preferences(dossier / "dossier.json", json::object()), std::runtime_error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.chemin()), {}), 3);
}

}  // namespace
}  // namespace orvanel
