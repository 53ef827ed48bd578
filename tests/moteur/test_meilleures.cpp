// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The ranking by criteria against enumerating every solution, scoring it
// and sorting, on many small random departments with every way of counting.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "departement.h"
#include "moteur/bareme.h"
#include "moteur/meilleures.h"
#include "moteur/recherche.h"
#include "moteur/secours.h"
#include "moteur/solveur.h"

namespace orvanel {
namespace {

struct Cle {
    std::int64_t moins = 0, total = 0;
    auto operator<=>(const Cle&) const = default;
};

// The score as the criteria define it, written plainly.
Cle score_reference(const Solution& s, const Criteres& c) {
    Cle k{std::numeric_limits<std::int64_t>::max(), 0};
    for (const auto& [nom, grp] : s) {
        std::int64_t voeux = 0, niveaux = 0, ecarts = 0;
        double heures = 0.0;
        for (const auto& [niveau, g] : grp) {
            voeux += g * static_cast<int>(c.voeu(nom, niveau));
            niveaux += g > 0;
            heures += jeu().horaire_volume.at(niveau) * static_cast<double>(g);
            std::int64_t r = 0;
            if (c.retenue && c.retenue->count(nom) && c.retenue->at(nom).count(niveau))
                r = c.retenue->at(nom).at(niveau);
            ecarts += std::abs(g - r);
        }
        const Enseignant* e = jeu().enseignant(nom);
        const double depasse = heures - (e ? e->horaire.hp : HP_DEFAUT);
        const std::int64_t demi = depasse > 1e-6 ? std::llround(depasse * 2) : 0;
        k.total +=
            c.poids.voeux * voeux - c.poids.hsa * demi * demi - c.poids.niveaux * niveaux - c.poids.continuite * ecarts;
        k.moins = std::min(k.moins, voeux);
    }
    if (s.empty()) k.moins = 0;
    if (!c.moins_bien_servi_d_abord) k.moins = 0;
    return k;
}

struct Tirage {
    std::mt19937 alea;
    int entier(int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); }
};

// Levels and teachers around a planted allocation, with room for overtime.
void tirer_departement(Tirage& t) {
    jeu() = JeuDeDonnees{};
    const std::vector<std::string> noms_niveaux{"6e", "5e", "4e", "3e"};
    const std::vector<double> heures{1.5, 2.0, 4.0, 4.0, 4.5};
    const std::vector<std::string> noms{"Ana", "bob", "Zoé", "Élodie", "Émile", "chloé"};
    const std::size_t nb_niveaux = static_cast<std::size_t>(t.entier(1, 4));
    const std::size_t nb_enseignants = static_cast<std::size_t>(t.entier(1, 5) + t.entier(0, 1));
    std::vector<double> h(nb_niveaux);
    std::vector<std::int64_t> groupes(nb_niveaux, 0);
    for (double& x : h) x = heures[static_cast<std::size_t>(t.entier(0, 4))];
    std::vector<double> service(nb_enseignants, 0.0);
    for (std::size_t e = 0; e < nb_enseignants; ++e)
        for (int k = t.entier(1, 4); k > 0; --k) {
            const auto l = static_cast<std::size_t>(t.entier(0, static_cast<int>(nb_niveaux) - 1));
            ++groupes[l];
            service[e] += h[l];
        }
    std::vector<Niveau> table;
    for (std::size_t l = 0; l < nb_niveaux; ++l) table.push_back(test::niveau(noms_niveaux[l], h[l], groupes[l], 3));
    jeu().definir_niveaux(table);
    jeu().nb_niveaux_max_effectif = 3;
    for (std::size_t e = 0; e < nb_enseignants; ++e) {
        const double moins = std::vector<double>{0.0, 0.0, 1.5, 2.0, 4.0}[static_cast<std::size_t>(t.entier(0, 4))];
        const double hsa = std::vector<double>{0.0, 2.0, 4.0, 6.0}[static_cast<std::size_t>(t.entier(0, 3))];
        test::ajouter_enseignant(noms[e], std::max(1.0, service[e] - moins), hsa + moins);
    }
}

Criteres tirer_criteres(Tirage& t) {
    Criteres c;
    const std::vector<Voeu> voeux{Voeu::souhaite, Voeu::neutre, Voeu::neutre, Voeu::a_eviter};
    for (const std::string& e : jeu().enseignants)
        for (const std::string& n : jeu().niveaux)
            c.definir_voeu(e, n, voeux[static_cast<std::size_t>(t.entier(0, 3))]);
    c.poids = {t.entier(0, 5), t.entier(0, 2) ? 0 : t.entier(1, 5), t.entier(0, 2) ? 0 : t.entier(1, 3),
               t.entier(0, 2) ? 0 : t.entier(1, 3)};
    c.moins_bien_servi_d_abord = t.entier(0, 2) == 0;
    if (!c.actifs()) c.poids.voeux = 1;
    if (c.poids.continuite > 0 || t.entier(0, 3) == 0) {
        RepartitionRetenue r;
        for (const std::string& e : jeu().enseignants)
            for (const std::string& n : jeu().niveaux) r[e][n] = t.entier(0, 2);
        c.retenue = r;
    }
    return c;
}

// The ranking of liste by c against enumerating its n solutions, scoring
// them and sorting: the classes with their counts, and the first 50
// solutions best first. classes: the reference's.
void comparer_a_l_enumeration(const ListeSolutions& liste, const Criteres& c, std::uint64_t n,
                              std::vector<std::pair<Cle, std::uint64_t>>& classes) {
    // Reference: every solution, scored, sorted best first, stable in canonical order.
    std::vector<std::pair<Cle, std::uint64_t>> toutes;
    for (std::uint64_t i = 0; i < n; ++i) toutes.emplace_back(score_reference(liste[i], c), i);
    std::stable_sort(toutes.begin(), toutes.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    classes.clear();
    for (const auto& [k, i] : toutes)
        if (classes.empty() || classes.back().first != k)
            classes.emplace_back(k, 1);
        else
            ++classes.back().second;

    const MeilleuresSolutions m = classer_solutions(liste, c, 5, 50);
    EXPECT_EQ(m.total(), liste.taille());
    ASSERT_GE(m.classes().size(), std::min<std::size_t>(5, classes.size()));
    ASSERT_LE(m.classes().size(), classes.size());
    for (std::size_t k = 0; k < m.classes().size(); ++k) {
        EXPECT_EQ(m.classes()[k].score, classes[k].first.total) << "classe " << k;
        EXPECT_EQ(m.classes()[k].moins_bien_servi, classes[k].first.moins) << "classe " << k;
        EXPECT_EQ(m.classes()[k].nombre, classes[k].second) << "classe " << k;
    }
    const std::uint64_t premieres = std::min<std::uint64_t>(50, n);
    ASSERT_GE(m.taille(), premieres);
    const std::vector<Solution> rangees = m.premieres(premieres);
    for (std::uint64_t k = 0; k < premieres; ++k) {
        EXPECT_EQ(rangees[k], liste[toutes[k].second]) << "rang " << k;
        EXPECT_EQ(score_reference(rangees[k], c).total, m.classe_de(k).score);
    }
}

TEST(Meilleures, EgalesAuTriDeToutesLesSolutions) {
    const std::vector<FaconDeCompter> facons{FaconDeCompter::selon_la_taille, FaconDeCompter::couches,
                                             FaconDeCompter::couches_deux_fils, FaconDeCompter::table_a_un_mot,
                                             FaconDeCompter::table_a_plusieurs_mots};
    Tirage t{std::mt19937(2401)};
    int compares = 0, avec_plusieurs_classes = 0;
    for (int essai = 0; compares < 320; ++essai) {
        ASSERT_LT(essai, 5000);
        tirer_departement(t);
        const Criteres c = tirer_criteres(t);
        forcer_facon_de_compter(facons[static_cast<std::size_t>(essai) % facons.size()]);
        const test::Requete r = test::requete_libre();
        const ListeSolutions liste = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        forcer_facon_de_compter(FaconDeCompter::selon_la_taille);
        const auto n = liste.taille_64();
        if (!n || *n > 5000) continue;
        SCOPED_TRACE("essai " + std::to_string(essai));
        std::vector<std::pair<Cle, std::uint64_t>> classes;
        ASSERT_NO_FATAL_FAILURE(comparer_a_l_enumeration(liste, c, *n, classes));
        ++compares;
        avec_plusieurs_classes += classes.size() >= 5;
    }
    // The departments must not be trivial for the comparison to mean anything.
    EXPECT_GE(avec_plusieurs_classes, 100);
}

// With the switch, three teachers who all wish the one level too short for
// them to have more than a group each: the best smallest wish score, 1,
// lies two below the least of their best, 3, and the ranking skips the
// empty classes between.
TEST(Meilleures, MoinsBienServiSousLeMieuxDeChacun) {
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("6e", 2.0, 3), test::niveau("5e", 2.0, 6)});
    jeu().nb_niveaux_max_effectif = 3;
    for (const char* nom : {"Ana", "Bob", "Zoé"}) test::ajouter_enseignant(nom, 6.0, 0.0);
    Criteres c;
    for (const std::string& e : jeu().enseignants) c.definir_voeu(e, "6e", Voeu::souhaite);
    c.poids = {1, 0, 1, 0};
    c.moins_bien_servi_d_abord = true;
    for (const FaconDeCompter f :
         {FaconDeCompter::selon_la_taille, FaconDeCompter::couches, FaconDeCompter::couches_deux_fils}) {
        SCOPED_TRACE(static_cast<int>(f));
        forcer_facon_de_compter(f);
        const test::Requete r = test::requete_libre();
        const ListeSolutions liste = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        forcer_facon_de_compter(FaconDeCompter::selon_la_taille);
        ASSERT_TRUE(liste.taille_64());
        std::vector<std::pair<Cle, std::uint64_t>> classes;
        ASSERT_NO_FATAL_FAILURE(comparer_a_l_enumeration(liste, c, *liste.taille_64(), classes));
        ASSERT_FALSE(classes.empty());
        EXPECT_EQ(classes.front().first.moins, 1);
    }
}

// The solver's best against the exact ranking, by the weighted sum and with
// the least served first: a real solution, scored as Bareme scores it, no
// better than the best in the ranking's order, its bounds above every
// solution they bound. Listing every teacher's allocations makes the
// objective the score, so the solver then proves the best; the compact
// model leaves the overtime out of its objective and only keeps the bound
// sound, but the wish scores are exact in both, so the least served is
// always served the best. In a hurry the solver proves little: the bounds
// must hold all the same, and a distance is only given once the least
// served is proved served the best.
TEST(MeilleureTrouvee, EncadreLeMeilleurScoreExact) {
    const auto sans_limite = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    Tirage t{std::mt19937(2412)};
    int compares = 0, sans_solution = 0, ecarts_compacts = 0, equite_decisive = 0;
    for (int essai = 0; compares < 150; ++essai) {
        ASSERT_LT(essai, 3000);
        tirer_departement(t);
        Criteres c = tirer_criteres(t);
        const test::Requete r = test::requete_libre();
        const ListeSolutions liste = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        const auto n = liste.taille_64();
        if (!n || *n > 5000) continue;
        SCOPED_TRACE("essai " + std::to_string(essai));
        std::set<Solution> toutes;
        for (std::uint64_t i = 0; i < *n; ++i) toutes.insert(liste[i]);
        for (const bool equite : {false, true}) {
            SCOPED_TRACE(equite ? "le moins bien servi d'abord" : "somme pondérée");
            c.moins_bien_servi_d_abord = equite;
            std::optional<Cle> meilleure;
            if (!toutes.empty()) {
                const MeilleuresSolutions classement = classer_solutions(liste, c, 1);
                const ClasseScore& k = classement.classes().front();
                meilleure = Cle{k.moins_bien_servi, k.score};
            }
            // The best weighted sum among the solutions whose least served gets at least m.
            constexpr std::int64_t TOUTES = std::numeric_limits<std::int64_t>::min();
            const auto meilleur_score_a_partir_de = [&](std::int64_t m) {
                std::int64_t meilleur = std::numeric_limits<std::int64_t>::min();
                for (const Solution& s : toutes)
                    if (const Cle k = score_reference(s, c); k.moins >= m) meilleur = std::max(meilleur, k.total);
                return meilleur;
            };
            struct Variante {
                const char* nom;
                std::size_t listees;
                std::optional<std::chrono::milliseconds> delai;
            };
            for (const Variante& v :
                 {Variante{"listes", AFFECTATIONS_LISTEES_MAX, std::nullopt}, Variante{"compact", 0, std::nullopt},
                  Variante{"pressée", 0, std::chrono::milliseconds(1 + essai % 5)}}) {
                SCOPED_TRACE(v.nom);
                const MeilleureTrouvee m =
                    meilleure_trouvee(r.contraintes, r.souhaits, r.nb_max, std::nullopt, c, nullptr,
                                      v.delai ? std::chrono::steady_clock::now() + *v.delai : sans_limite, v.listees);
                EXPECT_EQ(m.moins_bien_servi_d_abord, equite);
                if (!meilleure) {
                    EXPECT_FALSE(m.solution);
                    if (!v.delai) {
                        EXPECT_TRUE(m.sans_solution);
                    }
                    continue;
                }
                EXPECT_FALSE(m.sans_solution);
                if (!m.solution) {
                    EXPECT_TRUE(v.delai);
                    continue;
                }
                const Solution s = m.en_solution();
                EXPECT_TRUE(toutes.contains(s)) << "hors de la liste exacte";
                const Cle trouvee = score_reference(s, c);
                EXPECT_EQ(m.score, trouvee.total);
                EXPECT_EQ(m.moins_bien_servi, trouvee.moins);
                EXPECT_LE(trouvee, *meilleure);
                EXPECT_GE(m.borne, m.score);
                EXPECT_GE(m.borne, meilleur_score_a_partir_de(equite ? m.moins_bien_servi : TOUTES));
                if (equite) {
                    EXPECT_GE(m.borne_moins_bien_servi, meilleure->moins);
                    EXPECT_GE(m.borne_moins_bien_servi, m.moins_bien_servi);
                } else {
                    EXPECT_EQ(m.borne_moins_bien_servi, 0);
                }
                if (m.ecart()) {
                    // Proved: the best serves its least served as this one does.
                    EXPECT_EQ(m.moins_bien_servi, meilleure->moins);
                    EXPECT_EQ(*m.ecart(), m.borne - m.score);
                    EXPECT_GE(m.borne, meilleure->total);
                } else {
                    EXPECT_TRUE(equite);
                    EXPECT_GT(m.borne_moins_bien_servi, m.moins_bien_servi);
                }
                if (v.delai) continue;
                EXPECT_EQ(m.moins_bien_servi, meilleure->moins);
                EXPECT_EQ(m.borne_moins_bien_servi, meilleure->moins);
                ASSERT_TRUE(m.ecart());
                if (v.listees) {
                    EXPECT_EQ(m.score, meilleure->total);
                    EXPECT_EQ(m.borne, meilleure->total);
                } else {
                    ecarts_compacts += m.borne > m.score;
                }
            }
            // The switch changes the best's weighted sum: the stages matter.
            if (equite && meilleure) equite_decisive += meilleure->total < meilleur_score_a_partir_de(TOUTES);
        }
        ++compares;
        sans_solution += toutes.empty();
    }
    EXPECT_GT(sans_solution, 5);
    EXPECT_GT(ecarts_compacts, 0) << "the compact bound is not always tight";
    EXPECT_GT(equite_decisive, 10) << "the least served first must rank differently";
}

// Fifty teachers of three 4 h groups over three levels of 50 groups: the
// count runs out of a small memory budget, and the answer beyond it stays
// between what the solver found and its bound, around the known best
// (P100 on its wish, two teachers on two levels).
TEST(MeilleureTrouvee, AuDelaDuDenombrement) {
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("6e", 4.0, 50), test::niveau("5e", 4.0, 50), test::niveau("4e", 4.0, 50)});
    jeu().nb_niveaux_max_effectif = 3;
    for (int e = 0; e < 50; ++e) test::ajouter_enseignant("P" + std::to_string(100 + e), 12.0, 0.0);
    const test::Requete r = test::requete_libre();
    SuiviRecherche suivi(64 * 1024);
    suivi.commencer_requete();
    OptionsSecours options;
    options.duree_parcours = std::chrono::milliseconds(0);
    options.premieres_solveur = 1;
    options.pas_estimation = 100'000;
    ASSERT_FALSE(rechercher_ou_estimer(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi, options).exacte());
    Criteres c;
    c.definir_voeu("P100", "6e", Voeu::souhaite);
    c.poids = {2, 0, 1, 0};
    for (const std::size_t listees : {AFFECTATIONS_LISTEES_MAX, std::size_t{0}}) {
        SCOPED_TRACE(listees ? "listes" : "compact");
        const MeilleureTrouvee m =
            meilleure_trouvee(r.contraintes, r.souhaits, r.nb_max, std::nullopt, c, nullptr,
                              std::chrono::steady_clock::now() + std::chrono::seconds(2), listees);
        ASSERT_TRUE(m.solution);
        EXPECT_EQ(m.score, noter_solution(m.en_solution(), c).total);
        EXPECT_LE(m.score, 6 - 52);
        EXPECT_GE(m.borne, 6 - 52);
    }
}

// Beyond 2^128 solutions the counts go over to GMP: the classes of every
// score still add up to the exact count, and deep ranks rebuild solutions
// of their class.
TEST(Meilleures, AuDelaDe128Bits) {
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("6e", 4.0, 50), test::niveau("5e", 4.0, 50), test::niveau("4e", 4.0, 50)});
    jeu().nb_niveaux_max_effectif = 3;
    for (int e = 0; e < 50; ++e) test::ajouter_enseignant("P" + std::to_string(100 + e), 12.0, 0.0);
    const test::Requete r = test::requete_libre();
    const ListeSolutions liste = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    ASSERT_GT(liste.taille(), mpz_class(1) << 128);
    Criteres c;
    c.poids.niveaux = 1;
    c.definir_voeu("P100", "6e", Voeu::souhaite);
    c.poids.voeux = 2;
    const MeilleuresSolutions m = classer_solutions(liste, c, 1000);
    ASSERT_LT(m.classes().size(), 1000u) << "every score";
    EXPECT_EQ(m.taille(), liste.taille());
    mpz_class plus_grande = 0;
    for (const ClasseScore& k : m.classes()) plus_grande = std::max(plus_grande, k.nombre);
    EXPECT_GT(plus_grande, mpz_class(1) << 128);
    for (const mpz_class& k : std::vector<mpz_class>{0, m.taille() / 3, m.taille() - 1})
        EXPECT_EQ(noter_solution(m.solution(k), c).total, m.classe_de(k).score);
    // The best: P100 with 3 groups of its wish; 50 groups a level do not split in threes, so two
    // teachers take two levels.
    EXPECT_EQ(m.classes().front().score, 6 - 52);
}

TEST(Meilleures, SansSolutionNiEnseignant) {
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("6e", 4.0, 1)});
    Criteres c;
    c.poids.voeux = 1;
    test::Requete r = test::requete_libre();
    const MeilleuresSolutions vide = classer_solutions(rechercher_solutions(r.contraintes, r.souhaits, r.nb_max), c);
    EXPECT_TRUE(vide.classes().empty());
    EXPECT_EQ(vide.taille(), 0);
    EXPECT_THROW(vide.solution(0), std::out_of_range);

    jeu().definir_niveaux({test::niveau("6e", 4.0, 0)});
    r = test::requete_libre();
    const MeilleuresSolutions une = classer_solutions(rechercher_solutions(r.contraintes, r.souhaits, r.nb_max), c);
    ASSERT_EQ(une.classes().size(), 1u);
    EXPECT_EQ(une.classes()[0].nombre, 1);
    EXPECT_TRUE(une.solution(0).empty());
}

// The ranking stops as the count does: at a cancellation, at the request's
// deadline and at the memory budget, with the count's messages; the same
// list is then ranked in full without them.
TEST(Meilleures, ArreteeCommeLeDenombrement) {
    jeu() = JeuDeDonnees{};
    jeu().definir_niveaux({test::niveau("6e", 4.0, 12), test::niveau("5e", 4.0, 12), test::niveau("4e", 4.0, 12)});
    jeu().nb_niveaux_max_effectif = 3;
    for (int e = 0; e < 12; ++e) test::ajouter_enseignant("P" + std::to_string(10 + e), 12.0, 0.0);
    const test::Requete r = test::requete_libre();
    const ListeSolutions liste = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    Criteres c;
    for (int e = 0; e < 12; ++e) c.definir_voeu("P" + std::to_string(10 + e), e % 2 ? "6e" : "4e", Voeu::souhaite);
    c.poids = {2, 0, 1, 0};

    struct Arret {
        const char* nom;
        bool annule;
        std::size_t budget;
        std::optional<std::chrono::milliseconds> limite;
        const char* message;
    };
    for (const bool equite : {false, true})
        for (const Arret& a :
             {Arret{"annulée", true, BUDGET_MEMOIRE_DEFAUT, std::nullopt, "Recherche annulée"},
              Arret{"temps", false, BUDGET_MEMOIRE_DEFAUT, std::chrono::milliseconds(0),
                    "Le dénombrement exact dépasse la limite de temps de 0 s."},
              Arret{"mémoire", false, 16 * 1024, std::nullopt,
                    "La recherche demande plus de mémoire que la limite de 16 ko : les meilleures répartitions"}}) {
            SCOPED_TRACE(std::string(a.nom) + (equite ? " avec le moins bien servi d'abord" : ""));
            c.moins_bien_servi_d_abord = equite;
            SuiviRecherche suivi(a.budget);
            suivi.definir_limite_temps(a.limite);
            suivi.commencer_requete();
            if (a.annule) suivi.annuler();
            try {
                classer_solutions(liste, c, NB_CLASSES_DEFAUT, 0, &suivi);
                ADD_FAILURE() << "le classement aurait dû s'arrêter";
            } catch (const RechercheAnnulee& e) {
                EXPECT_TRUE(a.annule);
                EXPECT_STREQ(e.what(), a.message);
            } catch (const LimiteDeTempsAtteinte& e) {
                EXPECT_STREQ(e.what(), a.message);
            } catch (const MemoireInsuffisante& e) {
                EXPECT_EQ(std::string(e.what()).rfind(a.message, 0), 0u) << e.what();
            }
            const MeilleuresSolutions m = classer_solutions(liste, c);
            ASSERT_EQ(m.classes().size(), NB_CLASSES_DEFAUT);
            if (a.budget < BUDGET_MEMOIRE_DEFAUT) {
                EXPECT_GT(m.octets(), a.budget);
            }
            EXPECT_EQ(noter_solution(m.solution(m.taille() - 1), c).total, m.classes().back().score);
        }
}

}  // namespace
}  // namespace orvanel
