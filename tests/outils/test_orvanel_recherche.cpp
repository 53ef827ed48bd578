// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built orvanel-recherche on small preferences files and checks its
// standard output, standard error, exit status and report files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "departements_hostiles.h"
#include "jeu_temporaire.h"
#include "moteur/secours.h"
#include "orvanel_version.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

// Tests read these inputs in place and share them, so none may write here. A test that checks what
// happens to the input, such as SyntheseEtEpingles or SortiesRefuseesAvantLaRecherche, first
// copies the file into its own directory.
const fs::path DONNEES = fs::path(ORVANEL_TESTS_DIR) / "donnees";
// The expected reports must be stored with the date already replaced by date_masquee's
// placeholder, because only the program's side of the comparison goes through that function. A new
// expected report needs the same treatment, or it fails at the next run.
const fs::path ATTENDU = fs::path(ORVANEL_TESTS_DIR) / "attendu";
// Room for the program itself (its code, libraries and threads, some 100 MB
// of address space), not for a record of as many values as a file may hold.
constexpr long LIMITE_MEMOIRE_KO = 160 * 1024;

// What one run of the program left behind, copied out of the files. The texts stay valid when a
// second run in the same test overwrites those files, so a test may keep several of these and
// compare them.
struct Execution {
    // Stays at -1 when the command did not end by a normal exit. No exit status can take that
    // value, since they run from 0 to 255, so a crash cannot be mistaken for an expected code.
    int code = -1;
    std::string sortie;
    std::string erreurs;
};

// Quotes one argument for the shell. Between single apostrophes the shell expands nothing, so
// spaces, accents, « and semicolons reach the program unchanged. An empty argument becomes two
// apostrophes, which the shell still passes as a word of its own instead of dropping it.
std::string entre_apostrophes(const std::string& s) {
    std::string r = "'";
    // An apostrophe cannot be escaped inside single quotes, so the quoted part is closed, an
    // escaped apostrophe is added and a new part is opened: l'eau becomes 'l'\''eau'. The
    // one-character string gives both branches of the conditional the same type.
    for (char c : s) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

// Each test gets a fresh directory through its own fixture object. The captured streams and the
// reports go there, so tests do not see each other's files and a check that a report is absent
// means something.
class OrvanelRecherche : public ::testing::Test {
protected:
    // Runs the program through the shell and waits for it to end. The call blocks and does not
    // give the program's process number, so the tests that send a signal or impose a deadline use
    // fork and execl instead.
    Execution lancer(const std::vector<std::string>& arguments) {
        std::string commande = entre_apostrophes(ORVANEL_RECHERCHE);
        for (const std::string& a : arguments) commande += " " + entre_apostrophes(a);
        // The two streams go to separate files, so each can be compared whole and a message on the
        // wrong stream shows up. Both files are truncated by the next call in the same test.
        commande += " > " + entre_apostrophes((dossier / "sortie").string()) + " 2> " +
                    entre_apostrophes((dossier / "erreurs").string());
        const int etat = std::system(commande.c_str());
        Execution e;
        // The wait status packs the exit code together with the way the process ended. WEXITSTATUS
        // has a meaning only once WIFEXITED holds, hence the test before it.
        e.code = WIFEXITED(etat) ? WEXITSTATUS(etat) : -1;
        e.sortie = test::lire_fichier(dossier / "sortie");
        e.erreurs = test::lire_fichier(dossier / "erreurs");
        return e;
    }

    static std::string donnee(const std::string& nom) { return (DONNEES / nom).string(); }

    // The names "sortie" and "erreurs" in this directory belong to the captured streams: a test
    // that wrote its own file under one of them would lose it at the next run.
    test::DossierTemporaire dossier;
};

// The date of writing is the one line that changes from run to run.
std::string date_masquee(const std::string& rapport) {
    // Matches the two label forms, "Date : " of the text report and "Date," of the CSV one, and
    // puts the label back through $1. Only a date of the form dd/mm/yyyy hh:mm:ss is masked, so a
    // report that writes its date otherwise still differs from the expected file. Being static,
    // the expression is compiled once.
    static const std::regex date(R"((Date : |Date,)\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)");
    return std::regex_replace(rapport, date, "$1<date>");
}

// The standard output is compared whole, which also fixes the order of the solutions. They come in
// increasing order of the counts, read teacher by teacher and level by level: Alain's 2, 0, 2
// precedes his 2, 1, 1, because 0 is less than 1 at the second level.
TEST_F(OrvanelRecherche, RechercheAvecAffichageEtRapports) {
    const fs::path txt = dossier / "rapport.txt";
    const fs::path csv = dossier / "rapport.csv";
    // Asking for more than there are, even beyond 64 bits, shows them all.
    const Execution e = lancer(
        {donnee("succes.json"), "--afficher", "99999999999999999999", "--txt", txt.string(), "--csv", csv.string()});
    EXPECT_EQ(e.code, 0) << e.erreurs;
    EXPECT_EQ(e.erreurs, "");
    const std::string tirets(60, '-');
    EXPECT_EQ(e.sortie,
              "Nombre total de solutions : 2\n"
              "Collège Jean Moulin - Histoire/Géo - Solution\n\n"
              "Enseignant\t6e\t5e\t4e\tTotal\tNbNiv\n" +
                  tirets +
                  "\n"
                  "Alain\t2\t0\t2\t19.0h\t2\n"
                  "Bérénice-Alexandra\t2\t2\t0\t19.0h\t2\n"
                  "\n"
                  "Collège Jean Moulin - Histoire/Géo - Solution\n\n"
                  "Enseignant\t6e\t5e\t4e\tTotal\tNbNiv\n" +
                  tirets +
                  "\n"
                  "Alain\t2\t1\t1\t19.0h\t3\n"
                  "Bérénice-Alexandra\t2\t1\t1\t19.0h\t3\n");
    // Compares the whole report, headings and separators included. A deliberate change of layout
    // therefore means updating the file in ATTENDU as well.
    EXPECT_EQ(date_masquee(test::lire_fichier(txt)), test::lire_fichier(ATTENDU / "succes.txt"));
    EXPECT_EQ(date_masquee(test::lire_fichier(csv)), test::lire_fichier(ATTENDU / "succes.csv"));
}

// A hand-written split of three blocks loads and is searched as the launch
// does it: the grid shows two blocks, so a split whose first two make HP (9 +
// 9 + 0) goes to the search as those two, and one whose first two do not (6 +
// 6 + 6) is searched as the file gives it.
TEST_F(OrvanelRecherche, RepartitionsDeTroisBlocs) {
    const Execution e = lancer({donnee("trois_blocs.json"), "--sans-diagnostic"});
    EXPECT_EQ(e.code, 0) << e.erreurs;
    EXPECT_EQ(e.sortie, "Nombre total de solutions : 13\n");
}

// An empty result is an answer, not an error: the exit code is 0, the count goes to standard
// output and the report is written. The explanations go to standard error, so a script that reads
// the count finds one line there whether or not there are solutions. Asking to show 3 solutions
// adds nothing to it.
TEST_F(OrvanelRecherche, SansSolutionLeCompteEstZeroEtLesRapportsSontEcrits) {
    const fs::path txt = dossier / "rapport.txt";
    const Execution e = lancer({donnee("sans_solution.json"), "--afficher", "3", "--txt", txt.string()});
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.sortie, "Nombre total de solutions : 0\n");
    // Alain wishes 3e, which the table lacks; without the wish, 2 solutions.
    EXPECT_EQ(e.erreurs,
              "Aucune solution trouvée.\nVérifiez vos contraintes ou assouplissez-les.\n"
              "\n"
              "Alain ne peut recevoir aucune répartition : son niveau souhaité (3e) n'est pas un niveau du tableau.\n"
              "\n"
              "Pour obtenir des solutions :\n"
              "En levant le niveau souhaité de Alain (3e) : 2 solution(s)\n");
    // Only the end of the report is compared, which keeps the test independent of the lines above
    // it, the date among them.
    EXPECT_TRUE(test::lire_fichier(txt).ends_with("Nombre total de solutions : 0\n\nAUCUNE SOLUTION TROUVÉE\n"));
}

// Uses the same input as the previous test. The first two lines on standard error remain, while
// the reason for Alain and the list of constraints to lift disappear; the count and the exit code
// stay the same.
TEST_F(OrvanelRecherche, SansDiagnostic) {
    const Execution e = lancer({donnee("sans_solution.json"), "--sans-diagnostic"});
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(e.sortie, "Nombre total de solutions : 0\n");
    EXPECT_EQ(e.erreurs, "Aucune solution trouvée.\nVérifiez vos contraintes ou assouplissez-les.\n");
    // With solutions the option changes nothing.
    const Execution succes = lancer({donnee("succes.json"), "--sans-diagnostic"});
    EXPECT_EQ(succes.code, 0);
    EXPECT_EQ(succes.sortie, "Nombre total de solutions : 2\n");
    EXPECT_EQ(succes.erreurs, "");
}

// One input that the program must refuse, with the whole of what it says on standard error. The
// file name is relative to DONNEES and is resolved when the test runs.
struct CasRefus {
    const char* nom;
    std::string fichier;
    // In these rows, 1 means that the file loaded but its request cannot be searched, and 2 that
    // the loading itself failed. The command line errors tested further down use 64.
    int code;
    std::string erreurs;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the type. Without it, a failing row would be described by a dump of its bytes.
void PrintTo(const CasRefus& c, std::ostream* os) { *os << c.nom; }

// OrvanelRecherche already derives from ::testing::Test. The parameter is therefore added through
// WithParamInterface; TestWithParam would bring in a second Test base and make the class
// ambiguous.
class OrvanelRechercheRefus : public OrvanelRecherche, public ::testing::WithParamInterface<CasRefus> {};

// The display and the report are requested on purpose. An empty standard output and a missing file
// then show that the refusal came before anything was produced, not merely that nothing had been
// asked for.
TEST_P(OrvanelRechercheRefus, MessageSurLaSortieDErreurEtAucunRapport) {
    const CasRefus& c = GetParam();
    const fs::path txt = dossier / "rapport.txt";
    const Execution e = lancer({donnee(c.fichier), "--afficher", "1", "--txt", txt.string()});
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.sortie, "");
    EXPECT_EQ(e.erreurs, c.erreurs);
    EXPECT_FALSE(fs::exists(txt));
}

// The first row fails on the totals: the teachers can take at most HP + HSA = 30.0 + 0.0 = 30.0 h,
// less than the 38.0 h of the levels. The row's name becomes part of the test's name, so it must
// be unique and hold only ASCII letters, digits and underscores, which is why the names have no
// accents.
INSTANTIATE_TEST_SUITE_P(
    Cas, OrvanelRechercheRefus,
    ::testing::Values(
        CasRefus{"heures_incompatibles", "heures_incompatibles.json", 1,
                 "Impossible de lancer la recherche : le total des heures des niveaux n'est pas compatible avec le "
                 "total HP+HSA des enseignants.\n\nTotal niveaux : 38.0h\nTotal HP : 30.0h\nTotal HSA : 0.0h\n"
                 "Total max : 30.0h\n"},
        CasRefus{"max_invalide", "max_invalide.json", 1,
                 "Pour Bérénice-Alexandra - 4e : veuillez entrer un nombre valide.\n"},
        CasRefus{"chargement_refuse", "niveau_sans_heures.json", 2,
                 "Erreur lors du chargement : Niveau « 5e » : membre \"heures\" manquant\n"}),
    [](const ::testing::TestParamInfo<CasRefus>& info) { return std::string(info.param.nom); });

// Hostile files: each is refused at loading with exit code 2 and one French
// line naming the place, and no report is written. Standard error is compared
// whole, so in the sanitizer build a sanitizer report fails the row too.
struct CasHostile {
    // Serves as the test's name and as the row's description in a failure, so the same limits on
    // characters and duplicates apply as for CasRefus.
    const char* nom;
    // Creates the input in the directory and returns its path.
    std::function<fs::path(const fs::path&)> preparer;
    // "{f}" stands for the input's path.
    std::string message;
};

void PrintTo(const CasHostile& c, std::ostream* os) { *os << c.nom; }

// Returns a function instead of writing the file at once, because the rows are built before any
// test runs, when the temporary directory does not exist yet. The text is kept inside the
// function. Rows that contain NUL bytes must build their string with an explicit length, otherwise
// it would end at the first of them.
std::function<fs::path(const fs::path&)> contenu(std::string texte) {
    return [texte = std::move(texte)](const fs::path& dossier) {
        test::ecrire_fichier(dossier / "hostile.json", texte);
        return dossier / "hostile.json";
    };
}

// A department that loads and searches; the rows below spoil one part of it.
std::string departement(const std::string& niveau, const std::string& enseignant) {
    // Both arguments are JSON text, inserted without any check or quoting, so a row can put a
    // value of the wrong kind there. Everything stays on one line, and the expected messages count
    // columns on it: the text before the teacher's entry is 22 characters long, so the entry
    // starts at column 23. Changing this template, even by a space, shifts those columns.
    return R"({"enseignants": {"A": )" + enseignant + R"(}, "niveaux": [)" + niveau +
           R"(], "nb_niveaux_max_global": 3, "enseignants_liste": ["A"]})";
}
// With ENSEIGNANT it makes a department that balances: 2 groups of 4 h are 8 h, the HP of the one
// teacher, who may take both groups. A row that spoils one member thus has a single reason to be
// refused. The member order and the ": " spacing matter to niveau_avec and to the expected
// columns.
const std::string NIVEAU = R"({"nom": "6e", "heures": 4, "groupes": 2, "max_par_enseignant": 2})";
const std::string ENSEIGNANT = R"({"hp": "8", "hsa": "0"})";

// Replaces the value of one member of NIVEAU. The member must exist there, and valeur is raw JSON,
// so a text must bring its own quotes, as in the row on a name with a final space. For "heures"
// the old value is the single character 4, and the new one starts at column 85 of the department.
// The refusal of 18446744073709551615, 20 digits, is reported at its last digit: 85 + 19 = 104.
std::string niveau_avec(const std::string& membre, const std::string& valeur) {
    std::string n = NIVEAU;
    // The 4 stands for the two quotes, the colon and the space around the name. For "heures" the
    // key is found at offset 14 of NIVEAU, so the value starts at 14 + 6 + 4 = 24.
    const std::size_t debut = n.find("\"" + membre + "\": ") + membre.size() + 4;
    // The old value ends at the next comma, or at the closing brace for the last member. This
    // works because no value in NIVEAU contains either character.
    const std::size_t fin = n.find_first_of(",}", debut);
    return departement(n.replace(debut, fin - debut, valeur), ENSEIGNANT);
}

// Gives n lists, each inside the previous one, the innermost being empty. With 100000 levels, a
// reader that called itself once per level without a bound could exhaust its stack.
std::string profond(int n) { return std::string(n, '[') + std::string(n, ']'); }

// A level whose unused member makes the file one value too many: its last
// empty list is the value past the limit.
CasHostile trop_de_valeurs() {
    // Holds the inside of the list, without its brackets. Each item takes at most three
    // characters, a comma and two brackets, hence the size reserved.
    std::string annexe;
    annexe.reserve(3 * VALEURS_JSON_MAX);
    // The record, the teacher and the level hold 12 values before the lists.
    for (std::size_t i = 0; i < VALEURS_JSON_MAX - 11; ++i) annexe += i > 0 ? ",[]" : "[]";
    // Works on a copy, since NIVEAU is shared by the other rows.
    std::string niveau = NIVEAU;
    // Inserts the member just before the closing brace, the last character of the level. The list
    // is then read before the rest of the department, so the 12 values already counted plus
    // VALEURS_JSON_MAX - 11 lists make VALEURS_JSON_MAX + 1: the last list is the first value past
    // the limit.
    niveau.insert(niveau.size() - 1, R"(, "annexe": [)" + annexe + "]");
    std::string texte = departement(niveau, ENSEIGNANT);
    const std::string limite = std::to_string(VALEURS_JSON_MAX);
    // The expected position is computed, not typed in. rfind gives the offset of the last empty
    // list, counted from 0, and columns start at 1, hence the + 1. The item number in the path is
    // the number of lists, as the last one is refused. This must be done before the text is moved
    // into the row below.
    std::string message = "Ce fichier contient plus de " + limite +
                          " valeurs JSON (nombres, textes, listes, objets) : la limite est de " + limite +
                          " valeurs par fichier, dépassée ligne 1, colonne " + std::to_string(texte.rfind("[]") + 1) +
                          " dans « niveaux » › n°1 › « annexe » › n°" + std::to_string(VALEURS_JSON_MAX - 11) +
                          " ; retirez du fichier les données qu'Orvanel n'utilise pas";
    return CasHostile{"une_valeur_de_trop", contenu(std::move(texte)), std::move(message)};
}

// The two halves of the message around the name of the encoding, shared by the UTF-16 and UTF-32
// rows. These refusals give no line or column: they concern the file as a whole.
const std::string ENREGISTRE_EN = "JSON invalide : le fichier est enregistré en ";
const std::string EN_UTF8 = " et non en UTF-8 ; enregistrez-le en UTF-8 depuis votre éditeur de texte";

class OrvanelRechercheHostile : public OrvanelRecherche, public ::testing::WithParamInterface<CasHostile> {};

// Both kinds of report are requested, and neither may exist afterwards. The refusal has the exit
// code of a failed load, so a file accepted by mistake and stopped later with code 1 would fail
// the row too.
TEST_P(OrvanelRechercheHostile, RefuseEnFrancaisSansRienEcrire) {
    const CasHostile& c = GetParam();
    const fs::path entree = c.preparer(dossier.chemin());
    const fs::path txt = dossier / "rapport.txt";
    const fs::path csv = dossier / "rapport.csv";
    const Execution e = lancer({entree.string(), "--afficher", "1", "--txt", txt.string(), "--csv", csv.string()});
    std::string attendu = "Erreur lors du chargement : " + c.message + "\n";
    // The path is put in here because the temporary directory gets its name only when the test
    // runs. One placeholder at most is replaced. For the first special file the message becomes
    // "Impossible de lire « /dev/zero » : …".
    if (auto f = attendu.find("{f}"); f != std::string::npos) attendu.replace(f, 3, entree.string());
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.sortie, "");
    EXPECT_EQ(e.erreurs, attendu);
    EXPECT_FALSE(fs::exists(txt));
    EXPECT_FALSE(fs::exists(csv));
}

// The nesting columns follow from the limit of 64. In the first row the brackets start at column
// 30, already inside three objects, so the 62nd bracket is level 65: column 30 + 61 = 91. In the
// second they start at column 23 inside one object, so the 64th is refused: 23 + 63 = 86. A
// duplicate key is reported at its closing quote: the second "hp" spans columns 35 to 38.
INSTANTIATE_TEST_SUITE_P(
    Fichiers, OrvanelRechercheHostile,
    ::testing::Values(
        // Nesting: refused while parsing, before anything walks the value.
        CasHostile{"hp_imbrique_100000_fois", contenu(departement(NIVEAU, R"({"hp": )" + profond(100000) + "}")),
                   "JSON invalide, ligne 1, colonne 91 : plus de 64 niveaux d'imbrication dans « enseignants » › « A » "
                   "› « hp » › n°1 › …"},
        CasHostile{"liste_d_enseignants_imbriquee", contenu(R"({"enseignants_liste": )" + profond(100000) + "}"),
                   "JSON invalide, ligne 1, colonne 86 : plus de 64 niveaux d'imbrication dans « enseignants_liste » › "
                   "n°1 › n°1 › n°1 › …"},
        // Numbers the engine cannot hold exactly.
        CasHostile{"heures_2_puissance_64_moins_1", contenu(niveau_avec("heures", "18446744073709551615")),
                   "JSON invalide, ligne 1, colonne 104 : nombre entier hors des limites (« 18446744073709551615 ») "
                   "dans « niveaux » › n°1 › « heures »"},
        CasHostile{"groupes_au_dela_de_64_bits", contenu(niveau_avec("groupes", "99999999999999999999")),
                   "JSON invalide, ligne 1, colonne 118 : nombre entier hors des limites (« 99999999999999999999 ») "
                   "dans « niveaux » › n°1 › « groupes »"},
        CasHostile{"heures_1e309", contenu(niveau_avec("heures", "1e309")),
                   "JSON invalide, ligne 1, colonne 89 : nombre hors des limites (« 1e309 ») dans « niveaux » › n°1 "
                   "› « heures »"},
        // A record bounded by the number of values, not by the file's size.
        trop_de_valeurs(),
        // Files that are not files, or too large: never read without end.
        CasHostile{"dev_zero", [](const fs::path&) { return fs::path("/dev/zero"); },
                   "Impossible de lire « {f} » : ce n'est pas un fichier ordinaire"},
        CasHostile{"tube_nomme",
                   [](const fs::path& d) {
                       ::mkfifo((d / "tube.json").c_str(), 0600);
                       // No process ever writes to this pipe. An ordinary blocking open for
                       // reading would wait for a writer without end, so the row passes only if
                       // the program deals with the kind of file before such a wait.
                       return d / "tube.json";
                   },
                   "Impossible de lire « {f} » : ce n'est pas un fichier ordinaire"},
        CasHostile{"fichier_de_100_Mo",
                   [](const fs::path& d) {
                       test::ecrire_fichier(d / "gros.json", "{}");
                       // Growing the two-byte file extends it with zero bytes, which most file
                       // systems store without using disk space. The row gets a size well over the
                       // 16 MB limit without writing 100 MB.
                       fs::resize_file(d / "gros.json", 100u * 1024u * 1024u);
                       return d / "gros.json";
                   },
                   "Impossible de lire « {f} » : le fichier dépasse 16 Mo"},
        CasHostile{"dossier", [](const fs::path& d) { return d; }, "Impossible de lire « {f} » : c'est un dossier"},
        // Not JSON.
        CasHostile{"fichier_vide", contenu(""), "JSON invalide, ligne 1, colonne 1 : fin de fichier inattendue"},
        CasHostile{"blancs_seulement", contenu(" \n\n  "),
                   "JSON invalide, ligne 3, colonne 3 : fin de fichier inattendue"},
        CasHostile{"json_tronque", contenu(departement(NIVEAU, ENSEIGNANT).substr(0, 60)),
                   "JSON invalide, ligne 1, colonne 61 : fin de fichier inattendue"},
        CasHostile{"utf8_invalide", contenu("{\"matiere\": \"G\xE9o\"}"),
                   "JSON invalide, ligne 1, colonne 15 : texte qui n'est pas en UTF-8 (octet 0xE9) : le fichier est "
                   "sans doute enregistré en Latin-1 ou Windows-1252 ; enregistrez-le en UTF-8 depuis votre éditeur "
                   "de texte"},
        CasHostile{"utf16", contenu(std::string("\xFF\xFE{\0}\0", 6)), ENREGISTRE_EN + "UTF-16" + EN_UTF8},
        CasHostile{"utf16_sans_marque", contenu(std::string("{\0}\0", 4)), ENREGISTRE_EN + "UTF-16" + EN_UTF8},
        CasHostile{"utf16_grand_boutiste_sans_marque", contenu(std::string("\0{\0}", 4)),
                   ENREGISTRE_EN + "UTF-16" + EN_UTF8},
        CasHostile{"utf32", contenu(std::string("\xFF\xFE\0\0{\0\0\0}\0\0\0", 12)), ENREGISTRE_EN + "UTF-32" + EN_UTF8},
        CasHostile{"utf32_sans_marque", contenu(std::string("{\0\0\0}\0\0\0", 8)), ENREGISTRE_EN + "UTF-32" + EN_UTF8},
        CasHostile{"utf32_grand_boutiste", contenu(std::string("\0\0\xFE\xFF\0\0\0{\0\0\0}", 12)),
                   ENREGISTRE_EN + "UTF-32" + EN_UTF8},
        // The parser alone would stop at a NUL byte and ignore what follows.
        CasHostile{"octet_invalide", contenu("{\"a\": \xFF}"),
                   "JSON invalide, ligne 1, colonne 7 : valeur inconnue (octet 0xFF)"},
        CasHostile{"octet_nul", contenu(std::string("{\"a\": \0}", 8)),
                   "JSON invalide, ligne 1, colonne 7 : caractère nul (U+0000)"},
        CasHostile{"octet_nul_apres_l_objet", contenu(std::string("{}\n\0{\"a\"", 8)),
                   "JSON invalide, ligne 2, colonne 1 : caractère nul (U+0000)"},
        CasHostile{"marque_d_ordre_d_octets", contenu("\xEF\xBB\xBF{}"),
                   "JSON invalide : le fichier commence par une marque d'ordre d'octets (BOM)"},
        CasHostile{
            "commentaire", contenu("{// note\n}"),
            "JSON invalide, ligne 1, colonne 2 : commentaire (« / ») : un fichier JSON ne peut pas en contenir ; "
            "retirez-le"},
        CasHostile{"liste_au_sommet", contenu("[]"),
                   "Ce fichier n'est pas un fichier de préférences : il doit contenir un objet JSON"},
        CasHostile{"texte_au_sommet", contenu("\"préférences\""),
                   "Ce fichier n'est pas un fichier de préférences : il doit contenir un objet JSON"},
        CasHostile{"cle_en_double", contenu(departement(NIVEAU, R"({"hp": "8", "hp": "80"})")),
                   "JSON invalide, ligne 1, colonne 38 : clé « hp » en double dans « enseignants » › « A »"},
        CasHostile{"niveau_en_double_cle", contenu(R"({"niveaux": [], "niveaux": []})"),
                   "JSON invalide, ligne 1, colonne 25 : clé « niveaux » en double"},
        // What the data model forbids.
        CasHostile{"groupes_negatifs", contenu(niveau_avec("groupes", "-1")),
                   "Niveau « 6e » : \"groupes\" doit être un entier positif ou nul (-1)"},
        CasHostile{"heures_nulles", contenu(niveau_avec("heures", "0.0")),
                   "Niveau « 6e » : \"heures\" doit être un nombre d'heures strictement positif (0.0)"},
        CasHostile{"max_par_enseignant_nul", contenu(niveau_avec("max_par_enseignant", "0")),
                   "Niveau « 6e » : \"max_par_enseignant\" doit être un entier au moins égal à 1 (0)"},
        CasHostile{"maximum_global_nul", contenu(R"({"nb_niveaux_max_global": 0})"),
                   "\"nb_niveaux_max_global\" doit être un entier au moins égal à 1 (0)"},
        CasHostile{"hsa_negatif", contenu(departement(NIVEAU, R"({"hp": "8", "hsa": "-1,5"})")),
                   "Enseignant « A » : \"hsa\" doit être un nombre d'heures positif ou nul (le texte « -1,5 »)"},
        CasHostile{"bloc_negatif", contenu(departement(NIVEAU, R"({"hp": 8, "contrainte_repartition": [10, -2]})")),
                   "Enseignant « A » : \"contrainte_repartition\" doit être null ou une liste non vide de nombres "
                   "d'heures positifs ou nuls"},
        CasHostile{"liste_de_blocs_vide", contenu(departement(NIVEAU, R"({"hp": 8, "contrainte_repartition": []})")),
                   "Enseignant « A » : \"contrainte_repartition\" doit être null ou une liste non vide de nombres "
                   "d'heures positifs ou nuls"},
        // Wrong kinds, named without echoing the value.
        CasHostile{"hp_objet", contenu(departement(NIVEAU, R"({"hp": {"a": [1, 2, 3]}})")),
                   "Enseignant « A » : \"hp\" n'est pas un nombre d'heures valide (un objet)"},
        CasHostile{"hp_long_texte", contenu(departement(NIVEAU, "{\"hp\": \"" + std::string(1000, 'x') + "\"}")),
                   "Enseignant « A » : \"hp\" n'est pas un nombre d'heures valide (le texte « " + std::string(40, 'x') +
                       "… »)"},
        CasHostile{"nom_de_niveau_long",
                   contenu(departement(R"({"nom": ")" + std::string(200, 'N') +
                                           R"(", "heures": 4, "groupes": -2, "max_par_enseignant": 2})",
                                       ENSEIGNANT)),
                   "Niveau « " + std::string(40, 'N') + "… » : \"groupes\" doit être un entier positif ou nul (-2)"},
        CasHostile{"niveaux_objet", contenu(R"({"niveaux": {"nom": "6e"}})"),
                   "\"niveaux\" doit être une liste de niveaux"},
        CasHostile{"niveau_sans_nom", contenu(R"({"niveaux": [{"heures": 4, "groupes": 2, "max_par_enseignant": 2}]})"),
                   "Niveau n°1 : membre \"nom\" manquant"},
        CasHostile{"enseignants_liste_de_nombres", contenu(R"({"enseignants": {}, "enseignants_liste": [1]})"),
                   "\"enseignants_liste\" doit être une liste de noms (1)"},
        CasHostile{"enseignants_en_liste", contenu(R"({"enseignants": [], "enseignants_liste": ["A"]})"),
                   "\"enseignants\" doit être un objet"},
        CasHostile{"entree_enseignant_liste", contenu(departement(NIVEAU, "[1]")),
                   "Enseignant « A » : l'entrée doit être un objet"},
        // Entries the grid could not give back as they were read.
        CasHostile{"fixe_en_texte",
                   contenu(departement(NIVEAU, R"({"niveaux": {"6e": {"max": "2", "fixe": "true"}}})")),
                   "Enseignant « A » : \"niveaux\" › « 6e » › \"fixe\" doit valoir true ou false (le texte « true »)"},
        CasHostile{"fixe_en_nombre", contenu(departement(NIVEAU, R"({"niveaux": {"6e": {"fixe": 1}}})")),
                   "Enseignant « A » : \"niveaux\" › « 6e » › \"fixe\" doit valoir true ou false (1)"},
        CasHostile{"max_null", contenu(departement(NIVEAU, R"({"niveaux": {"6e": {"max": null, "fixe": false}}})")),
                   "Enseignant « A » : \"niveaux\" › « 6e » › \"max\" doit être un texte ou un nombre (null)"},
        CasHostile{"niveaux_d_un_enseignant_en_liste", contenu(departement(NIVEAU, R"({"niveaux": ["6e"]})")),
                   "Enseignant « A » : \"niveaux\" doit être un objet (une liste)"},
        CasHostile{"souhait_vrai", contenu(departement(NIVEAU, R"({"niveau_souhait": true})")),
                   "Enseignant « A » : \"niveau_souhait\" doit être un texte ou un nombre (true)"},
        // A wish is read trimmed: it could never name this level.
        CasHostile{"nom_de_niveau_avec_espace_final", contenu(niveau_avec("nom", R"("6e ")")),
                   "Niveau « 6e  » : le nom commence ou finit par un blanc, qu'un niveau souhaité ne peut pas "
                   "désigner ; retirez-le du nom"}),
    [](const ::testing::TestParamInfo<CasHostile>& info) { return std::string(info.param.nom); });

// A missing file gets the same exit code and the same opening words as a file whose content is
// refused, so a caller can treat both as a failed load. Only those opening words are compared
// here.
TEST_F(OrvanelRecherche, FichierIntrouvable) {
    const Execution e = lancer({(dossier / "absent.json").string()});
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.sortie, "");
    EXPECT_TRUE(e.erreurs.starts_with("Erreur lors du chargement : ")) << e.erreurs;
}

// The export comes after the search, so the count is already on standard output when the writing
// fails. The exit code 1 then tells a caller that a requested file is missing although the count
// is valid.
TEST_F(OrvanelRecherche, ExportImpossibleApresLeCompte) {
    // An empty path is a path that cannot be written, not a report left out.
    for (const std::string& txt : {(dossier / "absent" / "rapport.txt").string(), std::string()}) {
        const Execution e = lancer({donnee("succes.json"), "--txt", txt});
        EXPECT_EQ(e.code, 1) << txt;
        EXPECT_EQ(e.sortie, "Nombre total de solutions : 2\n");
        EXPECT_EQ(e.erreurs, "Erreur lors de l'export : Impossible de créer le fichier « " + txt +
                                 " » : le dossier n'existe pas\n");
    }
}

// An output that would destroy the preferences file, another output or
// what is not a plain file is refused before the search: nothing on standard
// output, nothing written.
TEST_F(OrvanelRecherche, SortiesRefuseesAvantLaRecherche) {
    // The program is given a copy, because the cases below name the input itself as an output: a
    // program that let one through would overwrite the file, which must not be the shared one.
    const fs::path p = dossier / "p.json";
    fs::copy_file(donnee("succes.json"), p);
    const std::string contenu = test::lire_fichier(p);
    // A hard link is a second name for the same file. Comparing paths, even normalised ones,
    // cannot reveal it; the program has to compare the files themselves.
    fs::create_hard_link(p, dossier / "dur.json");
    ASSERT_EQ(::mkfifo((dossier / "tube").c_str(), 0600), 0);
    test::ecrire_fichier(dossier / "protege.csv", "ancien");
    fs::permissions(dossier / "protege.csv", fs::perms::owner_read);
    // The shared end of three messages, which name the input by the path given on the command line
    // and not by the other spelling used for the output.
    const std::string lu = "désigne le fichier de préférences lu (« " + p.string() +
                           " ») : le rapport le remplacerait. Choisissez un autre chemin.\n";
    const std::string aide = "Voir « orvanel-recherche --help ».\n";
    // Code 64 marks a command line that contradicts itself, followed by the pointer to the help;
    // code 1 marks an output that cannot be written, in the words of an export error.
    struct Cas {
        std::vector<std::string> options;
        int code;
        std::string erreurs;
    };
    for (const Cas& c : {
             // The first three cases reach the input by its own path, by a path with a "." in it
             // and by the hard link. In the fourth, both outputs name a file that does not exist
             // yet, so there the clash has to be found from the paths, with no file to compare.
             Cas{{"--csv", p.string()}, 64, "--csv " + lu + aide},
             Cas{{"--txt", (dossier / "." / "p.json").string()}, 64, "--txt " + lu + aide},
             Cas{{"--synthese", (dossier / "dur.json").string()}, 64, "--synthese " + lu + aide},
             Cas{{"--txt", (dossier / "r").string(), "--csv-fr", (dossier / "r").string()},
                 64,
                 "--txt et --csv-fr désignent le même fichier (« " + (dossier / "r").string() +
                     " ») : le second remplacerait le premier.\n" + aide},
             Cas{{"--csv", (dossier / "tube").string()},
                 1,
                 "Erreur lors de l'export : Impossible d'écrire le fichier « " + (dossier / "tube").string() +
                     " » : c'est un tube nommé et non un fichier ordinaire\n"},
             Cas{{"--txt", (dossier / "protege.csv").string()},
                 1,
                 "Erreur lors de l'export : Impossible d'écrire le fichier « " + (dossier / "protege.csv").string() +
                     " » : le fichier est protégé contre l'écriture ; retirez cette protection pour le remplacer, "
                     "ou enregistrez sous un autre nom\n"},
         }) {
        // The options follow the same input file in each case. The state left on disk is checked
        // after the loop, once for all the cases: a write by any of them would still show there.
        std::vector<std::string> arguments{p.string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const Execution e = lancer(arguments);
        EXPECT_EQ(e.code, c.code) << c.options[0];
        EXPECT_EQ(e.sortie, "");
        EXPECT_EQ(e.erreurs, c.erreurs);
    }
    EXPECT_EQ(test::lire_fichier(p), contenu);
    EXPECT_EQ(test::lire_fichier(dossier / "protege.csv"), "ancien");
    EXPECT_FALSE(fs::exists(dossier / "r"));
    // The pipe must still be a pipe: a program that wrote a new file and renamed it over the
    // target would have replaced it by an ordinary file.
    EXPECT_EQ(fs::status(dossier / "tube").type(), fs::file_type::fifo);
}

// A file whose one level carries an unused member of as many values as a
// file may hold, read under a memory limit its record does not fit in: the
// French message of a failed load, never an abort.
TEST_F(OrvanelRecherche, ChargementSousLimiteDeMemoire) {
#if defined(__SANITIZE_ADDRESS__)
    // ulimit -v counts the address space reserved, not the memory in use, so the sanitizer's
    // shadow memory would exceed the limit before the program did anything.
    GTEST_SKIP() << "AddressSanitizer réserve bien plus d'espace d'adressage que la limite";
#endif
    const fs::path gros = dossier / "gros.json";
    {
        // The enclosing block closes the stream, and so flushes its last bytes, before the program
        // is started on the file.
        std::ofstream f(gros, std::ios::binary);
        // As many values as a file may hold, each with its key (13 MB): a
        // record of some 150 MB.
        f << R"({"niveaux": [{"nom": "6e", "heures": 4, "groupes": 2, "max_par_enseignant": 2, "annexe": {)";
        // Eight values come before the members: the record, the list of levels, the level, its
        // four fields and the "annexe" object. Adding VALEURS_JSON_MAX - 8 members gives exactly
        // the maximum, so the limit on values does not refuse the file and memory is what runs
        // out. The keys are numbered because a repeated key is refused as well.
        for (std::size_t i = 0; i < VALEURS_JSON_MAX - 8; ++i) f << (i > 0 ? ",\"k" : "\"k") << i << "\": 0";
        f << "}}]}";
    }
    // The limit applies to the shell and to what it starts. exec then replaces that shell with the
    // program, so the status that comes back is the program's own. With &&, the program does not
    // run at all if the limit cannot be set.
    const std::string commande = "ulimit -v " + std::to_string(LIMITE_MEMOIRE_KO) + " && exec " +
                                 entre_apostrophes(ORVANEL_RECHERCHE) + " " + entre_apostrophes(gros.string()) + " > " +
                                 entre_apostrophes((dossier / "sortie").string()) + " 2> " +
                                 entre_apostrophes((dossier / "erreurs").string());
    // The whole command is quoted again for the inner shell, so the apostrophes already around the
    // paths are escaped a second time; each shell removes one layer.
    const int etat = std::system(("sh -c " + entre_apostrophes(commande)).c_str());
    // An abort would end the process by a signal. The test stops here in that case and prints what
    // was written on standard error, since there is no exit status to read.
    ASSERT_TRUE(WIFEXITED(etat)) << test::lire_fichier(dossier / "erreurs");
    EXPECT_EQ(WEXITSTATUS(etat), 2);
    EXPECT_EQ(test::lire_fichier(dossier / "sortie"), "");
    EXPECT_EQ(test::lire_fichier(dossier / "erreurs"),
              std::string("Erreur lors du chargement : ") + MESSAGE_MEMOIRE_LECTURE + "\n");
}

// Far more than 10^18 solutions: counted exactly, one shown, reports limited.
TEST_F(OrvanelRecherche, GrandDepartement) {
    const fs::path txt = dossier / "rapport.txt";
    const fs::path csv = dossier / "rapport.csv";
    // The count can be checked by hand: 60 identical groups shared freely among 25 teachers can be
    // placed in C(84, 24) ways, 641953325024894839320. That is about 35 times what an unsigned
    // 64-bit integer holds, so a total that wrapped round would show.
    const Execution e =
        lancer({donnee("grand_departement.json"), "--afficher", "1", "--txt", txt.string(), "--csv", csv.string()});
    ASSERT_EQ(e.code, 0) << e.erreurs;
    // The first solution in canonical order gives everything to the last teacher.
    std::string attendu =
        "Nombre total de solutions : 641953325024894839320\n"
        "Cité scolaire - Maths - Solution\n\nEnseignant\tN\tTotal\tNbNiv\n" +
        std::string(60, '-') + "\n";
    for (int i = 1; i <= 24; ++i) attendu += (i < 10 ? "E0" : "E") + std::to_string(i) + "\t0\t0.0h\t0\n";
    attendu += "E25\t60\t60.0h\t1\n";
    EXPECT_EQ(e.sortie, attendu);
    const std::string t = test::lire_fichier(txt);
    // The numbers of solutions left out are exact as well: the text report shows 50, which leaves
    // …839320 - 50 = …839270, and the CSV report shows 1000, which leaves …838320. A subtraction
    // made in floating point would lose these last digits.
    EXPECT_NE(t.find("\nAffichage des 50 premières solutions sur 641953325024894839320\n"), std::string::npos);
    EXPECT_TRUE(t.ends_with("\n... 641953325024894839270 autres solutions non affichées\n"));
    EXPECT_TRUE(test::lire_fichier(csv).ends_with("\r\n... 641953325024894838320 autres solutions non affichées\r\n"));
}

// A time limit of 0: the exact count is not tried, the fallback answers,
// labelled on standard output, in the reports, and why on standard error.
TEST_F(OrvanelRecherche, LimiteDeTempsNulleDonneLaReponseDeSecours) {
    const fs::path txt = dossier / "rapport.txt";
    const fs::path csv = dossier / "rapport.csv";
    const Execution e = lancer({donnee("grand_departement.json"), "--limite-temps", "0", "--afficher", "1", "--txt",
                                txt.string(), "--csv", csv.string(), "--synthese"});
    // The run gives an answer, yet ends with 1 because one of the outputs requested, the
    // synthesis, could not be produced. Without that option a fallback answer ends with 0, as
    // LimiteDeMemoire checks.
    EXPECT_EQ(e.code, 1) << "la synthèse demandée n'est pas disponible";
    // The estimate's digits depend on how many draws the 1 s margin allows (a sanitizer build makes
    // fewer): the same labelled text must reach every output.
    const std::string entete = "Nombre total de solutions : ";
    ASSERT_TRUE(e.sortie.starts_with(entete)) << e.sortie;
    // Takes the text between the heading and the end of the first line. The test does not know the
    // estimate in advance, so it checks the form of this text and then looks for the very same
    // text in both reports.
    const std::string compte = e.sortie.substr(entete.size(), e.sortie.find('\n') - entete.size());
    EXPECT_TRUE(compte.starts_with("au moins 1000, environ ")) << compte;
    EXPECT_TRUE(compte.ends_with(" solutions (± moins de 1 %)") ||
                compte.ends_with(" solutions (ordre de grandeur incertain)"))
        << compte;
    EXPECT_TRUE(e.sortie.starts_with(entete + compte + "\nCité scolaire - Maths - Solution\n")) << e.sortie;
    EXPECT_NE(e.sortie.find("\nE25\t60\t60.0h\t1\n"), std::string::npos) << "the first solution in canonical order";
    EXPECT_EQ(e.erreurs,
              "Le dénombrement exact dépasse la limite de temps de 0 s. Seules les 1000 premières solutions "
              "sont listées ; le nombre total est une estimation, pas un compte exact.\n" +
                  std::string(TEXTE_SYNTHESE_INDISPONIBLE) + "\n");
    const std::string t = test::lire_fichier(txt);
    EXPECT_NE(t.find("\nNombre total de solutions : " + compte + "\n"), std::string::npos);
    EXPECT_TRUE(t.ends_with("\n... autres solutions non affichées (nombre total : " + compte + ")\n"));
    // The count is quoted in the CSV report because its text contains a comma, "au moins 1000,
    // environ …", which would otherwise split it into two fields.
    EXPECT_NE(test::lire_fichier(csv).find("\r\nNombre total de solutions,\"" + compte + "\"\r\n"), std::string::npos);

    const Execution invalide = lancer({donnee("succes.json"), "--limite-temps", "-1"});
    EXPECT_EQ(invalide.code, 64);
    EXPECT_EQ(invalide.erreurs,
              "--limite-temps attend un nombre de secondes positif ou nul : -1\nVoir « orvanel-recherche --help ».\n");
    // The decimal comma is accepted in the number of seconds. This small department is counted
    // within 2.5 s, so the output must not carry the fallback's "au moins".
    const Execution large = lancer({donnee("succes.json"), "--limite-temps", "2,5"});
    EXPECT_EQ(large.code, 0) << large.erreurs;
    EXPECT_TRUE(large.sortie.starts_with("Nombre total de solutions : ")) << large.sortie;
    EXPECT_EQ(large.sortie.find("au moins"), std::string::npos);
}

// Anne and Basile share a capped 1re (× 1.1 on the first 10 h) and a 2nde;
// HP 18 and HSA 2 each. Two solutions: one teaches 4 groups of 1re and 3 of
// 2nde (17.5 h taught, 18.5 h weighted), the other 8 groups of 2nde (20 h):
// neither avoids half an hour of overtime.
TEST_F(OrvanelRecherche, SyntheseAvecPonderationEtHsaInevitables) {
    // The figures follow from 2.5 h a group, since 8 groups of 2nde make 20 h. Four groups of 1re
    // are 10 h, weighted 10 × 1.1 = 11 h, and three of 2nde add 7.5 h: 17.5 h taught, 18.5 h
    // weighted. Against an HP of 18 that leaves 0.5 h of overtime, and 20 h leaves 2 h, so the
    // minimum over both solutions is 0.5 h for each teacher.
    const Execution e = lancer({donnee("pondere.json"), "--afficher", "1", "--synthese"});
    ASSERT_EQ(e.code, 0) << e.erreurs;
    EXPECT_NE(e.sortie.find("Nombre total de solutions : 2\n"), std::string::npos) << e.sortie;
    EXPECT_NE(e.sortie.find("Anne\t0\t8\t20.0h (20.0h pondérées)\t1\n"), std::string::npos) << e.sortie;
    EXPECT_NE(e.sortie.find("Basile\t4\t3\t17.5h (18.5h pondérées)\t2\n"), std::string::npos) << e.sortie;
    EXPECT_NE(e.sortie.find("\t17.5h–20.0h (18.5h–20.0h pondérées)\t"), std::string::npos) << e.sortie;
    EXPECT_TRUE(
        e.sortie.ends_with("\nAnne : HSA inévitables : au moins 0.5h dans toutes les répartitions\n"
                           "Basile : HSA inévitables : au moins 0.5h dans toutes les répartitions\n"))
        << e.sortie;
}

// Alain and Bérénice-Alexandra share "5e" and "4e" in two ways; "6e" is
// forced. The table, then the same narrowed by a pin, which the reports
// show as a fixed entry.
TEST_F(OrvanelRecherche, SyntheseEtEpingles) {
    // With two solutions each one weighs 50 %. Alain has 0 groups of 5e in one and 1 in the other,
    // hence the range 0–1 with equal shares. A value shared by both solutions is shown once with a
    // padlock, as for 6e and the hours.
    const Execution e = lancer({donnee("succes.json"), "--synthese"});
    ASSERT_EQ(e.code, 0) << e.erreurs;
    EXPECT_EQ(e.sortie,
              "Nombre total de solutions : 2\n"
              "Synthèse des 2 solution(s)\n\n"
              "Enseignant\t6e\t5e\t4e\tHeures\tNbNiv\n"
              "Alain\t2 🔒\t0–1 · 0 : 50 % · 1 : 50 %\t1–2 · 1 : 50 % · 2 : 50 %\t19.0h 🔒\t"
              "2–3 · 2 : 50 % · 3 : 50 %\n"
              "Bérénice-Alexandra\t2 🔒\t1–2 · 1 : 50 % · 2 : 50 %\t0–1 · 0 : 50 % · 1 : 50 %\t19.0h 🔒\t"
              "2–3 · 2 : 50 % · 3 : 50 %\n");

    const fs::path csv = dossier / "synthese.csv";
    const fs::path txt = dossier / "rapport.txt";
    const fs::path copie = dossier / "preferences.json";
    fs::copy_file(donnee("succes.json"), copie);
    // The pin keeps the one solution where Bérénice-Alexandra has 1 group of 4e and drops the one
    // where she has none. Five solutions are requested and one is printed. Given a file name,
    // --synthese writes its table there and not on standard output.
    const Execution f = lancer({copie.string(), "--fixer", "Bérénice-Alexandra:4e=1", "--afficher", "5", "--synthese",
                                csv.string(), "--txt", txt.string()});
    ASSERT_EQ(f.code, 0) << f.erreurs;
    EXPECT_EQ(f.sortie,
              "Nombre total de solutions : 1\n"
              "Collège Jean Moulin - Histoire/Géo - Solution\n\n"
              "Enseignant\t6e\t5e\t4e\tTotal\tNbNiv\n" +
                  std::string(60, '-') +
                  "\n"
                  "Alain\t2\t1\t1\t19.0h\t3\n"
                  "Bérénice-Alexandra\t2\t1\t1\t19.0h\t3\n");
    // The file has one line per teacher, level and number of groups that occurs. After the pin a
    // single solution remains, so each share is 1 out of 1. It starts with a UTF-8 byte order mark
    // and its lines end with CR LF, both of which are compared.
    EXPECT_EQ(test::lire_fichier(csv),
              "\xEF\xBB\xBF"
              "Enseignant,Niveau,Groupes,Solutions,Part\r\n"
              "Alain,6e,2,1,1.000000\r\n"
              "Alain,5e,1,1,1.000000\r\n"
              "Alain,4e,1,1,1.000000\r\n"
              "Bérénice-Alexandra,6e,2,1,1.000000\r\n"
              "Bérénice-Alexandra,5e,1,1,1.000000\r\n"
              "Bérénice-Alexandra,4e,1,1,1.000000\r\n");
    EXPECT_FALSE(fs::exists(dossier / "synthese.csv.part"));
    // The pin is a fixed entry of the pinned request; the file is untouched.
    const std::string rapport = test::lire_fichier(txt);
    EXPECT_NE(rapport.find("Nombre total de solutions : 1\n"), std::string::npos);
    // Returns the first line that starts with debut, without its line end, or an empty string when
    // there is none. The search includes the preceding newline, so the very first line of the text
    // is never found. The two spaces in the calls pick a line where the name is followed by
    // padding, as in a table.
    const auto ligne = [](const std::string& texte, const std::string& debut) {
        const std::size_t i = texte.find("\n" + debut);
        return i == std::string::npos ? std::string() : texte.substr(i + 1, texte.find('\n', i + 1) - i - 1);
    };
    EXPECT_TRUE(ligne(rapport, "Bérénice-Alexandra  ").ends_with("=1")) << ligne(rapport, "Bérénice-Alexandra  ");
    EXPECT_EQ(test::lire_fichier(copie), test::lire_fichier(donnee("succes.json")));

    // These pins are well formed, so they are not command line errors: each clashes with the
    // loaded request or with another pin, and the exit code is 1 instead of 64. When two pins
    // disagree, the message is about the second and quotes the value set by the first.
    struct Refus {
        const char* nom;
        std::vector<std::string> epingles;
        std::string erreurs;
    };
    for (const Refus& r :
         {Refus{"enseignant_inconnu",
                {"Zoé:5e=1"},
                "Épingle « Zoé : 5e = 1 » : l'enseignant « Zoé » ne fait pas partie de la recherche\n"},
          Refus{"contre_la_saisie", {"Alain:6e=1"}, "Épingle « Alain : 6e = 1 » : la saisie fixe déjà 2 groupe(s)\n"},
          Refus{
              "deux_valeurs",
              {"Alain:5e=0", "Alain:5e=1"},
              "Épingle « Alain : 5e = 1 » : une autre épingle fixe 0 groupe(s) au même enseignant pour ce niveau\n"}}) {
        SCOPED_TRACE(r.nom);
        std::vector<std::string> arguments{donnee("succes.json"), "--synthese"};
        // Each pin needs its own --fixer. This option may be repeated, unlike --afficher, which
        // LigneDeCommande expects to be refused the second time.
        for (const std::string& p : r.epingles) arguments.insert(arguments.end(), {"--fixer", p});
        const Execution x = lancer(arguments);
        EXPECT_EQ(x.code, 1);
        EXPECT_EQ(x.sortie, "");
        EXPECT_EQ(x.erreurs, r.erreurs);
    }
}

#ifdef PDFTOTEXT
// The proposal of the shipped department: one page whose text holds the
// count, every level, and every teacher with the groups of the chosen
// solution as --afficher prints them.
TEST_F(OrvanelRecherche, PropositionPdfDuDepartementLivre) {
    // The expected total, levels and counts are all taken from the standard output of the same
    // run, so the shipped preferences can change without touching this test, as long as they still
    // have at least two solutions.
    const fs::path pdf = dossier / "proposition.pdf";
    const Execution e = lancer({(fs::path(ORVANEL_DONNEES_DIR) / "preferences_defaut.json").string(), "--afficher", "2",
                                "--pdf", pdf.string(), "--solution", "2"});
    ASSERT_EQ(e.code, 0) << e.erreurs;
    ASSERT_TRUE(test::lire_fichier(pdf).starts_with("%PDF-"));

    std::smatch m;
    // The match refers to characters inside e.sortie, which must therefore outlive m; the total is
    // copied into a string of its own just after.
    ASSERT_TRUE(std::regex_search(e.sortie, m, std::regex("Nombre total de solutions : (\\d+)\n")));
    const std::string total = m[1];
    // The second block of --afficher: "Nom\tg1\tg2...\tTotal\tNbNiv" per teacher.
    const std::string deuxieme = e.sortie.substr(e.sortie.rfind("Enseignant\t"));
    std::istringstream lignes(deuxieme);
    std::string ligne;
    std::getline(lignes, ligne);
    std::vector<std::string> niveaux;
    {
        std::istringstream entete(ligne);
        std::string c;
        // Drops the "Enseignant" cell, so that the cells read next are the levels, followed by the
        // two summary columns.
        std::getline(entete, c, '\t');
        while (std::getline(entete, c, '\t')) niveaux.push_back(c);
        // Removes the last two cells, Total and NbNiv. With the heading "Enseignant, 6e, 5e, 4e,
        // Total, NbNiv", five cells are read after the first and three levels remain.
        niveaux.resize(niveaux.size() - 2);
    }
    ASSERT_FALSE(niveaux.empty());
    std::getline(lignes, ligne);  // dashes

    const int etat = std::system(
        ("pdftotext -layout " + entre_apostrophes(pdf.string()) + " " + entre_apostrophes((dossier / "texte").string()))
            .c_str());
    ASSERT_EQ(etat, 0);
    const std::string texte = test::lire_fichier(dossier / "texte");
    // pdftotext ends each page with a form feed, so counting these characters counts the pages.
    EXPECT_EQ(std::count(texte.begin(), texte.end(), '\f'), 1) << "une seule page";
    EXPECT_NE(texte.find(total + " répartition(s) admissible(s)"), std::string::npos) << texte;
    EXPECT_NE(texte.find("Solution 2 sur " + total), std::string::npos) << texte;
    const std::string entete_tableau = std::accumulate(niveaux.begin(), niveaux.end(), std::string("Enseignant"),
                                                       [](std::string a, const std::string& n) { return a + " " + n; });
    // The -layout option reproduces the columns with runs of spaces whose length depends on the
    // page. Each run is reduced to one space before comparing, so the test checks the order of the
    // cells and not their positions.
    EXPECT_NE(std::regex_replace(texte, std::regex(" +"), " ").find(entete_tableau + " Heures"), std::string::npos)
        << texte;
    int enseignants = 0;
    // The table ends at an empty line or at the end of the output, whichever comes first.
    while (std::getline(lignes, ligne) && !ligne.empty()) {
        std::vector<std::string> cellules;
        std::istringstream c(ligne);
        for (std::string x; std::getline(c, x, '\t');) cellules.push_back(x);
        // Three cells come on top of the levels: the name in front, the total and the number of
        // levels behind. The check also keeps the indices used below within the row.
        ASSERT_EQ(cellules.size(), niveaux.size() + 3) << ligne;
        // The table's row: the name, then the groups level by level.
        std::string attendu = cellules[0];
        for (std::size_t n = 0; n < niveaux.size(); ++n) attendu += " " + cellules[n + 1];
        // The newline in front anchors the name at the start of a line, and the space behind stops
        // a last count of 1 from matching a 12.
        EXPECT_NE(std::regex_replace(texte, std::regex(" +"), " ").find("\n" + attendu + " "), std::string::npos)
            << attendu << "\n"
            << texte;
        // Its sentence of the choices every solution shares.
        EXPECT_NE(texte.find("\n" + cellules[0] + " : "), std::string::npos) << cellules[0];
        ++enseignants;
    }
    // Without this check, an empty table would go through the loop zero times and the test would
    // pass without having compared a single row.
    EXPECT_GT(enseignants, 1);
}

// That solution 3 is missing is known only after counting two, so this ends with 1. The other two
// runs are wrong as written, whatever the file holds: --solution without --pdf, and a number below
// 1. They end with 64 and the pointer to the help.
TEST_F(OrvanelRecherche, PropositionDUneSolutionAbsente) {
    const fs::path pdf = dossier / "proposition.pdf";
    const Execution e = lancer({donnee("succes.json"), "--pdf", pdf.string(), "--solution", "3"});
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.erreurs, "Pas de solution 3 : la proposition n'est pas écrite.\n");
    EXPECT_FALSE(fs::exists(pdf));
    const Execution sans_pdf = lancer({donnee("succes.json"), "--solution", "1"});
    EXPECT_EQ(sans_pdf.code, 64);
    EXPECT_EQ(sans_pdf.erreurs, "--solution ne sert qu'avec --pdf.\nVoir « orvanel-recherche --help ».\n");
    const Execution zero = lancer({donnee("succes.json"), "--pdf", pdf.string(), "--solution", "0"});
    EXPECT_EQ(zero.code, 64);
    EXPECT_EQ(zero.erreurs,
              "--solution attend un numéro de solution à partir de 1 : 0\nVoir « orvanel-recherche --help ».\n");
}
#endif

TEST_F(OrvanelRecherche, LigneDeCommande) {
    const Execution aide = lancer({"--help"});
    EXPECT_EQ(aide.code, 0);
    EXPECT_NE(aide.sortie.find("Utilisation : orvanel-recherche"), std::string::npos) << aide.sortie;
    // Looks for fragments only, so the help may be reworded freely; a new option should be added
    // to this list as well, for nothing else here notices that its help is missing.
    for (const char* option : {"FICHIER", "--txt CHEMIN", "--csv CHEMIN", "--csv-fr CHEMIN", "--pdf SORTIE.pdf",
                               "--solution N", "--afficher N", "--sans-diagnostic", "--fixer \"NOM:NIVEAU=K\"",
                               "--synthese [FICHIER.csv]", "--limite-temps SECONDES", "--memoire TAILLE",
                               "--meilleures N", "--equite", "--criteres", "Ctrl-C", "Codes de sortie"})
        EXPECT_NE(aide.sortie.find(option), std::string::npos) << option;
    const Execution version = lancer({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.sortie, std::string("orvanel-recherche ") + VERSION + "\n");

    struct Cas {
        std::vector<std::string> arguments;
        std::string erreurs;
    };
    // Each row has a single mistake, and the message is compared whole, including the rejected
    // text as it was typed. A value that starts with a dash, such as -1 or -5M, must be read as
    // the option's value and refused as such, not taken for another option. The end shared by the
    // messages is added in the loop.
    for (const Cas& c :
         {Cas{{}, "Argument manquant : le fichier de préférences.\n"},
          Cas{{donnee("succes.json"), "--afficher", "-1"}, "--afficher attend un nombre entier positif ou nul : -1\n"},
          Cas{{donnee("succes.json"), "--afficher", "deux"},
              "--afficher attend un nombre entier positif ou nul : deux\n"},
          Cas{{donnee("succes.json"), "--afficher", ""}, "--afficher attend un nombre entier positif ou nul : \n"},
          Cas{{donnee("succes.json"), "--afficher", "1", "--afficher", "2"},
              "Option donnée plusieurs fois : --afficher.\n"},
          Cas{{donnee("succes.json"), "--csv"}, "Valeur manquante après une option.\n"},
          Cas{{donnee("succes.json"), "--fixer", "Alain:5e"},
              "--fixer attend « NOM:NIVEAU=K » avec K entier positif ou nul : Alain:5e\n"},
          Cas{{donnee("succes.json"), "--fixer", "Alain=1"},
              "--fixer attend « NOM:NIVEAU=K » avec K entier positif ou nul : Alain=1\n"},
          Cas{{donnee("succes.json"), "--fixer", "Alain:5e=-1"},
              "--fixer attend « NOM:NIVEAU=K » avec K entier positif ou nul : Alain:5e=-1\n"},
          Cas{{donnee("succes.json"), "--memoire", "0"},
              "--memoire attend une taille positive, en Mo ou suivie de k, M ou G : 0\n"},
          Cas{{donnee("succes.json"), "--memoire", "2 To"},
              "--memoire attend une taille positive, en Mo ou suivie de k, M ou G : 2 To\n"},
          Cas{{donnee("succes.json"), "--memoire", "-5M"},
              "--memoire attend une taille positive, en Mo ou suivie de k, M ou G : -5M\n"},
          Cas{{donnee("succes.json"), "autre.json"}, "Argument inattendu : autre.json\n"},
          Cas{{donnee("succes.json"), "--sans-diagnostic=oui"},
              "--sans-diagnostic ne prend pas de valeur ; on l'écrit seule pour l'activer (reçu : « oui »).\n"}}) {
        const Execution e = lancer(c.arguments);
        EXPECT_EQ(e.code, 64);
        EXPECT_EQ(e.sortie, "");
        EXPECT_EQ(e.erreurs, c.erreurs + "Voir « orvanel-recherche --help ».\n");
    }
}

// Beyond the exact count (a time limit of 0), --meilleures gives the
// solver's best allocation with its distance to the optimum: 60 groups of
// 1 h over 25 teachers without service, best spread evenly (10 take 3, 15
// take 2: 10 × 6² + 15 × 4² half-hours squared) or all to one teacher. With
// every teacher wishing the level and the least served first, the least
// served gets at most 2 groups (60 < 25 × 3), so every teacher teaches:
// spread evenly again, whatever the levels' weight.
TEST_F(OrvanelRecherche, MeilleureTrouveeAuDelaDuDenombrement) {
    struct Cas {
        std::vector<std::string> criteres;
        // Chooses the input: the shared file, or the copy written below in which the teachers wish
        // the level.
        bool voeux;
        std::string ligne;
        std::vector<std::pair<std::string, std::size_t>> lignes;  // a teacher's line's end, how many
    };
    const std::string secours =
        "Le dénombrement exact dépasse la limite de temps de 0 s. Seules les 1000 premières "
        "solutions sont listées ; le nombre total est une estimation, pas un compte exact.\n";
    nlohmann::ordered_json voeux = nlohmann::ordered_json::parse(test::lire_fichier(donnee("grand_departement.json")));
    for (const auto& [nom, fiche] : voeux["enseignants"].items()) voeux["voeux"][nom] = {{"N", "souhaité"}};
    test::ecrire_fichier(dossier / "voeux.json", voeux.dump());
    // One entry per kind of line: its end, then the number of teachers who must have it. Here ten
    // teachers with 3 groups and fifteen with 2 make 30 + 30 = 60 groups and 25 lines. In
    // half-hours that is 10 × 36 + 15 × 16 = 600, the penalty in the first case.
    const std::vector<std::pair<std::string, std::size_t>> egales{{"\t3\t3.0h\t1\n", 10}, {"\t2\t2.0h\t1\n", 15}};
    for (const Cas& c : {
             // With a weight of 1 on the levels, the score loses one point for each level a
             // teacher teaches. One teacher who takes the 60 groups costs 1, while 25 teachers who
             // each take the level cost 25. The second and third cases differ only by the wishes,
             // which make the least served teacher count first.
             Cas{{"--criteres", "hsa=1"}, false, "Meilleure trouvée : score -600 (optimale)", egales},
             Cas{{"--criteres", "niveaux=1", "--equite"},
                 false,
                 "Meilleure trouvée : score -1, moins bien servi : 0 (optimale)",
                 {{"\t60\t60.0h\t1\n", 1}, {"\t0\t0.0h\t0\n", 24}}},
             Cas{{"--criteres", "niveaux=1", "--equite"},
                 true,
                 "Meilleure trouvée : score -25, moins bien servi : 2 (optimale)",
                 egales},
         }) {
        SCOPED_TRACE(c.ligne);
        std::vector<std::string> arguments{
            c.voeux ? (dossier / "voeux.json").string() : donnee("grand_departement.json"),
            "--limite-temps",
            "0",
            "--afficher",
            "0",
            "--meilleures",
            "1"};
        arguments.insert(arguments.end(), c.criteres.begin(), c.criteres.end());
        const Execution e = lancer(arguments);
        EXPECT_EQ(e.code, 0) << e.erreurs;
        EXPECT_EQ(e.erreurs, secours);
        // The first line holds an estimate that varies from run to run, so it is checked by its
        // opening words and the comparison below starts at the second line.
        const std::size_t debut = e.sortie.find('\n') + 1;
        EXPECT_TRUE(e.sortie.starts_with("Nombre total de solutions : au moins 1000, environ ")) << e.sortie;
        // The teachers' lines are copied from the actual output into the expected text: this
        // comparison checks the score, the heading and that the table follows at once. Which
        // teachers get the larger share is not fixed, so the lines themselves are checked by
        // counting below.
        EXPECT_EQ(e.sortie.substr(debut), c.ligne +
                                              "\nCité scolaire - Maths - Solution\n\nEnseignant\tN\tTotal\tNbNiv\n" +
                                              std::string(60, '-') + "\n" + e.sortie.substr(e.sortie.find("E01\t")));
        std::size_t enseignants = 0;
        for (const auto& [fin, nombre] : c.lignes) {
            std::size_t vues = 0;
            // Each ending starts with the tab that follows the name and runs to the end of the
            // line, so it covers every cell after the name; a line with 13 groups cannot be
            // counted as one with 3.
            for (std::size_t i = e.sortie.find(fin); i != std::string::npos; i = e.sortie.find(fin, i + 1)) ++vues;
            EXPECT_EQ(vues, nombre) << fin;
            enseignants += vues;
        }
        // The kinds of line together must cover the 25 teachers, so a line of a kind that was not
        // expected makes the total fall short.
        EXPECT_EQ(enseignants, 25u) << e.sortie;
    }
}

// The file's wishes and weights rank the two solutions; the options
// override them; their errors are refused before the search.
TEST_F(OrvanelRecherche, MeilleuresSolutions) {
    // The ranking first gives the number of solutions for each score, then the best one in detail
    // with the wishes it meets or misses. The best here is the second solution in canonical order,
    // so the display follows the score and not the order of the count.
    const Execution e = lancer({donnee("voeux.json"), "--meilleures", "1"});
    EXPECT_EQ(e.code, 0) << e.erreurs;
    EXPECT_EQ(e.sortie,
              "Nombre total de solutions : 2\n"
              "Meilleur score -4 : 1 répartition sur 2\n"
              "Score -4 : 1 répartition\n"
              "Score -8 : 1 répartition\n"
              "\n"
              "Répartition n°1 — score -4\n"
              "Collège Jean Moulin - Histoire/Géo - Solution\n"
              "\n"
              "Enseignant\t6e\t5e\t4e\tTotal\tNbNiv\n"
              "------------------------------------------------------------\n"
              "Alain\t2\t1\t1\t19.0h\t3\n"
              "Bérénice-Alexandra\t2\t1\t1\t19.0h\t3\n"
              "Vœux :\n"
              "Alain : ✔ 5e, ✗ 4e\n"
              "Bérénice-Alexandra : ✔ 4e\n");

    // Levels weigh more than wishes: the order turns over.
    const Execution niveaux = lancer({donnee("voeux.json"), "--meilleures", "0", "--criteres", "niveaux=5,voeux=1"});
    EXPECT_EQ(niveaux.code, 0) << niveaux.erreurs;
    EXPECT_NE(niveaux.sortie.find("Meilleur score -22 : 1 répartition sur 2\nScore -22 : 1 répartition\n"
                                  "Score -29 : 1 répartition\n"),
              std::string::npos)
        << niveaux.sortie;
    const Execution equite = lancer({donnee("voeux.json"), "--meilleures", "0", "--equite", "--criteres", "niveaux=0"});
    EXPECT_NE(equite.sortie.find("Meilleur score 2 (moins bien servi : 0) : 1 répartition sur 2\n"), std::string::npos)
        << equite.sortie;

    struct Cas {
        std::vector<std::string> arguments;
        std::string erreurs;
    };
    // The reminder of the expected form, which ends the four messages about the content of
    // --criteres. The last two rows are about the way the options are combined and do not carry
    // it. The very last one can be decided only after reading the file, since the weights may come
    // from there, yet it still ends with 64.
    const std::string forme = " (forme attendue : voeux=2,hsa=1,niveaux=1,continuite=0)\n";
    for (const Cas& c : {
             Cas{{donnee("voeux.json"), "--meilleures", "x"},
                 "--meilleures attend un nombre entier positif ou nul : x\n"},
             Cas{{donnee("voeux.json"), "--meilleures", "2", "--criteres", "voeux=6"},
                 "--criteres : le poids de « voeux » doit être un entier de 0 à 5" + forme},
             Cas{{donnee("voeux.json"), "--meilleures", "2", "--criteres", "heures=1"},
                 "--criteres : critère inconnu « heures »" + forme},
             Cas{{donnee("voeux.json"), "--meilleures", "2", "--criteres", "hsa=1,hsa=2"},
                 "--criteres : critère « hsa » donné deux fois" + forme},
             Cas{{donnee("voeux.json"), "--meilleures", "2", "--criteres", "hsa"},
                 "--criteres : « hsa » n'a pas la forme nom=poids" + forme},
             Cas{{donnee("voeux.json"), "--equite"}, "--criteres et --equite ne servent qu'avec --meilleures.\n"},
             Cas{{donnee("succes.json"), "--meilleures", "2"},
                 "--meilleures demande au moins un critère de poids non nul (dans le fichier ou par --criteres) ou "
                 "--equite.\n"},
         }) {
        const Execution r = lancer(c.arguments);
        EXPECT_EQ(r.code, 64) << c.erreurs;
        EXPECT_EQ(r.sortie, "");
        EXPECT_EQ(r.erreurs, c.erreurs + "Voir « orvanel-recherche --help ».\n");
    }
}

// Past the count's reach and the walk's: 64 ko stop the count at once and
// leave the walk room for about a hundred dead ends, while Aline, first in
// canonical order, starts with the even counts of X that no other teacher can
// make odd. The solver answers with some of its 20 solutions (fewer when a
// slow machine leaves it less time), each one the engine checked and labelled
// as found, not as the first ones, on every output.
TEST_F(OrvanelRecherche, HorsDePorteeLeSolveurDonneDesSolutions) {
    const fs::path txt = dossier / "rapport.txt";
    const fs::path csv = dossier / "rapport.csv";
    // Only one solution is displayed, while the reports list all those found, so the two reports
    // are what show how many there are.
    const Execution e = lancer({donnee("hors_de_portee.json"), "--memoire", "64k", "--afficher", "1", "--txt",
                                txt.string(), "--csv", csv.string()});
    ASSERT_EQ(e.code, 0) << e.erreurs;
    const std::string entete = "Nombre total de solutions : ";
    ASSERT_TRUE(e.sortie.starts_with(entete + "au moins ")) << e.sortie;
    const std::string compte = e.sortie.substr(entete.size(), e.sortie.find('\n') - entete.size());
    // Reading the number stops at the comma that follows it, so "au moins 20, environ …" gives 20.
    // The expected sentences are built from this number, because the time available decides how
    // many solutions the solver finds.
    const int n = std::stoi(compte.substr(std::string("au moins ").size()));
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 20) << "plus que le solveur n'en cherche : " << compte;
    EXPECT_NE(compte.find(", environ "), std::string::npos) << compte;
    // Every solution gives Aline an odd count of X.
    EXPECT_TRUE(e.sortie.find("\nAline\t1\t") != std::string::npos ||
                e.sortie.find("\nAline\t3\t") != std::string::npos)
        << e.sortie;
    // With a single solution the whole sentence changes to the singular, so both wordings are
    // needed for the test to hold on a slow machine.
    const std::string listees =
        n == 1 ? "La solution listée est la seule trouvée, pas forcément la première"
               : "Les " + std::to_string(n) + " solutions listées sont celles trouvées, pas forcément les premières";
    EXPECT_EQ(e.erreurs,
              "La recherche demande plus de mémoire que la limite de 64 ko : la table des couches du dénombrement "
              "dépasse la limite. Fixez des maxima ou des niveaux pour réduire le nombre de répartitions possibles. " +
                  listees + " en ordre canonique ; le nombre total est une estimation, pas un compte exact.\n");
    const std::string affichage =
        n == 1 ? "Affichage de la solution trouvée, pas forcément la première"
               : "Affichage des " + std::to_string(n) + " solutions trouvées, pas forcément les premières";
    const std::string cadre = affichage + " en ordre canonique (nombre total : " + compte + ")";
    const std::string t = test::lire_fichier(txt);
    // The count, the label and the first solution must follow one another in the report. As n is
    // at most 20, below the 50 solutions a text report shows, the solution numbered n must be
    // there too.
    EXPECT_NE(t.find("\nNombre total de solutions : " + compte + "\n\n" + cadre + "\n\n--- Solution 1 ---\n"),
              std::string::npos)
        << t;
    // This wording is kept for the first solutions in canonical order, which the solver does not
    // claim to give.
    EXPECT_EQ(t.find("premières solutions"), std::string::npos);
    EXPECT_NE(t.find("--- Solution " + std::to_string(n) + " ---"), std::string::npos);
    EXPECT_TRUE(t.ends_with("\n... autres solutions non affichées (nombre total : " + compte + ")\n"));
    const std::string c = test::lire_fichier(csv);
    // The label contains commas, hence the quotes around it in the CSV report.
    EXPECT_NE(c.find("\r\n\"" + cadre + "\"\r\n"), std::string::npos) << c;
}

// Past the canonical count's memory, within the count in the order chosen
// for it: each teacher takes its own level and a little of the next, and
// the teachers of each level are interleaved in canonical order. The answer
// carries that exact count and lists the first solutions in canonical
// order: the reports are those of the exact search but for the label.
TEST_F(OrvanelRecherche, HorsDePorteeLeCompteDansUnAutreOrdreEstExact) {
    // Holds both runs by their --memoire value; the empty key is the run with the default budget,
    // the reference for the other. Its reports are simply named ".txt" and ".csv", next to
    // "3M.txt" and "3M.csv".
    std::map<std::string, Execution> executions;
    for (const std::string memoire : {"", "3M"}) {
        std::vector<std::string> arguments{donnee("ordre_a_choisir.json"),
                                           "--afficher",
                                           "2",
                                           "--txt",
                                           (dossier / (memoire + ".txt")).string(),
                                           "--csv",
                                           (dossier / (memoire + ".csv")).string()};
        if (!memoire.empty()) arguments.insert(arguments.end(), {"--memoire", memoire});
        executions[memoire] = lancer(arguments);
        ASSERT_EQ(executions[memoire].code, 0) << executions[memoire].erreurs;
    }
    const Execution& exacte = executions[""];
    const Execution& e = executions["3M"];
    EXPECT_EQ(exacte.erreurs, "");
    const std::string entete = "Nombre total de solutions : ";
    ASSERT_TRUE(exacte.sortie.starts_with(entete)) << exacte.sortie;
    const std::string total = exacte.sortie.substr(entete.size(), exacte.sortie.find('\n') - entete.size());
    // At least five digits means at least 10000 solutions, more than the 1000 listed: the reports
    // really are cut short, which is the case to compare.
    ASSERT_GT(total.size(), 4u);
    // The expected output is the reference with the label inserted after the total, so the
    // solutions displayed must be the same and in the same order.
    EXPECT_EQ(e.sortie, entete + total + " (compte exact)" + exacte.sortie.substr(entete.size() + total.size()));
    EXPECT_EQ(e.erreurs,
              "La recherche demande plus de mémoire que la limite de 3 Mo : la table des couches du dénombrement "
              "dépasse la limite. Fixez des maxima ou des niveaux pour réduire le nombre de répartitions possibles. "
              "Seules les 1000 premières solutions sont listées ; le nombre total est un compte exact, fait dans un "
              "autre ordre des enseignants, qui ne permet pas de parcourir les autres solutions.\n");
    // Changes the first occurrence only, in its own copy of the text. A missing passage fails the
    // test at once with the text that was looked for, which says more than the comparison of two
    // long reports that comes after.
    auto remplacer = [](std::string texte, const std::string& avant, const std::string& apres) {
        const std::size_t i = texte.find(avant);
        EXPECT_NE(i, std::string::npos) << avant;
        return i == std::string::npos ? texte : texte.replace(i, avant.size(), apres);
    };
    std::string txt = date_masquee(test::lire_fichier(dossier / ".txt"));
    // The line ends on both sides limit the match to the line that holds the total alone; the
    // mention in "premières solutions sur …" is changed by the next call.
    txt = remplacer(txt, "\n" + entete + total + "\n", "\n" + entete + total + " (compte exact)\n");
    txt = remplacer(txt, " premières solutions sur " + total + "\n",
                    " premières solutions sur " + total + " (compte exact)\n");
    EXPECT_EQ(date_masquee(test::lire_fichier(dossier / "3M.txt")), txt);
    std::string csv = date_masquee(test::lire_fichier(dossier / ".csv"));
    // This label contains no comma, so the CSV field stays without quotes, unlike the estimate in
    // LimiteDeTempsNulleDonneLaReponseDeSecours.
    csv = remplacer(csv, "Nombre total de solutions," + total + "\r\n",
                    "Nombre total de solutions," + total + " (compte exact)\r\n");
    csv = remplacer(csv, "Affichage des 1000 premières solutions sur " + total + "\r\n",
                    "Affichage des 1000 premières solutions sur " + total + " (compte exact)\r\n");
    EXPECT_EQ(date_masquee(test::lire_fichier(dossier / "3M.csv")), csv);
}

// A budget too small for the tables: a French message and no report; the
// same search within the default budget, and within one given in Go, counts.
TEST_F(OrvanelRecherche, LimiteDeMemoire) {
    const fs::path txt = dossier / "rapport.txt";
    // At 64 ko this department ends as an error, with nothing on standard output, whereas the run
    // at 4 Mo further down gets the fallback and exit code 0. The budget alone does not decide
    // between the two: what matters is the phase in which it runs out.
    const Execution e = lancer({donnee("grand_departement.json"), "--memoire", "64k", "--txt", txt.string()});
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.sortie, "");
    EXPECT_TRUE(e.erreurs.starts_with(
        "Erreur lors de la recherche : La recherche demande plus de mémoire que la limite de 64 ko : "))
        << e.erreurs;
    // The name of the C++ exception must not reach the user, even behind the French sentence.
    EXPECT_EQ(e.erreurs.find("bad_alloc"), std::string::npos);
    EXPECT_FALSE(fs::exists(txt));
    // Past the teachers' allocations, at the counting tables: the exact count
    // stops and the answer is the labelled fallback.
    const Execution couches = lancer({donnee("long_a_compter.json"), "--memoire", "4M"});
    EXPECT_EQ(couches.code, 0) << couches.erreurs;
    EXPECT_TRUE(couches.sortie.starts_with("Nombre total de solutions : au moins 1000, environ ")) << couches.sortie;
    EXPECT_TRUE(couches.erreurs.starts_with(
        "La recherche demande plus de mémoire que la limite de 4 Mo : la table des couches du dénombrement "
        "dépasse la limite."))
        << couches.erreurs;
    EXPECT_NE(couches.erreurs.find("le nombre total est une estimation, pas un compte exact."), std::string::npos);
    // The first run has no option and uses the default budget, the second gives 1G. The same exact
    // total shows that the refusal above came from the budget and not from the department.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--memoire", "1G"}}) {
        std::vector<std::string> arguments{donnee("grand_departement.json")};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const Execution ok = lancer(arguments);
        EXPECT_EQ(ok.code, 0) << ok.erreurs;
        EXPECT_EQ(ok.sortie, "Nombre total de solutions : 641953325024894839320\n");
    }
}

// Ctrl-C during a long count: the process stops at once, says so in French,
// writes no report and exits with 130.
TEST_F(OrvanelRecherche, CtrlCArreteLaRecherche) {
    const fs::path txt = dossier / "rapport.txt";
    const std::string sortie = (dossier / "sortie").string(), erreurs = (dossier / "erreurs").string();
    const std::string fichier = donnee("long_a_compter.json");
    // The program is started directly, not through the shell, so that pid is its own number and
    // the signal reaches it. std::system would not give that number, and it ignores SIGINT in the
    // caller while it waits.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // In the child, the two streams are redirected before the program replaces it. The codes
        // 98 and 99 tell a failed start from an answer of the program. _exit leaves without
        // running the exit handlers or flushing the buffers inherited from the test process.
        if (!std::freopen(sortie.c_str(), "w", stdout) || !std::freopen(erreurs.c_str(), "w", stderr)) _exit(99);
        execl(ORVANEL_RECHERCHE, ORVANEL_RECHERCHE, fichier.c_str(), "--txt", txt.c_str(), nullptr);
        _exit(98);
    }
    // Leaves the program time to load the file and begin counting. A signal that arrived before it
    // handles Ctrl-C would kill it, and the check on WIFEXITED below would say so.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    kill(pid, SIGINT);
    int etat = 0;
    waitpid(pid, &etat, 0);
    ASSERT_TRUE(WIFEXITED(etat)) << "arrêté par le signal " << WTERMSIG(etat);
    // 130 is 128 + 2, the number of SIGINT, the status shells report for a command stopped by
    // Ctrl-C. Here the program returns it itself, after a normal exit.
    EXPECT_EQ(WEXITSTATUS(etat), 130);
    EXPECT_EQ(test::lire_fichier(dossier / "sortie"), "");
    EXPECT_EQ(test::lire_fichier(dossier / "erreurs"), "Recherche interrompue (Ctrl-C).\n");
    EXPECT_FALSE(fs::exists(txt));
}

// Ctrl-C while a file near the 16 MB size limit loads (960,000 values, below
// the limit on values, with texts of escaped accents that are slow to read,
// besides a two-teacher department): the load stops, says so in French,
// writes no report and exits with 130. A load that never looks at the
// cancellation would go on to a search and exit 0.
TEST_F(OrvanelRecherche, CtrlCArreteLeChargement) {
    // The department is complete and balanced: 2 groups of 4 h for two teachers of 4 h each.
    // Nothing in it stops a load that ignores the signal, so such a load would reach the search
    // and the exit code would reveal it.
    std::string texte = R"({"niveaux": [{"nom": "6e", "heures": 4, "groupes": 2, "max_par_enseignant": 3}],
        "enseignants_liste": ["A", "B"], "enseignants": {"A": {"hp": "4", "hsa": "0"}, "B": {"hp": "4", "hsa": "0"}},
        "nb_niveaux_max_global": 3, "extra": [)";
    // The six values of an item are the object, the number a, the list b with its two numbers, and
    // the text c. 160000 items make 960000, and the assertion below fails to compile if the limit
    // is ever lowered to that number.
    constexpr int OBJETS = 160000;  // 6 values each
    static_assert(std::size_t{6} * OBJETS < VALEURS_JSON_MAX);
    for (int i = 0; i < OBJETS; ++i)
        texte += (i > 0 ? ",{\"a\":" : "{\"a\":") + std::to_string(i) +
                 R"(,"b":[1,2],"c":"\u00e9t\u00e9 \u00e9t\u00e9 \u00e9t\u00e9 \u00e9t\u00e9 \u00e9t\u00e9 "})";
    texte += "]}";
    // An item takes about 100 bytes, 70 of them in the accented text, so the file comes to some
    // 16.0 million bytes, just below 16 × 2^20 = 16777216. Above that, it would be refused for its
    // size before there was anything to interrupt.
    ASSERT_LT(texte.size(), std::size_t{16} << 20);
    const fs::path fichier = dossier / "gros.json", txt = dossier / "rapport.txt";
    test::ecrire_fichier(fichier, texte);
    const std::string sortie = (dossier / "sortie").string(), erreurs = (dossier / "erreurs").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!std::freopen(sortie.c_str(), "w", stdout) || !std::freopen(erreurs.c_str(), "w", stderr)) _exit(99);
        execl(ORVANEL_RECHERCHE, ORVANEL_RECHERCHE, fichier.c_str(), "--txt", txt.c_str(), nullptr);
        _exit(98);
    }
    // Shorter than the wait in the search test, because the signal must arrive while the file is
    // still being read. The message compared below is the one for the loading, so a signal that
    // came during the search would fail the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    kill(pid, SIGINT);
    int etat = 0;
    waitpid(pid, &etat, 0);
    ASSERT_TRUE(WIFEXITED(etat)) << "arrêté par le signal " << WTERMSIG(etat);
    EXPECT_EQ(WEXITSTATUS(etat), 130);
    EXPECT_EQ(test::lire_fichier(dossier / "sortie"), "");
    EXPECT_EQ(test::lire_fichier(dossier / "erreurs"),
              "Chargement interrompu (Ctrl-C) : rien n'a été cherché ni écrit.\n");
    EXPECT_FALSE(fs::exists(txt));
}

// Departments far beyond any real one, each searched with a limit of 1 s:
// refused at load when beyond the load limits, naming the limit, else a
// count, the labelled fallback, or a French reason that the time limit
// stopped a phase; no report on a refusal. A case that runs 60 s has a
// phase that never looks at the clock. orvanel-bench times them.
TEST_F(OrvanelRecherche, DepartementsHostilesDansLaLimiteDeTemps) {
    using A = test::DepartementHostile::Attendu;
    // What the cases that must complete count.
    const std::map<std::string, std::string> comptes = {
        {"nom_de_dix_ko", "Nombre total de solutions : 642\n"},
        {"enseignants_au_maximum_sans_groupe", "Nombre total de solutions : 1\n"},
        {"quatre_vingts_niveaux", "Nombre total de solutions : 0\n"},
    };
    // The departments run one after the other in the same directory. Input and report are named
    // after the department, so a report left by one cannot be taken for that of another; the two
    // captured streams are overwritten each time.
    for (const test::DepartementHostile& d : test::departements_hostiles()) {
        SCOPED_TRACE(d.nom + " : " + d.description);
        const fs::path fichier = dossier / (d.nom + ".json");
        const fs::path txt = dossier / (d.nom + ".txt");
        test::ecrire_fichier(fichier, d.json);
        const std::string sortie = (dossier / "sortie").string(), erreurs = (dossier / "erreurs").string();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (!std::freopen(sortie.c_str(), "w", stdout) || !std::freopen(erreurs.c_str(), "w", stderr)) _exit(99);
            execl(ORVANEL_RECHERCHE, ORVANEL_RECHERCHE, fichier.c_str(), "--limite-temps", "1", "--txt", txt.c_str(),
                  nullptr);
            _exit(98);
        }
        int etat = 0;
        // Sixty times the limit given to the program, which leaves room for a slow machine or a
        // sanitizer build while still ending a run that has no end.
        const auto garde = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // With WNOHANG, waitpid returns 0 as long as the child runs, and its number once it has
        // ended, with etat filled in. The status can be collected only once, so the loop stops at
        // that moment.
        while (waitpid(pid, &etat, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > garde) {
                // After the kill, the blocking wait collects the child, so no zombie is left, and
                // fills etat with the signal. The assertion on WIFEXITED then ends the whole test,
                // and the departments that follow are not tried.
                kill(pid, SIGKILL);
                waitpid(pid, &etat, 0);
                ADD_FAILURE() << "toujours en cours après 60 s";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(WIFEXITED(etat)) << "arrêté par le signal " << WTERMSIG(etat);
        const int code = WEXITSTATUS(etat);
        const std::string out = test::lire_fichier(sortie), err = test::lire_fichier(erreurs);
        // A refusal must come from a limit of the loader, which its message names, and not from
        // some other loading error that would also end with 2.
        if (d.attendu == A::refus_au_chargement) {
            EXPECT_EQ(code, 2) << err;
            EXPECT_EQ(out, "");
            EXPECT_TRUE(err.starts_with("Erreur lors du chargement : ")) << err;
            EXPECT_NE(err.find(" : la limite est de "), std::string::npos) << err;
            EXPECT_FALSE(fs::exists(txt));
            continue;
        }
        // For these names a fallback or a stop by the clock is not enough: the exact count must
        // appear alone on standard output, within the limit of 1 s.
        if (const auto compte = comptes.find(d.nom); compte != comptes.end()) {
            EXPECT_EQ(code, 0) << err;
            EXPECT_EQ(out, compte->second);
            EXPECT_TRUE(fs::exists(txt));
        } else if (code == 0) {
            // The exact count and the labelled fallback both start this way, and both are
            // accepted, since the speed of the machine decides which one is given. In either case
            // the report must have been written.
            EXPECT_TRUE(out.starts_with("Nombre total de solutions : ")) << out;
            EXPECT_TRUE(fs::exists(txt));
        } else {
            // The deadline path: the phase that the limit stopped, in French; nothing written.
            EXPECT_EQ(code, 1) << err;
            EXPECT_EQ(out, "");
            EXPECT_NE(err.find("la limite de temps de 1 s"), std::string::npos) << err;
            EXPECT_FALSE(fs::exists(txt));
        }
    }
}

}  // namespace
}  // namespace orvanel
