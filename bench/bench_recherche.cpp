// For each fixture department: the exact count, the time to count, to rebuild
// the first 1000 solutions and to run the reference exploration (in a child
// process stopped after 60 s), and the peak memory of a process that loads
// the department and counts. Timings of the counting search come from Google
// Benchmark; extra --benchmark_* flags are passed on to it.
//
// Output, one line per department:
//   NAME solutions=N comptage_ms=A premieres1000_ms=B exploration_ms=C ratio=C/A memoire_max_mo=M
//        synthese_ms=S synthese/comptage=S/A
// (the synthesis of a list already counted: every teacher's marginals)
// then the CSV report of the largest department, which details 1000 solutions:
//   export_csv/NAME solutions_detaillees=1000 ms=T octets=S
// then the diagnosis of a variant without solution of the largest department
// and of the slowest to count (every teacher at most 1 group of the last
// level with at least as many groups as teachers, the last teacher none):
//   diagnostic/NAME niveau=L ms=T pistes=P non_essayees=U

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <signal.h>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "exploration_reference.h"
#include "export/export.h"
#include "moteur/diagnostic.h"
#include "moteur/recherche.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"

namespace {

using namespace orvanel;

struct Requete {
    ContraintesUtilisateur contraintes;
    NiveauxSouhaites souhaits;
    NbNiveauxMax nb_max;
};

// A launch never shows anything here; a message means the fixture is broken.
class DialoguesMuets : public DialoguesSansReponse {
public:
    void information(const std::string&, const std::string&) override {}
    void avertissement(const std::string& t, const std::string& m) override { echouer(t, m); }
    void avertissement_detaille(const std::string& t, const std::string& m, const std::string&) override {
        echouer(t, m);
    }
    void erreur(const std::string& t, const std::string& m) override { echouer(t, m); }

private:
    [[noreturn]] static void echouer(const std::string& titre, const std::string& message) {
        throw std::runtime_error(titre + " : " + message);
    }
};

// Loads the department as the program does and launches the search through
// the entry grid, so the request is exactly the one a user would send.
Requete charger(const std::string& nom) {
    const std::filesystem::path chemin = std::filesystem::path(ORVANEL_DEPARTEMENTS_DIR) / (nom + ".json");
    jeu() = JeuDeDonnees{};
    charger_donnees(lire_preferences(chemin));
    ModelePrincipal principal;
    principal.fichier_preferences = chemin;
    principal.mettre_a_jour_donnees();
    DialoguesMuets dialogues;
    ModeleContraintes contraintes(principal, dialogues);
    contraintes.lancer_recherche();
    return {principal.contraintes_utilisateur, principal.niveaux_souhaites, principal.nb_niveaux_max_utilisateur};
}

const std::vector<std::string> DEPARTEMENTS = {"a_college_8", "b_college_14", "c_college_24", "d_lycee_12"};

std::map<std::string, Requete> requetes;

void BM_comptage(benchmark::State& etat, const std::string& nom) {
    const Requete& r = requetes.at(nom);
    charger(nom);
    for (auto _ : etat) {
        ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        benchmark::DoNotOptimize(s);
    }
}

void BM_premieres1000(benchmark::State& etat, const std::string& nom) {
    const Requete& r = requetes.at(nom);
    charger(nom);
    const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    for (auto _ : etat) {
        auto premieres = s.premieres(1000);
        benchmark::DoNotOptimize(premieres);
    }
}

void BM_synthese(benchmark::State& etat, const std::string& nom) {
    const Requete& r = requetes.at(nom);
    charger(nom);
    const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    for (auto _ : etat) {
        Synthese synthese = s.synthese();
        benchmark::DoNotOptimize(synthese);
    }
}

const std::string DEPARTEMENT_EXPORT = "c_college_24";

std::filesystem::path chemin_export() {
    return std::filesystem::temp_directory_path() / ("orvanel-bench-" + std::to_string(getpid()) + ".csv");
}

// The results window's CSV export: the whole lazy list to the report writer.
void BM_export_csv(benchmark::State& etat, const std::string& nom) {
    const Requete& r = requetes.at(nom);
    charger(nom);
    const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    for (auto _ : etat) sauvegarder_csv(s, r.contraintes, r.souhaits, r.nb_max, chemin_export(), "Collège", "Maths");
}

// The request of the department with the variant described at the top; the
// level's name, or no value when no level has enough groups.
std::optional<std::string> rendre_impossible(Requete& r) {
    const JeuDeDonnees& d = jeu();
    for (auto it = d.niveaux.rbegin(); it != d.niveaux.rend(); ++it) {
        const std::string& niveau = *it;
        if (d.effectifs.at(niveau) < static_cast<std::int64_t>(d.enseignants.size())) continue;
        for (const std::string& nom : d.enseignants)
            r.contraintes[nom][niveau] = ContrainteNiveau{nom == d.enseignants.back() ? 0 : 1, std::nullopt};
        return niveau;
    }
    return std::nullopt;
}

const std::vector<std::string> DEPARTEMENTS_DIAGNOSTIC = {"c_college_24", "d_lycee_12"};
std::map<std::string, Diagnostic> diagnostics;
std::map<std::string, std::string> niveaux_diagnostic;

// The diagnosis as the constraint window runs it after an empty search.
void BM_diagnostic(benchmark::State& etat, const std::string& nom) {
    Requete r = requetes.at(nom);
    charger(nom);
    niveaux_diagnostic[nom] = rendre_impossible(r).value_or("-");
    if (!rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).vide()) {
        etat.SkipWithError("la variante a des solutions");
        return;
    }
    for (auto _ : etat) diagnostics[nom] = diagnostiquer(r.contraintes, r.souhaits, r.nb_max, jeu().enseignants);
}

// Keeps the mean real time of every run, in milliseconds, by run name.
class Collecteur : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                ms[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

// The reference exploration in a child process, stopped after the delay.
std::optional<double> exploration_ms(const std::string& nom, int delai_s) {
    int tube[2];
    if (pipe(tube) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(tube[0]);
        const rlimit limite{8ull << 30, 8ull << 30};  // the exploration keeps every solution
        setrlimit(RLIMIT_AS, &limite);
        const Requete& r = requetes.at(nom);
        charger(nom);
        const auto debut = std::chrono::steady_clock::now();
        const auto cles = test::exploration_reference(r.contraintes, r.souhaits, r.nb_max);
        const double duree =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
        if (write(tube[1], &duree, sizeof duree) != sizeof duree) _exit(1);
        _exit(cles.empty() ? 3 : 0);
    }
    close(tube[1]);
    pollfd attente{tube[0], POLLIN, 0};
    std::optional<double> resultat;
    double duree = 0;
    if (poll(&attente, 1, delai_s * 1000) > 0 && read(tube[0], &duree, sizeof duree) == sizeof duree) resultat = duree;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(tube[0]);
    return resultat;
}

// Peak resident memory, in MiB, of a child that loads the department and counts.
double memoire_comptage_mo(const std::string& nom) {
    const pid_t pid = fork();
    if (pid == 0) {
        const Requete& r = requetes.at(nom);
        charger(nom);
        ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        _exit(s.vide() ? 3 : 0);
    }
    int statut = 0;
    rusage usage{};
    wait4(pid, &statut, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::map<std::string, std::string> tailles;
    for (const std::string& nom : DEPARTEMENTS) {
        requetes[nom] = charger(nom);
        const Requete& r = requetes[nom];
        tailles[nom] = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).taille().get_str();
        benchmark::RegisterBenchmark(("comptage/" + nom).c_str(), BM_comptage, nom)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("premieres1000/" + nom).c_str(), BM_premieres1000, nom)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("synthese/" + nom).c_str(), BM_synthese, nom)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("export_csv/" + DEPARTEMENT_EXPORT).c_str(), BM_export_csv, DEPARTEMENT_EXPORT)
        ->Unit(benchmark::kMillisecond);
    for (const std::string& nom : DEPARTEMENTS_DIAGNOSTIC)
        benchmark::RegisterBenchmark(("diagnostic/" + nom).c_str(), BM_diagnostic, nom)->Unit(benchmark::kMillisecond);
    std::map<std::string, double> memoire;
    for (const std::string& nom : DEPARTEMENTS) memoire[nom] = memoire_comptage_mo(nom);

    Collecteur collecteur;
    benchmark::RunSpecifiedBenchmarks(&collecteur);

    std::cout << "\n";
    for (const std::string& nom : DEPARTEMENTS) {
        const double comptage = collecteur.ms["comptage/" + nom];
        const double premieres = collecteur.ms["premieres1000/" + nom];
        const auto exploration = exploration_ms(nom, 60);
        std::printf("%s solutions=%s comptage_ms=%.3f premieres1000_ms=%.3f", nom.c_str(), tailles[nom].c_str(),
                    comptage, premieres);
        if (exploration)
            std::printf(" exploration_ms=%.1f ratio=%.0f", *exploration, *exploration / comptage);
        else
            std::printf(" exploration_ms=- ratio=-");
        const double synthese = collecteur.ms["synthese/" + nom];
        std::printf(" memoire_max_mo=%.1f synthese_ms=%.3f synthese/comptage=%.2f\n", memoire[nom], synthese,
                    synthese / comptage);
        std::fflush(stdout);
    }
    std::error_code ec;
    const auto octets = std::filesystem::file_size(chemin_export(), ec);
    std::filesystem::remove(chemin_export(), ec);
    const mpz_class n(tailles[DEPARTEMENT_EXPORT]);
    std::printf("export_csv/%s solutions_detaillees=%s ms=%.3f octets=%ju\n", DEPARTEMENT_EXPORT.c_str(),
                (n < LIMITE_SOLUTIONS_CSV ? n : mpz_class(LIMITE_SOLUTIONS_CSV)).get_str().c_str(),
                collecteur.ms["export_csv/" + DEPARTEMENT_EXPORT], static_cast<std::uintmax_t>(ec ? 0 : octets));
    for (const std::string& nom : DEPARTEMENTS_DIAGNOSTIC)
        std::printf("diagnostic/%s niveau=%s ms=%.1f pistes=%zu non_essayees=%zu\n", nom.c_str(),
                    niveaux_diagnostic[nom].c_str(), collecteur.ms["diagnostic/" + nom], diagnostics[nom].pistes.size(),
                    diagnostics[nom].non_essayees);
    benchmark::Shutdown();
}
