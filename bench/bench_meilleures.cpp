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
// budget prints its message instead of the figures. ORVANEL_BENCH_DEPARTEMENTS
// (letters, "abc") restricts the departments.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogues_banc.h"
#include "moteur/meilleures.h"
#include "moteur/recherche.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"

namespace {

using namespace orvanel;
using Horloge = std::chrono::steady_clock;

struct Requete {
    ContraintesUtilisateur contraintes;
    NiveauxSouhaites souhaits;
    NbNiveauxMax nb_max;
};

Requete charger(const std::string& nom) {
    const std::filesystem::path chemin = std::filesystem::path(ORVANEL_DEPARTEMENTS_DIR) / (nom + ".json");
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

}  // namespace

int main() {
    const char* r = std::getenv("ORVANEL_BENCH_REPETITIONS");
    const int repetitions = r ? std::max(1, std::atoi(r)) : 3;
    for (const char* nom : {"a_college_8", "b_college_14", "c_college_24", "d_lycee_12", "e_lycee_16x6", "f_lycee_16x7",
                            "g_lycee_16x8", "h_college_40", "i_college_60"}) {
        if (const char* choisis = std::getenv("ORVANEL_BENCH_DEPARTEMENTS"); choisis && !std::strchr(choisis, nom[0]))
            continue;
        const Requete q = charger(nom);
        double comptage = 1e300, comptage_cpu = 1e300;
        ListeSolutions liste;
        for (int i = 0; i < repetitions; ++i) {
            const auto debut = Horloge::now();
            const double cpu = ms_processeur();
            liste = rechercher_solutions(q.contraintes, q.souhaits, q.nb_max);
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
