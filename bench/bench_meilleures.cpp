// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// For each fixture department a to i: the exact count, then the ranking of
// its solutions by criteria (every teacher wishing one level and avoiding
// another, weights voeux=2, hsa=1, niveaux=1, switch off, then on), each
// timed as the best of ORVANEL_BENCH_REPETITIONS runs (default 3), with the
// memory of its tables.
//
// Output, one line per department and ranking:
//   meilleures/NAME[/equite] solutions=N comptage_ms=A classement_ms=B ratio_temps=B/A
//        comptage_cpu_ms=X classement_cpu_ms=Y ratio_cpu=Y/X
//        comptage_mo=M classement_mo=P ratio_memoire=P/M meilleur=S nombre=C
// The processor time adds up both threads of the count; on a shared machine
// it varies far less than the elapsed time. A ranking stopped by the memory
// budget prints its message instead of the figures.
//
// Then the solver's best allocation by the same criteria (meilleure_trouvee,
// as the results window and orvanel-recherche run it, for
// DUREE_MEILLEURE_TROUVEE or ORVANEL_BENCH_SOLVEUR_S seconds), switch off,
// then on, on the departments out of the exact count's reach (j to q) and
// on d, e, g and i, whose exact best the ranking gives beside it:
//   meilleure_trouvee/NAME[/equite] temps_ms=T score=S borne=B ecart=B-S|inconnu
//        [moins_bien_servi=M borne_moins_bien_servi=BM]
//        [exact=E moins_bien_servi_exact=ME ecart_reel=E-S]
// ecart is what the program shows as « au plus D points sous l'optimum »,
// inconnu while the least served may still be served better; ecart_reel,
// when the exact best is known, is how far the score truly is from it (with
// the switch, only when the least served is served as in the exact best,
// else moins_bien_servi_exact says how far it is). "aucune" replaces the
// figures when the solver found nothing in time.
// ORVANEL_BENCH_DEPARTEMENTS (letters, "abc") restricts the departments,
// ORVANEL_BENCH_PARTIES ("classement", "trouvee") the parts.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "moteur/meilleures.h"
#include "moteur/recherche.h"
#include "moteur/solveur.h"
#include "requete_banc.h"

namespace {

using namespace orvanel;
using Horloge = std::chrono::steady_clock;

RequeteRecherche charger(const std::string& nom) {
    return requete_banc(std::filesystem::path(ORVANEL_DEPARTEMENTS_DIR) / (nom + ".json"));
}

bool choisi(const char* nom) {
    const char* choisis = std::getenv("ORVANEL_BENCH_DEPARTEMENTS");
    return !choisis || std::strchr(choisis, nom[0]);
}

bool partie(const char* nom) {
    const char* parties = std::getenv("ORVANEL_BENCH_PARTIES");
    return !parties || std::strstr(parties, nom);
}

// Teacher t wishes level t and avoids level t + 2, modulo the levels.
Criteres criteres_du_banc(bool equite) {
    Criteres c;
    const JeuDeDonnees& d = jeu();
    for (std::size_t t = 0; t < d.enseignants.size(); ++t) {
        c.definir_voeu(d.enseignants[t], d.niveaux[t % d.niveaux.size()], Voeu::souhaite);
        c.definir_voeu(d.enseignants[t], d.niveaux[(t + 2) % d.niveaux.size()], Voeu::a_eviter);
    }
    c.poids = {2, 1, 1, 0};
    c.moins_bien_servi_d_abord = equite;
    return c;
}

double ms_depuis(Horloge::time_point debut) {
    return std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
}

double ms_processeur() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void classement(int repetitions) {
    for (const char* nom : {"a_college_8", "b_college_14", "c_college_24", "d_lycee_12", "e_lycee_16x6", "f_lycee_16x7",
                            "g_lycee_16x8", "h_college_40", "i_college_60"}) {
        if (!choisi(nom)) continue;
        const RequeteRecherche q = charger(nom);
        double comptage = 1e300, comptage_cpu = 1e300;
        ListeSolutions liste;
        for (int i = 0; i < repetitions; ++i) {
            const auto debut = Horloge::now();
            const double cpu = ms_processeur();
            liste = rechercher_solutions(q.contraintes, q.niveaux_souhaites, q.nb_niveaux_max);
            comptage = std::min(comptage, ms_depuis(debut));
            comptage_cpu = std::min(comptage_cpu, ms_processeur() - cpu);
        }
        const double comptage_mo = static_cast<double>(liste.statistiques().octets_max) / 1048576.0;
        for (const bool equite : {false, true}) {
            const Criteres c = criteres_du_banc(equite);
            double classement = 1e300, classement_cpu = 1e300;
            MeilleuresSolutions m;
            try {
                for (int i = 0; i < repetitions; ++i) {
                    const auto debut = Horloge::now();
                    const double cpu = ms_processeur();
                    m = classer_solutions(liste, c);
                    classement = std::min(classement, ms_depuis(debut));
                    classement_cpu = std::min(classement_cpu, ms_processeur() - cpu);
                }
            } catch (const std::exception& e) {
                std::printf(
                    "meilleures/%s%s solutions=%s comptage_ms=%.1f comptage_cpu_ms=%.1f comptage_mo=%.1f "
                    "echec=\"%s\"\n",
                    nom, equite ? "/equite" : "", liste.taille().get_str().c_str(), comptage, comptage_cpu, comptage_mo,
                    e.what());
                std::fflush(stdout);
                continue;
            }
            const double classement_mo = static_cast<double>(m.octets()) / 1048576.0;
            std::printf(
                "meilleures/%s%s solutions=%s comptage_ms=%.1f classement_ms=%.1f ratio_temps=%.2f "
                "comptage_cpu_ms=%.1f classement_cpu_ms=%.1f ratio_cpu=%.2f comptage_mo=%.1f "
                "classement_mo=%.1f ratio_memoire=%.2f meilleur=%lld nombre=%s\n",
                nom, equite ? "/equite" : "", liste.taille().get_str().c_str(), comptage, classement,
                classement / comptage, comptage_cpu, classement_cpu, classement_cpu / comptage_cpu, comptage_mo,
                classement_mo, classement_mo / std::max(comptage_mo, 1e-9),
                m.classes().empty() ? 0LL : static_cast<long long>(m.classes()[0].score),
                m.classes().empty() ? "0" : m.classes()[0].nombre.get_str().c_str());
            std::fflush(stdout);
        }
    }
}

void meilleure_trouvee_banc() {
    const char* s = std::getenv("ORVANEL_BENCH_SOLVEUR_S");
    const auto duree = s ? std::chrono::milliseconds(static_cast<long long>(std::atof(s) * 1000.0))
                         : std::chrono::milliseconds(DUREE_MEILLEURE_TROUVEE);
    for (const char* nom :
         {"d_lycee_12", "e_lycee_16x6", "g_lycee_16x8", "i_college_60", "j_lycee_16x9", "k_lycee_16x10", "l_lycee_32x6",
          "m_lycee_60x6", "n_lycee_120x6", "o_ouvert_16x8", "p_ouvert_16x10", "q_college_100"}) {
        if (!choisi(nom)) continue;
        const RequeteRecherche q = charger(nom);
        // Within the exact count's reach: the list to rank, for the exact best.
        std::optional<ListeSolutions> liste;
        if (nom[0] <= 'i')
            liste = rechercher_solutions(q.contraintes, q.niveaux_souhaites, q.nb_niveaux_max, q.enseignants);
        for (const bool equite : {false, true}) {
            const Criteres c = criteres_du_banc(equite);
            const auto debut = Horloge::now();
            const MeilleureTrouvee m = meilleure_trouvee(q.contraintes, q.niveaux_souhaites, q.nb_niveaux_max,
                                                         q.enseignants, c, nullptr, debut + duree);
            std::printf("meilleure_trouvee/%s%s temps_ms=%.1f", nom, equite ? "/equite" : "", ms_depuis(debut));
            if (!m.solution) {
                std::printf(" aucune%s\n", m.sans_solution ? " sans_solution" : "");
                std::fflush(stdout);
                continue;
            }
            std::printf(" score=%lld borne=%lld", static_cast<long long>(m.score), static_cast<long long>(m.borne));
            if (const std::optional<std::int64_t> ecart = m.ecart())
                std::printf(" ecart=%lld", static_cast<long long>(*ecart));
            else
                std::printf(" ecart=inconnu");
            if (equite)
                std::printf(" moins_bien_servi=%lld borne_moins_bien_servi=%lld",
                            static_cast<long long>(m.moins_bien_servi),
                            static_cast<long long>(m.borne_moins_bien_servi));
            if (liste) {
                const MeilleuresSolutions exacte = classer_solutions(*liste, c, 1);
                const ClasseScore& meilleure = exacte.classes().front();
                std::printf(" exact=%lld", static_cast<long long>(meilleure.score));
                if (equite)
                    std::printf(" moins_bien_servi_exact=%lld", static_cast<long long>(meilleure.moins_bien_servi));
                if (!equite || meilleure.moins_bien_servi == m.moins_bien_servi)
                    std::printf(" ecart_reel=%lld", static_cast<long long>(meilleure.score - m.score));
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main() {
    const char* r = std::getenv("ORVANEL_BENCH_REPETITIONS");
    const int repetitions = r ? std::max(1, std::atoi(r)) : 3;
    if (partie("classement")) classement(repetitions);
    if (partie("trouvee")) meilleure_trouvee_banc();
}
