// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The weighted service: worked cases, the file members, and the search
// against the plain exploration and a brute force of its own on random
// weighted departments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "departement.h"
#include "exploration_reference.h"
#include "jeu_temporaire.h"
#include "moteur/combinaisons.h"
#include "moteur/diagnostic.h"
#include "moteur/recherche.h"
#include "moteur/service.h"
#include "moteur/solveur.h"

namespace orvanel {
namespace {

// Builds a level as test::niveau does, then attaches a weighting: the coefficient goes in as a
// decimal number, and plafonnee says whether the level shares the 10 h limit on weighted hours.
Niveau pondere(const std::string& nom, double heures, std::int64_t groupes, double coefficient, bool plafonnee,
               std::int64_t max = 12) {
    Niveau n = test::niveau(nom, heures, groupes, max);
    n.definir_ponderation(PonderationNiveau{Nombre::decimal(coefficient), plafonnee});
    return n;
}

// 2nde and its 1 h module unweighted; 1re and its module in the capped 1.1.
void lycee(std::optional<double> rep_plus = std::nullopt) {
    // Lessons last 2.5 h and modules 1 h, so adding one module shifts a service by 1.0 in 2nde and
    // by 1.1 in 1re. No teacher is created here; a test that needs one adds it afterwards.
    jeu().definir_niveaux({test::niveau("2nde", 2.5, 10, 12), test::niveau("AP 2nde", 1.0, 4, 12),
                           pondere("1re", 2.5, 10, 1.1, true), pondere("AP 1re", 1.0, 4, 1.1, true)});
    // Written only when given: a coefficient already in the dataset would stay, so callers that
    // vary it must start from a fresh dataset.
    if (rep_plus) jeu().coefficient_rep_plus = Nombre::decimal(*rep_plus);
}

TEST(ServicePondere, CasTypes) {
    test::JeuPropre propre;
    struct Cas {
        Affectation grp;
        std::optional<double> rep_plus;
        double attendu;
    };
    // The sixth row gives 4 × 2.5 = 10 h of 1re, which use up the shared 10 h, so the two module
    // hours count plain: 10 × 1.1 + 2 = 13. The last row weighs 15 h at 1.1 once, whatever 1re's
    // own coefficient and cap say.
    const std::vector<Cas> cas{
        {{{"2nde", 5}, {"1re", 2}}, std::nullopt, 18.0},                  // 12.5 + 5 × 1.1
        {{{"2nde", 5}, {"AP 2nde", 1}, {"1re", 2}}, std::nullopt, 19.0},  // one more hour in 2nde
        {{{"2nde", 5}, {"1re", 2}, {"AP 1re", 1}}, std::nullopt, 19.1},   // one more hour in 1re
        {{{"1re", 4}}, std::nullopt, 11.0},                               // 10 h: the whole bonus
        {{{"1re", 6}}, std::nullopt, 16.0},                               // 15 h: no bonus past 10 h
        {{{"1re", 4}, {"AP 1re", 2}}, std::nullopt, 13.0},                // the cap spans the capped levels
        {{{"2nde", 4}}, 1.1, 11.0},                                       // REP+: every hour
        {{{"1re", 6}}, 1.1, 16.5},                                        // REP+ and 1re do not add up
    };
    for (const Cas& c : cas) {
        // Needed because lycee leaves the REP+ coefficient alone when a row has none; without the
        // reset a row would depend on the one before it.
        jeu() = JeuDeDonnees{};
        lycee(c.rep_plus);
        ASSERT_TRUE(ponderation_active());
        // Exact: the nearest double to the decimal value.
        EXPECT_EQ(service_pondere(c.grp), c.attendu) << c.grp.size();
    }
}

TEST(ServicePondere, UneHeureDePlusEn2ndeMaisPasEn1re) {
    test::JeuPropre propre;
    lycee();
    // The window runs from 18 to 19 h of service, both ends included: the first two allocations
    // below sit exactly on its bounds at 18.0 and 19.0, the third passes it by a tenth.
    test::ajouter_enseignant("A", 18.0, 1.0);
    EXPECT_TRUE(verifier_horaire("A", {{"2nde", 5}, {"1re", 2}}));
    EXPECT_TRUE(verifier_horaire("A", {{"2nde", 5}, {"AP 2nde", 1}, {"1re", 2}}));
    EXPECT_FALSE(verifier_horaire("A", {{"2nde", 5}, {"1re", 2}, {"AP 1re", 1}}));
    // 17.5 h taught are a full service: the group counts and the allocations say so.
    test::ajouter_enseignant("B", 18.0, 0.0);
    const std::vector<std::int64_t> possibles = get_nb_groupes_possibles("B");
    // No level lasts more than 2.5 h, so seven groups are at most 17.5 h taught. Seven can only be
    // possible for B if the count is worked out on weighted hours.
    EXPECT_TRUE(std::find(possibles.begin(), possibles.end(), 7) != possibles.end());
    test::Requete r = test::requete_libre();
    // Five groups of 2nde are imposed and the module of 2nde is closed, which leaves two groups to
    // choose between 1re and its module. Two of 1re give 18.0, one of each 16.35 and two modules
    // 14.7, so a single allocation reaches B's 18 h.
    r.contraintes["B"]["2nde"].max = r.contraintes["B"]["2nde"].exact = 5;
    r.contraintes["B"]["AP 2nde"].max = 0;
    std::vector<Affectation> vues;
    generer_combinaisons_enseignant("B", 7, r.contraintes, 3, [&](const Affectation& a) { vues.push_back(a); });
    ASSERT_EQ(vues.size(), 1u);
    EXPECT_EQ(groupes_de(vues[0], "1re"), 2);
    EXPECT_EQ(groupes_de(vues[0], "AP 1re"), 0);
}

// The same through the search: one teacher must take every group, one more
// hour in 2nde (19 h) fits HP 18 + HSA 1, one more in 1re (19.1 h) does not.
TEST(ServicePondere, UneHeureDePlusDansLaRecherche) {
    test::JeuPropre propre;
    // Each pair names the module that receives one group and the number of solutions expected once
    // it has.
    for (const auto& [module, solutions] : {std::pair{"AP 2nde", 1u}, std::pair{"AP 1re", 0u}}) {
        jeu() = JeuDeDonnees{};
        // Both modules start without any group, so the base table is worth exactly 18 h and the
        // loop below adds a single hour to it.
        jeu().definir_niveaux({test::niveau("2nde", 2.5, 5, 12), test::niveau("AP 2nde", 1.0, 0, 12),
                               pondere("1re", 2.5, 2, 1.1, true), pondere("AP 1re", 1.0, 0, 1.1, true)});
        std::vector<Niveau> table = jeu().niveaux_data;
        for (Niveau& n : table)
            if (n.nom() == module) {
                // modifier is handed no weighting, so the old one is read first and set again
                // afterwards; the module of 1re must still count 1.1 for the expected 19.1 h to
                // come out.
                const auto p = n.ponderation();
                n.modifier(n.nom(), n.heures(), 1, n.max_par_enseignant());
                n.definir_ponderation(p);
            }
        jeu().definir_niveaux(table);
        test::ajouter_enseignant("A", 18.0, 1.0);
        const test::Requete r = test::requete_libre();
        // The plain exploration is checked against the expected number too, so a failure shows
        // whether the search alone is wrong or the expectation itself.
        EXPECT_EQ(test::exploration_reference(r.contraintes, r.souhaits, r.nb_max).size(), solutions) << module;
        EXPECT_EQ(rechercher_solutions(r.contraintes, r.souhaits, r.nb_max).taille(), solutions) << module;
    }
}

// The diagnosis weighs the "Fixe" entries: 8 groups of 1re are 20 h taught
// but 21 h of service, past 18 + 2.5; 7 groups (18.5 h of service) would fit.
TEST(ServicePondere, DiagnosticDesFixesPonderes) {
    test::JeuPropre propre;
    lycee();
    test::ajouter_enseignant("A", 18.0, 2.5);
    test::Requete r = test::requete_libre();
    // Eight groups stay under the level's 12 per teacher and its 10 groups, so hours are the only
    // thing that can rule this entry out.
    r.contraintes["A"]["1re"].max = r.contraintes["A"]["1re"].exact = 8;
    const Diagnostic d = diagnostiquer(r.contraintes, r.souhaits, r.nb_max, jeu().enseignants);
    ASSERT_FALSE(d.raisons.empty());
    // The whole sentence is compared. The 20 h taught would fit under 20.5, so this reason can
    // only appear if the imposed groups are weighed: 10 × 1.1 + 10 = 21.
    EXPECT_EQ(d.raisons[0],
              "A ne peut recevoir aucune répartition : ses « Fixe » font 21.0h pondérées, plus que "
              "ses 20.5h au plus.");
}

TEST(ServicePondere, SansPonderationLesHeuresEnseignees) {
    test::JeuPropre propre;
    // "4e" carries a weighting, capped even, but its coefficient is 1. That must not switch the
    // weighted service on, as no hour would count differently.
    jeu().definir_niveaux({test::niveau("6e", 5.5, 4), test::niveau("5e", 4.1, 4), pondere("4e", 4.0, 4, 1.0, true)});
    EXPECT_FALSE(ponderation_active());
    const Affectation grp{{"6e", 1}, {"5e", 3}, {"4e", 1}};
    // Compared for strict equality although 4.1 has no exact binary form: with no active weighting
    // both functions must return the very same double, here for 5.5 + 12.3 + 4 h.
    EXPECT_EQ(service_pondere(grp), total_heures(grp));
}

TEST(ServicePondere, LuDansLeFichierEtRefuse) {
    test::JeuPropre propre;
    Preferences p = {{"niveaux",
                      {{{"nom", "1re"},
                        {"groupes", 2},
                        {"heures", 2.5},
                        {"max_par_enseignant", 3},
                        {"ponderation", {{"coefficient", 1.1}, {"plafonnee", true}}}}}},
                     {"coefficient_rep_plus", 1.1}};
    charger_donnees(p);
    // Fatal on failure, since the next line dereferences the optional.
    ASSERT_TRUE(jeu().niveaux_data[0].ponderation());
    EXPECT_TRUE(jeu().niveaux_data[0].ponderation()->plafonnee);
    EXPECT_EQ(jeu().coefficient_rep_plus, Nombre::decimal(1.1));
    // Writing the level back must give the text of the entry that was read, so a load followed by
    // a save does not alter the weighting.
    EXPECT_EQ(jeu().niveaux_data[0].objet().dump(), p["niveaux"][0].dump());

    // One way to spoil the valid file: the JSON pointer to the value replaced, the bad value, and
    // a fragment the error message must contain.
    struct Refus {
        const char* chemin;
        Preferences valeur;
        const char* message;
    };
    const std::vector<Refus> refus{
        {"/niveaux/0/ponderation", 1.1, "\"ponderation\" doit être un objet"},
        {"/niveaux/0/ponderation/coefficient", 0, "strictement positif (0)"},
        {"/niveaux/0/ponderation/coefficient", "1,1", "strictement positif (le texte « 1,1 »)"},
        {"/niveaux/0/ponderation/plafonnee", 1, "\"plafonnee\" doit valoir true ou false (1)"},
        {"/coefficient_rep_plus", -1.1, "\"coefficient_rep_plus\" doit être un nombre strictement positif (-1.1)"},
    };
    for (const Refus& r : refus) {
        // Each case starts again from the valid file, so exactly one value is wrong and the
        // message can only be about that one.
        Preferences q = p;
        q[Preferences::json_pointer(r.chemin)] = r.valeur;
        // A marker for the check after the catch: if a refused file were partly loaded, "Tle"
        // would show up in the dataset in place of "1re".
        q["niveaux"][0]["nom"] = "Tle";
        try {
            charger_donnees(q);
            // Reached only if the load accepted the bad value; the failure is recorded and the
            // remaining cases still run.
            ADD_FAILURE() << r.chemin;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(jeu().niveaux[0], "1re") << "the dataset is left as it was";
    }
    // The dataset still holds the weighting and the REP+ coefficient of the first load. Loading a
    // file without these keys must clear both rather than keep the old values.
    Preferences sans = p;
    sans["niveaux"][0].erase("ponderation");
    sans.erase("coefficient_rep_plus");
    charger_donnees(sans);
    EXPECT_FALSE(jeu().niveaux_data[0].ponderation());
    EXPECT_FALSE(jeu().coefficient_rep_plus) << "the coefficient goes with the level table";
}

// An allocation's service and the teacher's window in hundred-thousandths of
// an hour, worked out here apart from the engine.
struct RegleExacte {
    // Hundredths of an hour times thousandths give hundred-thousandths, so everything stays in
    // whole numbers: a group of 2.5 h at 1.1 is 250 × 1100 = 275000, or 2.75 h. The three vectors
    // run in level table order, one entry per level.
    std::vector<std::int64_t> centiemes, milliemes;  // hours, coefficient with REP+
    std::vector<bool> plafonnee;
    // 1000 stands for a coefficient of 1, that is, no REP+.
    std::int64_t rep = 1000;

    // Walks the levels in table order while keeping the capped hours met so far. The order counts
    // when capped levels have different coefficients, because the first ones take the 10 h.
    std::int64_t service(const std::vector<std::int64_t>& c) const {
        std::int64_t s = 0, plafonnees = 0;
        for (std::size_t l = 0; l < c.size(); ++l) {
            const std::int64_t brut = c[l] * centiemes[l];
            if (!plafonnee[l]) {
                s += brut * milliemes[l];
                continue;
            }
            // The part of this level's hours that still fits in the first 10 h. After 6 groups of
            // 2.5 h the running total is 1500, so the room left would be -500; the inner max
            // brings it back to 0.
            const std::int64_t dans = std::min(brut, std::max<std::int64_t>(0, 1000 - plafonnees));
            // Hours past the limit lose the level's own coefficient but keep the REP+ one, so they
            // weigh 1 only when there is no REP+.
            s += dans * milliemes[l] + (brut - dans) * rep;
            plafonnees += brut;
        }
        return s;
    }
};

// Every draw comes from one seeded engine, so a trial can be replayed. The standard leaves the
// algorithm of uniform_int_distribution open, so another standard library may draw other
// departments from the same seed.
class Tirage {
public:
    explicit Tirage(unsigned graine) : alea_(graine) {}
    // Both ends are included: entier(0, 3) can index a table of four.
    int entier(int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea_); }
    // True once in "sur" draws on average.
    bool chance(int sur) { return entier(0, sur - 1) == 0; }

private:
    std::mt19937 alea_;
};

struct Tire {
    test::Requete requete;
    RegleExacte regle;
    // A teacher with no entry here has no record and is judged by number of groups instead of
    // hours.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> fenetres;  // HP, HP + HSA in units
    std::vector<std::int64_t> bornes;
};

// Draws an allocation per teacher first, then derives the group totals and the hours from it, so
// that many departments have a solution by construction. It fills the global dataset and returns
// the same data for RegleExacte; the two must stay in step. Adding, removing or moving a draw
// changes every later department of the run.
Tire tirer(Tirage& t) {
    jeu() = JeuDeDonnees{};
    Tire d;
    const std::vector<std::string> noms{"2nde", "1re", "Tle", "BTS"};
    const std::vector<std::int64_t> heures{150, 200, 250, 400, 450, 550};
    const std::vector<std::int64_t> coefficients{1000, 1000, 1100, 1250};
    const int nb = t.entier(2, 4);
    if (t.chance(3)) d.regle.rep = 1100;
    std::vector<Niveau> table;
    std::vector<std::int64_t> groupes(static_cast<std::size_t>(nb), 0);
    for (int l = 0; l < nb; ++l) {
        const std::int64_t h = heures[static_cast<std::size_t>(t.entier(0, 5))];
        const std::int64_t k = coefficients[static_cast<std::size_t>(t.entier(0, 3))];
        const bool plafonnee = t.chance(2);
        d.regle.centiemes.push_back(h);
        // REP+ and the level's coefficient do not multiply; the larger one applies. With REP+ at
        // 1100 a plain level counts 1100 and a level at 1250 keeps 1250.
        d.regle.milliemes.push_back(std::max(k, d.regle.rep));
        d.regle.plafonnee.push_back(plafonnee);
        d.bornes.push_back(t.entier(2, 3));
        // Created with no group: the totals are known only after the teachers' allocations are
        // drawn.
        Niveau n = test::niveau(noms[static_cast<std::size_t>(l)], static_cast<double>(h) / 100.0, 0, d.bornes.back());
        // A level at 1 without a cap gets no weighting at all, while a capped level at 1 does get
        // one, so both forms are exercised.
        if (k != 1000 || plafonnee)
            n.definir_ponderation(PonderationNiveau{Nombre::decimal(static_cast<double>(k) / 1000.0), plafonnee});
        table.push_back(n);
    }
    const std::vector<std::string> enseignants{"Ana", "Bob", "Cléo", "Dan"};
    const int nb_ens = t.entier(1, 4);
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> plans;
    for (int e = 0; e < nb_ens; ++e) {
        std::vector<std::int64_t> c(static_cast<std::size_t>(nb), 0);
        const bool fiche = !t.chance(6);
        // A level drawn twice keeps its last count only, so the teacher ends up with one to three
        // levels and at least one group.
        for (int k = fiche ? t.entier(1, 3) : 0; k > 0; --k) {
            const auto l = static_cast<std::size_t>(t.entier(0, nb - 1));
            c[l] = t.entier(1, static_cast<int>(d.bornes[l]));
        }
        // A teacher without a record gets exactly four groups, one of the totals accepted for such
        // teachers. The loop always ends: at least two levels with a bound of at least 2 offer
        // four places.
        for (int reste = fiche ? 0 : 4; reste > 0;) {
            const auto l = static_cast<std::size_t>(t.entier(0, nb - 1));
            if (c[l] < d.bornes[l]) ++c[l], --reste;
        }
        for (std::size_t l = 0; l < c.size(); ++l) groupes[l] += c[l];
        plans.emplace_back(enseignants[static_cast<std::size_t>(e)],
                           fiche ? std::optional<std::int64_t>(d.regle.service(c)) : std::nullopt);
    }
    // One extra group now and then breaks the match with the drawn allocations, which lets
    // departments without a solution appear.
    if (t.chance(8)) ++groupes[static_cast<std::size_t>(t.entier(0, nb - 1))];
    for (int l = 0; l < nb; ++l) {
        Niveau& n = table[static_cast<std::size_t>(l)];
        const auto p = n.ponderation();
        n.modifier(n.nom(), n.heures(), groupes[static_cast<std::size_t>(l)], n.max_par_enseignant());
        n.definir_ponderation(p);
    }
    jeu().definir_niveaux(table);
    if (d.regle.rep != 1000) jeu().coefficient_rep_plus = Nombre::decimal(1.1);
    for (const auto& [nom, service] : plans) {
        if (!service) {
            test::ajouter_sans_fiche(nom);
            continue;
        }
        // Zero is listed twice so that half of the teachers have no overtime and must hit their
        // hours exactly.
        const std::int64_t hsa = std::vector<std::int64_t>{0, 0, 1, 2}[static_cast<std::size_t>(t.entier(0, 3))];
        // Half an hour is taken off only when there is at least one hour of overtime, so the drawn
        // service stays inside the window: 18 h with 1 h of overtime becomes 17.5 to 18.5.
        const std::int64_t hp = *service - (hsa > 0 && t.chance(2) ? 50000 : 0);
        test::ajouter_enseignant(nom, static_cast<double>(hp) / 100000.0, static_cast<double>(hsa));
        d.fenetres[nom] = {hp, hp + hsa * 100000};
    }
    d.requete = test::requete_libre();
    // Half of the requests stay free. The limits drawn below may rule out the allocations the
    // department was built from.
    if (t.chance(2)) return d;
    for (auto& [nom, niveaux] : d.requete.contraintes)
        for (auto& [niveau, c] : niveaux) {
            if (t.chance(8)) c.max = t.entier(0, 3);
            if (c.max && *c.max > 0 && t.chance(5)) c.exact = c.max;
        }
    // Drawn among the levels in use, so the brute force always finds the wish in the table.
    for (auto& [nom, souhait] : d.requete.souhaits)
        if (t.chance(6)) souhait = noms[static_cast<std::size_t>(t.entier(0, nb - 1))];
    for (auto& [nom, cap] : d.requete.nb_max) cap = t.entier(1, 3);
    return d;
}

// Every allocation of every teacher by brute force, then the ways to hand
// out every group, teacher by teacher.
std::uint64_t compter_par_force_brute(const Tire& d) {
    const JeuDeDonnees& jd = jeu();
    const std::size_t nb = jd.niveaux.size();
    // Maps the groups handed out so far, per level, to the number of ways to get there; it starts
    // with nothing handed out, in one way.
    std::map<std::vector<std::int64_t>, std::uint64_t> etats{{std::vector<std::int64_t>(nb, 0), 1}};
    for (const std::string& nom : jd.enseignants) {
        std::vector<std::vector<std::int64_t>> siennes;
        std::vector<std::int64_t> c(nb, 0);
        const auto& contraintes = d.requete.contraintes.at(nom);
        const std::int64_t cap = std::min(d.requete.nb_max.at(nom), jd.nb_niveaux_max_effectif);
        // A std::function so that the lambda can call itself; each depth fixes the count of one
        // level, and the leaf judges the complete allocation.
        std::function<void(std::size_t)> parcourir = [&](std::size_t l) {
            if (l < nb) {
                const ContrainteNiveau& cn = contraintes.at(jd.niveaux[l]);
                for (c[l] = 0; c[l] <= std::min(d.bornes[l], jd.effectifs.at(jd.niveaux[l])); ++c[l]) {
                    // Larger counts would also pass the maximum, so the loop stops; a count that
                    // differs from the imposed one is merely skipped, as the right one may come
                    // later.
                    if (cn.max && c[l] > *cn.max) break;
                    if (cn.exact && c[l] != *cn.exact) continue;
                    parcourir(l + 1);
                }
                return;
            }
            std::int64_t total = 0, utilises = 0;
            for (std::int64_t x : c) total += x, utilises += x > 0;
            if (utilises > cap) return;
            const auto& souhait = d.requete.souhaits.at(nom);
            if (souhait) {
                const auto l = std::find(jd.niveaux.begin(), jd.niveaux.end(), *souhait) - jd.niveaux.begin();
                if (c[static_cast<std::size_t>(l)] < 1) return;
            }
            if (auto f = d.fenetres.find(nom); f != d.fenetres.end()) {
                const std::int64_t s = d.regle.service(c);
                const auto [bas, haut] = f->second;
                if (s < bas || s > haut) return;
            } else if (total != 4 && total != 5) {
                return;
            }
            siennes.push_back(c);
        };
        parcourir(0);
        std::map<std::vector<std::int64_t>, std::uint64_t> suivants;
        // Different choices that lead to the same totals are merged by adding their counts. If a
        // teacher has no valid allocation the map becomes empty and the result is 0.
        for (const auto& [etat, n] : etats)
            for (const auto& a : siennes) {
                std::vector<std::int64_t> s = etat;
                bool dans = true;
                for (std::size_t l = 0; l < nb; ++l) {
                    s[l] += a[l];
                    dans = dans && s[l] <= jd.effectifs.at(jd.niveaux[l]);
                }
                if (dans) suivants[s] += n;
            }
        etats = std::move(suivants);
    }
    // Only the state where every group has been handed out counts as a solution.
    std::vector<std::int64_t> tous;
    for (const std::string& n : jd.niveaux) tous.push_back(jd.effectifs.at(n));
    auto it = etats.find(tous);
    return it == etats.end() ? 0 : it->second;
}

TEST(ServicePondere, RechercheContreExplorationEtForceBrute) {
    test::JeuPropre propre;
    Tirage t(2025);
    int avec_solutions = 0, avec_plusieurs = 0, plafonnes_depasses = 0;
    for (int essai = 0; essai < 320; ++essai) {
        SCOPED_TRACE("essai " + std::to_string(essai));
        const Tire d = tirer(t);
        const test::Requete& r = d.requete;
        const std::set<CleSolution> attendu = test::exploration_reference(r.contraintes, r.souhaits, r.nb_max);
        const std::uint64_t brute = compter_par_force_brute(d);
        ASSERT_EQ(attendu.size(), brute);
        // Both ways of counting are forced in turn, so the small departments drawn here exercise
        // each of them; the usual choice is put back after the loop.
        for (FaconDeCompter f : {FaconDeCompter::couches, FaconDeCompter::table_a_un_mot}) {
            forcer_facon_de_compter(f);
            const ListeSolutions s = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
            ASSERT_EQ(s.taille(), attendu.size());
            const std::vector<Solution> premieres = s.premieres(10);
            std::size_t i = 0;
            // The set iterates in ascending order, so this checks the order of the list as well as
            // its content. The sizes were found equal just above, which keeps the iterator within
            // the set.
            for (auto it = attendu.begin(); i < premieres.size(); ++it, ++i)
                ASSERT_EQ(solution_to_tuple(premieres[i]), *it);
        }
        forcer_facon_de_compter(FaconDeCompter::selon_la_taille);
        avec_solutions += brute > 0;
        avec_plusieurs += brute > 1;
        // What one teacher could take of capped levels at the per-teacher bounds. Past 1000
        // hundredths, the 10 h limit can come into play in this department.
        std::int64_t plafonnees = 0;
        for (std::size_t l = 0; l < d.regle.plafonnee.size(); ++l)
            if (d.regle.plafonnee[l]) plafonnees += d.bornes[l] * d.regle.centiemes[l];
        plafonnes_depasses += plafonnees > 1000;
    }
    // These floors guard the test itself: a change to the draws that left few solvable
    // departments, or few where the limit can matter, would fail here rather than pass with little
    // tested.
    EXPECT_GT(avec_solutions, 120);
    EXPECT_GT(avec_plusieurs, 30);
    EXPECT_GT(plafonnes_depasses, 50);
}

// The solver's compact model holds the weighted service, the capped levels'
// share through its auxiliary columns: the same verdict as the exploration,
// and every solution when asked for more than there are.
TEST(ServicePondere, SolveurContreExploration) {
    test::JeuPropre propre;
    Tirage t(2026);
    int completes = 0;
    for (int essai = 0; essai < 120; ++essai) {
        SCOPED_TRACE("essai " + std::to_string(essai));
        const Tire d = tirer(t);
        const test::Requete& r = d.requete;
        const std::set<CleSolution> attendu = test::exploration_reference(r.contraintes, r.souhaits, r.nb_max);
        // One more than there are, up to 8. With 3 solutions 4 are asked for, 3 come back and the
        // answer must say it is complete; with 10, 8 are asked for and it must say it is not.
        const std::size_t voulues = std::min<std::size_t>(attendu.size() + 1, 8);
        const ReponseSolveur s =
            resoudre_par_solveur(r.contraintes, r.souhaits, r.nb_max, std::nullopt, nullptr,
                                 std::chrono::steady_clock::now() + std::chrono::minutes(10), voulues, 0);
        ASSERT_EQ(s.verdict,
                  attendu.empty() ? ReponseSolveur::Verdict::sans_solution : ReponseSolveur::Verdict::solutions);
        ASSERT_EQ(s.solutions.size(), std::min(voulues, attendu.size()));
        std::set<CleSolution> trouvees;
        for (const std::vector<Comptes>& sol : s.solutions) {
            CleSolution c;
            // The counts are matched with names by position, so the solver must list its teachers
            // in the order of the reference keys for the lookup to succeed.
            for (std::size_t e = 0; e < sol.size(); ++e) c.emplace_back(s.enseignants[e], sol[e]);
            EXPECT_TRUE(attendu.contains(c));
            trouvees.insert(c);
        }
        EXPECT_EQ(s.toutes, attendu.size() < voulues);
        if (s.toutes) {
            // A complete answer must be the same set; as the number returned was checked above, a
            // solution given twice would leave one missing here.
            EXPECT_EQ(trouvees, attendu);
            completes += !attendu.empty();
        }
    }
    EXPECT_GT(completes, 30);
}

}  // namespace
}  // namespace orvanel
