// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// orvanel-recherche: the search of a preferences file without the windows.
// It takes the very road of the program: the main window's model loads the
// file, the constraint window's model opens on it and runs the three steps
// of "🔍 Lancer la recherche" (the search on this thread, with its diagnosis
// when it finds nothing); the message boxes become lines on standard error.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "export/export.h"
#include "export/meilleures.h"
#include "export/presse_papiers.h"
#include "export/synthese.h"
#include "fichiers/fichiers.h"
#include "fichiers/plateforme.h"
#include "moteur/controle.h"
#include "moteur/meilleures.h"
#include "moteur/nombres.h"
#include "moteur/secours.h"
#ifdef ORVANEL_PDF
#include "document/proposition_pdf.h"
#include "export/proposition.h"
#endif
#include "orvanel_version.h"
#include "saisie/dialogues.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"

namespace orvanel {
namespace {

// The plain int type lets these values go back through executer() and main() without a cast. A
// search that ends without a solution can still return SUCCES: what counts is that the search gave
// a result. LIGNE_DE_COMMANDE can also come after the file is loaded, when --meilleures finds no
// criterion in use.
enum CodeSortie : int {
    SUCCES = 0,
    ECHEC_RECHERCHE = 1,  // launch refused, search failed, export failed
    ECHEC_CHARGEMENT = 2,
    LIGNE_DE_COMMANDE = 64,
    INTERROMPUE = 130,  // Ctrl-C, as the shells report a process stopped by SIGINT
};

// The first text serves once the search has started, so it may follow a count already on standard
// output, when Ctrl-C stops the ranking, the overview or a report. The second covers the load and
// the opening of the constraint model, before any output.
constexpr const char* TEXTE_INTERROMPUE = "Recherche interrompue (Ctrl-C).";
constexpr const char* TEXTE_CHARGEMENT_INTERROMPU = "Chargement interrompu (Ctrl-C) : rien n'a été cherché ni écrit.";

// Set by the SIGINT handler; the watcher turns it into SuiviRecherche::annuler().
std::atomic<bool> interruption{false};
// A handler may interrupt the very thread that touches the flag. With an atomic built on a lock,
// it could then wait for a lock that its own thread holds; a platform of that kind stops at the
// build.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// The handler does nothing but store, since taking a mutex or printing from a signal handler is
// not allowed. Relaxed order is enough because the flag announces no other data. The flag is not
// lowered again, so a Ctrl-C holds for the rest of the run.
extern "C" void sur_interruption(int) { interruption.store(true, std::memory_order_relaxed); }

// The columns the progress line may take, which taire() clears.
constexpr int LARGEUR_PROGRESSION = 80;

// While it lives: Ctrl-C cancels the suivi instead of killing the process,
// and, when standard error is a terminal, the progress shows there once the
// work has taken more than a second.
class Surveillance {
public:
    // The thread starts in the body, once the mutex, the condition variable and the flags that
    // surveiller() uses are all built.
    explicit Surveillance(SuiviRecherche& suivi)
        : suivi_(suivi), terminal_(plateforme::erreur_standard_est_un_terminal()), ctrl_c_(sur_interruption) {
        fil_ = std::thread([this] { surveiller(); });
    }
    // The order matters: the progress line is cleared, the end is announced, and the thread is
    // joined before any member goes away. ctrl_c_ is destroyed after this body, hence after the
    // join.
    ~Surveillance() {
        taire();
        {
            // The flag changes under the mutex so that the watcher cannot test it, miss the
            // notification and sleep again. Without the lock, the exit could cost one more 50 ms
            // wait.
            const std::lock_guard<std::mutex> verrou(mutex_);
            fini_ = true;
        }
        reveil_.notify_all();
        // Destroying a std::thread that is still joinable calls std::terminate, and the thread
        // still uses mutex_ and suivi_ until it returns.
        fil_.join();
    }

    // Clears the progress line and shows it no more: the messages follow.
    void taire() {
        // surveiller() holds this mutex whenever it prints, so a line cannot be half written here
        // nor reappear after being cleared.
        const std::lock_guard<std::mutex> verrou(mutex_);
        // An empty string padded to 80 columns overwrites the line with blanks. The first return
        // goes back to the line's start, the second leaves the cursor there for the message that
        // follows. If nothing was shown, nothing is written, which keeps a redirected standard
        // error free of blanks.
        if (affiche_) std::fprintf(stderr, "\r%*s\r", LARGEUR_PROGRESSION, "");
        affiche_ = false;
        // Nothing sets this back to false. The thread goes on running after it, so that Ctrl-C
        // still works while results are written.
        silencieux_ = true;
    }
    // The thread captures this, and a copy would leave it working on another object's flags.
    Surveillance(const Surveillance&) = delete;
    Surveillance& operator=(const Surveillance&) = delete;

private:
    // Runs on fil_ until fini_ is set. The mutex is held during the whole loop except inside
    // wait_for(), which gives it up while sleeping; that is when taire() and the destructor get
    // in.
    void surveiller() {
        const auto debut = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> verrou(mutex_);
        // Every 50 ms: the cancellation reaches the search within 100 ms.
        while (!reveil_.wait_for(verrou, std::chrono::milliseconds(50), [this] { return fini_; })) {
            // This comes before the display test, so the cancellation also passes when standard
            // error is not a terminal, during the first second and after taire(). It is repeated
            // on each tick once the flag is up.
            if (interruption.load(std::memory_order_relaxed)) suivi_.annuler();
            // Work that ends within a second leaves no trace on the terminal. The clock is the
            // steady one, which a change of the system time does not disturb.
            if (!terminal_ || silencieux_ || std::chrono::steady_clock::now() - debut < std::chrono::seconds(1))
                continue;
            const SuiviRecherche::Etape etape = suivi_.etape();
            const char* quoi = etape == SuiviRecherche::Etape::diagnostic ? "Diagnostic"
                               : etape == SuiviRecherche::Etape::secours  ? "Estimation"
                                                                          : "Recherche";
            // How to stop, and, for an exact count without limit, what a limit would do.
            const char* aide = suivi_.limite_temps() || etape != SuiviRecherche::Etape::recherche
                                   ? " — Ctrl-C arrête"
                                   : " — Ctrl-C arrête ; --limite-temps S : estimation après S s";
            // The return without a newline redraws the same line. The fraction becomes a
            // percentage of fixed width, 0.07 giving "  7 %" and 0.42 giving " 42 %", so the text
            // after it does not shift between ticks.
            std::fprintf(stderr, "\r⏳ %s : %3.0f %%%s", quoi, 100.0 * suivi_.progression(), aide);
            std::fflush(stderr);
            affiche_ = true;
        }
    }

    SuiviRecherche& suivi_;
    const bool terminal_;
    // Tells taire() whether there is a line to clear. Like silencieux_ and fini_, it is read and
    // written under mutex_.
    bool affiche_ = false;
    bool silencieux_ = false;
    bool fini_ = false;
    std::mutex mutex_;
    std::condition_variable reveil_;
    // Takes sur_interruption for the life of this object. It is declared before fil_, so it is in
    // place when the watcher starts.
    const plateforme::InterceptionCtrlC ctrl_c_;
    std::thread fil_;
};

// "512", "512M", "512Mo", "2G", "2Go", "64k", "64ko": mebibytes without a
// unit. No value for anything else, 0 or more than 64 bits hold.
std::optional<std::size_t> lire_taille_memoire(const std::string& texte) {
    const std::string_view t = vue_sans_blancs(texte);
    std::size_t chiffres = 0;
    while (chiffres < t.size() && t[chiffres] >= '0' && t[chiffres] <= '9') ++chiffres;
    // A sign is not a digit, so "-5" stops here with no digit read, as does "Mo". Leading zeros
    // count among the 12 digits allowed.
    if (chiffres == 0 || chiffres > 12) return std::nullopt;
    // Whatever follows the digits must be exactly one of the units below, case included: "512mo"
    // is refused, and so is "512 Mo", whose inner blank stays in the unit.
    const std::string_view unite = t.substr(chiffres);
    std::size_t multiple = 0;
    if (unite.empty() || unite == "M" || unite == "Mo")
        multiple = std::size_t{1} << 20;
    else if (unite == "G" || unite == "Go")
        multiple = std::size_t{1} << 30;
    else if (unite == "k" || unite == "K" || unite == "ko")
        multiple = std::size_t{1} << 10;
    else
        return std::nullopt;
    const std::optional<std::int64_t> n = lire_entier(t.substr(0, chiffres));  // 12 digits at most: it fits
    // Dividing the limit avoids the overflow that multiplying first could cause. With a 64-bit
    // size_t and "G", SIZE_MAX / 2^30 is 17179869183: that number of gibibytes passes, one more is
    // refused.
    if (!n || *n == 0 || static_cast<std::uint64_t>(*n) > SIZE_MAX / multiple) return std::nullopt;
    return static_cast<std::size_t>(*n) * multiple;
}

// Error and warning boxes go to standard error; information boxes are the
// GUI's acknowledgements, which the count line on standard output replaces.
// The road asks no question and opens no dialog.
class DialoguesConsole : public DialoguesSansReponse {
public:
    void information(const std::string&, const std::string&) override {}
    void avertissement(const std::string&, const std::string& texte) override { std::cerr << texte << '\n'; }
    // The details follow the message after an empty line.
    void avertissement_detaille(const std::string&, const std::string& texte, const std::string& details) override {
        std::cerr << texte << "\n\n" << details;
        // Details that already end with a newline get no second one, so that no stray empty line
        // follows them.
        if (!details.ends_with('\n')) std::cerr << '\n';
    }
    void erreur(const std::string&, const std::string& texte) override { std::cerr << texte << '\n'; }
};

// Numbers stay as typed text here, and lire_reglages() converts them, which lets a refusal quote
// the user's own words. An optional without a value means that the option was not given.
struct Arguments {
    std::string fichier;
    std::optional<std::string> txt;
    std::optional<std::string> csv;
    std::optional<std::string> afficher;
    bool sans_diagnostic = false;
    std::vector<std::string> fixer;
    std::string synthese_csv;                 // empty: the table on standard output
    std::optional<std::string> limite_temps;  // seconds, as typed
    std::optional<std::string> memoire;
    std::optional<std::string> csv_fr;
    // Without ORVANEL_PDF no option fills this member or solution. They stay without a value, and
    // the code that tests them, as in sorties() and lire_reglages(), needs no #ifdef.
    std::optional<std::string> pdf;
    std::optional<std::string> solution;  // from 1, as typed
    std::optional<std::string> meilleures;
    std::optional<std::string> criteres;
    bool equite = false;
};

// "2", "0.5" or "0,5" seconds, to the millisecond; no value for anything else
// (no sign, exponent or blank).
std::optional<std::chrono::milliseconds> lire_secondes(const std::string& texte) {
    // This filter looks at characters, not at form: "1.2.3" passes it and is left to
    // lire_decimal() to judge. "-1", "1e3" and " 2" stop here.
    if (texte.empty() || texte.find_first_not_of("0123456789.,") != std::string::npos) return std::nullopt;
    const std::optional<double> s = lire_decimal(texte);
    // The ceiling of 1e9 seconds keeps the product below at 1e12 at most, well within what
    // llround() can return.
    if (!s || !std::isfinite(*s) || *s > 1e9) return std::nullopt;
    // Rounds to the nearest millisecond: "0,5" gives 500 and "0.0004" gives 0. Zero is a valid
    // limit and means that the exact count is not attempted.
    return std::chrono::milliseconds(std::llround(*s * 1000.0));
}

// "NOM:NIVEAU=K" as typed: the part before the last '=' and the count.
struct EpingleLue {
    std::string texte;
    // Kept in one piece: where the name ends and the level begins depends on the teachers and
    // levels, which are known once the file is loaded. resoudre_epingle() makes the cut.
    std::string noms;
    std::int64_t groupes = 0;
};

std::optional<EpingleLue> lire_epingle(const std::string& texte) {
    // The last '=' is taken, so the names may hold one: "A=B:6e=2" gives the names "A=B:6e" and
    // the count 2.
    const std::size_t egal = texte.rfind('=');
    if (egal == std::string::npos) return std::nullopt;
    const std::optional<std::int64_t> k = lire_entier(texte.substr(egal + 1));
    // One comparison covers two cases, a ':' found after the '=' and no ':' at all, since npos is
    // larger than any position. A pin that passes therefore has a ':' in noms, which
    // resoudre_epingle() relies on.
    if (!k || *k < 0 || texte.find(':') >= egal) return std::nullopt;
    return EpingleLue{texte, texte.substr(0, egal), *k};
}

// Names may hold ':' themselves: the first split that names a teacher of the
// search and a level of the table wins, else the first ':' (and the pin is
// refused with the names it gives).
Epingle resoudre_epingle(const EpingleLue& lue, const ContraintesUtilisateur& contraintes,
                         const std::vector<std::string>& niveaux) {
    // With "A:B:6e" the first turn tries teacher "A" and level "B:6e", the second "A:B" and "6e".
    // Both halves must be known for a split to win, so a teacher "A" alone does not stop the
    // search for a better cut.
    for (std::size_t i = lue.noms.find(':'); i != std::string::npos; i = lue.noms.find(':', i + 1)) {
        std::string nom = lue.noms.substr(0, i), niveau = lue.noms.substr(i + 1);
        if (contraintes.contains(nom) && std::find(niveaux.begin(), niveaux.end(), niveau) != niveaux.end())
            return {std::move(nom), std::move(niveau), lue.groupes};
    }
    // Reached when no split matched. lire_epingle() guarantees a ':' here; with npos, i + 1 would
    // wrap to 0 and the whole text would become the level.
    const std::size_t i = lue.noms.find(':');
    return {lue.noms.substr(0, i), lue.noms.substr(i + 1), lue.groupes};
}

// A count beyond 64 bits asks for every solution, which no list can exceed.
std::optional<std::uint64_t> lire_nombre_a_afficher(const std::string& texte) {
    // A value read within the signed 64-bit range is settled here, negative ones being refused.
    // The rest of the function sees texts that lire_entier() could not read, either too large or
    // not numbers.
    if (auto n = lire_entier(texte)) return *n < 0 ? std::nullopt : std::optional<std::uint64_t>(*n);
    std::string_view chiffres = vue_sans_blancs(texte);
    if (chiffres.starts_with('+')) chiffres.remove_prefix(1);
    // Separates a huge number from a wrong text: "99999999999999999999" is all digits and becomes
    // the maximum, while "12x" and an endless negative number are refused.
    if (chiffres.empty() || !std::all_of(chiffres.begin(), chiffres.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::numeric_limits<std::uint64_t>::max();
}

// CLI11's own messages are English; the main ones are said again in French.
// A refused command line: the reason, where to read the usage, and its code.
int refuser(const std::string& raison) {
    std::cerr << raison << "\nVoir « orvanel-recherche --help ».\n";
    return LIGNE_DE_COMMANDE;
}

std::string message_ligne_de_commande(const CLI::ParseError& e, const CLI::App& app) {
    // The message can name the file because FICHIER is the one argument that declarer_options()
    // marks as required.
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) return "Argument manquant : le fichier de préférences.";
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
        std::string extras;
        for (const std::string& a : app.remaining()) extras += (extras.empty() ? "" : " ") + a;
        return "Argument inattendu : " + extras;
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        for (const CLI::Option* option : app.get_options())
            if (option->count() > 1) return "Option donnée plusieurs fois : " + option->get_name() + ".";
        return "Valeur manquante après une option.";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
        // "Could not convert: --sans-diagnostic = oui": the one option that reads no text is the flag.
        const std::string quoi = e.what();
        // The option's name and the value are cut out of CLI11's message. In the example, ": " is
        // at 17 and " = " at 36, so the name is the 17 characters from 19 and the value starts at
        // 39. The name comes from the message, so --equite is served as well. If either mark is
        // absent, the general message below is used.
        const std::size_t deux_points = quoi.find(": "), egal = quoi.find(" = ");
        if (deux_points != std::string::npos && egal != std::string::npos && egal > deux_points)
            return quoi.substr(deux_points + 2, egal - deux_points - 2) +
                   " ne prend pas de valeur ; on l'écrit seule pour l'activer (reçu : « " + quoi.substr(egal + 3) +
                   " »).";
    }
    return std::string("Ligne de commande invalide : ") + e.what();
}

// The options, each into its member of a; the returned option is --synthese,
// whose count says whether it was given.
CLI::Option* declarer_options(CLI::App& app, Arguments& a, const std::string& options) {
    // CLI11 keeps references to the members of a and fills them during app.parse(), so a must
    // still exist, at the same address, when the parsing runs.
    app.add_option("FICHIER", a.fichier, "Fichier de préférences (JSON) à charger")->required()->type_name("");
    app.add_option("--txt", a.txt, "Écrit le rapport texte de toutes les solutions dans CHEMIN")
        ->type_name("CHEMIN")
        ->group(options);
    app.add_option("--csv", a.csv, "Écrit le rapport CSV de toutes les solutions dans CHEMIN")
        ->type_name("CHEMIN")
        ->group(options);
    app.add_option("--csv-fr", a.csv_fr,
                   "Écrit le même rapport CSV pour un tableur en français dans CHEMIN :\n"
                   "séparateur « ; », virgule décimale")
        ->type_name("CHEMIN")
        ->group(options);
#ifdef ORVANEL_PDF
    app.add_option("--pdf", a.pdf,
                   "Écrit la proposition de répartition (une page A4 en PDF : tableau,\n"
                   "synthèse en couleurs, choix communs) dans SORTIE.pdf")
        ->type_name("SORTIE.pdf")
        ->group(options);
    app.add_option("--solution", a.solution, "Avec --pdf, la solution que la proposition présente (1 par défaut)")
        ->type_name("N")
        ->group(options);
#endif
    app.add_option("--afficher", a.afficher,
                   "Affiche les N premières solutions, chacune comme le texte copié\n"
                   "par « 📋 Copier », séparées par une ligne vide")
        ->type_name("N")
        ->group(options);
    app.add_flag("--sans-diagnostic", a.sans_diagnostic,
                 "Sans solution, n'écrit pas les contraintes en cause ni les\n"
                 "assouplissements qui donneraient des solutions")
        ->group(options);
    app.add_option("--fixer", a.fixer,
                   "Fixe à K le nombre de groupes du NIVEAU donnés à l'enseignant NOM,\n"
                   "comme un maximum « Fixe » ajouté à cette recherche seulement\n"
                   "(répétable) ; le compte, l'affichage, les rapports et la synthèse\n"
                   "portent alors sur les solutions restantes")
        ->type_name("\"NOM:NIVEAU=K\"")
        ->group(options);
    app.add_option("--limite-temps", a.limite_temps,
                   "Arrête le dénombrement exact après SECONDES secondes (sans limite\n"
                   "par défaut ; 0 : ne pas le tenter) ; la réponse donne alors les\n"
                   "premières solutions, ou celles que le solveur trouve, et une\n"
                   "estimation de leur nombre, signalées comme telles")
        ->type_name("SECONDES")
        ->group(options);
    app.add_option("--memoire", a.memoire,
                   "Mémoire que la recherche peut prendre au plus (1 Go par défaut) :\n"
                   "un nombre de Mo, ou suivi de k, M ou G (ko, Mo, Go) ; au-delà,\n"
                   "le dénombrement exact s'arrête comme avec --limite-temps")
        ->type_name("TAILLE")
        ->group(options);
    app.add_option("--meilleures", a.meilleures,
                   "Affiche les classes de score des solutions (score, nombre de\n"
                   "solutions) et les N meilleures solutions, chacune avec son score,\n"
                   "selon les vœux et critères du fichier ; au-delà du dénombrement\n"
                   "exact, la meilleure trouvée en 5 s (ou --limite-temps), son score\n"
                   "et de combien au plus il est sous l'optimum")
        ->type_name("N")
        ->group(options);
    app.add_option("--criteres", a.criteres,
                   "Remplace les poids des critères du fichier (0 à 5 ; 0 : critère\n"
                   "inutilisé) ; tout sous-ensemble, dans tout ordre")
        ->type_name("\"voeux=2,hsa=1,niveaux=1,continuite=0\"")
        ->group(options);
    app.add_flag("--equite", a.equite,
                 "Classe d'abord selon le moins bien servi (le plus petit score de\n"
                 "vœux d'un enseignant), puis selon la somme pondérée")
        ->group(options);
    // Since the value may be left out, an empty synthese_csv does not tell "--synthese alone" from
    // "no --synthese". The caller needs the returned option's count for that.
    return app
        .add_option("--synthese", a.synthese_csv,
                    "Affiche la synthèse de toutes les solutions : pour chaque enseignant\n"
                    "et chaque niveau, le nombre de groupes commun à toutes (🔒) ou\n"
                    "l'étendue et la part de chaque nombre, les heures et le nombre de\n"
                    "niveaux ; avec FICHIER.csv, l'écrit en CSV (enseignant, niveau,\n"
                    "groupes, solutions, part) dans ce fichier")
        ->expected(0, 1)
        ->type_name("[FICHIER.csv]")
        ->group(options);
}

// The values of the options, read; what the search and the output need.
struct Reglages {
    // Zero shows no solution, which is also what happens without --afficher.
    std::uint64_t a_afficher = 0;
    // No value means no limit, whereas a value of zero means that the exact count is skipped.
    // Tests must keep the two apart.
    std::optional<std::chrono::milliseconds> limite_temps;
    // In bytes, as lire_taille_memoire() returns it: "512" becomes 536870912.
    std::size_t budget = BUDGET_MEMOIRE_DEFAUT;
    std::vector<EpingleLue> epingles;
    std::uint64_t numero_solution = 1;  // of the proposal, from 1
    // A value of 0 still asks for the ranking: with an exact count, the header and the score
    // classes are printed without any solution after them.
    std::optional<std::uint64_t> meilleures;
};

// The settings, or the reason the command line is refused.
std::variant<Reglages, std::string> lire_reglages(const Arguments& a) {
    Reglages r;
    if (a.afficher) {
        auto n = lire_nombre_a_afficher(*a.afficher);
        if (!n) return "--afficher attend un nombre entier positif ou nul : " + *a.afficher;
        r.a_afficher = *n;
    }
    if (a.limite_temps) {
        r.limite_temps = lire_secondes(*a.limite_temps);
        // An unreadable limit is refused at once, so that a missing value in r.limite_temps can
        // later be read as "option not given".
        if (!r.limite_temps) return "--limite-temps attend un nombre de secondes positif ou nul : " + *a.limite_temps;
    }
    if (a.memoire) {
        auto taille = lire_taille_memoire(*a.memoire);
        if (!taille) return "--memoire attend une taille positive, en Mo ou suivie de k, M ou G : " + *a.memoire;
        r.budget = *taille;
    }
    if (a.solution && !a.pdf) return std::string("--solution ne sert qu'avec --pdf.");
    if (a.solution) {
        auto n = lire_nombre_a_afficher(*a.solution);
        // Numbers start at 1 for the user, and ecrire_resultats() subtracts 1 from an unsigned
        // value: 0 would wrap to the largest index.
        if (!n || *n == 0) return "--solution attend un numéro de solution à partir de 1 : " + *a.solution;
        r.numero_solution = *n;
    }
    if (a.meilleures) {
        auto n = lire_nombre_a_afficher(*a.meilleures);
        if (!n) return "--meilleures attend un nombre entier positif ou nul : " + *a.meilleures;
        r.meilleures = *n;
    }
    if (a.criteres) try {
            // The result is dropped, as this call is there for the exception a wrong text raises.
            // The weights that the option leaves out come from the file, so charger_et_chercher()
            // reads the text again once the file is loaded.
            lire_poids(*a.criteres, {});
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    if ((a.criteres || a.equite) && !a.meilleures)
        return std::string("--criteres et --equite ne servent qu'avec --meilleures.");
    // The form alone is checked here. Whether the teacher and the level exist cannot be known
    // before the load.
    for (const std::string& texte : a.fixer) {
        auto lue = lire_epingle(texte);
        if (!lue) return "--fixer attend « NOM:NIVEAU=K » avec K entier positif ou nul : " + texte;
        r.epingles.push_back(std::move(*lue));
    }
    return r;
}

// The output paths given, with their option.
std::vector<std::pair<std::string, std::filesystem::path>> sorties(const Arguments& a) {
    // A --synthese without a file prints its table and so adds nothing to this list. The order
    // here decides which option a conflict message names first.
    std::vector<std::pair<std::string, std::filesystem::path>> liste;
    for (const auto& [option, chemin] : {std::pair{"--txt", &a.txt}, std::pair{"--csv", &a.csv},
                                         std::pair{"--csv-fr", &a.csv_fr}, std::pair{"--pdf", &a.pdf}})
        if (*chemin) liste.emplace_back(option, std::filesystem::path(**chemin));
    if (!a.synthese_csv.empty()) liste.emplace_back("--synthese", std::filesystem::path(a.synthese_csv));
    return liste;
}

// Comparing absolute, normalised paths works for files that do not exist yet: "r.csv" and
// "./x/../r.csv" are the same output. A failed absolute() returns an empty path, and two failures
// would look equal, hence the tests of both error codes.
bool meme_sortie(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec_a, ec_b;
    const auto absolu_a = std::filesystem::absolute(a, ec_a).lexically_normal();
    const auto absolu_b = std::filesystem::absolute(b, ec_b).lexically_normal();
    return meme_fichier(a, b) || (!ec_a && !ec_b && absolu_a == absolu_b);
}

// An output that would replace the preferences file or another output: the
// reason the command line is refused, before anything is read or written.
std::optional<std::string> sortie_en_conflit(const Arguments& a) {
    // Each output is compared with the preferences file, then with the outputs before it, so each
    // pair is examined once.
    const auto liste = sorties(a);
    for (std::size_t i = 0; i < liste.size(); ++i) {
        const auto& [option, chemin] = liste[i];
        if (meme_sortie(chemin, a.fichier))
            return option + " désigne le fichier de préférences lu (« " + a.fichier +
                   " ») : le rapport le remplacerait. Choisissez un autre chemin.";
        for (std::size_t j = 0; j < i; ++j)
            if (meme_sortie(chemin, liste[j].second))
                return liste[j].first + " et " + option + " désignent le même fichier (« " + chemin.string() +
                       " ») : le second remplacerait le premier.";
    }
    return std::nullopt;
}

// Loads the file and runs the search as the constraint window launches it,
// the pins applied; the result goes to principal. The exit code when it
// stops there.
std::optional<int> charger_et_chercher(const Arguments& a, const Reglages& r, ModelePrincipal& principal,
                                       SuiviRecherche& suivi, Surveillance& surveillance,
                                       std::optional<RequeteRecherche>& requete) {
    DialoguesConsole dialogues;
    // Ctrl-C reaches the load's parsing and the grid's fill through the control.
    std::optional<ControleRecherche> controle_chargement;
    // Declared after the control it is built on, so it is destroyed first. Both live outside the
    // try block because the opening of the constraint model below must still be covered.
    std::optional<ControleRecherche::Actif> chargement_suivi;
    try {
        controle_chargement.emplace(&suivi);
        chargement_suivi.emplace(*controle_chargement);
        principal.charger_fichier(std::filesystem::path(a.fichier));
    } catch (const RechercheAnnulee&) {
        std::cerr << TEXTE_CHARGEMENT_INTERROMPU << '\n';
        return INTERROMPUE;
    } catch (const std::exception& e) {
        std::cerr << "Erreur lors du chargement : " << e.what() << '\n';
        return ECHEC_CHARGEMENT;
    }
    // A reference into the shared data, so the changes made here are the ones ecrire_resultats()
    // reads later through jeu().
    Criteres& criteres = jeu().criteres;
    // The file's own weights are passed as the base, and the option may name a part of the
    // criteria.
    if (a.criteres) criteres.poids = lire_poids(*a.criteres, criteres.poids);
    if (a.equite) criteres.moins_bien_servi_d_abord = true;
    // This cannot be tested with the other options, since the weights may come from the file. It
    // still precedes the search, which could be long.
    if (r.meilleures && !criteres.actifs()) {
        std::cerr << "--meilleures demande au moins un critère de poids non nul (dans le fichier ou par --criteres) "
                     "ou --equite.\nVoir « orvanel-recherche --help ».\n";
        return LIGNE_DE_COMMANDE;
    }

    {
        // The optional lets the construction stand inside the try block while the model lives on
        // after it, up to the end of this scope.
        std::optional<ModeleContraintes> modele;
        try {
            modele.emplace(principal, dialogues);
        } catch (const RechercheAnnulee&) {
            std::cerr << TEXTE_CHARGEMENT_INTERROMPU << '\n';
            return INTERROMPUE;
        }
        // The load's control ends here; the search below receives suivi directly.
        chargement_suivi.reset();
        ModeleContraintes& contraintes = *modele;
        // No value means that the launch was refused, and the search is not run.
        std::optional<LancementRecherche> lancement = contraintes.preparer_recherche();
        if (!lancement) return ECHEC_RECHERCHE;
        if (!r.epingles.empty()) {
            std::vector<Epingle> epingles;
            // The names are matched against this launch's own constraints, so a teacher who takes
            // no part in the search is not recognised.
            for (const EpingleLue& lue : r.epingles)
                epingles.push_back(resoudre_epingle(lue, lancement->requete.contraintes, jeu().niveaux));
            try {
                lancement->requete.contraintes = appliquer_epingles(lancement->requete.contraintes, epingles);
            } catch (const std::exception& e) {
                std::cerr << e.what() << '\n';
                return ECHEC_RECHERCHE;
            }
        }
        suivi.definir_limite_temps(r.limite_temps);
        // Copied after the pins are applied and before lancement is moved away below.
        // ecrire_meilleure_trouvee() needs the same request, pins included, once this function has
        // returned.
        requete = lancement->requete;
        IssueRecherche issue = executer_recherche(lancement->requete, &suivi, !a.sans_diagnostic);
        // Must come before terminer_recherche(), whose messages go to the same standard error and
        // would be written over the progress line.
        surveillance.taire();
        // Both facts are read now because the next call moves issue away.
        const bool recherche_faite = issue.solutions.has_value(), annulee = issue.annulee;
        contraintes.terminer_recherche(std::move(*lancement), std::move(issue));
        // Tested before the missing result, so that a search stopped by Ctrl-C returns 130 and not
        // 1.
        if (annulee) {
            std::cerr << TEXTE_INTERROMPUE << '\n';
            return INTERROMPUE;
        }
        if (!recherche_faite) return ECHEC_RECHERCHE;
    }

    // On this path requete has been set, which is what allows the caller to dereference it without
    // a test.
    return std::nullopt;
}

// Beyond the exact count: the solver's best allocation by the criteria (the
// least served first with the switch), with how far from the best it may be,
// in the time limit when there is one.
void ecrire_meilleure_trouvee(const RequeteRecherche& q, const Reglages& r, const ModelePrincipal& principal,
                              SuiviRecherche& suivi) {
    const JeuDeDonnees& d = jeu();
    // A limit of zero skips the exact count but would leave the solver no time at all, so it falls
    // back to the default duration, as an absent limit does. With --limite-temps 2 the solver gets
    // 2 s.
    const std::chrono::milliseconds duree =
        r.limite_temps && r.limite_temps->count() > 0 ? *r.limite_temps : DUREE_MEILLEURE_TROUVEE;
    const MeilleureTrouvee m = meilleure_trouvee(q.contraintes, q.niveaux_souhaites, q.nb_niveaux_max, q.enseignants,
                                                 d.criteres, &suivi, std::chrono::steady_clock::now() + duree);
    // Turns the cancellation into the exception that the caller already translates into the
    // message and code 130, before a partial answer is printed.
    if (suivi.annule()) throw RechercheAnnulee();
    std::cout << texte_meilleure_trouvee(m) << '\n';
    // The line above is printed even without a solution; the allocation and its wishes are left
    // out then.
    if (!m.solution) return;
    const Solution s = m.en_solution();
    std::cout << texte_presse_papiers(s, d.enseignants, d.niveaux, principal.etablissement, principal.matiere);
    const std::string voeux = texte_voeux_solution(s, d.criteres);
    if (!voeux.empty()) std::cout << "Vœux :\n" << voeux;
}

// The count, the solutions asked for, the overview and the reports.
int ecrire_resultats(const Arguments& a, const Reglages& r, bool synthese_demandee, const ModelePrincipal& principal,
                     SuiviRecherche& suivi, const RequeteRecherche& requete) {
    const ListeSolutions& solutions = principal.solutions;
    std::cout << "Nombre total de solutions : " << texte_nombre_solutions(solutions) << '\n';
    // Warnings go to standard error, so that standard output holds results alone when it is
    // redirected.
    if (!solutions.exacte()) std::cerr << texte_avertissement_inexacte(solutions) << '\n';
    // An unavailable overview does not stop the other outputs: the solutions and reports are still
    // written, and the code returned at the very end becomes 1.
    const bool synthese_impossible = synthese_demandee && !solutions.synthese_disponible();
    if (synthese_impossible) std::cerr << TEXTE_SYNTHESE_INDISPONIBLE << '\n';
    // One at a time: N may be far more than memory holds.
    const JeuDeDonnees& d = jeu();
    // Asking for 10 when there are 3 shows 3. If the size has no 64-bit value, the number asked
    // for stands.
    const std::uint64_t affichees = std::min(r.a_afficher, solutions.taille_64().value_or(r.a_afficher));
    for (std::uint64_t i = 0; i < affichees; ++i) {
        if (i > 0) std::cout << '\n';
        std::cout << texte_presse_papiers(solutions[i], d.enseignants, d.niveaux, principal.etablissement,
                                          principal.matiere);
    }
    if (r.meilleures) {
        try {
            if (!solutions.exacte()) {
                if (r.a_afficher > 0) std::cout << '\n';
                ecrire_meilleure_trouvee(requete, r, principal, suivi);
            } else {
                const Criteres& criteres = d.criteres;
                const MeilleuresSolutions m =
                    classer_solutions(solutions, criteres, NB_CLASSES_DEFAUT, *r.meilleures, &suivi);
                if (r.a_afficher > 0) std::cout << '\n';
                std::cout << texte_entete_meilleures(m) << '\n' << texte_classes(m);
                // The ranking's size may exceed 64 bits, hence GMP integers. The number asked for
                // passes through a string because mpz_class has no constructor for a 64-bit
                // integer where long has 32 bits. With N = 5 and 3 solutions, 3 are written.
                const mpz_class n = std::min<mpz_class>(m.taille(), mpz_class(std::to_string(*r.meilleures)));
                for (mpz_class k = 0; k < n; ++k) {
                    // Solutions are built one at a time by rank, from 0, and shown with numbers
                    // from 1. The score is that of the class holding the rank, so tied solutions
                    // show the same one.
                    const Solution s = m.solution(k);
                    std::cout << "\nRépartition n°" << mpz_class(k + 1).get_str() << " — score "
                              << texte_score(m.classe_de(k), m.moins_bien_servi_d_abord()) << '\n'
                              << texte_presse_papiers(s, d.enseignants, d.niveaux, principal.etablissement,
                                                      principal.matiere);
                    const std::string voeux = texte_voeux_solution(s, criteres);
                    if (!voeux.empty()) std::cout << "Vœux :\n" << voeux;
                }
            }
        } catch (const RechercheAnnulee&) {
            std::cerr << TEXTE_INTERROMPUE << '\n';
            return INTERROMPUE;
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return ECHEC_RECHERCHE;
        }
    }
    try {
        // This block prints the table; an overview meant for a file is written with the reports
        // further down.
        if (synthese_demandee && !synthese_impossible && a.synthese_csv.empty()) {
            const Synthese s = solutions.synthese(&suivi);
            if (r.a_afficher > 0) std::cout << '\n';
            std::cout << texte_synthese(s);
            if (const std::string hsa = lignes_hsa_inevitables(s); !hsa.empty()) std::cout << '\n' << hsa;
        }
    } catch (const RechercheAnnulee&) {
        std::cerr << TEXTE_INTERROMPUE << '\n';
        return INTERROMPUE;
    }
    // Puts the results out before the exports begin, so they are visible while long reports are
    // written and precede any export error.
    std::cout.flush();

    try {
        // A file name can come from --synthese alone, so synthese_demandee need not be tested
        // again. The overview is computed under suivi, and Ctrl-C stops it too.
        if (!a.synthese_csv.empty() && !synthese_impossible)
            sauvegarder_synthese_csv(solutions.synthese(&suivi), std::filesystem::path(a.synthese_csv));
        // The reports are written one after another, and the first failure ends the function: a
        // --csv that fails leaves the --txt report in place, and the ones after it are not
        // attempted.
        if (a.txt)
            sauvegarder_texte(solutions, principal.contraintes_utilisateur, principal.niveaux_souhaites,
                              principal.nb_niveaux_max_utilisateur, std::filesystem::path(*a.txt),
                              principal.etablissement, principal.matiere);
        if (a.csv)
            sauvegarder_csv(solutions, principal.contraintes_utilisateur, principal.niveaux_souhaites,
                            principal.nb_niveaux_max_utilisateur, std::filesystem::path(*a.csv),
                            principal.etablissement, principal.matiere);
        if (a.csv_fr)
            sauvegarder_csv_fr(solutions, principal.contraintes_utilisateur, std::filesystem::path(*a.csv_fr),
                               principal.etablissement, principal.matiere);
#ifdef ORVANEL_PDF
        if (a.pdf) {
            // The number can be checked only now that the count is known. With 3 solutions,
            // --solution 4 ends with code 1, and the reports written above stay.
            if (solutions.taille() < r.numero_solution) {
                std::cerr << "Pas de solution " << r.numero_solution << " : la proposition n'est pas écrite.\n";
                return ECHEC_RECHERCHE;
            }
            // Stays without a value when the overview is unavailable; the proposal is built all
            // the same.
            std::optional<Synthese> s;
            if (solutions.synthese_disponible()) s = solutions.synthese(&suivi);
            const ContexteDessin contexte;
            sauvegarder_proposition_pdf(
                construire_proposition(solutions, s, r.numero_solution - 1, principal.etablissement, principal.matiere,
                                       date_heure_locale()),
                std::filesystem::path(*a.pdf));
        }
#endif
    } catch (const RechercheAnnulee&) {
        std::cerr << TEXTE_INTERROMPUE << '\n';
        return INTERROMPUE;
    } catch (const std::exception& e) {
        std::cerr << "Erreur lors de l'export : " << e.what() << '\n';
        return ECHEC_RECHERCHE;
    }
    // Reached when the reports asked for have been written, so the overview is the one thing left
    // that can turn the result into a failure.
    return synthese_impossible ? ECHEC_RECHERCHE : SUCCES;
}

// Whatever can be refused without loading the preferences is checked first: the syntax, the
// values, the conflicts between paths, then the destinations. Only after that do the watcher, the
// load and the search start.
int executer(int argc, char** argv) {
    CLI::App app{
        "Cherche toutes les répartitions des groupes d'un fichier de préférences Orvanel, comme le bouton\n"
        "« 🔍 Lancer la recherche » de la fenêtre des contraintes, et écrit leur nombre sur la sortie standard.\n"
        "Sans solution, la sortie d'erreur dit aussi quelles contraintes sont en cause et lesquelles,\n"
        "levées, donneraient des solutions (au plus 2 s de calcul).\n",
        "orvanel-recherche"};
    // French spacing before the colons of the headings.
    const std::string options = "Options ";
    app.set_help_flag("-h,--help", "Affiche cette aide et quitte")->group(options);
    const std::string version = std::string("orvanel-recherche ") + VERSION;
    app.set_version_flag("--version", version, "Affiche la version et quitte")->group(options);
    app.get_formatter()->label("Usage", "Utilisation ");
    app.get_formatter()->label("Positionals", "Arguments ");
    app.get_formatter()->label("REQUIRED", "(obligatoire)");
    app.get_formatter()->column_width(26);
    app.footer(
        "Sur un terminal, la progression s'affiche sur la sortie d'erreur au-delà d'une seconde ;\n"
        "Ctrl-C arrête la recherche proprement.\n\n"
        "Codes de sortie : 0 la recherche a eu lieu (même sans solution) ; 1 recherche refusée, en échec\n"
        "(mémoire comprise) ou export impossible (le message est sur la sortie d'erreur) ; 2 chargement\n"
        "du fichier impossible ; 64 ligne de commande invalide ; 130 recherche interrompue par Ctrl-C.");

    Arguments a;
    // The option belongs to app and stays valid as long as app does. Its count has a meaning once
    // parse() has run.
    const CLI::Option* synthese = declarer_options(app, a, options);
    try {
        // CLI11 announces --help and --version by exceptions derived from ParseError, so their
        // handlers must stand before the general one, or both would be refused as wrong command
        // lines.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return SUCCES;
    } catch (const CLI::CallForVersion&) {
        std::cout << version << '\n';
        return SUCCES;
    } catch (const CLI::ParseError& e) {
        return refuser(message_ligne_de_commande(e, app));
    }

    const std::variant<Reglages, std::string> lus = lire_reglages(a);
    if (const std::string* raison = std::get_if<std::string>(&lus)) return refuser(*raison);
    // A reference into lus, which must therefore stay in scope until the results are written.
    const Reglages& r = std::get<Reglages>(lus);
    if (const std::optional<std::string> conflit = sortie_en_conflit(a)) return refuser(*conflit);
    // A path no report may replace is said now, not after the search.
    for (const auto& [option, chemin] : sorties(a)) {
        try {
            verifier_destination(chemin);
        } catch (const ErreurFichier& e) {
            std::cerr << "Erreur lors de l'export : " << e.what() << '\n';
            return ECHEC_RECHERCHE;
        }
    }
    // Declared before surveillance and so destroyed after it: the watcher's thread uses suivi
    // until it is joined.
    SuiviRecherche suivi(r.budget);
    // Ctrl-C stops the overview and the reports too.
    Surveillance surveillance(suivi);
    ModelePrincipal principal;
    std::optional<RequeteRecherche> requete;
    if (const std::optional<int> code = charger_et_chercher(a, r, principal, suivi, surveillance, requete))
        return *code;
    return ecrire_resultats(a, r, synthese->count() > 0, principal, suivi, *requete);
}

}  // namespace
}  // namespace orvanel

// The last net for what executer() does not catch itself. Unwinding has already destroyed the
// Surveillance by then, so the progress line is cleared before these messages appear.
int main(int argc, char** argv) {
    try {
        return orvanel::executer(argc, argv);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so it needs this earlier handler to get a
        // message of its own. The text is a literal, which takes no string to build while memory
        // is short.
        std::cerr << "Erreur : mémoire insuffisante ; fermez d'autres programmes ou allégez le fichier.\n";
        return orvanel::ECHEC_RECHERCHE;
    } catch (const std::exception& e) {
        std::cerr << "Erreur : " << e.what() << '\n';
        return orvanel::ECHEC_RECHERCHE;
    }
}
