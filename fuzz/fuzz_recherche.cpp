// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes -> a preferences file -> the main window's load -> the constraint
// window (grid filled from the file) -> "Lancer la recherche" -> the first
// solutions as copied text -> both reports in memory.
// Departments are kept small so that each input runs in milliseconds; the
// engine's behaviour on large departments is the benchmarks' concern.
// Properties: no crash and no exception outside the French messages; what
// the constraint window would save loads again; every solution shown hands
// out every group of every level and fits each teacher's hours.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "export/export.h"
#include "export/presse_papiers.h"
#include "moteur/jeu_de_donnees.h"
#include "moteur/service.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_contraintes.h"
#include "saisie/modele_principal.h"
#include "silencieux.h"

using namespace orvanel;

namespace {

constexpr std::size_t NIVEAUX_MAX = 5;
constexpr std::size_t ENSEIGNANTS_MAX = 5;
constexpr std::int64_t GROUPES_MAX = 24;
constexpr std::uint64_t SOLUTIONS_VERIFIEES = 5;

bool petit_departement(const JeuDeDonnees& d) {
    if (d.niveaux.size() > NIVEAUX_MAX || d.enseignants.size() > ENSEIGNANTS_MAX) return false;
    std::int64_t groupes = 0;
    for (const auto& [niveau, n] : d.effectifs) {
        if (n > GROUPES_MAX) return false;
        groupes += n;
    }
    return groupes <= GROUPES_MAX;
}

void verifier_solution(const Solution& s, const JeuDeDonnees& d) {
    for (const std::string& niveau : d.niveaux) {
        std::int64_t donnes = 0;
        for (const std::string& e : d.enseignants)
            if (auto it = s.find(e); it != s.end()) donnes += groupes_de(it->second, niveau);
        if (donnes != d.effectifs.at(niveau)) fuzz::echec("chaque groupe de chaque niveau est donné une fois");
    }
    for (const auto& [e, affectation] : s)
        if (!verifier_horaire(e, affectation)) fuzz::echec("chaque service est respecté");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
    static const std::filesystem::path fichier =
        std::filesystem::temp_directory_path() / ("orvanel-fuzz-" + std::to_string(::getpid()) + ".json");
    {
        // A plain write: the atomic one syncs the disk and would slow every run tenfold.
        std::ofstream sortie(fichier, std::ios::binary | std::ios::trunc);
        sortie.write(reinterpret_cast<const char*>(octets), static_cast<std::streamsize>(taille));
    }

    jeu() = JeuDeDonnees{};
    ModelePrincipal principal;
    try {
        principal.charger_fichier(fichier);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (!petit_departement(jeu())) return 0;

    fuzz::DialoguesSilencieux dialogues;
    {
        ModeleContraintes contraintes(principal, dialogues);
        // What the window would save from these entries loads again.
        const Preferences sauve = analyser_preferences(texte_preferences(contraintes.construire_preferences()));
        const JeuDeDonnees avant = jeu();
        try {
            charger_donnees(sauve);
        } catch (const std::runtime_error& e) {
            std::cerr << e.what() << '\n';
            fuzz::echec("ce que la fenêtre des contraintes enregistre se recharge");
        }
        jeu() = avant;
        contraintes.lancer_recherche();
    }
    const JeuDeDonnees& d = jeu();
    const ListeSolutions& solutions = principal.solutions;
    for (std::uint64_t i = 0; i < SOLUTIONS_VERIFIEES && solutions.taille() > i; ++i) {
        const Solution s = solutions[i];
        verifier_solution(s, d);
        (void)texte_presse_papiers(s, d.enseignants, d.niveaux, principal.etablissement, principal.matiere);
    }

    const DateHeure date{2026, 3, 15, 14, 30, 5};
    std::ostringstream texte, csv;
    ecrire_rapport_texte(texte, solutions, principal.contraintes_utilisateur, principal.etablissement,
                         principal.matiere, date);
    ecrire_rapport_csv(csv, solutions, principal.contraintes_utilisateur, principal.etablissement, principal.matiere,
                       date);
    return 0;
}
