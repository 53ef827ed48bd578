// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The fallback of a search whose exact count is out of reach, on departments
// given as preferences files (by default every fixture of bench/departements):
// the time of the walk to the first 1000 solutions, the time and the result
// of the estimate, then, with --exact SECONDES, the exact count within that
// time and whether the estimate's interval covers it; with --solveur
// SECONDES, the mixed-integer solver within that time, to its first solution
// and to 20, with the teachers of few allocations listed and with the
// compact model for all.
//
// Output, one line per department:
//   NAME parcours_ms=W premieres=N estimation_ms=E tirages=T estimation="..." total_ms=A
//        [exact=C couvert=oui|non | exact=arrêté]
//        [solveur_1_ms=S1 solveur_20_ms=S20 solutions=K resolutions=R
//         compact_1_ms=C1 compact_verdict=...]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "moteur/secours.h"
#include "moteur/solveur.h"
#include "requete_banc.h"

namespace {

using namespace orvanel;
using Horloge = std::chrono::steady_clock;

double ms_depuis(Horloge::time_point debut) {
    return std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> fichiers;
    double exact_s = 0.0, solveur_s = 0.0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--exact" && i + 1 < argc)
            exact_s = std::stod(argv[++i]);
        else if (a == "--solveur" && i + 1 < argc)
            solveur_s = std::stod(argv[++i]);
        else
            fichiers.emplace_back(a);
    }
    if (fichiers.empty()) fichiers = departements_du_banc();

    for (const std::filesystem::path& chemin : fichiers) {
        try {
            const RequeteRecherche r = requete_banc(chemin);
            OptionsSecours sans_estimation;
            sans_estimation.tirages_max = 0;
            Horloge::time_point debut = Horloge::now();
            const ListeSolutions parcours = solutions_de_secours(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max,
                                                                 r.enseignants, nullptr, "", sans_estimation);
            const double parcours_ms = ms_depuis(debut);

            debut = Horloge::now();
            const ListeSolutions s =
                solutions_de_secours(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max, r.enseignants, nullptr, "");
            const double total_ms = ms_depuis(debut);
            std::cout << chemin.stem().string() << " parcours_ms=" << parcours_ms
                      << " premieres=" << parcours.taille().get_str() << " estimation_ms=" << total_ms - parcours_ms;
            if (s.estimation())
                std::cout << " tirages=" << s.estimation()->tirages << " estimation=\""
                          << texte_estimation(*s.estimation()) << '"';
            std::cout << " total_ms=" << total_ms;
            if (exact_s > 0.0) {
                SuiviRecherche suivi;
                suivi.definir_limite_temps(std::chrono::milliseconds(static_cast<long long>(exact_s * 1000.0)));
                try {
                    const mpz_class n = rechercher_solutions(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max,
                                                             r.enseignants, &suivi)
                                            .taille();
                    std::cout << " exact=" << n.get_str();
                    if (s.estimation()) {
                        const double l = std::log10(n.get_d());
                        const bool couvert = s.estimation()->log10_bas <= l && l <= s.estimation()->log10_haut;
                        std::cout << " couvert=" << (couvert ? "oui" : "non");
                    }
                } catch (const std::exception&) {
                    std::cout << " exact=arrêté";
                }
            }
            if (solveur_s > 0.0) {
                const auto limite = std::chrono::milliseconds(static_cast<long long>(solveur_s * 1000.0));
                auto resoudre = [&](std::size_t voulues, std::size_t listees, double& ms) {
                    const Horloge::time_point d = Horloge::now();
                    ReponseSolveur reponse = resoudre_par_solveur(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max,
                                                                  r.enseignants, nullptr, d + limite, voulues, listees);
                    ms = ms_depuis(d);
                    return reponse;
                };
                const char* verdicts[] = {"aucune", "solutions", "inconnu"};
                double un = 0.0, vingt = 0.0, compact = 0.0;
                const ReponseSolveur premiere = resoudre(1, AFFECTATIONS_LISTEES_MAX, un);
                const ReponseSolveur vingtaine = resoudre(20, AFFECTATIONS_LISTEES_MAX, vingt);
                const ReponseSolveur seule = resoudre(1, 0, compact);
                std::cout << " solveur_1_ms=" << un << " verdict=" << verdicts[static_cast<int>(premiere.verdict)]
                          << " solveur_20_ms=" << vingt << " solutions=" << vingtaine.solutions.size()
                          << " resolutions=" << vingtaine.resolutions << " compact_1_ms=" << compact
                          << " compact_verdict=" << verdicts[static_cast<int>(seule.verdict)]
                          << " compact_rejets=" << seule.rejets;
            }
            std::cout << std::endl;
        } catch (const std::exception& e) {
            std::cout << chemin.stem().string() << " erreur=\"" << e.what() << '"' << std::endl;
        }
    }
    return 0;
}
