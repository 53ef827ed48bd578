// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The counting search against the plain exploration on many small random
// departments, each way of counting in turn: same solutions, same errors.
// Then departments whose count is known in closed form.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>

#include "departement.h"
#include "departement_aleatoire.h"
#include "exploration_reference.h"
#include "jeu_temporaire.h"
#include "moteur/nombres.h"
#include "moteur/recherche.h"

namespace orvanel {
namespace {

using test::Departement;
using test::Tirage;
using test::tirer_departement;

// Counts the following searches one way, and goes back to the size rule.
class FaconForcee {
public:
    explicit FaconForcee(FaconDeCompter facon) { forcer_facon_de_compter(facon); }
    ~FaconForcee() { forcer_facon_de_compter(FaconDeCompter::selon_la_taille); }
    FaconForcee(const FaconForcee&) = delete;
    FaconForcee& operator=(const FaconForcee&) = delete;
};

struct Facon {
    const char* nom;
    FaconDeCompter facon;
};

void PrintTo(const Facon& f, std::ostream* os) { *os << f.nom; }

const auto toutes_les_facons = ::testing::Values(
    Facon{"selon_la_taille", FaconDeCompter::selon_la_taille}, Facon{"couches", FaconDeCompter::couches},
    Facon{"couches_deux_fils", FaconDeCompter::couches_deux_fils},
    Facon{"table_a_un_mot", FaconDeCompter::table_a_un_mot},
    Facon{"table_a_plusieurs_mots", FaconDeCompter::table_a_plusieurs_mots});

class RechercheAleatoire : public ::testing::TestWithParam<Facon> {};

TEST_P(RechercheAleatoire, MemesSolutionsEtMemesErreursQueL_exploration) {
    test::JeuPropre propre;
    const FaconForcee facon(GetParam().facon);
    Tirage t(7031);
    int avec_solutions = 0, avec_plusieurs = 0, erreurs = 0;
    for (int essai = 0; essai < 400; ++essai) {
        const Departement d = tirer_departement(t);
        const test::Requete& r = d.requete;
        SCOPED_TRACE("essai " + std::to_string(essai));

        std::optional<std::set<CleSolution>> attendu;
        try {
            attendu = test::exploration_reference(r.contraintes, r.souhaits, r.nb_max, d.liste);
        } catch (const std::exception&) {
        }
        if (!attendu) {
            EXPECT_THROW(rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, d.liste), std::runtime_error);
            ++erreurs;
            continue;
        }
        const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, d.liste);
        ASSERT_EQ(s.taille(), attendu->size());
        const std::vector<CleSolution> cles(attendu->begin(), attendu->end());
        const std::vector<Solution> premieres = s.premieres(25);
        ASSERT_EQ(premieres.size(), std::min<std::size_t>(25, cles.size()));
        for (std::size_t i = 0; i < premieres.size(); ++i) ASSERT_EQ(solution_to_tuple(premieres[i], d.liste), cles[i]);
        for (int k = 0; k < 5 && !cles.empty(); ++k) {
            const auto i = static_cast<std::size_t>(t.entier(0, static_cast<int>(cles.size()) - 1));
            ASSERT_EQ(solution_to_tuple(s[i], d.liste), cles[i]) << "solution " << i;
        }
        avec_solutions += !cles.empty();
        avec_plusieurs += cles.size() > 1;
    }
    // The draw must exercise every outcome, or the comparison proves little.
    EXPECT_GT(avec_solutions, 150);
    EXPECT_GT(avec_plusieurs, 40);
    EXPECT_GT(erreurs, 5);
}

INSTANTIATE_TEST_SUITE_P(ChaqueFaconDeCompter, RechercheAleatoire, toutes_les_facons,
                         [](const auto& info) { return std::string(info.param.nom); });

// The synthesis worked out by walking every solution of the reference.
Synthese synthese_par_parcours(const std::set<CleSolution>& cles) {
    const JeuDeDonnees& jd = jeu();
    Synthese s;
    s.total = cles.size();
    s.niveaux = jd.niveaux;
    std::map<std::string, std::map<std::vector<std::int64_t>, mpz_class>> par_affectation;
    for (const CleSolution& cle : cles)
        for (const auto& [nom, comptes] : cle) ++par_affectation[nom][comptes];
    for (const auto& [nom, affectations] : par_affectation) {
        MargesEnseignant m;
        m.nom = nom;
        m.par_niveau.resize(jd.niveaux.size());
        std::map<double, mpz_class> heures;
        for (const auto& [a, n] : affectations) {
            m.par_affectation.emplace_back(a, n);
            Affectation grp;
            for (std::size_t l = 0; l < a.size(); ++l) {
                if (m.par_niveau[l].size() <= static_cast<std::size_t>(a[l])) m.par_niveau[l].resize(a[l] + 1);
                m.par_niveau[l][static_cast<std::size_t>(a[l])] += n;
                grp.emplace_back(jd.niveaux[l], a[l]);
            }
            heures[total_heures(grp)] += n;
            const auto utilises = static_cast<std::size_t>(nb_niveaux_utilises(grp));
            if (m.par_nb_niveaux.size() <= utilises) m.par_nb_niveaux.resize(utilises + 1);
            m.par_nb_niveaux[utilises] += n;
        }
        for (const auto& [h, n] : heures) {
            if (!m.par_heures.empty() && heures_egales(m.par_heures.back().first, h))
                m.par_heures.back().second += n;
            else
                m.par_heures.emplace_back(h, n);
        }
        s.enseignants.push_back(std::move(m));
    }
    return s;
}

void comparer(const Synthese& obtenue, const Synthese& attendue) {
    ASSERT_EQ(obtenue.total, attendue.total);
    if (attendue.total == 0) {
        EXPECT_TRUE(obtenue.enseignants.empty());
        return;
    }
    ASSERT_EQ(obtenue.niveaux, attendue.niveaux);
    ASSERT_EQ(obtenue.enseignants.size(), attendue.enseignants.size());
    for (std::size_t t = 0; t < attendue.enseignants.size(); ++t) {
        const MargesEnseignant& o = obtenue.enseignants[t];
        const MargesEnseignant& a = attendue.enseignants[t];
        SCOPED_TRACE(a.nom);
        EXPECT_EQ(o.nom, a.nom);
        EXPECT_EQ(o.par_niveau, a.par_niveau);
        EXPECT_EQ(o.par_nb_niveaux, a.par_nb_niveaux);
        EXPECT_EQ(o.par_affectation, a.par_affectation);
        ASSERT_EQ(o.par_heures.size(), a.par_heures.size());
        for (std::size_t i = 0; i < a.par_heures.size(); ++i) {
            EXPECT_TRUE(heures_egales(o.par_heures[i].first, a.par_heures[i].first));
            EXPECT_EQ(o.par_heures[i].second, a.par_heures[i].second);
        }
        // Every solution gives the teacher exactly one count of each level.
        for (const std::vector<mpz_class>& v : o.par_niveau) {
            mpz_class somme = 0;
            for (const mpz_class& n : v) somme += n;
            EXPECT_EQ(somme, obtenue.total);
        }
    }
}

std::int64_t compte_de(const Solution& sol, const std::string& nom, const std::string& niveau) {
    return groupes_de(sol.at(nom), niveau);
}

class SyntheseAleatoire : public ::testing::TestWithParam<Facon> {};

// Each marginal against the walk of every solution, and each pinned search
// against the unpinned list filtered by hand.
TEST_P(SyntheseAleatoire, MargesDuParcoursEtEpinglesCommeUnFiltre) {
    test::JeuPropre propre;
    const FaconForcee facon(GetParam().facon);
    Tirage t(4127);
    int comparees = 0, epinglees = 0, epinglees_non_vides = 0, refusees = 0;
    for (int essai = 0; essai < 400; ++essai) {
        const Departement d = tirer_departement(t);
        const test::Requete& r = d.requete;
        SCOPED_TRACE("essai " + std::to_string(essai));
        std::optional<std::set<CleSolution>> attendu;
        try {
            attendu = test::exploration_reference(r.contraintes, r.souhaits, r.nb_max, d.liste);
        } catch (const std::exception&) {
            continue;
        }
        const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, d.liste);
        const Synthese synthese = s.synthese();
        ASSERT_NO_FATAL_FAILURE(comparer(synthese, synthese_par_parcours(*attendu)));
        ++comparees;
        if (s.vide() || jeu().niveaux.empty() || synthese.enseignants.empty()) continue;

        for (int p = 0; p < 2; ++p) {
            const MargesEnseignant& m = t.parmi(synthese.enseignants);
            const auto l = static_cast<std::size_t>(t.entier(0, static_cast<int>(jeu().niveaux.size()) - 1));
            const Epingle epingle{m.nom, jeu().niveaux[l], t.entier(0, 3)};
            std::vector<CleSolution> filtree;
            for (std::uint64_t i = 0; i < *s.taille_64(); ++i) {
                const Solution sol = s[i];
                if (compte_de(sol, epingle.enseignant, epingle.niveau) == epingle.groupes)
                    filtree.push_back(solution_to_tuple(sol, d.liste));
            }
            // Narrowed from the list's own tables: the filtered list too.
            const ListeSolutions n = s.epingler({epingle});
            ASSERT_EQ(n.taille(), filtree.size());
            for (std::size_t i = 0; i < filtree.size(); ++i)
                ASSERT_EQ(solution_to_tuple(n[i], d.liste), filtree[i]) << "solution " << i;
            ContraintesUtilisateur epinglees_cu;
            try {
                epinglees_cu = appliquer_epingles(r.contraintes, {epingle});
            } catch (const std::runtime_error&) {
                // Refused only when it contradicts the entry: no solution has that count.
                EXPECT_TRUE(filtree.empty());
                ++refusees;
                continue;
            }
            const ListeSolutions e = rechercher_solutions(epinglees_cu, r.souhaits, r.nb_max, d.liste);
            ASSERT_EQ(e.taille(), filtree.size());
            const mpz_class& attendues =
                l < m.par_niveau.size() && static_cast<std::size_t>(epingle.groupes) < m.par_niveau[l].size()
                    ? m.par_niveau[l][static_cast<std::size_t>(epingle.groupes)]
                    : mpz_class(0);
            EXPECT_EQ(e.taille(), attendues);
            for (std::size_t i = 0; i < filtree.size(); ++i)
                ASSERT_EQ(solution_to_tuple(e[i], d.liste), filtree[i]) << "solution " << i;
            ++epinglees;
            epinglees_non_vides += !filtree.empty();
        }
    }
    EXPECT_GT(comparees, 250);
    EXPECT_GT(epinglees_non_vides, 60);
    EXPECT_GT(epinglees - epinglees_non_vides + refusees, 20);
}

INSTANTIATE_TEST_SUITE_P(ChaqueFaconDeCompter, SyntheseAleatoire, toutes_les_facons,
                         [](const auto& info) { return std::string(info.param.nom); });

// Three levels, A and B of 19 h (two "6e" and two groups of 4.0 h each) and
// C of 11 h, who can only take two "6e": C's allocation is forced, A and B
// share "5e" and "4e" in three ways.
TEST(Synthese, ValeursForceesEtPartagees) {
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("6e", 5.5, 6), test::niveau("5e", 4.0, 2), test::niveau("4e", 4.0, 2)});
    jeu().nb_niveaux_max_effectif = 3;
    for (const char* nom : {"A", "B"}) test::ajouter_enseignant(nom, 19, 0);
    test::ajouter_enseignant("C", 11, 0);
    const test::Requete r = test::requete_libre();
    for (FaconDeCompter f : {FaconDeCompter::couches, FaconDeCompter::couches_deux_fils, FaconDeCompter::table_a_un_mot,
                             FaconDeCompter::table_a_plusieurs_mots}) {
        const FaconForcee facon(f);
        const Synthese s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).synthese();
        ASSERT_EQ(s.total, 3);
        ASSERT_EQ(s.enseignants.size(), 3u);
        const MargesEnseignant& c = *s.enseignant("C");
        for (std::size_t l = 0; l < 3; ++l) EXPECT_EQ(c.valeur_forcee(l), l == 0 ? 2 : 0);
        EXPECT_EQ(c.par_affectation.size(), 1u);
        EXPECT_EQ((c.par_heures), (std::vector<std::pair<double, mpz_class>>{{11.0, 3}}));
        for (const char* nom : {"A", "B"}) {
            const MargesEnseignant& m = *s.enseignant(nom);
            EXPECT_EQ(m.valeur_forcee(0), 2);
            for (std::size_t l : {1u, 2u}) {
                EXPECT_EQ(m.valeur_forcee(l), std::nullopt);
                EXPECT_EQ(m.etendue(l), (std::pair<std::int64_t, std::int64_t>{0, 2}));
                EXPECT_EQ(m.par_niveau[l], (std::vector<mpz_class>{1, 1, 1}));
            }
            EXPECT_EQ(m.par_nb_niveaux, (std::vector<mpz_class>{0, 0, 2, 1}));
            EXPECT_EQ((m.par_heures), (std::vector<std::pair<double, mpz_class>>{{19.0, 3}}));
        }
        EXPECT_EQ(s.enseignant("D"), nullptr);
    }
}

// 70 teachers sharing 315 groups of one level, 4 or 5 each: C(70, 35)
// solutions, past 64 bits, each teacher taking 5 groups in C(69, 34).
test::Requete soixante_dix_enseignants() {
    jeu().definir_niveaux({test::niveau("2nde", 3.0, 4 * 70 + 35, 5)});
    for (int e = 0; e < 70; ++e) test::ajouter_sans_fiche("E" + std::to_string(100 + e));
    return test::requete_libre();
}

TEST(Synthese, GrandsNombres) {
    test::JeuPropre propre;
    const test::Requete r = soixante_dix_enseignants();
    for (FaconDeCompter f : {FaconDeCompter::couches, FaconDeCompter::couches_deux_fils, FaconDeCompter::table_a_un_mot,
                             FaconDeCompter::table_a_plusieurs_mots}) {
        const FaconForcee facon(f);
        const Synthese s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).synthese();
        mpz_class total, cinq;
        mpz_bin_uiui(total.get_mpz_t(), 70, 35);
        mpz_bin_uiui(cinq.get_mpz_t(), 69, 34);
        ASSERT_EQ(s.total, total);
        ASSERT_EQ(s.enseignants.size(), 70u);
        for (const MargesEnseignant& m : s.enseignants)
            EXPECT_EQ(m.par_niveau[0], (std::vector<mpz_class>{0, 0, 0, 0, total - cinq, cinq})) << m.nom;
    }
}

// The least memory budget with which the overview ends: on two threads the
// second thread's sums count against it too; one octet less stops it on
// its own message, and at that budget it gives the one-thread marginals.
TEST(Synthese, BudgetDesDeuxFils) {
    test::JeuPropre propre;
    const test::Requete r = soixante_dix_enseignants();
    std::optional<Synthese> reference;
    std::size_t budget_un_fil = 0;
    for (FaconDeCompter f : {FaconDeCompter::couches, FaconDeCompter::couches_deux_fils}) {
        const FaconForcee facon(f);
        const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        const auto synthese = [&](std::size_t budget) {
            SuiviRecherche suivi(budget);
            return s.synthese(&suivi);
        };
        std::size_t refuse = 0, accepte = BUDGET_MEMOIRE_DEFAUT;
        while (accepte - refuse > 1) {
            const std::size_t milieu = refuse + (accepte - refuse) / 2;
            try {
                synthese(milieu);
                accepte = milieu;
            } catch (const MemoireInsuffisante& e) {
                EXPECT_NE(std::string(e.what()).find(" : la synthèse"), std::string::npos) << e.what();
                refuse = milieu;
            }
        }
        const Synthese obtenue = synthese(accepte);
        EXPECT_THROW(synthese(accepte - 1), MemoireInsuffisante);
        if (!reference) {
            reference = obtenue;
            budget_un_fil = accepte;
        } else {
            ASSERT_NO_FATAL_FAILURE(comparer(obtenue, *reference));
            EXPECT_GT(accepte, budget_un_fil);
        }
    }
}

// Several pins at once, from the list and from the pinned request alike;
// the narrowed list keeps its own tables when jeu() changes afterwards.
TEST(Epingles, PlusieursEpinglesEtJeuChangeEnsuite) {
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("6e", 5.5, 6), test::niveau("5e", 4.0, 2), test::niveau("4e", 4.0, 2)});
    jeu().nb_niveaux_max_effectif = 3;
    for (const char* nom : {"A", "B"}) test::ajouter_enseignant(nom, 19, 0);
    test::ajouter_enseignant("C", 11, 0);
    const test::Requete r = test::requete_libre();
    const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    ASSERT_EQ(s.taille(), 3);
    const std::vector<Epingle> deux{{"A", "5e", 1}, {"C", "6e", 2}};
    const ListeSolutions e = rechercher_solutions(appliquer_epingles(r.contraintes, deux), r.souhaits, r.nb_max);
    ASSERT_EQ(e.taille(), 1);
    jeu() = JeuDeDonnees{};
    const ListeSolutions n = s.epingler(deux);
    ASSERT_EQ(n.taille(), 1);
    EXPECT_EQ(n[0], e[0]);
    EXPECT_EQ(groupes_de(n[0].at("B"), "4e"), 1);
    EXPECT_TRUE(s.epingler({{"A", "5e", 3}}).vide());
    EXPECT_EQ(n.synthese().enseignant("B")->valeur_forcee(1), 1);
    EXPECT_THROW(s.epingler({{"Z", "5e", 1}}), std::runtime_error);
    EXPECT_THROW(s.epingler({{"A", "2nde", 1}}), std::runtime_error);
    EXPECT_THROW(s.epingler({{"A", "5e", 0}, {"A", "5e", 1}}), std::runtime_error);
}

TEST(Epingles, RefusesQuandElles_elargiraientOuSeContredisent) {
    test::JeuPropre propre;
    jeu().definir_niveaux({test::niveau("6e", 5.5, 6), test::niveau("5e", 4.0, 2)});
    test::ajouter_enseignant("A", 19, 0);
    test::Requete r = test::requete_libre();
    r.contraintes["A"]["6e"] = {2, 2};
    r.contraintes["A"]["5e"] = {1, std::nullopt};
    struct Cas {
        const char* nom;
        std::vector<Epingle> epingles;
        const char* message;  // empty when accepted
    };
    const std::vector<Cas> cas{
        {"meme_valeur_que_la_saisie", {{"A", "6e", 2}}, ""},
        {"sous_le_maximum", {{"A", "5e", 0}}, ""},
        {"deux_fois_la_meme", {{"A", "5e", 1}, {"A", "5e", 1}}, ""},
        {"autre_valeur_que_la_saisie", {{"A", "6e", 1}}, "la saisie fixe déjà 2 groupe(s)"},
        {"au_dela_du_maximum", {{"A", "5e", 2}}, "la saisie limite ce niveau à 1 groupe(s)"},
        {"deux_valeurs", {{"A", "5e", 0}, {"A", "5e", 1}}, "une autre épingle fixe 0 groupe(s)"},
        {"enseignant_inconnu", {{"Z", "5e", 1}}, "l'enseignant « Z » ne fait pas partie de la recherche"},
        {"niveau_inconnu", {{"A", "2nde", 1}}, "le niveau « 2nde » ne fait pas partie de la recherche"},
        {"negatif", {{"A", "5e", -1}}, "le nombre de groupes est négatif"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (std::string(c.message).empty()) {
            const ContraintesUtilisateur cu = appliquer_epingles(r.contraintes, c.epingles);
            for (const Epingle& e : c.epingles)
                EXPECT_EQ(cu.at(e.enseignant).at(e.niveau), (ContrainteNiveau{e.groupes, e.groupes}));
            continue;
        }
        try {
            appliquer_epingles(r.contraintes, c.epingles);
            ADD_FAILURE() << "acceptée";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

struct FormeConnue {
    mpz_class compte;
    test::Requete requete;
};

struct CasFormeClose {
    const char* nom;
    // Fills jeu() and returns the request and its count.
    std::function<FormeConnue()> preparer;
};

void PrintTo(const CasFormeClose& c, std::ostream* os) { *os << c.nom; }

// Ten pairs of teachers, each pair alone on its two levels of one group; a
// teacher takes 0 or 1 group, so each pair shares its groups in 2 ways:
// 2^10 solutions, and more if a group could stay unassigned.
FormeConnue dix_paires() {
    std::vector<Niveau> table;
    for (int p = 0; p < 10; ++p)
        for (const char* cote : {"a", "b"}) table.push_back(test::niveau("N" + std::to_string(p) + cote, 1.0, 1, 1));
    jeu().definir_niveaux(table);
    for (int p = 0; p < 10; ++p)
        for (const char* cote : {"x", "y"}) test::ajouter_enseignant("E" + std::to_string(p) + cote, 0, 1);
    test::Requete r = test::requete_libre();
    for (auto& [nom, niveaux] : r.contraintes)
        for (auto& [niveau, c] : niveaux)
            if (niveau[1] != nom[1]) c.max = 0;
    return {1024, r};
}

// n teachers without a record on one level: each takes 4 or 5 groups, so
// 4n + k groups are shared in C(n, k) ways.
FormeConnue binomial(unsigned long n, unsigned long k) {
    jeu().definir_niveaux({test::niveau("2nde", 3.0, static_cast<std::int64_t>(4 * n + k), 5)});
    for (unsigned long e = 0; e < n; ++e) test::ajouter_sans_fiche("E" + std::to_string(100 + e));
    mpz_class c;
    mpz_bin_uiui(c.get_mpz_t(), n, k);
    return {c, test::requete_libre()};
}

// Eight levels of 8 groups in a ring, teacher e of 8 h only on levels e and
// e + 1: each teacher takes as many groups of its first level as the one
// before, so 9 solutions. The remaining groups index 9^8 states, past the
// low digits of the index.
FormeConnue anneau_de_huit() {
    std::vector<Niveau> table;
    for (int l = 0; l < 8; ++l) table.push_back(test::niveau("N" + std::to_string(l), 1.0, 8, 8));
    jeu().definir_niveaux(table);
    for (int e = 0; e < 8; ++e) test::ajouter_enseignant("E" + std::to_string(e), 8, 0);
    test::Requete r = test::requete_libre(2);
    for (int e = 0; e < 8; ++e)
        for (int l = 0; l < 8; ++l)
            if (l != e && l != (e + 1) % 8) r.contraintes["E" + std::to_string(e)]["N" + std::to_string(l)].max = 0;
    return {9, r};
}

// Three teachers of 8 h on four levels of 6 groups of 1 h: each has 149
// allocations, more than the counters work out at once. The count is that of
// the first two teachers' allocations that leave the third 8 groups within
// 6 of each level.
FormeConnue trois_sur_quatre_niveaux() {
    std::vector<Niveau> table;
    for (int l = 0; l < 4; ++l) table.push_back(test::niveau("N" + std::to_string(l), 1.0, 6, 6));
    jeu().definir_niveaux(table);
    jeu().nb_niveaux_max_effectif = 4;
    for (const char* nom : {"A", "B", "C"}) test::ajouter_enseignant(nom, 8, 0);
    std::vector<std::array<int, 4>> huit;
    for (int a = 0; a <= 6; ++a)
        for (int b = 0; b <= 6; ++b)
            for (int c = 0; c <= 6; ++c)
                if (const int d = 8 - a - b - c; d >= 0 && d <= 6) huit.push_back({a, b, c, d});
    mpz_class compte = 0;
    for (const auto& x : huit)
        for (const auto& y : huit)
            compte += std::ranges::all_of(std::array{0, 1, 2, 3}, [&](int l) { return x[l] + y[l] <= 6; }) ? 1 : 0;
    return {compte, test::requete_libre(4)};
}

class FormeClose : public ::testing::TestWithParam<std::tuple<Facon, CasFormeClose>> {};

TEST_P(FormeClose, CompteExactEtPremieresSolutionsValides) {
    test::JeuPropre propre;
    const FaconForcee facon(std::get<0>(GetParam()).facon);
    const auto [attendu, r] = std::get<1>(GetParam()).preparer();
    const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    ASSERT_EQ(s.taille(), attendu);
    // Every group handed out, in the first and the last solutions alike.
    for (const mpz_class& i : {mpz_class(0), mpz_class(attendu - 1), mpz_class(attendu / 3)}) {
        std::map<std::string, std::int64_t> donnes;
        for (const auto& [nom, grp] : s.solution(i))
            for (const auto& [niveau, n] : grp) donnes[niveau] += n;
        for (const std::string& niveau : jeu().niveaux) EXPECT_EQ(donnes[niveau], jeu().effectifs.at(niveau)) << niveau;
    }
}

// The walk that hands the first solutions one after the other gives what
// rebuilding each from its number gives, over long stretches that turn back
// at every depth, and stops at the last solution.
TEST_P(FormeClose, PremieresCommeLesSolutionsUneAUne) {
    test::JeuPropre propre;
    const FaconForcee facon(std::get<0>(GetParam()).facon);
    const auto [attendu, r] = std::get<1>(GetParam()).preparer();
    const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    ASSERT_EQ(s.taille(), attendu);
    const std::uint64_t n = attendu < 2000 ? attendu.get_ui() : 2000;
    const std::vector<Solution> premieres = s.premieres(n + 7);
    ASSERT_EQ(premieres.size(), attendu < 2000 ? n : n + 7);
    for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(premieres[i], s[i]) << "solution " << i;
    EXPECT_EQ(s.premieres(1), std::vector<Solution>(premieres.begin(), premieres.begin() + 1));
}

// The ring's 9^8 indices fit the layers' bitmap: asked for, they count it,
// rather than the table, and hold the bitmap of every index.
TEST(FormeCloseParCouches, AnneauDeHuitNiveaux) {
    test::JeuPropre propre;
    for (const FaconDeCompter f : {FaconDeCompter::couches, FaconDeCompter::table_a_un_mot}) {
        const FaconForcee facon(f);
        jeu() = JeuDeDonnees{};
        const auto [attendu, r] = anneau_de_huit();
        const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
        ASSERT_EQ(s.taille(), attendu);
        const std::size_t bitmap = 43046721 / 8;  // 9^8 bits
        if (f == FaconDeCompter::couches)
            EXPECT_GE(s.statistiques().octets_max, bitmap);
        else
            EXPECT_LT(s.statistiques().octets_max, bitmap);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChaqueFaconDeCompter, FormeClose,
    ::testing::Combine(toutes_les_facons,
                       ::testing::Values(CasFormeClose{"dix_paires", dix_paires},
                                         CasFormeClose{"c_30_15", [] { return binomial(30, 15); }},
                                         CasFormeClose{"c_70_35_au_dela_de_64_bits", [] { return binomial(70, 35); }},
                                         CasFormeClose{"anneau_de_huit_niveaux", anneau_de_huit},
                                         CasFormeClose{"trois_sur_quatre_niveaux", trois_sur_quatre_niveaux})),
    [](const auto& info) { return std::string(std::get<0>(info.param).nom) + "_" + std::get<1>(info.param).nom; });

}  // namespace
}  // namespace orvanel
