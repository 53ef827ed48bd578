// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/combinaisons.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "departement.h"
#include "jeu_temporaire.h"
#include "moteur/blocs.h"

namespace orvanel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Comptes = std::vector<std::int64_t>;

// Checks the enumeration of one teacher's allocations and the list of group totals the teacher's
// hours allow, first on small tables with known answers, then on random ones. Levels and teachers
// live in the shared jeu(), so each test defines its level table before it builds constraints or
// reads counts back, both of which walk jeu().niveaux. Allocations are gathered through a callback
// in the order they are produced, and that order is part of what is compared. The random test sets
// the generator against two exhaustive counters written here, which read the same jeu().
std::map<std::string, ContrainteNiveau> sans_limite() {
    std::map<std::string, ContrainteNiveau> m;
    for (const std::string& n : jeu().niveaux) m[n] = {};
    return m;
}

// Keeps a copy of each allocation in the order the callback receives it, so comparing two results
// also compares the order of generation.
std::vector<Affectation> toutes(const std::string& nom, std::int64_t total, const ContraintesUtilisateur& cu,
                                std::optional<std::int64_t> nb_max) {
    std::vector<Affectation> v;
    generer_combinaisons_enseignant(nom, total, cu, nb_max, [&](const Affectation& a) { v.push_back(a); });
    return v;
}

// Counts in the order of the default table ("6e", "5e", "4e", "3e").
std::vector<Comptes> en_table(const std::vector<Affectation>& v) {
    std::vector<Comptes> r;
    for (const Affectation& a : v) {
        Comptes c;
        for (const std::string& n : jeu().niveaux) c.push_back(groupes_de(a, n));
        r.push_back(c);
    }
    return r;
}

// The propre member is built with the fixture, before SetUp puts the default table in place, and
// is destroyed after the test body. A test that needs other levels calls definir_niveaux again.
class Combinaisons : public ::testing::Test {
protected:
    void SetUp() override { jeu().definir_niveaux(test::niveaux_par_defaut()); }
    test::JeuPropre propre;
};

TEST_F(Combinaisons, NombresDeGroupesPossibles) {
    test::ajouter_enseignant("HP18", 18, 0);
    test::ajouter_enseignant("HP19", 19, 0);
    test::ajouter_enseignant("HSA2", 18, 2);
    test::ajouter_sans_fiche("Sans fiche");
    // Without HSA the hours must be met exactly, and no combination makes 18 h. With 2 h of HSA
    // the range is 18 to 20 h, where both 4 and 5 groups fit. A teacher with no sheet, or an
    // unknown name, gets the fixed answer 4 and 5.
    EXPECT_THAT(get_nb_groupes_possibles("HP18"), ElementsAre());
    EXPECT_THAT(get_nb_groupes_possibles("HP19"), ElementsAre(4));
    EXPECT_THAT(get_nb_groupes_possibles("HSA2"), ElementsAre(4, 5));
    EXPECT_THAT(get_nb_groupes_possibles("Sans fiche"), ElementsAre(4, 5));
    EXPECT_THAT(get_nb_groupes_possibles("Inconnu"), ElementsAre(4, 5));
}

TEST_F(Combinaisons, TableVideSeuleLaCombinaisonVide) {
    jeu().definir_niveaux({});
    test::ajouter_enseignant("Zéro", 0, 0);
    test::ajouter_enseignant("Dix-huit", 18, 0);
    // With no level the only combination is the empty one, worth 0 groups and 0 h. It suits a
    // service of 0 h, hence one total of 0, and cannot fill 18 h, hence an empty list.
    EXPECT_THAT(get_nb_groupes_possibles("Zéro"), ElementsAre(0));
    EXPECT_THAT(get_nb_groupes_possibles("Dix-huit"), ElementsAre());
}

TEST_F(Combinaisons, SixAffectationsDeQuatreGroupesDansL_ordre) {
    test::ajouter_enseignant("E", 18, 2);
    const ContraintesUtilisateur cu{{"E", sans_limite()}};
    EXPECT_EQ(
        en_table(toutes("E", 4, cu, 3)),
        (std::vector<Comptes>{{2, 0, 0, 2}, {2, 0, 1, 1}, {2, 0, 2, 0}, {2, 1, 0, 1}, {2, 1, 1, 0}, {2, 2, 0, 0}}));
    // A cap of two levels drops the three rows that spread over three, such as {2, 0, 1, 1}, and
    // leaves the others in the same order.
    EXPECT_EQ(en_table(toutes("E", 4, cu, 2)), (std::vector<Comptes>{{2, 0, 0, 2}, {2, 0, 2, 0}, {2, 2, 0, 0}}));
}

TEST_F(Combinaisons, NeufAffectationsDeCinqGroupesSansSixieme) {
    test::ajouter_enseignant("E", 18, 2);
    const auto v = en_table(toutes("E", 5, {{"E", sans_limite()}}, 3));
    ASSERT_EQ(v.size(), 9u);
    // The last level turns fastest, so {0, 0, 2, 3} would come before this row if it were allowed.
    // A first row of {0, 0, 3, 2} thus also shows that 3e stops at 2.
    EXPECT_EQ(v.front(), (Comptes{0, 0, 3, 2}));
    EXPECT_EQ(v.back(), (Comptes{0, 3, 2, 0}));
    for (const Comptes& c : v) EXPECT_EQ(c[0], 0);
}

TEST_F(Combinaisons, OrdreDesCles) {
    jeu().definir_niveaux({test::niveau("a", 2.0, 9), test::niveau("b", 4.0, 9), test::niveau("c", 3.0, 9),
                           test::niveau("d", 4.0, 9), test::niveau("e", 1.0, 9)});
    test::ajouter_sans_fiche("E");
    // Must follow definir_niveaux, since the keys are taken from the current table. "c" is closed
    // before "a" so that the expected "a", "c" can come only from the table order, not from the
    // order of closing.
    auto m = sans_limite();
    m["c"].max = 0;
    m["a"].max = 0;
    const auto v = toutes("E", 1, {{"E", m}}, 3);
    ASSERT_FALSE(v.empty());
    std::vector<std::string> cles;
    for (const auto& [nom, n] : v.front()) cles.push_back(nom);
    // Allowed levels by decreasing hours (equal hours in table order), then the closed ones in table order.
    EXPECT_THAT(cles, ElementsAre("b", "d", "e", "a", "c"));
    // Odometer: the last allowed level changes fastest.
    EXPECT_EQ(en_table(v), (std::vector<Comptes>{{0, 0, 0, 0, 1}, {0, 0, 0, 1, 0}, {0, 1, 0, 0, 0}}));
}

TEST_F(Combinaisons, CasSansAffectation) {
    test::ajouter_enseignant("E", 18, 2);
    test::ajouter_sans_fiche("S");
    std::map<std::string, ContrainteNiveau> fermes;
    for (const std::string& n : jeu().niveaux) fermes[n].max = 0;
    // When each level is closed there is no allocation at all, not even the all-zero one for a
    // total of 0. Open levels do give that one, as AucunGroupe shows.
    EXPECT_TRUE(toutes("S", 0, {{"S", fermes}}, 3).empty());
    EXPECT_TRUE(toutes("S", 4, {{"S", fermes}}, 3).empty());

    auto fixe = sans_limite();
    fixe["3e"] = {2, 2};
    // The new table keeps the same level names, so the constraints built above still cover it. 3e
    // now allows 1 group per teacher, which the exact count of 2 can't meet.
    jeu().definir_niveaux({test::niveau("6e", 5.5, 8), test::niveau("5e", 4.0, 8), test::niveau("4e", 4.0, 7),
                           test::niveau("3e", 4.0, 7, 1)});
    EXPECT_TRUE(toutes("S", 4, {{"S", fixe}}, 3).empty());
}

TEST_F(Combinaisons, AucunGroupe) {
    test::ajouter_enseignant("Zéro", 0, 0);
    test::ajouter_sans_fiche("S");
    test::ajouter_enseignant("Blocs nuls", 0, 0, test::blocs({0, 0}));
    test::ajouter_enseignant("Blocs", 0, 0, test::blocs({9, 9}));
    // An Affectation is an ordered list of pairs, so the keys must stand in the generated order:
    // decreasing hours, then table order.
    const Affectation zero{{"6e", 0}, {"5e", 0}, {"4e", 0}, {"3e", 0}};
    for (const char* nom : {"Zéro", "S", "Blocs nuls"})
        EXPECT_THAT(toutes(nom, 0, {{nom, sans_limite()}}, 3), ElementsAre(zero)) << nom;
    // Zero groups satisfy blocks of 0 h and 0 h but cannot fill two blocks of 9 h, so the all-zero
    // allocation is refused here although the service itself is 0 h.
    EXPECT_TRUE(toutes("Blocs", 0, {{"Blocs", sans_limite()}}, 3).empty());
}

TEST_F(Combinaisons, TroisGroupesDe4Virgule1PourHP12Virgule3) {
    // 3 x 4.1 is 12.299999999999999 in binary: it must still fit 12.3.
    jeu().definir_niveaux({test::niveau("X", 4.1, 3)});
    test::ajouter_enseignant("Sans HSA", 12.3, 0);
    test::ajouter_enseignant("Avec HSA", 12.3, 1);
    for (const char* nom : {"Sans HSA", "Avec HSA"}) {
        // Without HSA the product goes through the equality test, with HSA through the lower bound
        // 12.3, so both comparisons need the tolerance. Two groups make 8.2 h and four 16.4 h,
        // outside either range.
        EXPECT_THAT(get_nb_groupes_possibles(nom), ElementsAre(3)) << nom;
        EXPECT_THAT(toutes(nom, 3, {{nom, sans_limite()}}, 3), ElementsAre(Affectation{{"X", 3}})) << nom;
    }
}

TEST_F(Combinaisons, RequeteIncompleteNommeEnseignantEtNiveau) {
    test::ajouter_sans_fiche("Zoé");
    // Raised by the callback and checked at the end: the error must come before a single
    // allocation has been handed out.
    bool produit = false;
    auto rien = [&](const Affectation&) { produit = true; };
    try {
        generer_combinaisons_enseignant("Zoé", 4, {{"Autre", sans_limite()}}, 3, rien);
        ADD_FAILURE() << "pas d'erreur";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Contraintes manquantes pour l'enseignant « Zoé »");
    }
    auto incomplet = sans_limite();
    incomplet.erase("3e");
    try {
        generer_combinaisons_enseignant("Zoé", 4, {{"Zoé", incomplet}}, 3, rien);
        ADD_FAILURE() << "pas d'erreur";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("« Zoé »"));
        EXPECT_THAT(e.what(), HasSubstr("niveau « 3e »"));
    }
    EXPECT_FALSE(produit);
}

// The rules written out as plainly as possible: the full product, then the tests in order.
std::vector<std::int64_t> possibles_naifs(const std::string& nom) {
    const JeuDeDonnees& d = jeu();
    const Enseignant* e = d.enseignant(nom);
    // A teacher without a sheet has no hours to test against, so the totals are the fixed pair 4
    // and 5.
    if (e == nullptr) return {4, 5};
    std::set<std::int64_t> totaux;
    // An empty table gives an empty counter: the loop then runs once with 0 h and 0 groups and
    // stops.
    Comptes c(d.niveaux.size(), 0);
    while (true) {
        double h = 0.0;
        std::int64_t g = 0;
        for (std::size_t l = 0; l < c.size(); ++l) {
            h += static_cast<double>(c[l]) * d.horaire_volume.at(d.niveaux[l]);
            g += c[l];
        }
        const auto [hp, hsa] = e->horaire;
        // With no HSA the hours must match HP within the tolerance. Otherwise they must lie from
        // HP to HP + HSA, both ends included.
        if (heures_egales(hsa, 0.0) ? heures_proches(h, hp) : heures_au_plus(hp, h) && heures_au_plus(h, hp + hsa))
            totaux.insert(g);
        // Advances the odometer: wheels at their maximum go back to 0 from the right, and the next
        // one to the left moves up by one. With maxima {1, 2}, {0, 2} becomes {1, 0}, and after
        // {1, 2} l reaches 0 and the loop ends.
        std::size_t l = c.size();
        while (l > 0 && c[l - 1] == d.max_par_enseignant.at(d.niveaux[l - 1])) c[--l] = 0;
        if (l == 0) break;
        ++c[l - 1];
    }
    return {totaux.begin(), totaux.end()};
}

std::vector<Affectation> affectations_naives(const std::string& nom, std::int64_t total,
                                             const ContraintesUtilisateur& cu, std::optional<std::int64_t> nb_max) {
    const JeuDeDonnees& d = jeu();
    const Enseignant* e = d.enseignant(nom);
    std::vector<std::string> autorises, fermes;
    for (const std::string& n : d.niveaux) {
        // A missing maximum leaves the level open; only a maximum of 0 closes it.
        const auto& m = cu.at(nom).at(n).max;
        (!m || *m > 0 ? autorises : fermes).push_back(n);
    }
    std::vector<Affectation> r;
    if (autorises.empty()) return r;
    // The sort must be stable: levels with equal hours keep their table order, and this decides
    // both the keys and the order of the results.
    std::stable_sort(autorises.begin(), autorises.end(), [&](const std::string& a, const std::string& b) {
        return d.horaire_volume.at(a) > d.horaire_volume.at(b);
    });
    Comptes bornes;
    for (const std::string& n : autorises) {
        std::int64_t b = d.max_par_enseignant.at(n);
        if (cu.at(nom).at(n).max) b = std::min(b, *cu.at(nom).at(n).max);
        // No count can exceed the total asked for, so this bound only shortens the product. A
        // level maximum of 4, a user maximum of 3 and a total of 2 give 2.
        bornes.push_back(std::min(b, total));
    }
    Comptes c(autorises.size(), 0);
    while (true) {
        std::int64_t somme = 0;
        for (std::int64_t x : c) somme += x;
        Affectation grp;
        for (std::size_t p = 0; p < c.size(); ++p) grp.emplace_back(autorises[p], c[p]);
        // Closed levels are still listed, with 0 groups, after the open ones, so that each
        // allocation names the whole table.
        for (const std::string& n : fermes) grp.emplace_back(n, 0);
        bool ok = somme == total;
        for (const std::string& n : d.niveaux)
            if (ok && cu.at(nom).at(n).exact && groupes_de(grp, n) != *cu.at(nom).at(n).exact) ok = false;
        ok = ok && verifier_horaire(nom, grp);
        const std::int64_t k = nb_niveaux_utilises(grp);
        ok = ok && (!nb_max || k <= *nb_max) && k <= d.nb_niveaux_max_effectif;
        // Blocks are tested last, and only for a teacher who has a sheet with a non-empty list of
        // them.
        if (ok && e && e->contrainte_repartition && !e->contrainte_repartition->empty())
            ok = verifier_contrainte_blocs_rapide(grp, e->contrainte_repartition);
        if (ok) r.push_back(grp);
        std::size_t p = c.size();
        while (p > 0 && c[p - 1] >= bornes[p - 1]) c[--p] = 0;
        if (p == 0) break;
        ++c[p - 1];
    }
    return r;
}

TEST(CombinaisonsAleatoires, MemesResultatsDansLeMemeOrdreQueLeProduitComplet) {
    test::JeuPropre propre;
    // The fixed seed makes mt19937 yield the same numbers on each run. The distribution's mapping
    // of them is left to the standard library, so the cases may differ from one library to
    // another.
    std::mt19937 alea(20240611);
    auto tirer = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
    const double heures[] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 4.1, 5.5};
    int avec_affectations = 0;
    for (int essai = 0; essai < 150; ++essai) {
        jeu() = JeuDeDonnees{};
        std::vector<Niveau> table;
        const int nb_niveaux = tirer(1, 5);
        for (int l = 0; l < nb_niveaux; ++l)
            table.push_back(test::niveau("N" + std::to_string(l), heures[tirer(0, 7)], 9, tirer(1, 4)));
        jeu().definir_niveaux(table);
        jeu().nb_niveaux_max_effectif = tirer(1, 3);
        // A service that some combination fills, so that most teachers get allocations.
        double hp = 0.0;
        // Sums 0 to 2 groups of each level: for levels of 4 h and 5.5 h, draws of 1 and 2 give 15
        // h.
        for (const Niveau& n : table) hp += tirer(0, 2) * n.heures().valeur();
        const double hsa = std::vector<double>{0, 0, 1, 2, 2.5}[tirer(0, 4)];
        std::optional<std::vector<Nombre>> rep;
        // The two blocks add up to HP: 15 h gives 7 and 8.
        if (tirer(0, 2) == 0) rep = test::blocs({std::floor(hp / 2), hp - std::floor(hp / 2)});
        if (tirer(0, 5) == 0)
            test::ajouter_sans_fiche("E");
        else
            test::ajouter_enseignant("E", hp, hsa, rep);

        std::map<std::string, ContrainteNiveau> m;
        for (const Niveau& n : table) {
            ContrainteNiveau c;
            if (tirer(0, 2) == 0) c.max = tirer(0, 3);
            // An exact count is drawn only with a maximum and equals it, the form a fixed entry
            // has in these tests.
            if (c.max && tirer(0, 2) == 0) c.exact = c.max;
            m[n.nom()] = c;
        }
        const ContraintesUtilisateur cu{{"E", m}};
        const std::optional<std::int64_t> nb_max =
            tirer(0, 3) == 0 ? std::nullopt : std::optional<std::int64_t>(tirer(1, 3));

        ASSERT_EQ(get_nb_groupes_possibles("E"), possibles_naifs("E")) << "essai " << essai;
        for (std::int64_t total = 0; total <= 8; ++total) {
            const auto attendu = affectations_naives("E", total, cu, nb_max);
            ASSERT_EQ(toutes("E", total, cu, nb_max), attendu) << "essai " << essai << ", total " << total;
            if (!attendu.empty()) ++avec_affectations;
        }
    }
    // Keeps the test from passing on empty lists alone: of the 1350 comparisons (150 trials, 9
    // totals), more than 100 must hold allocations.
    EXPECT_GT(avec_affectations, 100);
}

}  // namespace
}  // namespace orvanel
