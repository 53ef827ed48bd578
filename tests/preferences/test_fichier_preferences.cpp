// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/fichier_preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

#include "jeu_temporaire.h"

namespace orvanel {
namespace {

using json = nlohmann::ordered_json;

// Exercises the reading and writing of preferences as JSON, from text held in memory and from
// files on disk. Files are put in a DossierTemporaire local to the test, read with
// lire_preferences or parsed from a string with analyser_preferences, and written back with
// ecrire_preferences or texte_preferences. Refusals are mostly checked against the complete French
// message, so a change of wording, position or path in the parser has to be matched here. Two
// tests lower a limit of the process: the file size test restores it itself, while the memory test
// works in a child process that ends with its limit. The literal below serves both as input and as
// expected output.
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

// The text must come back unchanged, which pins down the four-space indent, the member order,
// accents left unescaped, the unused member "salle", empty containers written as {} and the
// absence of a final newline.
TEST(FichierPreferences, RelitEtReecritOctetPourOctet) {
    test::DossierTemporaire dossier;
    test::ecrire_fichier(dossier / "p.json", FICHIER_ECRIT);
    const Preferences p = lire_preferences(dossier / "p.json");
    // The parser has to keep 4 as an integer: held as a float it would be written 4.0 and the
    // octet comparison below would fail. The 9.0 values of "contrainte_repartition" check the
    // opposite direction.
    EXPECT_EQ(p["niveaux"][1]["heures"].is_number_integer(), true);
    ecrire_preferences(dossier / "copie.json", p);
    EXPECT_EQ(test::lire_fichier(dossier / "copie.json"), FICHIER_ECRIT);
    // Comparing the parsed values as well shows that the written copy is itself readable, not just
    // identical text.
    EXPECT_EQ(lire_preferences(dossier / "copie.json"), p);
}

TEST(FichierPreferences, EnregistrementParDefaut) {
    EXPECT_TRUE(
        texte_preferences(preferences_par_defaut())
            .starts_with("{\n    \"enseignants\": {},\n    \"niveaux\": [\n        {\n            \"nom\": \"6e\",\n"
                         "            \"heures\": 5.5,\n            \"groupes\": 8,\n  "));
    const std::string texte = texte_preferences(preferences_par_defaut());
    // The default record holds this value as a float, so it is written 4.0, unlike the integer 4
    // of the sample above, which stays 4.
    EXPECT_NE(texte.find("\"heures\": 4.0,"), std::string::npos);
    EXPECT_NE(texte.find("\"enseignants_liste\": [],\n    \"etablissement\": \"\",\n    \"matiere\": \"\"\n}"),
              std::string::npos);
    // The search above would still succeed with text after the closing brace, so the last
    // character is tested separately.
    EXPECT_NE(texte.back(), '\n');
}

// One refused file. The field nom becomes part of the GoogleTest test name, so it must be unique
// and hold only ASCII letters, digits and underscores. The field message is the whole expected
// what(), not an extract.
struct CasLecture {
    const char* nom;
    std::string contenu;
    std::string message;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// CasLecture. Without it a failure would print the raw bytes of the structure instead of the
// case's name.
void PrintTo(const CasLecture& c, std::ostream* os) { *os << c.nom; }

class LectureRefusee : public ::testing::TestWithParam<CasLecture> {};

// Every refusal is one French sentence with the place, never a whole value.
TEST_P(LectureRefusee, MessageFrancaisAvecLaPosition) {
    const CasLecture& c = GetParam();
    test::DossierTemporaire dossier;
    test::ecrire_fichier(dossier / "f.json", c.contenu);
    try {
        lire_preferences(dossier / "f.json");
        // Reached only when the read returns normally; without it an accepted file would let the
        // case pass with nothing checked. An exception that is not a std::runtime_error leaves the
        // body and is reported by GoogleTest as a failure.
        ADD_FAILURE() << "accepté";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// Builds n lists nested in one another, the innermost empty: profond(2) gives "[[]]".
std::string profond(int n) { return std::string(n, '[') + std::string(n, ']'); }

// Lines and columns count from 1. A duplicate key is reported at the closing quote of its second
// occurrence: in {"matiere": "a", "matiere": "b"} that quote is column 26. A number out of range
// is reported at its last digit, so 1e309 starting at column 25 gives 29. With 64 lists under "a",
// the five characters {"a": come first and the 64th bracket, level 65 with the root, is column 69.
// The quoted path stops after four steps and a quoted key after 40 characters. The final lambda
// names each test after nom.
INSTANTIATE_TEST_SUITE_P(
    Cas, LectureRefusee,
    ::testing::Values(
        CasLecture{"marque_d_ordre_d_octets", "\xEF\xBB\xBF{}",
                   "JSON invalide : le fichier commence par une marque d'ordre d'octets (BOM)"},
        CasLecture{"vide", "", "JSON invalide, ligne 1, colonne 1 : fin de fichier inattendue"},
        CasLecture{"tronque", "{\n  \"a\": [1,\n", "JSON invalide, ligne 3, colonne 1 : fin de fichier inattendue"},
        CasLecture{"texte_non_termine", "{\"a\": \"abc",
                   "JSON invalide, ligne 1, colonne 11 : texte non terminé : guillemet fermant manquant"},
        CasLecture{"valeur_manquante", "{\"a\": }",
                   "JSON invalide, ligne 1, colonne 7 : valeur manquante après « : », avant « } »"},
        CasLecture{"colonne_en_caracteres", "{\"é\": \"à\",\n \"b\": vrai}",
                   "JSON invalide, ligne 2, colonne 7 : valeur inconnue (« vrai ») : un texte s'écrit entre "
                   "guillemets doubles (\"), et les seuls mots permis sont true, false et null"},
        CasLecture{"utf8_invalide", "{\"a\": \"\xC3\x28\"}",
                   "JSON invalide, ligne 1, colonne 8 : texte qui n'est pas en UTF-8 (octet 0xC3) : le fichier est "
                   "sans doute enregistré en Latin-1 ou Windows-1252 ; enregistrez-le en UTF-8 depuis votre éditeur "
                   "de texte"},
        CasLecture{"latin_1", "{\"matiere\": \"G\xE9o\"}",
                   "JSON invalide, ligne 1, colonne 15 : texte qui n'est pas en UTF-8 (octet 0xE9) : le fichier est "
                   "sans doute enregistré en Latin-1 ou Windows-1252 ; enregistrez-le en UTF-8 depuis votre éditeur "
                   "de texte"},
        // What a hand-written file most often gets wrong, said where it begins.
        CasLecture{
            "commentaire", "{\"a\": 1 // note\n}",
            "JSON invalide, ligne 1, colonne 9 : commentaire (« / ») : un fichier JSON ne peut pas en contenir ; "
            "retirez-le"},
        CasLecture{"apostrophes", "{'a': 1}",
                   "JSON invalide, ligne 1, colonne 2 : apostrophe (« ' ») : les textes et les noms de membres "
                   "s'écrivent entre guillemets doubles (\")"},
        CasLecture{"nom_sans_guillemets", "{\"a\": 1, niveaux: []}",
                   "JSON invalide, ligne 1, colonne 10 : nom de membre sans guillemets (« niveaux ») : écrivez-le "
                   "entre guillemets doubles (\")"},
        CasLecture{"majuscule", "{\"fixe\": True}",
                   "JSON invalide, ligne 1, colonne 10 : « True » : true, false et null s'écrivent en minuscules"},
        CasLecture{"nan", "{\"heures\": NaN}",
                   "JSON invalide, ligne 1, colonne 12 : « NaN » n'est pas un nombre qu'un fichier JSON peut contenir"},
        CasLecture{"virgule_en_trop_objet", "{\"a\": 1,\n}",
                   "JSON invalide, ligne 2, colonne 1 : virgule en trop avant « } »"},
        CasLecture{"virgule_en_trop_liste", "{\"a\": [1, 2, ]}",
                   "JSON invalide, ligne 1, colonne 14 : virgule en trop avant « ] »"},
        CasLecture{"virgule_manquante_objet", "{\"a\": 1 \"b\": 2}",
                   "JSON invalide, ligne 1, colonne 9 : virgule manquante avant « \" »"},
        CasLecture{"virgule_manquante_liste", "{\"a\": [1 22]}",
                   "JSON invalide, ligne 1, colonne 10 : virgule manquante avant « 2 »"},
        CasLecture{"deux_points_manquants", "{\"a\" 1}",
                   "JSON invalide, ligne 1, colonne 6 : « : » manquant entre le nom du membre et « 1 »"},
        CasLecture{"zero_en_tete", "{\"a\": 01}",
                   "JSON invalide, ligne 1, colonne 8 : nombre mal formé : un nombre ne commence pas par un zéro "
                   "suivi d'autres chiffres"},
        CasLecture{"point_sans_chiffre", "{\"a\": .5}",
                   "JSON invalide, ligne 1, colonne 7 : nombre mal formé (« . ») : un chiffre précède le point décimal "
                   "(0.5 et non .5)"},
        CasLecture{"caractere_de_controle", "{\"a\": \"x\ty\"}",
                   "JSON invalide, ligne 1, colonne 9 : caractère de contrôle non échappé dans un texte"},
        CasLecture{"echappement", "{\"a\": \"\\x\"}",
                   "JSON invalide, ligne 1, colonne 9 : séquence d'échappement invalide dans un texte"},
        CasLecture{"nombre_mal_forme", "{\"a\": -x}", "JSON invalide, ligne 1, colonne 8 : nombre mal formé (« -x »)"},
        CasLecture{"contenu_en_trop", "{} {}",
                   "JSON invalide, ligne 1, colonne 4 : contenu en trop après la fin de l'objet (« { »)"},
        CasLecture{"nombre_infini", "{\"niveaux\": [{\"heures\": 1e309}]}",
                   "JSON invalide, ligne 1, colonne 29 : nombre hors des limites (« 1e309 ») dans « niveaux » › n°1 › "
                   "« heures »"},
        CasLecture{
            "entier_au_dela_de_64_bits", "{\"niveaux\": [{\"heures\": 18446744073709551615}]}",
            "JSON invalide, ligne 1, colonne 44 : nombre entier hors des limites (« 18446744073709551615 ») dans "
            "« niveaux » › n°1 › « heures »"},
        CasLecture{"entier_au_dela_de_2_puissance_64", "{\"a\":\n-99999999999999999999}",
                   "JSON invalide, ligne 2, colonne 21 : nombre entier hors des limites (« -99999999999999999999 ») "
                   "dans « a »"},
        CasLecture{"cle_en_double_au_sommet", "{\"matiere\": \"a\", \"matiere\": \"b\"}",
                   "JSON invalide, ligne 1, colonne 26 : clé « matiere » en double"},
        CasLecture{"cle_en_double_dans_un_enseignant", "{\"enseignants\": {\"A\": {\"hp\": \"18\",\n\"hp\": \"2\"}}}",
                   "JSON invalide, ligne 2, colonne 4 : clé « hp » en double dans « enseignants » › « A »"},
        CasLecture{
            "imbrication_de_65_avec_la_racine", "{\"a\":" + profond(64) + "}",
            "JSON invalide, ligne 1, colonne 69 : plus de 64 niveaux d'imbrication dans « a » › n°1 › n°1 › n°1 › …"},
        CasLecture{
            "imbrication_de_100000", "{\"hp\":" + profond(100000) + "}",
            "JSON invalide, ligne 1, colonne 70 : plus de 64 niveaux d'imbrication dans « hp » › n°1 › n°1 › n°1 › …"},
        CasLecture{"cle_longue_citee_en_partie",
                   "{\"" + std::string(100, 'k') + "\": 1, \"" + std::string(100, 'k') + "\": 2}",
                   "JSON invalide, ligne 1, colonne 210 : clé « " + std::string(40, 'k') + "… » en double"},
        CasLecture{"liste_au_sommet", "[]",
                   "Ce fichier n'est pas un fichier de préférences : il doit contenir un objet JSON"}),
    [](const ::testing::TestParamInfo<CasLecture>& info) { return std::string(info.param.nom); });

// The limits themselves are accepted: 64 levels of nesting (the top object
// and 63 lists), the extreme 64-bit integers, large finite decimals.
TEST(FichierPreferences, LimitesAcceptees) {
    // Each value sits just inside a bound that LectureRefusee crosses: 63 lists here against 64
    // there, 1e308 against 1e309.
    const Preferences p = analyser_preferences(
        "{\"a\":" + profond(63) + ", \"b\": [9223372036854775807, -9223372036854775808, 1e308, 1E2, 2.5]}");
    EXPECT_TRUE(p["a"].is_array());
    // Reading the two extremes back exactly shows that they were kept as integers, since a double
    // cannot represent the maximum.
    EXPECT_EQ(p["b"][0].get<std::int64_t>(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(p["b"][1].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(p["b"][2].is_number_float());
    // The exponent makes 1E2 a float even though its value is the whole number 100.
    EXPECT_TRUE(p["b"][3].is_number_float());
    // The first writing may change the spelling of a number, such as 1E2, so the test compares two
    // successive writings rather than the source text. They must agree, or a file would drift from
    // one save to the next.
    EXPECT_EQ(texte_preferences(analyser_preferences(texte_preferences(p))), texte_preferences(p));
}

TEST(FichierPreferences, CheminsQuiNeSontPasDesFichiersOrdinaires) {
    test::DossierTemporaire dossier;
    EXPECT_THROW(lire_preferences(dossier / "absent.json"), std::runtime_error);
    // On Linux a directory can be opened for reading and fail only at the read, so this is a
    // different path from the missing file above, and it must end in the same exception type.
    std::filesystem::create_directory(dossier / "preferences.json");
    EXPECT_THROW(lire_preferences(dossier / "preferences.json"), std::runtime_error);
}

TEST(FichierPreferences, EcritureCreeLesDossiersEtRemplace) {
    test::DossierTemporaire dossier;
    // Neither "a" nor "b" exists yet, so the first write has to create both levels; the second
    // finds them present and replaces the file.
    const auto cible = dossier / "a" / "b" / "p.json";
    ecrire_preferences(cible, json{{"version", "2.0"}});
    ecrire_preferences(cible, json{{"version", "2.0"}, {"matiere", "Maths"}});
    // The order is that of insertion: sorted keys would put "matiere" before "version".
    EXPECT_EQ(test::lire_fichier(cible), "{\n    \"version\": \"2.0\",\n    \"matiere\": \"Maths\"\n}");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cible.parent_path()), {}), 1);  // no temporary left
}

TEST(FichierPreferences, EchecDEcritureLaisseLAncienFichier) {
    test::DossierTemporaire dossier;
    const auto cible = dossier / "p.json";
    test::ecrire_fichier(cible, "ancien");
    // The JSON library reports invalid UTF-8 with its own type_error, which does not derive from
    // std::runtime_error. The expectation below therefore also requires the writer to translate
    // it.
    json invalide = {{"nom", std::string("\xFF")}};  // not UTF-8: the writer refuses it
    EXPECT_THAT([&] { ecrire_preferences(cible, invalide); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("pas en UTF-8 valide")));
    EXPECT_EQ(test::lire_fichier(cible), "ancien");

    // An ordinary file stands where the parent directory should be, so the directory cannot be
    // created. The next case blocks the target itself, with a directory of the same name.
    test::ecrire_fichier(dossier / "fichier", "x");
    EXPECT_THROW(ecrire_preferences(dossier / "fichier" / "p.json", json::object()), std::runtime_error);
    std::filesystem::create_directory(dossier / "dossier.json");
    EXPECT_THROW(ecrire_preferences(dossier / "dossier.json", json::object()), std::runtime_error);
    // The three entries are p.json, fichier and dossier.json; a fourth would be a temporary file
    // left by one of the failed writes.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.chemin()), {}), 3);
}

// A save that the system stops part-way (here the file size limit, which
// cuts the write after 64 octets) leaves the previous file whole: the new
// text goes to a temporary file first.
TEST(FichierPreferences, EcritureInterrompueLaisseLAncienFichier) {
    test::DossierTemporaire dossier;
    const auto cible = dossier / "p.json";
    test::ecrire_fichier(cible, "ancien");
    // The 4096 characters of "matiere" alone take the text far past the 64 octets allowed below,
    // so the write cannot complete.
    const json long_ = {{"version", "2.0"}, {"matiere", std::string(4096, 'x')}};
    // Passing RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the signal
    // ignored, the write call fails with EFBIG instead and the writer can report it.
    const auto signal_avant = std::signal(SIGXFSZ, SIG_IGN);
    rlimit avant{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &avant), 0);
    rlimit limite = avant;
    // Only the soft limit goes down. The hard limit stays as it was, which lets the process raise
    // the soft one again afterwards.
    limite.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    // The outcome is kept in a flag and checked after the limit is restored, because the limit
    // applies to whatever file the process writes, including test output redirected to a file.
    bool refusee = false;
    try {
        ecrire_preferences(cible, long_);
    } catch (const std::runtime_error&) {
        refusee = true;
    }
    // The limit is lifted before the signal handler is put back; in the reverse order, a large
    // write in between could end the process.
    setrlimit(RLIMIT_FSIZE, &avant);
    std::signal(SIGXFSZ, signal_avant);
    EXPECT_TRUE(refusee);
    EXPECT_EQ(test::lire_fichier(cible), "ancien");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dossier.chemin()), {}), 1);  // no temporary left
}

// Parsing takes each key once: an object of 80,000 keys keeps them all, in
// order, and a key repeated at its very end is still found.
TEST(FichierPreferences, ObjetDeNombreusesCles) {
    // ordered_json finds a key by a linear search. Comparing each new key with all the earlier
    // ones would take about 3.2 billion comparisons for 80,000 keys, so a quadratic check for
    // duplicates would show here as a very slow test.
    constexpr int N = 80000;
    std::string texte = "{\"inconnu\": {";
    // The text starts "k0": 0,"k1": 1 and the object is left open, so the same prefix serves both
    // parses below: one closes it, the other first adds a repeated key.
    for (int i = 0; i < N; ++i) texte += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
    const Preferences p = analyser_preferences(texte + "}}");
    const Preferences& objet = p["inconnu"];
    ASSERT_EQ(objet.size(), static_cast<std::size_t>(N));
    EXPECT_EQ(objet.begin().key(), "k0");
    EXPECT_EQ(std::prev(objet.end()).key(), "k79999");
    EXPECT_EQ(std::prev(objet.end()).value(), N - 1);
    // The repeated key is the very first one, with 79,999 others in between, so a check limited to
    // neighbouring or recent keys would miss it.
    EXPECT_THAT([&] { analyser_preferences(texte + ",\"k0\": 1}}"); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::HasSubstr("clé « k0 » en double")));
}

// A level whose unused member "annexe" is a list of n empty lists, or an
// object of n members "k0000000": 0, …: with the record, the list of levels,
// the level and its four members, the file holds n + 8 JSON values.
std::string fichier_a_membre_inconnu(std::size_t n, bool objet = false) {
    std::string texte = R"({"niveaux": [{"nom": "6e", "heures": 4, "groupes": 2, "max_par_enseignant": 2, "annexe": )";
    texte += objet ? '{' : '[';
    // Large enough for any std::size_t: 20 digits, the six other characters of the entry and the
    // final zero take 27 octets.
    char cle[32];
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) texte += ',';
        if (objet) {
            // The padding to seven digits gives the keys a constant width up to index 9,999,999,
            // and NombreDeValeursLimite rebuilds the last key on that basis.
            std::snprintf(cle, sizeof cle, "\"k%07zu\": 0", i);
            texte += cle;
        } else {
            texte += "[]";
        }
    }
    // The first closing mark ends "annexe", and the other three end the level, the list of levels
    // and the record. NombreDeValeursLimite counts back over these four characters to find its
    // column.
    return texte + (objet ? "}}]}" : "]}]}");
}

// Up to VALEURS_JSON_MAX values a file is read; one more is refused where it
// stands, whatever kind of value it is.
TEST(FichierPreferences, NombreDeValeursLimite) {
    struct Cas {
        std::size_t n;
        bool objet;
        bool refuse;
    };
    const std::string limite = std::to_string(VALEURS_JSON_MAX);
    const std::string debut = "Ce fichier contient plus de " + limite +
                              " valeurs JSON (nombres, textes, listes, objets) : la limite est de " + limite +
                              " valeurs par fichier, dépassée ligne 1, colonne ";
    const std::string fin = " ; retirez du fichier les données qu'Orvanel n'utilise pas";
    // "annexe" counts as a value itself and is the eighth beside the n it holds. VALEURS_JSON_MAX
    // - 8 therefore lands exactly on the limit and is accepted, while VALEURS_JSON_MAX - 7 goes
    // one past it, tried with lists and then with numbers.
    for (const Cas& c : {Cas{VALEURS_JSON_MAX - 8, false, false}, Cas{VALEURS_JSON_MAX - 7, false, true},
                         Cas{VALEURS_JSON_MAX - 7, true, true}}) {
        const std::string texte = fichier_a_membre_inconnu(c.n, c.objet);
        if (!c.refuse) {
            EXPECT_EQ(analyser_preferences(texte)["niveaux"][0]["annexe"].size(), c.n);
            continue;
        }
        // The value past the limit is the member's last: the "[" of the last
        // list, or the last member's 0, just before the closing brackets.
        const std::size_t colonne = texte.size() - (c.objet ? 4 : 5);
        // Keys count from 0 but list positions from 1, hence n - 1 for one and n for the other.
        // Adding 10000000 and dropping the first digit restores the zero padding: index 41 gives
        // 10000041, then "0000041". This holds for indexes below 10,000,000.
        const std::string dernier =
            c.objet ? "« k" + std::to_string(c.n - 1 + 10000000).substr(1) + " »" : "n°" + std::to_string(c.n);
        EXPECT_THAT([&] { analyser_preferences(texte); },
                    ::testing::ThrowsMessage<std::runtime_error>(
                        debut + std::to_string(colonne) + " dans « niveaux » › n°1 › « annexe » › " + dernier + fin))
            << c.n << (c.objet ? " membres" : " listes");
    }
}

// In a child process whose address space may grow by 64 MB at most: 0 when
// the read of a file that needs more ends with the French message.
int lire_sous_limite_de_memoire(const std::filesystem::path& chemin) {
    // The first field of statm is the total virtual size of the process in pages. Zero stands for
    // a failed open or read and leads to exit code 2, which separates a limit that could not be
    // set from a wrong result of the read, code 1.
    std::size_t pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%zu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (pages == 0) return 2;
    // The limit is relative to what the process already maps, since RLIMIT_AS counts the whole
    // address space. With 2,500 pages of 4,096 octets it is 10,240,000 + 67,108,864 = 77,348,864
    // octets.
    const rlim_t limite = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
    // The hard limit is lowered too, and an unprivileged process cannot raise it again, so this
    // function must run only in a process about to end.
    const rlimit r{limite, limite};
    if (::setrlimit(RLIMIT_AS, &r) != 0) return 2;
    // This value remains if the read succeeds, and the function then returns 1. A std::bad_alloc
    // is not a std::runtime_error, so one that lire_preferences let through would not be caught
    // below and the child would not exit with 0.
    std::string message = "lu";
    try {
        lire_preferences(chemin);
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    // EXPECT_EXIT matches its pattern against the child's standard error, so the message has to be
    // printed there, not only compared.
    std::fprintf(stderr, "%s\n", message.c_str());
    return message == MESSAGE_MEMOIRE_LECTURE ? 0 : 1;
}

// The DeathTest suffix makes GoogleTest run this suite before the others, which is its convention
// for tests that start a child process.
TEST(FichierPreferencesDeathTest, MemoireInsuffisanteDitEnFrancais) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer réserve bien plus d'espace d'adressage que la limite";
#endif
    test::DossierTemporaire dossier;
    // As many values as a file may hold, each with its key: a record of some
    // 150 MB from a file of 13 MB.
    test::ecrire_fichier(dossier / "gros.json", fichier_a_membre_inconnu(VALEURS_JSON_MAX - 8, true));
    // The file stands exactly at the limit on the number of values, so it cannot be refused on
    // that count and memory is what stops the read. _Exit ends the child without running exit
    // handlers or static destructors; standard error is unbuffered, so the message still reaches
    // the parent.
    EXPECT_EXIT(std::_Exit(lire_sous_limite_de_memoire(dossier / "gros.json")), ::testing::ExitedWithCode(0),
                "mémoire insuffisante pour lire ce fichier");
}

// The level keeps its unused member for the next save, held once by the
// dataset and every copy of the level.
TEST(FichierPreferences, MembreInconnuPartageParLesCopies) {
    test::JeuPropre propre;
    // The member holds 349,525 empty lists, the integer part of 1,048,576 / 3, which makes a
    // separate copy for each level costly.
    charger_donnees(analyser_preferences(fichier_a_membre_inconnu((1u << 20) / 3)));
    const Niveau copie = jeu().niveaux_data.at(0);
    // The addresses are compared, not the contents: two equal but separate objects would fail
    // here.
    EXPECT_EQ(&copie.objet(), &jeu().niveaux_data.at(0).objet());
    EXPECT_EQ(copie.objet()["annexe"].size(), (1u << 20) / 3);
    Niveau modifie = copie;
    // The change goes through a second copy, which starts out sharing the object with copie and
    // the dataset. modifier must give modifie an object of its own, or the new hours would show in
    // the other two.
    modifie.modifier("6e", Nombre::entier(5), 2, 2);
    EXPECT_NE(&modifie.objet(), &copie.objet());
    EXPECT_EQ(copie.objet()["heures"], 4) << "le niveau d'origine ne change pas";
    // The new object still has to carry "annexe", or saving a modified level would drop data the
    // file contained.
    EXPECT_EQ(modifie.objet()["annexe"].size(), (1u << 20) / 3);
}

}  // namespace
}  // namespace orvanel
