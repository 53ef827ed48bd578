// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The constraint window's grid for a large department (40 teachers, 8
// levels, a preferences file with entries for every teacher), and for 200,
// 400 and 500 teachers of 10 levels where the building or a keystroke is timed:
//   - the model alone: building and filling the entries, one keystroke's
//     whole cascade of checks;
//   - the window: building it (model, widgets, first layout and drawing),
//     one keystroke typed into an HP entry up to the redrawn window.
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "interface/fenetre_contraintes.h"
#include "interface/fenetre_principale.h"
#include "preferences/fichier_preferences.h"
#include "saisie/dialogues.h"
#include "saisie/modele_contraintes.h"

namespace {

using namespace orvanel;
namespace fs = std::filesystem;

// The default size, 40 teachers on 8 levels, shared by dossier() and by the first Args of each
// benchmark.
constexpr int NB_ENSEIGNANTS = 40;
constexpr int NB_NIVEAUX = 8;

// Refuses or cancels whatever it is asked (false, annuler or no value), so no modal dialog can
// hold up a timed run and no file is ever chosen through it.
class DialoguesMuets : public Dialogues {
public:
    void information(const std::string&, const std::string&) override {}
    bool information_avec_action(const std::string&, const std::string&, const std::string&) override { return false; }
    void avertissement(const std::string&, const std::string&) override {}
    void avertissement_detaille(const std::string&, const std::string&, const std::string&) override {}
    bool avertissement_avec_action(const std::string&, const std::string&, const std::string&, const std::string&,
                                   const std::string&) override {
        return false;
    }
    void erreur(const std::string&, const std::string&) override {}
    bool question(const std::string&, const std::string&) override { return false; }
    ReponseEnregistrement enregistrer_modifications(const std::string&, const std::string&) override {
        return ReponseEnregistrement::annuler;
    }
    std::optional<std::string> saisir_texte(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<fs::path> fichier_a_ouvrir(const std::string&, const std::vector<FiltreFichier>&,
                                             const std::string&) override {
        return std::nullopt;
    }
    std::optional<fs::path> fichier_a_enregistrer(const std::string&, const std::vector<FiltreFichier>&,
                                                  const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void formulaire(const Formulaire&) override {}
};

// Every teacher with hours, a split, a maximum on two levels, a cap and a wish.
Preferences departement(int nb_enseignants, int nb_niveaux) {
    Preferences p = Preferences::object();
    Preferences niveaux = Preferences::array();
    std::vector<std::string> noms_niveaux;
    for (int i = 0; i < nb_niveaux; ++i) {
        noms_niveaux.push_back("Niveau " + std::to_string(i + 1));
        niveaux.push_back({{"nom", noms_niveaux.back()}, {"heures", 4.5}, {"groupes", 10}, {"max_par_enseignant", 3}});
    }
    Preferences liste = Preferences::array();
    Preferences enseignants = Preferences::object();
    for (int i = 0; i < nb_enseignants; ++i) {
        // Names count from 1 while i counts from 0: index 20 is "Enseignant 21". The keystroke
        // benchmarks look teachers up by these names.
        const std::string nom = "Enseignant " + std::to_string(i + 1);
        liste.push_back(nom);
        Preferences par_niveau = Preferences::object();
        // The two levels come from i and i + 3, modulo the number of levels: with 8 levels, i = 6
        // gives "Niveau 7" (at most 2, not fixed) and "Niveau 2" (at most 1, fixed). With 1 or 3
        // levels both indexes would coincide and the second entry would replace the first.
        par_niveau[noms_niveaux[static_cast<std::size_t>(i % nb_niveaux)]] = {{"max", "2"}, {"fixe", false}};
        par_niveau[noms_niveaux[static_cast<std::size_t>((i + 3) % nb_niveaux)]] = {{"max", "1"}, {"fixe", true}};
        // The entries agree with one another: the split 9 + 9 equals the 18 of hp, nb_niveaux_max
        // is the number of levels filled in above, and the wish falls on the first of them.
        enseignants[nom] = {{"hp", "18"},
                            {"hsa", "2"},
                            {"bloc1", "9"},
                            {"bloc2", "9"},
                            {"contrainte_repartition", {9.0, 9.0}},
                            {"niveaux", par_niveau},
                            {"nb_niveaux_max", "2"},
                            {"niveau_souhait", noms_niveaux[static_cast<std::size_t>(i % nb_niveaux)]}};
    }
    p["niveaux"] = niveaux;
    p["enseignants_liste"] = liste;
    p["enseignants"] = enseignants;
    p["nb_niveaux_max_global"] = 3;
    return p;
}

// The department in a file of a fresh directory, as the program finds it at start-up.
struct Dossier {
    fs::path chemin;
    Dossier(int nb_enseignants, int nb_niveaux) {
        // The process number keeps simultaneous runs apart, and the size, such as 40x8, lets
        // several departments exist side by side in one run.
        chemin = fs::temp_directory_path() / ("orvanel-bench-grille-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(nb_enseignants) + "x" + std::to_string(nb_niveaux));
        fs::create_directories(chemin);
        ecrire_preferences(chemin / "preferences_defaut.json", departement(nb_enseignants, nb_niveaux));
    }
    ~Dossier() {
        // With an error code, remove_all reports a failed removal without throwing, which would
        // end the program if it left a destructor.
        std::error_code ec;
        fs::remove_all(chemin, ec);
    }
};

// Writes each size once, at its first request, and hands the same directory to every later call,
// since Google Benchmark may call a function several times to settle its iteration count. The
// references stay valid while the map grows; the directories are removed when the static map is
// destroyed at normal exit.
Dossier& dossier(int nb_enseignants = NB_ENSEIGNANTS, int nb_niveaux = NB_NIVEAUX) {
    static std::map<std::pair<int, int>, std::unique_ptr<Dossier>> dossiers;
    auto& d = dossiers[{nb_enseignants, nb_niveaux}];
    // The lookup above inserts an empty pointer for a new size. If the construction throws, the
    // pointer stays empty and the next call tries again.
    if (!d) d = std::make_unique<Dossier>(nb_enseignants, nb_niveaux);
    return *d;
}

// Reading the file and updating the data stay outside the timed loop. The model is local to the
// loop's body, so each iteration counts its destruction as well as its construction.
void BM_ModeleConstruction(benchmark::State& state) {
    DialoguesMuets dialogues;
    ModelePrincipal principal;
    principal.charger_fichier(dossier(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))).chemin /
                              "preferences_defaut.json");
    principal.mettre_a_jour_donnees();
    for (auto _ : state) {
        ModeleContraintes modele(principal, dialogues);
        benchmark::DoNotOptimize(modele.statut());
    }
}
BENCHMARK(BM_ModeleConstruction)
    ->Args({NB_ENSEIGNANTS, NB_NIVEAUX})
    ->Args({200, 10})
    ->Args({400, 10})
    ->Unit(benchmark::kMillisecond);

void BM_ModeleFrappe(benchmark::State& state) {
    DialoguesMuets dialogues;
    ModelePrincipal principal;
    const int nb_enseignants = static_cast<int>(state.range(0));
    principal.charger_fichier(dossier(nb_enseignants, static_cast<int>(state.range(1))).chemin /
                              "preferences_defaut.json");
    principal.mettre_a_jour_donnees();
    ModeleContraintes modele(principal, dialogues);
    // The pointer is used unchecked: the name must exist, as it does for any size of at least 2,
    // "Enseignant 20" out of 40 for instance.
    Champ& hp = modele.vars.trouver("Enseignant " + std::to_string(nb_enseignants / 2))->hp;
    bool long_texte = false;
    for (auto _ : state) {
        // Alternates "185" and "18", starting with the one that differs from the file's 18, so
        // each write changes the text. The reported time averages both directions.
        hp.ecrire(long_texte ? "18" : "185");
        long_texte = !long_texte;
        benchmark::DoNotOptimize(modele.statut());
    }
}
BENCHMARK(BM_ModeleFrappe)->Args({NB_ENSEIGNANTS, NB_NIVEAUX})->Args({500, 10})->Unit(benchmark::kMicrosecond);

void BM_FenetreConstruction(benchmark::State& state) {
    DialoguesMuets dialogues;
    const fs::path& chemin = dossier(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))).chemin;
    FenetrePrincipale principale(&dialogues, DossiersDemarrage{chemin, chemin, chemin});
    for (auto _ : state) {
        // Allocated by hand so that its destruction can be placed inside the timer's pause.
        auto* fenetre = new FenetreContraintes(principale, dialogues);
        fenetre->show();
        QApplication::processEvents();
        state.PauseTiming();
        delete fenetre;
        // Handles the events left by the destruction before the timer resumes, or the next
        // iteration would pay for them.
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FenetreConstruction)->Args({NB_ENSEIGNANTS, NB_NIVEAUX})->Args({400, 10})->Unit(benchmark::kMillisecond);

void BM_FenetreFrappe(benchmark::State& state) {
    DialoguesMuets dialogues;
    const int nb_enseignants = static_cast<int>(state.range(0));
    const fs::path& chemin = dossier(nb_enseignants, static_cast<int>(state.range(1))).chemin;
    FenetrePrincipale principale(&dialogues, DossiersDemarrage{chemin, chemin, chemin});
    auto* fenetre = new FenetreContraintes(principale, dialogues);
    fenetre->show();
    QApplication::processEvents();
    // Position 20 of the list, counted from 0, is expected to be "Enseignant 21"; the check after
    // the loop relies on that order.
    QLineEdit* hp = fenetre->findChildren<QLineEdit*>("hp").at(nb_enseignants / 2);
    hp->setFocus();
    // Puts the cursor at the end without selecting: 5 turns 18 into 185 and Backspace restores 18.
    // With a selection, the key would replace the text.
    hp->end(false);
    bool long_texte = false;
    for (auto _ : state) {
        QTest::keyClick(hp, long_texte ? Qt::Key_Backspace : Qt::Key_5);
        QApplication::processEvents();
        long_texte = !long_texte;
    }
    // Compares the model with the entry, whichever text the last key left, so a run whose
    // keystrokes never reached the model is reported as an error.
    if (fenetre->modele().vars.trouver("Enseignant " + std::to_string(nb_enseignants / 2 + 1))->hp.valeur() !=
        hp->text().toStdString())
        state.SkipWithError("frappe perdue");
    // The window goes before principale and dialogues, which it was given by reference and which
    // are destroyed on return.
    delete fenetre;
}
BENCHMARK(BM_FenetreFrappe)->Args({NB_ENSEIGNANTS, NB_NIVEAUX})->Args({500, 10})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform when constructed.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt takes its own options out of argv first; Google Benchmark then parses what remains.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
