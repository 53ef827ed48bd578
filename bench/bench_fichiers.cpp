// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The loading of large or hostile preferences files, as the command-line tool
// and the windows take them:
//   - an object of 80,000 and of 700,000 keys, parsed;
//   - a file whose one level carries a member the program does not use, of
//     as many empty lists as the limit on values allows, through the whole
//     road (file, dataset, constraint window model) in a child process, whose
//     peak memory is reported as "Mo_max".

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "preferences/fichier_preferences.h"
#include "saisie/dialogues.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"

namespace {

using namespace orvanel;
namespace fs = std::filesystem;

class DialoguesMuets : public DialoguesSansReponse {
public:
    void information(const std::string&, const std::string&) override {}
    void avertissement(const std::string&, const std::string&) override {}
    void avertissement_detaille(const std::string&, const std::string&, const std::string&) override {}
    void erreur(const std::string&, const std::string&) override {}
};

std::string objet_de_cles(std::int64_t n) {
    std::string texte = "{\"inconnu\": {";
    for (std::int64_t i = 0; i < n; ++i) texte += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\": 0";
    return texte + "}}";
}

void BM_ObjetDeCles(benchmark::State& state) {
    const std::string texte = objet_de_cles(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(analyser_preferences(texte));
    state.SetBytesProcessed(static_cast<std::int64_t>(texte.size()) * state.iterations());
}
BENCHMARK(BM_ObjetDeCles)->Arg(80000)->Arg(700000)->Unit(benchmark::kMillisecond);

// One level with an unused member of empty lists, up to the limit on values
// (the department around it holds 14).
fs::path fichier_membre_inconnu() {
    const fs::path chemin = fs::temp_directory_path() / ("orvanel-bench-fichiers-" + std::to_string(::getpid()));
    std::ofstream f(chemin, std::ios::binary);
    f << R"({"niveaux": [{"nom": "6e", "heures": 4, "groupes": 2, "max_par_enseignant": 2, "annexe": [)";
    const std::size_t elements = VALEURS_JSON_MAX - 14;
    for (std::size_t i = 0; i < elements; ++i) f << (i > 0 ? ",[]" : "[]");
    f << R"(]}], "enseignants_liste": ["A"], "enseignants": {"A": {"hp": "8"}}, "nb_niveaux_max_global": 3})";
    return chemin;
}

void BM_MembreInconnuALaLimite(benchmark::State& state) {
    const fs::path chemin = fichier_membre_inconnu();
    long max_ko = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            DialoguesMuets dialogues;
            ModelePrincipal principal;
            principal.charger_fichier(chemin);
            ModeleContraintes contraintes(principal, dialogues);
            std::_Exit(contraintes.modifie() ? 1 : 0);
        }
        int etat = 0;
        rusage usage{};
        wait4(pid, &etat, 0, &usage);
        if (!WIFEXITED(etat) || WEXITSTATUS(etat) != 0) state.SkipWithError("chargement en échec");
        max_ko = std::max(max_ko, usage.ru_maxrss);
    }
    state.counters["Mo_max"] = static_cast<double>(max_ko) / 1024.0;
    fs::remove(chemin);
}
BENCHMARK(BM_MembreInconnuALaLimite)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
