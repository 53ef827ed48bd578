// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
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
// then, for every department, the generated ones of bench/generer_departements.py
// included, one count in a child process stopped after ORVANEL_BENCH_LIMITE_S
// seconds (default 30), best of ORVANEL_BENCH_REPETITIONS runs (default 1):
//   comptage/NAME solutions=N ms=T cpu_processus_ms=C|arret=temps|arret=memoire memoire_max_mo=M etats=E
//        transitions=X ns_par_transition=X/T tables_mo=P premieres1000_ms=B premieres1000_suivantes_ms=B2
//        synthese_ms=S synthese_cpu_ms=U synthese_memoire_mo=G
// (the synthesis: best of three, the process's CPU time of that run, and the
// growth of the child's peak memory during the first)
// (ORVANEL_BENCH_GRANDS_SEULS=1 runs only these lines, ORVANEL_BENCH_SEUL=NAME
// only this department's; ORVANEL_BENCH_SERIE=DOSSIER adds the departments of
// the scaling series written there by bench/serie_echelle.py;
// ORVANEL_BENCH_TABLE=1 counts with the hash table whatever the size)
// then the CSV report of the largest department, which details 1000 solutions:
//   export_csv/NAME solutions_detaillees=1000 ms=T octets=S
// then the diagnosis of a variant without solution of the largest department
// and of the slowest to count (every teacher at most 1 group of the last
// level with at least as many groups as teachers, the last teacher none):
//   diagnostic/NAME niveau=L ms=T pistes=P non_essayees=U
// then every department above answered as orvanel-recherche and the windows
// do, with a limit of ORVANEL_BENCH_LIMITE_REPONSE_S seconds (default 10), in
// a child: the kind of answer, its time and the child's peak memory
//   reponse/NAME genre=exacte|estimation|premieres|aucune ms=T memoire_max_mo=M resultat="..."
// (ORVANEL_BENCH_REPONSES_SEULES=1 runs only these lines)
// then the generated hostile departments (tests/support/departements_hostiles),
// each loaded and searched as orvanel-recherche does with a limit of 1 s, in a
// child stopped after 180 s, then cancelled after D ms in as many runs:
//   hostile/NAME issue=reponse|refus|arret|garde chargement_ms=L saisie_ms=S recherche_ms=T resultat="..."
// (saisie: the constraint window's model and the launch, before the search)
//   hostile/NAME annulation_apres_ms=D etape=recherche|secours|diagnostic|finie reponse_ms=R
// (ORVANEL_BENCH_HOSTILES_SEULS=1 runs only these lines, ORVANEL_BENCH_SEUL=NAME
// only this department's)

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <signal.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "departements_hostiles.h"
#include "dialogues_banc.h"
#include "exploration_reference.h"
#include "export/export.h"
#include "moteur/diagnostic.h"
#include "moteur/recherche.h"
#include "moteur/secours.h"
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

// Loads the department as the program does and launches the search through
// the entry grid, so the request is exactly the one a user would send.
// The departments of the scaling series (bench/serie_echelle.py), when
// ORVANEL_BENCH_SERIE names their folder: NAME is then their file's stem.
std::map<std::string, std::filesystem::path> serie;

Requete charger(const std::string& nom) {
    const auto dans_serie = serie.find(nom);
    const std::filesystem::path chemin = dans_serie != serie.end()
                                             ? dans_serie->second
                                             : std::filesystem::path(ORVANEL_DEPARTEMENTS_DIR) / (nom + ".json");
    jeu() = JeuDeDonnees{};
    charger_donnees(lire_preferences(chemin));
    ModelePrincipal principal;
    principal.fichier_preferences = chemin;
    principal.mettre_a_jour_donnees();
    DialoguesBanc dialogues;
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

const std::vector<std::string> DEPARTEMENTS_GENERES = {
    "e_lycee_16x6", "f_lycee_16x7", "g_lycee_16x8",  "h_college_40",  "i_college_60",   "j_lycee_16x9", "k_lycee_16x10",
    "l_lycee_32x6", "m_lycee_60x6", "n_lycee_120x6", "o_ouvert_16x8", "p_ouvert_16x10", "q_college_100"};

// One count as the program runs it, with its own time limit: what the child
// hands back through its pipe.
struct Mesure {
    enum Issue : int { compte, arret_temps, arret_memoire, echec } issue = echec;
    double ms = 0, premieres_ms = 0, premieres_suivantes_ms = 0, synthese_ms = 0, synthese_cpu_ms = 0;
    double synthese_memoire_mo = 0;  // growth of the child's peak during the first synthesis
    StatistiquesComptage statistiques;
    char solutions[128] = {};
    double memoire_mo = 0;  // filled in by the parent
    double cpu_ms = 0;      // user and system time of the whole child, by the parent
};

double cpu_processus_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return 1e3 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-3 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double pic_processus_mo() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

Mesure mesurer(const std::string& nom, double limite_s) {
    int tube[2];
    if (pipe(tube) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(tube[0]);
        Mesure m;
        const Requete& r = requetes.at(nom);
        charger(nom);
        if (const char* facon = std::getenv("ORVANEL_BENCH_TABLE"); facon && *facon == '1')
            forcer_facon_de_compter(FaconDeCompter::table_a_un_mot);
        SuiviRecherche suivi;
        bool fini = false;
        std::mutex verrou;
        std::condition_variable reveil;
        std::thread minuteur([&] {
            std::unique_lock<std::mutex> l(verrou);
            if (!reveil.wait_for(l, std::chrono::duration<double>(limite_s), [&] { return fini; })) suivi.annuler();
        });
        const auto debut = std::chrono::steady_clock::now();
        try {
            ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi);
            m.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
            m.issue = Mesure::compte;
            m.statistiques = s.statistiques();
            std::snprintf(m.solutions, sizeof m.solutions, "%s", s.taille().get_str().c_str());
            // The first call also takes the pages of fresh memory; the next
            // ones, the best of five, what browsing again costs.
            for (int essai = 0; essai < 6; ++essai) {
                const auto avant = std::chrono::steady_clock::now();
                auto premieres = s.premieres(1000);
                benchmark::DoNotOptimize(premieres);
                const double ms =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - avant).count();
                if (essai == 0)
                    m.premieres_ms = ms;
                else if (essai == 1 || ms < m.premieres_suivantes_ms)
                    m.premieres_suivantes_ms = ms;
            }
            // The best of three, with the process's CPU time (both threads)
            // of that run; the growth of the peak from the first.
            try {
                const double pic_avant = pic_processus_mo();
                for (int essai = 0; essai < 3; ++essai) {
                    const double cpu_avant = cpu_processus_ms();
                    const auto avant = std::chrono::steady_clock::now();
                    Synthese synthese = s.synthese(&suivi);
                    benchmark::DoNotOptimize(synthese);
                    const double ms =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - avant).count();
                    if (essai == 0) m.synthese_memoire_mo = pic_processus_mo() - pic_avant;
                    if (essai == 0 || ms < m.synthese_ms) {
                        m.synthese_ms = ms;
                        m.synthese_cpu_ms = cpu_processus_ms() - cpu_avant;
                    }
                }
            } catch (const std::exception&) {
                m.synthese_ms = -1;  // stopped at the limit
            }
        } catch (const RechercheAnnulee&) {
            m.issue = Mesure::arret_temps;
        } catch (const MemoireInsuffisante&) {
            m.issue = Mesure::arret_memoire;
        } catch (const std::exception&) {
            m.issue = Mesure::echec;
        }
        {
            const std::lock_guard<std::mutex> l(verrou);
            fini = true;
        }
        reveil.notify_all();
        minuteur.join();
        if (write(tube[1], &m, sizeof m) != sizeof m) _exit(1);
        _exit(0);
    }
    close(tube[1]);
    Mesure m;
    if (read(tube[0], &m, sizeof m) != sizeof m) m = Mesure{};
    close(tube[0]);
    int statut = 0;
    rusage usage{};
    wait4(pid, &statut, 0, &usage);
    m.memoire_mo = static_cast<double>(usage.ru_maxrss) / 1024.0;
    m.cpu_ms = 1e3 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               1e-3 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    return m;
}

double variable(const char* nom, double defaut) {
    const char* v = std::getenv(nom);
    return v && *v ? std::atof(v) : defaut;
}

void imprimer_comptages() {
    const double limite_s = variable("ORVANEL_BENCH_LIMITE_S", 30);
    const int repetitions = std::max(1, static_cast<int>(variable("ORVANEL_BENCH_REPETITIONS", 1)));
    std::vector<std::string> tous = DEPARTEMENTS;
    tous.insert(tous.end(), DEPARTEMENTS_GENERES.begin(), DEPARTEMENTS_GENERES.end());
    if (const char* dossier = std::getenv("ORVANEL_BENCH_SERIE"); dossier && *dossier) {
        std::vector<std::string> noms;
        for (const auto& f : std::filesystem::directory_iterator(dossier))
            if (f.path().extension() == ".json") {
                serie[f.path().stem().string()] = f.path();
                noms.push_back(f.path().stem().string());
            }
        std::sort(noms.begin(), noms.end());
        tous.insert(tous.end(), noms.begin(), noms.end());
    }
    const char* seul = std::getenv("ORVANEL_BENCH_SEUL");
    for (const std::string& nom : tous) {
        if (seul && *seul && nom != seul) continue;
        try {
            if (!requetes.contains(nom)) requetes[nom] = charger(nom);
        } catch (const std::exception& e) {
            std::printf("comptage/%s solutions=? echec=\"%.120s\"\n", nom.c_str(), e.what());
            std::fflush(stdout);
            continue;
        }
        Mesure meilleure;
        for (int k = 0; k < repetitions; ++k) {
            const Mesure m = mesurer(nom, limite_s);
            if (k == 0 || (m.issue == Mesure::compte && (meilleure.issue != Mesure::compte || m.ms < meilleure.ms)))
                meilleure = m;
            if (m.issue != Mesure::compte) break;  // a stop takes as long each time
        }
        const Mesure& m = meilleure;
        std::printf("comptage/%s", nom.c_str());
        switch (m.issue) {
            case Mesure::compte:
                std::printf(" solutions=%s ms=%.1f cpu_processus_ms=%.0f", m.solutions, m.ms, m.cpu_ms);
                break;
            case Mesure::arret_temps:
                std::printf(" solutions=? arret=temps(%.0fs)", limite_s);
                break;
            case Mesure::arret_memoire:
                std::printf(" solutions=? arret=memoire");
                break;
            case Mesure::echec:
                std::printf(" solutions=? echec");
                break;
        }
        std::printf(" memoire_max_mo=%.1f", m.memoire_mo);
        if (m.issue == Mesure::compte) {
            const StatistiquesComptage& st = m.statistiques;
            std::printf(
                " etats=%ju transitions=%ju ns_par_transition=%.2f tables_mo=%.1f premieres1000_ms=%.3f "
                "premieres1000_suivantes_ms=%.3f synthese_ms=%.1f synthese_cpu_ms=%.1f synthese_memoire_mo=%.1f",
                static_cast<std::uintmax_t>(st.etats), static_cast<std::uintmax_t>(st.transitions),
                st.transitions ? m.ms * 1e6 / static_cast<double>(st.transitions) : 0.0,
                static_cast<double>(st.octets_max) / (1 << 20), m.premieres_ms, m.premieres_suivantes_ms, m.synthese_ms,
                m.synthese_cpu_ms, m.synthese_memoire_mo);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

// One hostile department as orvanel-recherche runs it, in a child: the load,
// the launch through the constraint window's model, the search with a limit
// of 1 s; cancelled after annuler_apres when given. What the child hands back.
// The messages of a launch go nowhere: the result says what happened.
class DialoguesMuets : public DialoguesSansReponse {
public:
    void information(const std::string&, const std::string&) override {}
    void avertissement(const std::string&, const std::string&) override {}
    void avertissement_detaille(const std::string&, const std::string&, const std::string&) override {}
    void erreur(const std::string&, const std::string&) override {}
};

struct MesureHostile {
    enum Issue : int { reponse, refus, arret, garde } issue = garde;
    // The kind of a reponse: the exact count, or the fallback's first
    // solutions with their estimate.
    enum Genre : int { exacte, estimation, premieres } genre = premieres;
    double chargement_ms = 0, saisie_ms = 0, recherche_ms = 0, reponse_annulation_ms = -1;
    int etape = -1;  // at the cancellation; -1: the search had ended
    char resultat[160] = {};
    double memoire_mo = 0;  // filled in by the parent
};

MesureHostile mesurer_hostile(const std::filesystem::path& fichier, std::optional<int> annuler_apres_ms,
                              std::chrono::milliseconds limite = std::chrono::seconds(1)) {
    int tube[2];
    if (pipe(tube) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(tube[0]);
        MesureHostile m;
        const auto debut = std::chrono::steady_clock::now();
        auto ms_depuis = [](std::chrono::steady_clock::time_point t) {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
        };
        ModelePrincipal principal;
        DialoguesMuets dialogues;
        try {
            principal.charger_fichier(fichier);
        } catch (const std::exception& e) {
            m.issue = MesureHostile::refus;
            m.chargement_ms = ms_depuis(debut);
            std::snprintf(m.resultat, sizeof m.resultat, "%s", e.what());
            if (write(tube[1], &m, sizeof m) != sizeof m) _exit(1);
            _exit(0);
        }
        m.chargement_ms = ms_depuis(debut);
        const auto debut_saisie = std::chrono::steady_clock::now();
        ModeleContraintes contraintes(principal, dialogues);
        std::optional<LancementRecherche> lancement = contraintes.preparer_recherche();
        m.saisie_ms = ms_depuis(debut_saisie);
        SuiviRecherche suivi;
        suivi.definir_limite_temps(limite);
        std::atomic<bool> finie{false};
        std::thread annulation;
        std::chrono::steady_clock::time_point annulee_a{};
        if (annuler_apres_ms)
            annulation = std::thread([&] {
                const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(*annuler_apres_ms);
                while (!finie && std::chrono::steady_clock::now() < fin)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (finie) return;
                m.etape = static_cast<int>(suivi.etape());
                annulee_a = std::chrono::steady_clock::now();
                suivi.annuler();
            });
        const auto avant = std::chrono::steady_clock::now();
        IssueRecherche issue;
        try {
            if (lancement) issue = executer_recherche(lancement->requete, &suivi, true);
        } catch (const std::exception& e) {
            issue.erreur = std::string("exception : ") + e.what();
        }
        finie = true;
        const auto apres = std::chrono::steady_clock::now();
        if (annulation.joinable()) annulation.join();
        m.recherche_ms = std::chrono::duration<double, std::milli>(apres - avant).count();
        if (m.etape >= 0)
            m.reponse_annulation_ms = std::chrono::duration<double, std::milli>(apres - annulee_a).count();
        if (!lancement) {
            m.issue = MesureHostile::refus;
            std::snprintf(m.resultat, sizeof m.resultat, "lancement refusé");
        } else if (issue.solutions) {
            m.issue = MesureHostile::reponse;
            m.genre = issue.solutions->exacte()       ? MesureHostile::exacte
                      : issue.solutions->estimation() ? MesureHostile::estimation
                                                      : MesureHostile::premieres;
            std::snprintf(m.resultat, sizeof m.resultat, "%s", texte_solutions_trouvees(*issue.solutions).c_str());
        } else {
            m.issue = MesureHostile::arret;
            std::snprintf(m.resultat, sizeof m.resultat, "%s", issue.annulee ? "annulée" : issue.erreur.c_str());
        }
        if (write(tube[1], &m, sizeof m) != sizeof m) _exit(1);
        _exit(0);
    }
    close(tube[1]);
    MesureHostile m;
    pollfd attente{tube[0], POLLIN, 0};
    // The constraint grid of hundreds of teachers takes its own time before the search starts.
    if (poll(&attente, 1, 180000) <= 0 || read(tube[0], &m, sizeof m) != sizeof m) m = MesureHostile{};
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    close(tube[0]);
    m.memoire_mo = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return m;
}

void imprimer_hostiles() {
    const std::filesystem::path dossier =
        std::filesystem::temp_directory_path() / ("orvanel-bench-hostiles-" + std::to_string(getpid()));
    std::filesystem::create_directories(dossier);
    const char* issues[] = {"reponse", "refus", "arret", "garde"};
    const char* etapes[] = {"recherche", "diagnostic", "secours"};
    const char* seul = std::getenv("ORVANEL_BENCH_SEUL");
    for (const test::DepartementHostile& d : test::departements_hostiles()) {
        if (seul && *seul && d.nom != seul) continue;
        const std::filesystem::path fichier = dossier / (d.nom + ".json");
        std::ofstream(fichier) << d.json;
        const MesureHostile m = mesurer_hostile(fichier, std::nullopt);
        std::printf("hostile/%s issue=%s chargement_ms=%.1f saisie_ms=%.1f recherche_ms=%.1f resultat=\"%.100s\"\n",
                    d.nom.c_str(), issues[m.issue], m.chargement_ms, m.saisie_ms, m.recherche_ms, m.resultat);
        std::fflush(stdout);
        if (m.issue == MesureHostile::refus || m.issue == MesureHostile::garde) continue;
        for (const int apres : {50, 400, 1100, 1600}) {
            const MesureHostile a = mesurer_hostile(fichier, apres);
            std::printf("hostile/%s annulation_apres_ms=%d etape=%s reponse_ms=%.1f\n", d.nom.c_str(), apres,
                        a.etape < 0 ? "finie" : etapes[a.etape], a.reponse_annulation_ms);
            std::fflush(stdout);
        }
    }
    std::filesystem::remove_all(dossier);
}

// Every fixture department answered as orvanel-recherche and the windows do,
// with a limit of ORVANEL_BENCH_LIMITE_REPONSE_S seconds (default 10): the
// kind of answer, its time from the launch and the child's peak memory.
//   reponse/NAME genre=exacte|estimation|premieres|aucune ms=T memoire_max_mo=M resultat="..."
// (aucune: no list at all, the error as resultat)
void imprimer_reponses() {
    const double limite_s = variable("ORVANEL_BENCH_LIMITE_REPONSE_S", 10);
    const char* genres[] = {"exacte", "estimation", "premieres"};
    const char* seul = std::getenv("ORVANEL_BENCH_SEUL");
    std::vector<std::string> tous = DEPARTEMENTS;
    tous.insert(tous.end(), DEPARTEMENTS_GENERES.begin(), DEPARTEMENTS_GENERES.end());
    for (const std::string& nom : tous) {
        if (seul && *seul && nom != seul) continue;
        const MesureHostile m =
            mesurer_hostile(std::filesystem::path(ORVANEL_DEPARTEMENTS_DIR) / (nom + ".json"), std::nullopt,
                            std::chrono::milliseconds(static_cast<long long>(limite_s * 1000)));
        std::printf("reponse/%s genre=%s ms=%.0f memoire_max_mo=%.1f resultat=\"%.120s\"\n", nom.c_str(),
                    m.issue == MesureHostile::reponse ? genres[m.genre] : "aucune", m.saisie_ms + m.recherche_ms,
                    m.memoire_mo, m.resultat);
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (variable("ORVANEL_BENCH_HOSTILES_SEULS", 0) != 0) {
        imprimer_hostiles();
        return 0;
    }
    if (variable("ORVANEL_BENCH_GRANDS_SEULS", 0) != 0) {
        imprimer_comptages();
        return 0;
    }
    if (variable("ORVANEL_BENCH_REPONSES_SEULES", 0) != 0) {
        imprimer_reponses();
        return 0;
    }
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
    imprimer_comptages();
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
    imprimer_reponses();
    imprimer_hostiles();
    benchmark::Shutdown();
}
