// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// Following a search from another thread: cancellation, progress and the
// memory budget.

#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "departement.h"
#include "jeu_temporaire.h"
#include "moteur/controle.h"
#include "moteur/listes_enseignants.h"
#include "moteur/recherche.h"

namespace orvanel {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Progress reaches this when the search starts counting: its first tenth
// covers listing the teachers' allocations.
constexpr double DEBUT_DU_COMPTAGE = 0.1;

ListeSolutions chercher(const test::Requete& r, SuiviRecherche* suivi = nullptr) {
    return rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, std::nullopt, suivi);
}

std::size_t nb_threads() {
    std::size_t n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// Levels of the given hours, each with groupes groups, and nb teachers
// without a record (4 or 5 groups each, any hours).
void departement_sans_fiches(const std::vector<double>& heures, std::int64_t groupes, int nb) {
    std::vector<Niveau> table;
    for (std::size_t l = 0; l < heures.size(); ++l)
        table.push_back(test::niveau("N" + std::to_string(l), heures[l], groupes));
    jeu().definir_niveaux(table);
    for (int e = 0; e < nb; ++e) test::ajouter_sans_fiche("E" + std::to_string(100 + e));
}

struct CasLong {
    const char* nom;
    // Builds a department whose search runs for minutes; returns its request.
    std::function<test::Requete()> preparer;
    // Cancel once the progress has reached this.
    double seuil;
};

void PrintTo(const CasLong& c, std::ostream* os) { *os << c.nom; }

class AnnulationDepuisUnAutreThread : public ::testing::TestWithParam<CasLong> {
protected:
    test::JeuPropre propre;
};

TEST_P(AnnulationDepuisUnAutreThread, LaRechercheS_arreteEtNeLaisseAucunThread) {
    const test::Requete r = GetParam().preparer();
    const std::size_t threads_avant = nb_threads();
    {
        SuiviRecherche suivi;
        auto recherche = std::async(std::launch::async, [&] { return chercher(r, &suivi); });
        while (suivi.progression() < GetParam().seuil &&
               recherche.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        }
        // Well inside the long loop of this case.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        suivi.annuler();
        if (recherche.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
            // A search that ignores the cancellation would keep the test waiting for ever.
            std::fprintf(stderr, "la recherche ne s'est pas arrêtée après l'annulation\n");
            std::_Exit(1);
        }
        EXPECT_THROW(recherche.get(), RechercheAnnulee);
        EXPECT_LT(suivi.progression(), 1.0);
    }
    EXPECT_EQ(nb_threads(), threads_avant);
    // Nothing of the cancelled search is left over: a small one runs normally.
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("6e", 5.5, 2), test::niveau("5e", 4.0, 2)});
    test::ajouter_enseignant("A", 19, 0);
    SuiviRecherche suivi;
    EXPECT_EQ(chercher(test::requete_libre(), &suivi).taille(), 1);
    EXPECT_EQ(suivi.progression(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(CheminsLongs, AnnulationDepuisUnAutreThread,
                         ::testing::Values(
                             // One teacher whose allocations take minutes to list: no split of
                             // whole hours meets blocks of 10.25 h and 9.75 h.
                             CasLong{"liste_des_repartitions",
                                     [] {
                                         std::vector<Niveau> table;
                                         for (int l = 0; l < 20; ++l)
                                             table.push_back(test::niveau("N" + std::to_string(l), 1.0, 3));
                                         jeu().definir_niveaux(table);
                                         jeu().nb_niveaux_max_effectif = 20;
                                         test::ajouter_enseignant("A", 4, 0);
                                         test::ajouter_enseignant("B", 20, 0, test::blocs({10.25, 9.75}));
                                         return test::requete_libre(20);
                                     },
                                     0.01},
                             // Six levels of 15 groups: 2^24 indices, counted in layers, whose
                             // large ones are split between two threads on a machine that has two;
                             // the count would take well over 30 s (five levels take about two).
                             CasLong{"comptage_par_couches",
                                     [] {
                                         departement_sans_fiches({5.5, 4.0, 4.0, 3.5, 3.0, 2.5}, 15, 19);
                                         return test::requete_libre();
                                     },
                                     DEBUT_DU_COMPTAGE},
                             // Nine levels of 11 groups: too many indices (12^9) for the layers'
                             // bitmap, one word of bits.
                             CasLong{"comptage_par_table_a_un_mot",
                                     [] {
                                         departement_sans_fiches({5.5, 5.0, 4.5, 4.0, 3.5, 3.0, 2.5, 2.0, 1.5}, 11, 20);
                                         return test::requete_libre();
                                     },
                                     DEBUT_DU_COMPTAGE},
                             // Seventeen levels of 7 groups: the remaining groups need two words.
                             CasLong{"comptage_par_table_a_plusieurs_mots",
                                     [] {
                                         std::vector<double> heures;
                                         for (int l = 0; l < 17; ++l) heures.push_back(2.0 + 0.5 * (l % 5));
                                         departement_sans_fiches(heures, 7, 26);
                                         return test::requete_libre(2);
                                     },
                                     DEBUT_DU_COMPTAGE},
                             // The last teacher lacks its cap: the search checks whether placing
                             // the others, which cannot take every group, could ever reach it.
                             CasLong{"verification_des_entrees_lues",
                                     [] {
                                         departement_sans_fiches({5.5, 5.0, 4.5, 4.0, 3.5, 3.0, 2.5, 2.0}, 9, 20);
                                         test::ajouter_sans_fiche("Z");
                                         test::Requete r = test::requete_libre();
                                         r.nb_max.erase("Z");
                                         return r;
                                     },
                                     0.0}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(AnnulationAvantLeDebut, RienN_estCalcule) {
    test::JeuPropre propre;
    departement_sans_fiches({5.5, 4.0}, 4, 2);
    SuiviRecherche suivi;
    suivi.annuler();
    EXPECT_THROW(chercher(test::requete_libre(), &suivi), RechercheAnnulee);
    EXPECT_EQ(suivi.progression(), 0.0);
}

// A department counted through the tables of several words, quick to count.
test::Requete grande_table() {
    std::vector<Niveau> table;
    for (int i = 0; i < 33; ++i) table.push_back(test::niveau("N" + std::to_string(i), 1.0 + 0.75 * (i / 2), 1, 1));
    jeu().definir_niveaux(table);
    for (int e = 0; 3 * e < 33; ++e) {
        double hp = 0.0;
        for (int i = 3 * e; i < 3 * e + 3; ++i) hp += table[static_cast<std::size_t>(i)].heures().valeur();
        test::ajouter_enseignant("E" + std::to_string(e), hp, 0);
    }
    return test::requete_libre();
}

TEST(BudgetMemoire, UnBudgetTropPetitArreteLaRechercheAvecUnMessageFrancais) {
    test::JeuPropre propre;
    for (const auto& preparer :
         std::vector<std::function<test::Requete()>>{grande_table, [] {
                                                         jeu().definir_niveaux(test::niveaux_par_defaut(6, 6, 6, 4));
                                                         for (int e = 0; e < 5; ++e)
                                                             test::ajouter_sans_fiche("E" + std::to_string(e));
                                                         return test::requete_libre();
                                                     }}) {
        jeu() = JeuDeDonnees{};
        const test::Requete r = preparer();
        const mpz_class attendu = chercher(r).taille();
        ASSERT_GT(attendu, 1);
        // From a budget that nothing fits in up to one that the whole search
        // fits in: every budget passed on the way stops at a different table.
        int arrets = 0;
        for (std::size_t budget = 64;; budget *= 2) {
            ASSERT_LE(budget, BUDGET_MEMOIRE_DEFAUT);
            SuiviRecherche suivi(budget);
            try {
                EXPECT_EQ(chercher(r, &suivi).taille(), attendu) << budget;
                break;
            } catch (const MemoireInsuffisante& e) {
                EXPECT_THAT(e.what(), StartsWith("La recherche demande plus de mémoire que la limite de " +
                                                 taille_lisible(budget) + " : "));
                ++arrets;
            }
            EXPECT_EQ(chercher(r).taille(), attendu) << "après un arrêt à " << budget << " octets";
        }
        EXPECT_GT(arrets, 3);
    }
}

TEST(BudgetMemoire, TaillesLisibles) {
    struct Cas {
        std::size_t octets;
        const char* texte;
    };
    for (const Cas& c :
         {Cas{std::size_t{1} << 30, "1 Go"}, Cas{std::size_t{3} << 29, "1,5 Go"}, Cas{std::size_t{512} << 20, "512 Mo"},
          Cas{std::size_t{64} << 10, "64 ko"}, Cas{1000, "1000 octets"}, Cas{1, "1 octet"}})
        EXPECT_EQ(taille_lisible(c.octets), c.texte) << c.octets;
}

// The guess from the pace of the work done: never in the first second of
// CPU time (a second spent waiting, as on a busy machine, is no second of
// work), never without a time limit, and then only when the work left would
// end past the deadline.
TEST(LimiteDeTemps, UnTravailQuiFiniraitTropTardS_arreteAvantL_echeance) {
    SuiviRecherche limite;
    limite.definir_limite_temps(std::chrono::seconds(60));
    const ControleRecherche controle(&limite);
    const ControleRecherche sans_limite(nullptr);
    EXPECT_NO_THROW(controle.prevoir(1, 1e9)) << "moins d'une seconde après le début";
    std::this_thread::sleep_for(std::chrono::milliseconds(1050));
    EXPECT_NO_THROW(controle.prevoir(1, 1e9)) << "une seconde d'attente, pas de travail";
    const auto debut = temps_cpu_du_fil();
    volatile std::uint64_t travail = 0;
    while (temps_cpu_du_fil() - debut < std::chrono::milliseconds(1050)) travail = travail + 1;
    EXPECT_NO_THROW(controle.prevoir(1, 1));
    EXPECT_NO_THROW(controle.prevoir(0, 1e9)) << "rien de fait : pas d'allure connue";
    EXPECT_NO_THROW(sans_limite.prevoir(1, 1e9));
    try {
        controle.prevoir(1, 1000);
        ADD_FAILURE() << "mille fois le travail fait ne tient pas dans la minute";
    } catch (const LimiteDeTempsAtteinte& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Le dénombrement exact dépasserait la limite de temps de 60 s : il est "
                                              "arrêté au bout de ",
                                              0),
                  0u)
            << e.what();
    }
}

// The preparation of the teachers' allocations stopped at its deadline, set
// in the past through the control rather than waited for: its message names
// the phase, the department's size and the request's limit; with the
// deadline ahead, the same department is prepared.
TEST(LimiteDeTemps, UnePreparationHorsDelaiNommeSaPhaseEtSaTaille) {
    test::JeuPropre propre;
    departement_sans_fiches({5.5, 4.0, 4.0, 3.5}, 8, 7);
    const test::Requete r = test::requete_libre();
    struct Cas {
        std::optional<std::chrono::milliseconds> limite;
        const char* message;
    };
    for (const Cas& c : {Cas{std::chrono::seconds(5),
                             "La préparation des répartitions de 7 enseignant(s) sur 4 niveau(x) dépasse la limite de "
                             "temps de 5 s."},
                         Cas{std::chrono::milliseconds(1500),
                             "La préparation des répartitions de 7 enseignant(s) sur 4 niveau(x) dépasse la limite de "
                             "temps de 1,5 s."},
                         Cas{std::nullopt,
                             "La préparation des répartitions de 7 enseignant(s) sur 4 niveau(x) dépasse le temps qui "
                             "lui est donné."}}) {
        SuiviRecherche suivi;
        suivi.definir_limite_temps(c.limite);
        // Past even with the phase's margin.
        ControleRecherche passe(&suivi, ControleRecherche::Horloge::now() - 2 * MARGE_APRES_ECHEANCE);
        const ControleRecherche::Actif actif(passe);
        try {
            listes_de_la_recherche(r.contraintes, r.souhaits, r.nb_max, std::nullopt, passe, false);
            ADD_FAILURE() << "la préparation a ignoré son échéance";
        } catch (const PhaseHorsDelai& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    SuiviRecherche suivi;
    suivi.definir_limite_temps(std::chrono::seconds(5));
    ControleRecherche devant(&suivi, ControleRecherche::Horloge::now() + std::chrono::hours(1));
    const ControleRecherche::Actif actif(devant);
    const std::optional<ListesEnseignants> listes =
        listes_de_la_recherche(r.contraintes, r.souhaits, r.nb_max, std::nullopt, devant, false);
    ASSERT_TRUE(listes.has_value());
    EXPECT_EQ(listes->enseignants.size(), 7u);
}

TEST(Progression, CroitJusqu_aUnQuandLaRechercheAboutit) {
    test::JeuPropre propre;
    departement_sans_fiches({5.5, 4.0, 4.0, 3.5}, 8, 7);
    SuiviRecherche suivi;
    std::vector<double> vues;
    std::atomic<bool> fini{false};
    std::thread observateur([&] {
        while (!fini.load()) {
            const double p = suivi.progression();
            if (vues.empty() || p != vues.back()) vues.push_back(p);
        }
    });
    const ListeSolutions s = chercher(test::requete_libre(), &suivi);
    fini = true;
    observateur.join();
    EXPECT_GT(s.taille(), 0);
    EXPECT_EQ(suivi.progression(), 1.0);
    EXPECT_TRUE(std::is_sorted(vues.begin(), vues.end()));

    // Also when there is no solution, and when the search ends early.
    test::ajouter_enseignant("Sans service", 1, 0);
    SuiviRecherche sans_solution;
    EXPECT_TRUE(chercher(test::requete_libre(), &sans_solution).vide());
    EXPECT_EQ(sans_solution.progression(), 1.0);
}

}  // namespace
}  // namespace orvanel
