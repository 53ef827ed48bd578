// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The count in canonical order beside the count in the order chosen for it
// (moteur/ordre_comptage.h), on departments given as preferences files (by
// default every fixture of bench/departements), each within --limite
// SECONDES (10 by default, its projection included) and --memoire MO (1024
// by default); with --prevu, only the work each order is foreseen to take.
//
// Output, one line per department and order (the canonical one, the chosen
// one and the chosen one reversed, which has the same states):
//   NAME ORDRE prevu=P etats=S transitions=T ms=M octets_max=O total=N|arrêt="..."

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <string>
#include <vector>

#include "moteur/controle.h"
#include "moteur/listes_enseignants.h"
#include "moteur/ordre_comptage.h"
#include "preferences/fichier_preferences.h"
#include "requete_banc.h"

namespace {

using namespace orvanel;
using Horloge = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> fichiers;
    double limite_s = 10.0;
    std::size_t memoire_mo = 1024;
    bool compter = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--limite" && i + 1 < argc)
            limite_s = std::stod(argv[++i]);
        else if (a == "--memoire" && i + 1 < argc)
            memoire_mo = std::stoul(argv[++i]);
        else if (a == "--prevu")
            compter = false;
        else
            fichiers.emplace_back(a);
    }
    if (fichiers.empty()) fichiers = departements_du_banc();

    for (const std::filesystem::path& chemin : fichiers) {
        try {
            const RequeteRecherche r = requete_banc(chemin);
            SuiviRecherche suivi(memoire_mo << 20);
            ControleRecherche preparation(&suivi);
            std::optional<ListesEnseignants> listes;
            {
                const ControleRecherche::Actif actif(preparation);
                listes = listes_de_la_recherche(r.contraintes, r.niveaux_souhaites, r.nb_niveaux_max, r.enseignants,
                                                preparation, false);
            }
            if (!listes || listes->enseignants.empty()) {
                std::cout << chemin.stem().string() << " sans_solution" << std::endl;
                continue;
            }
            std::vector<std::size_t> canonique(listes->enseignants.size());
            std::iota(canonique.begin(), canonique.end(), std::size_t{0});
            const std::vector<std::size_t> choisi = ordre_de_comptage(listes->affectations, listes->effectifs);
            const std::vector<std::size_t> inverse(choisi.rbegin(), choisi.rend());
            for (const auto& [nom, ordre] : {std::pair{"canonique", canonique}, std::pair{"choisi", choisi},
                                             std::pair{"choisi_inverse", inverse}}) {
                std::cout << chemin.stem().string() << ' ' << nom << " prevu=10^"
                          << travail_prevu(listes->affectations, listes->effectifs, ordre) / std::log(10.0);
                if (!compter) {
                    std::cout << std::endl;
                    continue;
                }
                suivi.definir_limite_temps(std::chrono::milliseconds(static_cast<long long>(limite_s * 1000.0)));
                suivi.commencer_requete();
                ControleRecherche controle(&suivi);
                const ControleRecherche::Actif actif(controle);
                const Horloge::time_point debut = Horloge::now();
                try {
                    const CompteReordonne c =
                        compter_dans_l_ordre(listes->affectations, listes->effectifs, listes->heures,
                                             listes->total_groupes, ordre, 0, controle);
                    std::cout << " etats=" << c.statistiques.etats << " transitions=" << c.statistiques.transitions
                              << " ms=" << std::chrono::duration<double, std::milli>(Horloge::now() - debut).count()
                              << " octets_max=" << c.statistiques.octets_max << " total=" << c.total.get_str();
                } catch (const std::exception& e) {
                    std::cout << " ms=" << std::chrono::duration<double, std::milli>(Horloge::now() - debut).count()
                              << " octets_max=" << controle.pic() << " arrêt=\"" << e.what() << '"';
                }
                std::cout << std::endl;
            }
        } catch (const std::exception& e) {
            std::cout << chemin.stem().string() << " erreur=\"" << e.what() << '"' << std::endl;
        }
    }
    return 0;
}
