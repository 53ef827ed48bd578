// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The count in a teacher order chosen for it: on random small departments it
// gives the canonical count in every order, and solutions of the exact list;
// on a department whose canonical order keeps every level open, the chosen
// order closes them, and when the canonical count is stopped the fallback
// answers with the exact total and the first solutions in canonical order.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "departement.h"
#include "departement_aleatoire.h"
#include "jeu_temporaire.h"
#include "moteur/controle.h"
#include "moteur/listes_enseignants.h"
#include "moteur/ordre_comptage.h"
#include "moteur/recherche.h"
#include "moteur/secours.h"

namespace orvanel {
namespace {

// A lycée-like department: each teacher takes a few levels of its own.
test::Requete tirer_lycee(std::mt19937& alea) {
    // Both bounds are included. Each call advances the caller's generator, so adding, removing or
    // moving a draw changes the rest of the department for the same seed.
    auto entier = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(alea); };
    jeu() = JeuDeDonnees{};
    const int nb_niveaux = entier(2, 5), nb_enseignants = entier(4, 9);
    const std::vector<double> heures{2.0, 3.0, 4.0, 4.0, 5.5};
    std::vector<double> h;
    for (int l = 0; l < nb_niveaux; ++l) h.push_back(heures[static_cast<std::size_t>(entier(0, 4))]);
    std::vector<std::int64_t> groupes(h.size(), 0);
    std::vector<double> services;
    std::vector<std::vector<int>> pris(static_cast<std::size_t>(nb_enseignants));
    for (int e = 0; e < nb_enseignants; ++e) {
        double hp = 0.0;
        // Each draw adds one group to a level and its hours to this teacher's service, so groups
        // and services agree by construction. Drawing levels of 4.0, 4.0 and 5.5 hours gives a
        // service of 13.5. A level may come up twice for a teacher, or never for anyone and keep 0
        // groups.
        for (int k = entier(2, 4); k > 0; --k) {
            const auto l = static_cast<std::size_t>(entier(0, nb_niveaux - 1));
            ++groupes[l];
            hp += h[l];
        }
        services.push_back(hp);
    }
    std::vector<Niveau> table;
    // The table can only be built now, since the group counts grow until the last teacher has been
    // drawn.
    for (std::size_t l = 0; l < h.size(); ++l) table.push_back(test::niveau("N" + std::to_string(l), h[l], groupes[l]));
    jeu().definir_niveaux(table);
    for (int e = 0; e < nb_enseignants; ++e)
        test::ajouter_enseignant("P" + std::to_string(e), services[static_cast<std::size_t>(e)],
                                 entier(0, 2) ? 0.0 : 2.0);
    test::Requete r = test::requete_libre(2);
    // Most teachers are closed to some levels.
    for (auto& [nom, niveaux] : r.contraintes)
        for (auto& [niveau, c] : niveaux)
            if (entier(0, 2) == 0) c.max = 0;
    // About one teacher-level pair in three is closed, which can rule out the very assignment the
    // totals came from. A department without a solution is therefore possible, and the test below
    // must accept a total of 0.
    return r;
}

// Four levels and six teachers of each, the teachers of one level
// interleaved with the others' in canonical order: that order keeps every
// level open to the end, an order by level opens them about one at a time.
// Each teacher also takes at most one group of the next level, so that the
// levels stay linked.
test::Requete entrelace(int par_niveau = 8) {
    jeu() = JeuDeDonnees{};
    const std::vector<std::string> niveaux{"A", "B", "C", "D"};
    std::vector<Niveau> table;
    // With 8 teachers per level this makes 36 groups a level, 144 groups and 288 hours in all,
    // against 32 services of 8 hours, or 256 hours. The product is taken before the division, so
    // an odd par_niveau rounds down: 7 gives 31 groups.
    for (const std::string& n : niveaux) table.push_back(test::niveau(n, 2.0, 9 * par_niveau / 2, 6));
    jeu().definir_niveaux(table);
    const int nb = par_niveau * static_cast<int>(niveaux.size());
    // Starting at 10 keeps the names at two digits, E10 to E41 for 32 teachers, so text order and
    // index order agree. Bare numbers would sort E10 before E2. This holds up to 90 teachers.
    auto nom = [](int e) { return "E" + std::to_string(10 + e); };
    for (int e = 0; e < nb; ++e) test::ajouter_enseignant(nom(e), 8.0, 2.0);
    test::Requete r = test::requete_libre(2);
    for (int e = 0; e < nb; ++e)
        for (std::size_t l = 0; l < niveaux.size(); ++l) {
            // Own levels go round with the index: teacher 0 has A, limited access to B, and no
            // access to C or D; teacher 3 has D and wraps round to A. The own level keeps the
            // limits that the free request gave it.
            const std::size_t propre = static_cast<std::size_t>(e) % niveaux.size();
            if (l == (propre + 1) % niveaux.size())
                r.contraintes[nom(e)][niveaux[l]].max = 2;
            else if (l != propre)
                r.contraintes[nom(e)][niveaux[l]].max = 0;
        }
    return r;
}

std::optional<ListesEnseignants> listes_de(const test::Requete& r,
                                           const std::optional<std::vector<std::string>>& liste = std::nullopt) {
    // The result may be empty, so callers test it before reading the lists.
    ControleRecherche controle(nullptr);
    return listes_de_la_recherche(r.contraintes, r.souhaits, r.nb_max, liste, controle, false);
}

// A solution as each teacher's counts, teachers and levels in list order.
std::vector<Comptes> en_comptes(const Solution& s, const ListesEnseignants& l) {
    // Plain vectors of counts can be compared, sorted and put in a set, and have the form in which
    // the reordered count returns its solutions. Their lexicographic order looks at the first
    // teacher first, then at that teacher's levels. A teacher of the list who is absent from the
    // solution makes at() throw.
    std::vector<Comptes> c;
    for (const std::string& nom : l.enseignants) {
        Comptes a;
        for (const std::string& niveau : l.niveaux) a.push_back(groupes_de(s.at(nom), niveau));
        c.push_back(std::move(a));
    }
    return c;
}

// The order is taken by value, so sorting leaves the caller's vector alone. Once sorted, each
// index must equal its position: {0, 0, 2} fails at position 1. The final size check catches a
// short order such as {0, 1} for three teachers.
bool est_permutation(std::vector<std::size_t> ordre, std::size_t n) {
    std::sort(ordre.begin(), ordre.end());
    for (std::size_t i = 0; i < ordre.size(); ++i)
        if (ordre[i] != i) return false;
    return ordre.size() == n;
}

// The list must not be empty, which the caller has to establish first.
std::vector<Comptes> premiere_de(const ListeSolutions& l, const ListesEnseignants& listes) {
    return en_comptes(l[0], listes);
}

// premieres limits how many solutions come back with the total; 0 asks for the total alone. Each
// call has its own control, so successive counts share none.
CompteReordonne compter(const ListesEnseignants& l, const std::vector<std::size_t>& ordre, std::uint64_t premieres) {
    ControleRecherche controle(nullptr);
    return compter_dans_l_ordre(l.affectations, l.effectifs, l.heures, l.total_groupes, ordre, premieres, controle);
}

TEST(OrdreComptage, LeCompteNeDependPasDeLOrdre) {
    test::JeuPropre propre;
    // This generator runs on across the seeds, so the shuffled order of a seed depends on the
    // shuffles before it. Running one seed alone would try another order.
    std::mt19937 melange(7);
    int compares = 0, reordonnes = 0;
    for (unsigned graine = 0; graine < 260; ++graine) {
        SCOPED_TRACE("graine " + std::to_string(graine));
        test::Requete r;
        std::optional<std::vector<std::string>> liste;
        // Seeds 0 to 199 use the general generator, which may also supply a list of teachers; the
        // last 60 use the lycée-like one and leave the list unset.
        if (graine < 200) {
            test::Tirage tirage(graine);
            test::Departement d = test::tirer_departement(tirage);
            r = d.requete;
            liste = d.liste;
        } else {
            std::mt19937 alea(graine);
            r = tirer_lycee(alea);
        }
        ListeSolutions exacte;
        std::optional<ListesEnseignants> l;
        // Either call may throw on a drawn request. Such a seed is dropped, and the check on
        // compares after the loop keeps too many drops from passing unnoticed.
        try {
            exacte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, liste);
            l = listes_de(r, liste);
        } catch (const std::runtime_error&) {
            continue;  // an entry the search needs is missing
        }
        // Without lists or teachers there is no order to permute, and the seed does not count as
        // compared.
        if (!l || l->enseignants.empty()) continue;
        std::vector<std::size_t> canonique(l->enseignants.size());
        std::iota(canonique.begin(), canonique.end(), std::size_t{0});
        std::vector<std::size_t> inverse(canonique.rbegin(), canonique.rend()), hasard = canonique;
        std::shuffle(hasard.begin(), hasard.end(), melange);
        const std::vector<std::size_t> choisi = ordre_de_comptage(l->affectations, l->effectifs);
        ASSERT_TRUE(est_permutation(choisi, canonique.size()));
        // The comparison adds 1 when the chosen order differs from the canonical one.
        reordonnes += choisi != canonique;
        // Every solution of the list, when there are few; else the first ones.
        const std::uint64_t n = std::min<std::uint64_t>(exacte.taille_64().value_or(500), 500);
        std::set<std::vector<Comptes>> toutes;
        for (const Solution& s : exacte.premieres(n)) toutes.insert(en_comptes(s, *l));
        // Membership can be checked only if the set holds the whole list. With 700 solutions,
        // another order could rightly return one that is not among the first 500.
        const bool complete = exacte.taille() <= 500;
        // std::pair deduces const char* for the names, so literals of different lengths fit in one
        // list.
        for (const auto& [nom, ordre] : {std::pair{"canonique", canonique}, std::pair{"inverse", inverse},
                                         std::pair{"hasard", hasard}, std::pair{"choisi", choisi}}) {
            SCOPED_TRACE(nom);
            const CompteReordonne c = compter(*l, ordre, 40);
            ASSERT_EQ(c.total, exacte.taille());
            // With 12 solutions all 12 come back; with 700, n is 500 and the limit of 40 applies.
            ASSERT_EQ(c.solutions.size(), std::min<std::uint64_t>(n, 40));
            // Whatever the counting order, the solutions come back with teachers in list order and
            // sorted. They need not be the first of the whole list.
            EXPECT_TRUE(std::is_sorted(c.solutions.begin(), c.solutions.end()));
            if (complete) {
                for (const std::vector<Comptes>& s : c.solutions) EXPECT_TRUE(toutes.contains(s));
            }
            // Only the canonical order promises the first solution of the exact list. Building a
            // std::string makes this a comparison of text, not of pointers.
            if (nom == std::string("canonique") && !c.solutions.empty()) {
                EXPECT_EQ(c.solutions.front(), premiere_de(exacte, *l)) << "l'ordre canonique donne la première";
            }
        }
        // The hash tables count in the chosen order too.
        forcer_facon_de_compter(FaconDeCompter::table_a_plusieurs_mots);
        // The forced method is not tied to one count, so it is put back straight afterwards,
        // before other seeds and tests count.
        const CompteReordonne tables = compter(*l, choisi, 0);
        forcer_facon_de_compter(FaconDeCompter::selon_la_taille);
        EXPECT_EQ(tables.total, exacte.taille());
        ++compares;
    }
    // These two floors keep the test from passing on nothing: over 100 of the 260 seeds must be
    // compared, and over 20 must really get a different order.
    EXPECT_GT(compares, 100);
    EXPECT_GT(reordonnes, 20) << "l'ordre choisi n'est presque jamais un autre";
}

TEST(OrdreComptage, LOrdreChoisiOuvreLesNiveauxUnAUn) {
    test::JeuPropre propre;
    const test::Requete r = entrelace();
    const std::optional<ListesEnseignants> l = listes_de(r);
    ASSERT_TRUE(l);
    std::vector<std::size_t> canonique(l->enseignants.size());
    std::iota(canonique.begin(), canonique.end(), std::size_t{0});
    const std::vector<std::size_t> choisi = ordre_de_comptage(l->affectations, l->effectifs);
    EXPECT_LT(travail_prevu(l->affectations, l->effectifs, choisi),
              travail_prevu(l->affectations, l->effectifs, canonique));
    // Both counts must agree before their costs mean anything. The factors sit on the smaller side
    // to keep integer arithmetic: if the chosen order takes 1000 states, the canonical one must
    // take more than 10000.
    const CompteReordonne a = compter(*l, canonique, 0), b = compter(*l, choisi, 0);
    EXPECT_EQ(a.total, b.total);
    EXPECT_LT(b.statistiques.etats * 10, a.statistiques.etats);
    EXPECT_LT(b.statistiques.transitions * 10, a.statistiques.transitions);
    EXPECT_LT(b.statistiques.octets_max * 4, a.statistiques.octets_max);
}

// A memory budget between what the two orders take: the canonical count
// stops, the count in the chosen order ends, and the answer carries its
// exact total with the walk's first solutions in canonical order, or, with
// no walk, solutions of the count; without the count, the estimate as before.
TEST(OrdreComptage, HorsDePorteeLeCompteDansUnAutreOrdreEstExact) {
    test::JeuPropre propre;
    const test::Requete r = entrelace();
    // Run without a budget, this search gives both the reference total and the peak memory of the
    // canonical count.
    const ListeSolutions exacte = rechercher_solutions(r.contraintes, r.souhaits, r.nb_max);
    // More than 1000 solutions are needed for the list of 1000 below to be a real cut.
    ASSERT_GT(exacte.taille(), 1000);
    const std::optional<ListesEnseignants> l = listes_de(r);
    ASSERT_TRUE(l);
    const CompteReordonne choisi = compter(*l, ordre_de_comptage(l->affectations, l->effectifs), 0);
    // The midpoint lies above one peak and below the other: peaks of 10 and 90 MB would give a
    // budget of 50. It relies on the chosen order taking clearly less memory.
    const std::size_t budget = (choisi.statistiques.octets_max + exacte.statistiques().octets_max) / 2;
    {
        // Checks the premise first: with this budget the plain search must stop. The scope ends
        // this tracker, and each case below starts with a fresh one.
        SuiviRecherche suivi(budget);
        ASSERT_THROW(rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi),
                     MemoireInsuffisante);
    }
    // A set, because the later comparison is about which solutions are listed, not their sequence.
    std::set<std::vector<Comptes>> premieres;
    for (const Solution& s : exacte.premieres(1000)) premieres.insert(en_comptes(s, *l));
    // Kept as decimal text to be matched inside the messages, with no conversion to a fixed-width
    // integer.
    const std::string total = exacte.taille().get_str();

    struct Cas {
        const char* nom;
        bool compte, parcours;
    };
    for (const Cas& cas : {Cas{"parcours puis compte", true, true}, Cas{"compte sans parcours", true, false},
                           Cas{"sans compte", false, true}}) {
        SCOPED_TRACE(cas.nom);
        SuiviRecherche suivi(budget);
        // An hour leaves memory as the limit that stops the search, which the reason checked below
        // must name.
        suivi.definir_limite_temps(std::chrono::hours(1));
        OptionsSecours options;
        options.compte_autre_ordre = cas.compte;
        options.tirages_max = 200;
        options.premieres_solveur = 0;
        // A walk of zero duration gets no time to list anything, so the listed solutions have to
        // come from the count.
        if (!cas.parcours) options.duree_parcours = std::chrono::milliseconds(0);
        const ListeSolutions s =
            rechercher_ou_estimer(r.contraintes, r.souhaits, r.nb_max, std::nullopt, &suivi, options);
        // An exact total does not make the list exact: it still holds 1000 solutions out of more,
        // so no synthesis is offered.
        EXPECT_FALSE(s.exacte());
        EXPECT_FALSE(s.synthese_disponible());
        EXPECT_TRUE(s.raison_inexacte().starts_with("La recherche demande plus de mémoire que la limite de "))
            << s.raison_inexacte();
        // With the count switched off, only a lower bound and an estimate remain, and the checks
        // on an exact total are skipped.
        if (!cas.compte) {
            EXPECT_FALSE(s.compte_exact());
            EXPECT_TRUE(s.estimation());
            EXPECT_TRUE(texte_nombre_solutions(s).starts_with("au moins 1000, environ ")) << texte_nombre_solutions(s);
            EXPECT_TRUE(texte_avertissement_inexacte(s).ends_with(
                " Seules les 1000 premières solutions sont listées ; le nombre total est une estimation, pas un "
                "compte exact."));
            continue;
        }
        // Must stop the test on failure, as the next line dereferences the optional.
        ASSERT_TRUE(s.compte_exact());
        EXPECT_EQ(*s.compte_exact(), exacte.taille());
        EXPECT_FALSE(s.estimation()) << "pas d'estimation quand le compte est exact";
        // The size is that of the list, while compte_exact carries the full total.
        EXPECT_EQ(s.taille(), 1000);
        EXPECT_EQ(texte_nombre_solutions(s), total + " (compte exact)");
        const std::vector<Solution> listees = s.premieres(1000);
        if (cas.parcours) {
            EXPECT_TRUE(s.premieres_en_ordre());
            std::set<std::vector<Comptes>> vues;
            for (const Solution& x : listees) vues.insert(en_comptes(x, *l));
            // Equal sets also prove that the 1000 listed solutions are distinct, since a duplicate
            // would leave vues smaller.
            EXPECT_EQ(vues, premieres);
            EXPECT_EQ(texte_solutions_trouvees(s),
                      total + " solutions (compte exact) ; les 1000 premières en ordre canonique sont listées");
            EXPECT_TRUE(texte_avertissement_inexacte(s).ends_with(
                " Seules les 1000 premières solutions sont listées ; le nombre total est un compte exact, fait dans "
                "un autre ordre des enseignants, qui ne permet pas de parcourir les autres solutions."))
                << texte_avertissement_inexacte(s);
        } else {
            EXPECT_FALSE(s.premieres_en_ordre());
            for (const Solution& x : listees) {
                // Each listed solution becomes one pin per teacher and level it mentions. Pinning
                // them all must narrow the exact list to a single solution; 0 would mean that the
                // count produced something outside it.
                std::vector<Epingle> epingles;
                for (const auto& [nom, affectation] : x)
                    for (const auto& [niveau, groupes] : affectation) epingles.push_back({nom, niveau, groupes});
                EXPECT_EQ(exacte.epingler(epingles).taille(), 1) << "une solution hors de la liste exacte";
            }
            EXPECT_EQ(texte_solutions_trouvees(s),
                      total +
                          " solutions (compte exact) ; 1000 solutions listées, pas forcément les premières en "
                          "ordre canonique");
            // The sentence is searched for anywhere in the warning, so text may follow it, unlike
            // the endings checked in the other cases.
            EXPECT_NE(texte_avertissement_inexacte(s).find(" Les 1000 solutions listées sont celles trouvées, pas "
                                                           "forcément les premières en ordre canonique ; le nombre "
                                                           "total est un compte exact"),
                      std::string::npos)
                << texte_avertissement_inexacte(s);
        }
    }
}

}  // namespace
}  // namespace orvanel
