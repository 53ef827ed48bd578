// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The search launch, from the entries to the main window's solution list.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "banc_contraintes.h"
#include "export/export.h"
#include "export/proposition.h"
#include "saisie/demarrage.h"
#include "saisie/modele_resultats.h"

namespace orvanel {
namespace {

using test::BancContraintes;

// Counts the calls of the view hooks around the search.
struct Vue {
    // The hooks capture this, so a Vue must stay at the same address and outlive each call the
    // model makes to them: copying or returning one would leave the lambdas pointing at the old
    // object. Building a Vue also replaces whatever the three hooks held before.
    int debut = 0, fin = 0, fermeture = 0;
    explicit Vue(ModeleContraintes& m) {
        m.sur_debut_recherche = [this] { ++debut; };
        m.sur_fin_recherche = [this] { ++fin; };
        m.sur_fermeture = [this] { ++fermeture; };
    }
};

// The refusal comes from the sums: 40 + 19 + 16 = 75 h of HP and 0.5 h of HSA, read from an entry
// with a decimal comma, against 54 h of levels. The need lies below the HP total, so the HP alone
// already exceed it. The school and subject still reach the main window, trimmed, since they are
// passed on even when the launch is refused.
TEST(LancerRecherche, RefusParLeControleGlobal) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    Vue vue(m);
    banc.saisir("Alice", "40", "0,5");
    m.var_etablissement.ecrire("  Lycée Hugo ");
    m.var_matiere.ecrire(" ");
    m.lancer_recherche();

    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().genre, "erreur");
    EXPECT_EQ(banc.dialogues.dernier().titre, "Erreur");
    EXPECT_EQ(banc.dialogues.dernier().texte,
              "Impossible de lancer la recherche : le total des heures des niveaux n'est pas compatible avec le "
              "total HP+HSA des enseignants.\n\nTotal niveaux : 54.0h\nTotal HP : 75.0h\nTotal HSA : 0.5h\n"
              "Total max : 75.5h");
    EXPECT_EQ(banc.principal.etablissement, "Lycée Hugo");
    EXPECT_EQ(banc.principal.matiere, "") << "une matière vidée ici laisse la fenêtre principale sans matière";
    // A blank subject leaves no empty segment in the title: the school is followed directly by the
    // version.
    EXPECT_EQ(banc.principal.titre(), "Lycée Hugo - v2.1");
    EXPECT_EQ(jeu().enseignant("Alice")->horaire.hp, 19.0) << "rien de synchronisé";
    // The start hook belongs to the search itself, so a view that shows progress from it sees
    // nothing on a refusal.
    EXPECT_EQ(vue.debut, 0);
}

struct CasMax {
    const char* nom;
    // The order of the pairs is the order in which the test types them, not the order in which the
    // launch checks them. The last two cases depend on this difference.
    std::vector<std::pair<std::string, std::string>> maxima;  // "enseignant/niveau", text
    std::string erreur;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of CasMax. Without it a failing case would be printed as raw bytes.
void PrintTo(const CasMax& cas, std::ostream* os) { *os << cas.nom; }

class MaxInvalide : public ::testing::TestWithParam<CasMax> {};

// This fixes the order of the launch: global check, synchronisation of the hours into jeu(),
// reading of the maxima, then the search. An invalid maximum therefore stops the launch after the
// hours have been written, but before the start hook or any change of the model's status.
TEST_P(MaxInvalide, ArreteLeLancementApresLaSynchronisation) {
    const CasMax& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    Vue vue(m);
    // One hour of HSA is the witness of the synchronisation. It also keeps the global check
    // passing, as the 54 h of levels lie between 54 h of HP and 55 h of HP + HSA.
    banc.ligne("Alice").hsa.ecrire("1");
    for (const auto& [ou, texte] : cas.maxima) {
        // The key is cut at the first slash: "Alice/6e" gives the row "Alice" and the level "6e".
        const auto barre = ou.find('/');
        banc.case_niveau(ou.substr(0, barre), ou.substr(barre + 1)).max.ecrire(texte);
    }
    // Taken after the entries are typed, because typing an invalid maximum can itself change the
    // status. The comparison below then covers the launch alone.
    const std::string statut = m.statut();
    m.lancer_recherche();

    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().titre, "Erreur");
    EXPECT_EQ(banc.dialogues.dernier().texte, cas.erreur);
    EXPECT_EQ(jeu().enseignant("Alice")->horaire, (Horaire{19.0, 1.0})) << "synchronisé avant la validation";
    EXPECT_EQ(vue.debut, 0);
    EXPECT_EQ(m.statut(), statut);
    EXPECT_FALSE(banc.principal.resultats_actifs());
}

// Text that is not an integer and an integer below zero have separate messages, and "2.0" is
// refused although its value is whole. Only the first error is reported, by teacher and then by
// level: Bruno's "x" is typed first but Alice's -1 is named, and Alice's 4e is typed first but her
// 5e is named. The names become test name suffixes, so they must be unique and hold only ASCII
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, MaxInvalide,
    ::testing::Values(
        CasMax{"decimal_point", {{"Alice/6e", "2.0"}}, "Pour Alice - 6e : veuillez entrer un nombre valide."},
        CasMax{"decimal_virgule", {{"Bruno/5e", "2,0"}}, "Pour Bruno - 5e : veuillez entrer un nombre valide."},
        CasMax{"un_et_demi", {{"Chloé/4e", "1.5"}}, "Pour Chloé - 4e : veuillez entrer un nombre valide."},
        CasMax{"lettres", {{"Alice/5e", "deux"}}, "Pour Alice - 5e : veuillez entrer un nombre valide."},
        CasMax{"negatif", {{"Alice/6e", "-1"}}, "Pour Alice - 6e : max doit être >= 0"},
        CasMax{"premier_dans_l_ordre_des_enseignants",
               {{"Bruno/6e", "x"}, {"Alice/4e", "-1"}},
               "Pour Alice - 4e : max doit être >= 0"},
        CasMax{"premier_dans_l_ordre_des_niveaux",
               {{"Alice/4e", "-3"}, {"Alice/5e", "abc"}},
               "Pour Alice - 5e : veuillez entrer un nombre valide."}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(LancerRecherche, RequeteTransmiseALaFenetrePrincipale) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    Vue vue(m);
    // The entries cover the forms a level can take: a maximum with "Fixe" gives limit and fixed
    // number {2, 2}, "Fixe" alone gives nothing, and " 0 " is trimmed and kept as a real limit of
    // zero, distinct from an empty entry, which sets no limit.
    banc.case_niveau("Alice", "6e").max.ecrire("2");
    banc.case_niveau("Alice", "6e").fixe.ecrire(true);
    banc.case_niveau("Alice", "5e").fixe.ecrire(true);
    banc.case_niveau("Alice", "4e").max.ecrire(" 0 ");
    banc.case_niveau("Bruno", "5e").max.ecrire("3");
    banc.ligne("Alice").niveau_souhait.ecrire(" 5e ");
    banc.ligne("Chloé").niveau_souhait.ecrire("2nde");
    m.lancer_recherche();

    const ContraintesUtilisateur& c = banc.principal.contraintes_utilisateur;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c.at("Alice").at("6e"), (ContrainteNiveau{2, 2}));
    EXPECT_EQ(c.at("Alice").at("5e"), (ContrainteNiveau{})) << "Fixe sans max : ni limite ni nombre fixé";
    EXPECT_EQ(c.at("Alice").at("4e"), (ContrainteNiveau{0, std::nullopt}));
    EXPECT_EQ(c.at("Bruno").at("5e"), (ContrainteNiveau{3, std::nullopt}));
    // Levels left untouched are present too, with an empty constraint, so readers of the request
    // can use at() for each level of the table.
    for (const auto& [nom, niveaux] : c) EXPECT_EQ(niveaux.size(), 3u) << nom;
    // An empty wish becomes nullopt rather than an empty string, and a typed one is trimmed
    // without being checked against the table.
    EXPECT_EQ(banc.principal.niveaux_souhaites,
              (NiveauxSouhaites{{"Alice", "5e"}, {"Bruno", std::nullopt}, {"Chloé", "2nde"}}));
    EXPECT_EQ(banc.principal.nb_niveaux_max_utilisateur, (NbNiveauxMax{{"Alice", 3}, {"Bruno", 3}, {"Chloé", 3}}));

    // A wished level the table lacks is passed on: nobody can satisfy it.
    EXPECT_FALSE(banc.principal.resultats_actifs());
    EXPECT_EQ(banc.principal.statut, "❌ Aucune solution trouvée");
    EXPECT_EQ(m.statut(), "❌ Aucune solution trouvée");
    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().genre, "avertissement");
    EXPECT_EQ(banc.dialogues.dernier().titre, "Recherche terminée");
    // The 2 can be counted by hand. Alice takes two 6e and two 5e, Bruno two 6e and b groups of
    // 5e, Chloé 2 - b of 5e and 2 + b of 4e. The bound of 3 groups per teacher rules out b = 2,
    // which would give Chloé four 4e, and leaves b = 0 or 1.
    EXPECT_EQ(banc.dialogues.dernier().texte,
              "Aucune solution trouvée.\nVérifiez vos contraintes ou assouplissez-les.\n\nChloé ne peut recevoir "
              "aucune répartition : son niveau souhaité (2nde) n'est pas un niveau du tableau.\n\nSuggestion : en "
              "levant le niveau souhaité de Chloé (2nde) : 2 solution(s)");
    EXPECT_EQ(banc.dialogues.dernier().action, "✅ Appliquer la suggestion");
    // A search without a solution still counts as a complete one: the start and end hooks each run
    // once, and only the closing hook is held back, so the user can change the entries and launch
    // again.
    EXPECT_EQ(vue.debut, 1);
    EXPECT_EQ(vue.fin, 1);
    EXPECT_EQ(vue.fermeture, 0) << "la fenêtre reste ouverte";
    EXPECT_EQ(banc.case_niveau("Alice", "6e").max.valeur(), "2") << "les saisies restent";
}

struct CasPlafond {
    const char* nom;
    std::string maximum_fenetre;  // applied with "✅ Appliquer"
    std::string texte;            // Bruno's entry
    // The cap expected in the request for Bruno, whatever he typed.
    std::int64_t attendu;
};

void PrintTo(const CasPlafond& cas, std::ostream* os) { *os << cas.nom; }

class PlafondDeNiveaux : public ::testing::TestWithParam<CasPlafond> {};

// A cap outside the range from 2 to the window's maximum, or one that is not an integer, is
// replaced by that maximum without an error box. This differs from the level maxima, where bad
// text stops the launch.
TEST_P(PlafondDeNiveaux, HorsDe2AuMaximumLeMaximumDeLaFenetre) {
    const CasPlafond& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    m.var_nb_max_niveaux.ecrire(cas.maximum_fenetre);
    m.appliquer_nb_max_niveaux();
    banc.ligne("Bruno").nb_niveaux_max.ecrire(cas.texte);
    m.lancer_recherche();

    // Only error boxes are counted: the search does run in these cases, and its own box about the
    // result is expected.
    EXPECT_EQ(banc.dialogues.de_genre("erreur").size(), 0u);
    EXPECT_EQ(banc.principal.nb_niveaux_max_utilisateur.at("Bruno"), cas.attendu);
    // The maximum applied in the window lives in the working copy first; the launch is what brings
    // it to the data set.
    EXPECT_EQ(jeu().nb_niveaux_max_effectif, m.copie().nb_niveaux_max_effectif);
}

// With a maximum of 3, " 2 " is trimmed and gives 2, while "1", "5" and "2.0" all give 3. With a
// maximum of 1 the range from 2 to 1 is empty, so even "2" falls back to 1.
INSTANTIATE_TEST_SUITE_P(Cas, PlafondDeNiveaux,
                         ::testing::Values(CasPlafond{"deux", "3", "2", 2}, CasPlafond{"trois", "3", "3", 3},
                                           CasPlafond{"espaces", "3", " 2 ", 2}, CasPlafond{"un", "3", "1", 3},
                                           CasPlafond{"zero", "3", "0", 3}, CasPlafond{"negatif", "3", "-2", 3},
                                           CasPlafond{"au_dela", "3", "5", 3}, CasPlafond{"vide", "3", "", 3},
                                           CasPlafond{"lettres", "3", "deux", 3}, CasPlafond{"decimal", "3", "2.0", 3},
                                           CasPlafond{"maximum_un", "1", "2", 1},
                                           CasPlafond{"maximum_quatre", "4", "4", 4}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(LancerRecherche, LaCopieDeTravailPasseAuJeuDeDonnees) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    Vue vue(m);
    // Edits as the level and teacher dialogs make them: 5e renamed, 4e emptied, Chloé removed.
    CopieDeTravail copie = m.copie();
    // modifier() changes the stored level in place, so members it does not take, such as "salle",
    // survive the renaming. Building a new level here would lose them.
    copie.niveaux_data_liste[1].modifier("5ème", Nombre::decimal(4.0), 4, 3);
    copie.niveaux_data_liste[2].modifier("4e", Nombre::decimal(4.0), 0, 3);
    copie.enseignants_liste = {"Alice", "Bruno"};
    m.definir_copie(copie);
    m.var_nb_max_niveaux.ecrire("2");
    m.appliquer_nb_max_niveaux();
    // Four groups of 5.5 h and four of 4 h make 38 h, exactly the 19 + 19 h of the two teachers
    // left; the emptied 4e counts for nothing.
    ASSERT_TRUE(m.compatible_globale());
    m.lancer_recherche();

    const JeuDeDonnees& d = jeu();
    // A level with no group stays in the list and in the count of levels: emptying it is not the
    // same as removing it.
    EXPECT_EQ(d.niveaux, (std::vector<std::string>{"6e", "5ème", "4e"}));
    EXPECT_EQ(d.effectifs.at("4e"), 0);
    EXPECT_EQ(d.horaire_volume.at("5ème"), 4.0);
    EXPECT_EQ(d.niveaux_data[1].objet().value("salle", ""), "B12") << "les membres en plus suivent";
    EXPECT_EQ(d.nb_total_niveaux, 3);
    EXPECT_EQ(d.nb_niveaux_max_effectif, 2);
    EXPECT_EQ(d.enseignants, (std::vector<std::string>{"Alice", "Bruno"}));
    // The ordered list of records follows the list of names and points to the very objects the
    // lookup by name returns, so a change made through one is seen through the other. The lookup
    // keeps Chloé even though the ordered list has dropped her.
    ASSERT_EQ(d.enseignants_data.size(), 2u);
    EXPECT_EQ(d.enseignants_data[1].get(), d.enseignant("Bruno"));
    EXPECT_NE(d.enseignant("Chloé"), nullptr) << "data garde ses enregistrements";

    // Each takes two 6e and two 5ème (2 x 5.5 + 2 x 4 = 19): one solution.
    ASSERT_EQ(banc.principal.solutions.taille(), 1);
    const Solution s = banc.principal.solutions[0];
    EXPECT_EQ(groupes_de(s.at("Alice"), "6e"), 2);
    EXPECT_EQ(groupes_de(s.at("Alice"), "5ème"), 2);
    EXPECT_EQ(groupes_de(s.at("Bruno"), "5ème"), 2);
    EXPECT_EQ(m.statut(), "✅ 1 solution(s) trouvée(s)");
    EXPECT_EQ(banc.dialogues.dernier().genre, "information");
    EXPECT_EQ(banc.dialogues.dernier().titre, "Recherche terminée");
    EXPECT_EQ(banc.dialogues.dernier().texte,
              "1 solution(s) trouvée(s) !\n\nCliquez sur 'Voir les résultats' dans la fenêtre principale.");
    // Finding at least one solution is what closes the window.
    EXPECT_EQ(vue.fermeture, 1);
    EXPECT_EQ(banc.affichages_principal, 0) << "fermée sans rafraîchir les tables";
}

TEST(LancerRecherche, EnseignantAjouteSansEnregistrement) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    CopieDeTravail copie = m.copie();
    // Only the list of names grows, so the data set ends with four names and three records. Code
    // that walks both must not assume that their lengths agree, and a lookup by name can give a
    // null pointer.
    copie.enseignants_liste.push_back("Damien");
    m.definir_copie(copie);
    banc.ligne("Damien").hp.ecrire("dix-huit");  // not counted in the totals, no record made
    ASSERT_TRUE(m.compatible_globale());
    m.lancer_recherche();

    EXPECT_EQ(jeu().enseignants.back(), "Damien");
    EXPECT_EQ(jeu().enseignant("Damien"), nullptr);
    EXPECT_EQ(jeu().enseignants_data.size(), 3u);
    // Without a record Damien must take 4 or 5 groups, and the others leave him none.
    EXPECT_EQ(banc.principal.statut, "❌ Aucune solution trouvée");
    // The teacher without a record still gets a cap in the request, because the request is built
    // from the names and not from the records.
    EXPECT_EQ(banc.principal.nb_niveaux_max_utilisateur.count("Damien"), 1u);
}

TEST(LancerRecherche, AucuneContrainteDefinie) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    // This result matters after the table is emptied: no new check is run then, so the earlier
    // success stands and the launch gets past the global check to the message about missing
    // constraints.
    ASSERT_TRUE(m.compatible_globale());
    // A build with an empty level table leaves no row and runs no check.
    CopieDeTravail copie = m.copie();
    copie.niveaux_data_liste.clear();
    m.definir_copie(copie);
    m.lancer_recherche();

    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    EXPECT_EQ(banc.dialogues.dernier().texte, "Aucune contrainte définie");
    // The stop comes before the hand-over of the working copy, so the data set keeps its three
    // levels while the copy has none.
    EXPECT_EQ(jeu().niveaux.size(), 3u) << "rien n'est passé au jeu de données";
}

TEST(LancerRecherche, EchecDeLaRecherche) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    Vue vue(m);
    // A name twice in the teacher list, which the search refuses.
    CopieDeTravail copie = m.copie();
    copie.enseignants_liste.push_back("Chloé");
    m.definir_copie(copie);
    // The hours of Chloé count once for each time her name is listed: 19 + 19 + 8 + 8 = 54 h, the
    // total of the levels. With her usual 16 h the global check would refuse the launch and the
    // search would not be reached.
    banc.ligne("Chloé").hp.ecrire("8");
    ASSERT_TRUE(m.compatible_globale());
    const std::string statut_principal = banc.principal.statut;
    m.lancer_recherche();

    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    const std::string texte = banc.dialogues.dernier().texte;
    const std::string prefixe = "Erreur lors de la recherche : ";
    // rfind with position 0 can only match at the very start, so this tests a prefix. The rest of
    // the text comes from the search, and only the presence of the repeated name is required of
    // it.
    ASSERT_EQ(texte.rfind(prefixe, 0), 0u) << texte;
    EXPECT_NE(texte.find("Chloé", prefixe.size()), std::string::npos) << texte;
    EXPECT_EQ(m.statut(), "❌ Erreur");
    EXPECT_EQ(vue.debut, 1);
    // The end hook runs on failure too, so a view can rely on it to undo what it did at the start.
    EXPECT_EQ(vue.fin, 1);
    EXPECT_EQ(vue.fermeture, 0);
    EXPECT_EQ(banc.principal.statut, statut_principal) << "la fenêtre principale n'est pas prévenue";
    // A failure does not roll the data set back, unlike a cancellation: the four names, duplicate
    // included, stay in place.
    EXPECT_EQ(jeu().enseignants.size(), 4u) << "le jeu de données tient la copie de travail";
}

TEST(ConstruireRequete, LaRequeteOuLeTexteDeLaPremiereErreurSansRienChanger) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.case_niveau("Alice", "6e").max.ecrire("2");
    banc.case_niveau("Alice", "6e").fixe.ecrire(true);
    banc.ligne("Bruno").niveau_souhait.ecrire("5e");
    banc.ligne("Bruno").nb_niveaux_max.ecrire("2");
    banc.ligne("Chloé").hp.ecrire("30");  // neither synchronised nor checked here

    // The variant holds either the request or the text of the first error. Building it neither
    // shows a box nor changes the status nor writes to jeu(), so a caller can try it at any time.
    auto requete = m.construire_requete();
    ASSERT_TRUE(std::holds_alternative<RequeteRecherche>(requete));
    // r refers into requete, so it ends with the assignment of the second result below and must
    // not be read after it.
    const RequeteRecherche& r = std::get<RequeteRecherche>(requete);
    EXPECT_EQ(r.enseignants, (std::vector<std::string>{"Alice", "Bruno", "Chloé"}));
    EXPECT_EQ(r.contraintes.at("Alice").at("6e"), (ContrainteNiveau{2, 2}));
    EXPECT_EQ(r.contraintes.at("Chloé").size(), 3u);
    EXPECT_EQ(r.niveaux_souhaites.at("Bruno"), "5e");
    EXPECT_EQ(r.niveaux_souhaites.at("Alice"), std::nullopt);
    EXPECT_EQ(r.nb_niveaux_max, (NbNiveauxMax{{"Alice", 3}, {"Bruno", 2}, {"Chloé", 3}}));

    banc.case_niveau("Bruno", "4e").max.ecrire("1,5");
    // Typing "1,5" has already put a message in the status, one that quotes the entry. The text
    // returned for the box is worded differently, and the status must still be the first one after
    // the call.
    const std::string marque = m.statut();
    requete = m.construire_requete();
    ASSERT_TRUE(std::holds_alternative<std::string>(requete));
    EXPECT_EQ(std::get<std::string>(requete), "Pour Bruno - 4e : veuillez entrer un nombre valide.");

    EXPECT_TRUE(banc.dialogues.appels.empty());
    EXPECT_EQ(marque, "❌ Bruno, max 4e : « 1,5 » n'est pas un nombre entier");
    EXPECT_EQ(m.statut(), marque);
    // Chloé's row says 30 h, but her record keeps 16 h, as only a launch synchronises the hours.
    EXPECT_EQ(jeu().enseignant("Chloé")->horaire.hp, 16.0);
}

// A search run by a view in three steps, cancelled in between.
TEST(LancerRecherche, AnnuleeRemetToutCommeAvantLeLancement) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    Vue vue(m);
    const JeuDeDonnees avant = jeu();
    // The records are held through pointers, so a copy of the data set may share them and change
    // along with it. Alice's record is copied by value to have something fixed to compare with.
    const Enseignant alice_avant = *jeu().enseignant("Alice");
    // The constraint on "X" is a marker. Handing over a result replaces the main window's
    // constraints, so finding "X" at the end proves that nothing was handed over.
    banc.principal.set_solutions(ListeSolutions(), {{"X", {}}}, {}, {}, "", "");
    CopieDeTravail copie = m.copie();
    copie.enseignants_liste = {"Alice", "Bruno"};
    m.definir_copie(copie);
    // Chloé is out, so the two rows must cover the 54 h alone: 20 + 30 = 50 h of HP, and 54 h with
    // Bruno's 4 h of HSA, just enough for the check.
    banc.saisir("Alice", "20", "0");
    banc.saisir("Bruno", "30", "4");
    banc.ligne("Alice").bloc1.ecrire("10");
    m.var_etablissement.ecrire("Lycée Hugo");
    ASSERT_TRUE(m.compatible_globale());

    // The first step does all that the user's entries demand: it synchronises the hours, passes
    // the working copy to jeu() and updates the title and status. It returns no value when the
    // launch is refused, so the result must be tested before use.
    std::optional<LancementRecherche> lancement = m.preparer_recherche();
    ASSERT_TRUE(lancement.has_value());
    EXPECT_EQ(m.statut(), "⏳ Recherche en cours...");
    EXPECT_EQ(jeu().enseignants, (std::vector<std::string>{"Alice", "Bruno"}));
    EXPECT_EQ(jeu().enseignant("Alice")->horaire.hp, 20.0);
    EXPECT_EQ(banc.principal.titre(), "Lycée Hugo - Mathématiques - v2.1");

    SuiviRecherche suivi;
    // Cancelling before the search starts removes any race: the search sees the request at once,
    // and the outcome is the same on a fast or a slow machine.
    suivi.annuler();
    IssueRecherche issue = executer_recherche(lancement->requete, &suivi);
    EXPECT_TRUE(issue.annulee);
    EXPECT_FALSE(issue.solutions.has_value());
    // The launch and its outcome are both moved in, so neither may be used again. By the end of
    // this step the data set, the title and the synchronised hours are back to their state before
    // the launch.
    m.terminer_recherche(std::move(*lancement), std::move(issue));

    EXPECT_EQ(m.statut(), "Recherche annulée");
    EXPECT_EQ(jeu().enseignants, avant.enseignants);
    EXPECT_EQ(jeu().niveaux, avant.niveaux);
    ASSERT_EQ(jeu().enseignants_data.size(), avant.enseignants_data.size());
    EXPECT_EQ(*jeu().enseignant("Alice"), alice_avant) << "heures et blocs synchronisés défaits";
    // Restoring values would not be enough: if the list and the lookup held separate objects,
    // later edits through one would no longer reach the other.
    EXPECT_EQ(jeu().enseignants_data[0].get(), jeu().enseignant("Alice")) << "data et enseignants_data partagés";
    EXPECT_EQ(banc.principal.titre(), "Collège Jean Moulin - Mathématiques - v2.1");
    EXPECT_TRUE(banc.principal.contraintes_utilisateur.contains("X")) << "aucune solution remise";
    EXPECT_TRUE(banc.dialogues.appels.empty());
    EXPECT_EQ(vue.fermeture, 0);
    EXPECT_EQ(banc.ligne("Alice").hp.valeur(), "20") << "les saisies restent";
}

// Alice (19 h) can only take 0 or 2 groups of 6e (5.5 h): with one fixed she
// has no allocation. Unticking the "Fixe" keeps her at most 1, which does not
// help; emptying the entry gives back every allocation of the department.
TEST(LancerRecherche, SansSolutionLeDiagnosticEnDetails) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    Vue vue(m);
    // With one group of 6e, 13.5 h are left, which no number of 4 h groups can fill. With none, 19
    // h is not a multiple of 4 either, so a maximum of 1 is as hopeless as a fixed 1.
    banc.case_niveau("Alice", "6e").max.ecrire("1");
    banc.case_niveau("Alice", "6e").fixe.ecrire(true);
    m.lancer_recherche();
    // The count of the emptied entry, by a search of its own.
    ContraintesUtilisateur sans_fixe = banc.principal.contraintes_utilisateur;
    ASSERT_EQ(sans_fixe.at("Alice").at("6e"), (ContrainteNiveau{1, 1}));
    sans_fixe["Alice"]["6e"] = {};
    // The call receives constraints but no hours or levels, so it depends on the data set as the
    // launch left it. The count is a big integer, compared as text because the box shows it that
    // way.
    const std::string toutes =
        rechercher_solutions(sans_fixe, banc.principal.niveaux_souhaites, banc.principal.nb_niveaux_max_utilisateur)
            .taille()
            .get_str();
    // With a count of zero there would be no suggestion to expect, and the texts below would test
    // nothing.
    ASSERT_NE(toutes, "0");

    EXPECT_EQ(m.statut(), "❌ Aucune solution trouvée");
    EXPECT_FALSE(banc.principal.resultats_actifs());
    EXPECT_EQ(vue.fermeture, 0);
    ASSERT_EQ(banc.dialogues.appels.size(), 1u);
    const auto& boite = banc.dialogues.dernier();
    EXPECT_EQ(boite.genre, "avertissement");
    EXPECT_EQ(boite.titre, "Recherche terminée");
    // The first reason and the best lead in the text, everything in the details.
    EXPECT_EQ(boite.texte,
              "Aucune solution trouvée.\nVérifiez vos contraintes ou assouplissez-les.\n\nAlice ne peut recevoir "
              "aucune répartition : aucune combinaison ne respecte à la fois ses heures, ses maxima, ses « Fixe » et "
              "son nombre maximal de niveaux, dans les groupes des niveaux.\n\nSuggestion : en levant le « Fixe » et "
              "le maximum de Alice en 6e (1) : " +
                  toutes + " solution(s)");
    EXPECT_EQ(boite.details,
              "Alice ne peut recevoir aucune répartition : aucune combinaison ne respecte à la fois ses heures, ses "
              "maxima, ses « Fixe » et son nombre maximal de niveaux, dans les groupes des niveaux.\n"
              "\n"
              "Pour obtenir des solutions :\n"
              "En levant le « Fixe » et le maximum de Alice en 6e (1) : " +
                  toutes + " solution(s)\n");

    // Without the diagnosis the box has no details.
    std::optional<LancementRecherche> lancement = m.preparer_recherche();
    ASSERT_TRUE(lancement.has_value());
    // No tracker and no diagnosis: the outcome still holds a list of solutions, here an empty one,
    // which sets it apart from a cancelled or failed search.
    IssueRecherche issue = executer_recherche(lancement->requete, nullptr, false);
    ASSERT_TRUE(issue.solutions.has_value());
    EXPECT_TRUE(issue.diagnostic.empty());
    m.terminer_recherche(std::move(*lancement), std::move(issue));
    EXPECT_EQ(banc.dialogues.dernier().texte,
              "Aucune solution trouvée.\nVérifiez vos contraintes ou assouplissez-les.");
    EXPECT_EQ(banc.dialogues.dernier().details, "");
}

// Alice, Bruno and Chloé of the usual department among twelve more teachers
// and seven levels: each search that lifts one of Alice's entries takes far
// longer than the watcher below needs to see the diagnosis start.
Preferences departement_long_a_diagnostiquer() {
    std::string enseignants = R"("Alice": {"hp": "19", "hsa": "0"}, "Bruno": {"hp": "19", "hsa": "0"},
        "Chloé": {"hp": "16", "hsa": "0"})";
    std::string liste = R"("Alice", "Bruno", "Chloé")";
    // Twelve teachers, E10 to E21, bring the HP to 54 + 12 x 18 = 270 h and the maximum to 294 h.
    // The levels need 16 x 5.5 + 48 x 4 = 280 h, in between, so the global check lets the launch
    // through. Changing hours or groups must keep this balance.
    for (int e = 10; e < 22; ++e) {
        enseignants += ", \"E" + std::to_string(e) + R"(": {"hp": "18", "hsa": "2"})";
        // The names go into both the object and the list, because the order of the teachers is
        // read from the list.
        liste += ", \"E" + std::to_string(e) + "\"";
    }
    std::string niveaux = R"({"nom": "6e", "heures": 5.5, "groupes": 16, "max_par_enseignant": 3})";
    for (const char* nom : {"5e", "4e", "3e", "2nde", "1re", "Tle"})
        niveaux += std::string(R"(, {"nom": ")") + nom + R"(", "heures": 4.0, "groupes": 8, "max_par_enseignant": 3})";
    return Preferences::parse("{\"enseignants\": {" + enseignants + "}, \"niveaux\": [" + niveaux +
                              "], \"nb_niveaux_max_global\": 3, \"version\": \"2.0\", \"enseignants_liste\": [" +
                              liste + "]}");
}

// Cancelled while the diagnosis runs: the whole launch is cancelled.
TEST(LancerRecherche, AnnuleePendantLeDiagnostic) {
    BancContraintes banc;
    banc.demarrer(departement_long_a_diagnostiquer());
    ModeleContraintes& m = banc.ouvrir();
    // A single fixed 6e leaves Alice without any allocation, so the search itself finds nothing
    // and the diagnosis, which the test needs to interrupt, has a reason to start.
    banc.case_niveau("Alice", "6e").max.ecrire("1");
    banc.case_niveau("Alice", "6e").fixe.ecrire(true);
    std::optional<LancementRecherche> lancement = m.preparer_recherche();
    ASSERT_TRUE(lancement.has_value());
    // Copied after the preparation, so it holds the synchronised record. The comparison below then
    // concerns only what the diagnosis does to it.
    const Enseignant alice = *jeu().enseignant("Alice");
    SuiviRecherche suivi;
    // The diagnosis starts with the stage set; the watcher cancels there.
    std::jthread veilleur([&suivi](std::stop_token arret) {
        while (!arret.stop_requested() && suivi.etape() != SuiviRecherche::Etape::diagnostic) std::this_thread::yield();
        // This line is also reached when the stop is requested without the diagnosis having
        // started. The watcher then ends instead of looping for ever, and the check of the stage
        // reports the failure.
        suivi.annuler();
    });
    IssueRecherche issue = executer_recherche(lancement->requete, &suivi);
    // The stop request frees the watcher if it is still waiting, and the join makes sure it is
    // done with suivi before the checks read it.
    veilleur.request_stop();
    veilleur.join();
    EXPECT_EQ(suivi.etape(), SuiviRecherche::Etape::diagnostic);
    EXPECT_TRUE(issue.annulee);
    // The search had already finished with an empty list, yet none is returned: otherwise the last
    // step would announce that there is no solution instead of a cancellation.
    EXPECT_FALSE(issue.solutions.has_value());
    EXPECT_EQ(*jeu().enseignant("Alice"), alice) << "le diagnostic rend les fiches telles quelles";
    m.terminer_recherche(std::move(*lancement), std::move(issue));
    EXPECT_EQ(m.statut(), "Recherche annulée");
    EXPECT_TRUE(banc.dialogues.appels.empty());
}

TEST(LancerRecherche, IssueDesTroisEtapes) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    std::optional<LancementRecherche> lancement = m.preparer_recherche();
    ASSERT_TRUE(lancement.has_value());
    IssueRecherche issue = executer_recherche(lancement->requete);
    ASSERT_TRUE(issue.solutions.has_value());
    EXPECT_FALSE(issue.annulee);
    EXPECT_FALSE(issue.solutions->vide());

    // A failure of the search becomes the "Erreur" box and leaves jeu() with the working copy.
    RequeteRecherche doublon = lancement->requete;
    doublon.enseignants.push_back("Alice");
    IssueRecherche echec = executer_recherche(doublon);
    EXPECT_FALSE(echec.solutions.has_value());
    EXPECT_FALSE(echec.annulee);
    EXPECT_NE(echec.erreur.find("Alice"), std::string::npos) << echec.erreur;
    // Copied before the outcome is moved into the last step, after which its text can no longer be
    // relied on.
    const std::string message = echec.erreur;
    m.terminer_recherche(std::move(*lancement), std::move(echec));
    EXPECT_EQ(banc.dialogues.dernier().texte, "Erreur lors de la recherche : " + message);
    EXPECT_EQ(m.statut(), "❌ Erreur");
}

// The whole road: a file found at start-up, the window filled from it, the
// search, the hand-over. Counted by hand: Alice (19 h) and Bruno (19 h) each
// take two 6e and two groups of 4 h, Chloé (16 h) four groups of 4 h. With a5
// and b5 the 5e of Alice and Bruno, Chloé takes c5 = 4 - a5 - b5 of 5e and the
// rest of 4e. Chloé's max of 2 in 5e and the 3-group bound in 4e give
// 1 <= c5 <= 2; Alice's cap of 2 levels gives a5 in {0, 2}. So (a5, b5) is
// (0, 2), (2, 0) or (2, 1): 3 solutions. Bruno's fixed 2 in 6e and Chloé's
// wish for 4e change nothing.
TEST(DeBoutEnBout, DuFichierDeDemarrageAuxSolutions) {
    test::JeuPropre propre;
    test::DossierTemporaire dossier;
    // The file is put in the first of the three folders given to the loader, under the name that
    // the status must then quote.
    std::filesystem::copy_file(std::filesystem::path(ORVANEL_TESTS_DIR) / "departement_recherche.json",
                               dossier / "preferences.json");
    ModelePrincipal principal;
    charger_preferences_defaut(principal, {dossier.chemin(), dossier / "vide", dossier / "vide"});
    ASSERT_EQ(principal.statut, "✅ Préférences chargées : preferences.json");

    test::DialoguesScriptes dialogues;
    principal.mettre_a_jour_donnees();
    ModeleContraintes m(principal, dialogues);
    bool ferme = false;
    m.sur_fermeture = [&] { ferme = true; };
    // Nothing is typed in this test: the cap and the maximum must come from the file, through the
    // data set, into the rows.
    ASSERT_EQ(m.vars.trouver("Alice")->nb_niveaux_max.valeur(), "2");
    ASSERT_EQ(m.vars.trouver("Chloé")->niveaux.trouver("5e")->max.valeur(), "2");
    ASSERT_TRUE(m.compatible_globale());
    m.lancer_recherche();

    EXPECT_TRUE(ferme);
    ASSERT_EQ(principal.solutions.taille(), 3);
    EXPECT_TRUE(principal.resultats_actifs());
    EXPECT_EQ(principal.statut, "✅ 3 solution(s) trouvée(s)");
    EXPECT_EQ(principal.titre(), "Collège Jean Moulin - Mathématiques - v2.1");
    EXPECT_EQ(principal.contraintes_utilisateur.at("Bruno").at("6e"), (ContrainteNiveau{2, 2}));
    EXPECT_EQ(principal.niveaux_souhaites.at("Chloé"), "4e");
    EXPECT_EQ(dialogues.dernier().texte,
              "3 solution(s) trouvée(s) !\n\nCliquez sur 'Voir les résultats' dans la fenêtre principale.");

    // A pair fixes a whole solution, since the other groups follow from the hours. The set ignores
    // the order of the list, and three distinct pairs for three solutions show that none is
    // repeated.
    std::set<std::pair<std::int64_t, std::int64_t>> cinquiemes;
    for (std::uint64_t i = 0; i < 3; ++i) {
        const Solution s = principal.solutions[i];
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(groupes_de(s.at("Alice"), "6e") + groupes_de(s.at("Bruno"), "6e"), 4);
        EXPECT_LE(nb_niveaux_utilises(s.at("Alice")), 2);
        EXPECT_LE(groupes_de(s.at("Chloé"), "5e"), 2);
        cinquiemes.emplace(groupes_de(s.at("Alice"), "5e"), groupes_de(s.at("Bruno"), "5e"));
    }
    EXPECT_EQ(cinquiemes, (std::set<std::pair<std::int64_t, std::int64_t>>{{0, 2}, {2, 0}, {2, 1}}));
}

// Beyond the count's reach: 64 ko stop it at once (the teachers' lists fit),
// the walk is skipped and the draws made none, so the list is the solver's
// alone, engine-checked. Aline (2 to 6 h) must take an odd count of X, as the
// twenty others (12 h, X of 2 h, Y and W of 4 h) can only take even ones.
// Every text about the list says it holds solutions found, not the first
// ones, and claims no estimate.
TEST(DeBoutEnBout, HorsDePorteeLesSolutionsDuSolveur) {
    std::string enseignants = R"("Aline": {"hp": "2", "hsa": "4"})";
    std::string liste = R"("Aline")";
    for (int i = 1; i <= 20; ++i) {
        // The quotes are part of the name here, so the same text serves as a key of the object and
        // as an item of the list.
        const std::string nom = std::string(i < 10 ? "\"Prof0" : "\"Prof") + std::to_string(i) + "\"";
        enseignants += ", " + nom + R"(: {"hp": "12", "hsa": "0"})";
        liste += ", " + nom;
    }
    BancContraintes banc;
    // The levels need 41 x 2 + 20 x 4 + 20 x 4 = 242 h. The twenty teachers without HSA take 12 h
    // each, 240 h in all, which leaves Aline 2 h: one group of X. The total also equals the sum of
    // the HP, so the global check passes.
    banc.demarrer(Preferences::parse(R"({"enseignants": {)" + enseignants + R"(}, "niveaux": [
        {"nom": "X", "heures": 2, "groupes": 41, "max_par_enseignant": 6},
        {"nom": "Y", "heures": 4, "groupes": 20, "max_par_enseignant": 3},
        {"nom": "W", "heures": 4, "groupes": 20, "max_par_enseignant": 3}],
        "nb_niveaux_max_global": 3, "version": "2.0", "enseignants_liste": [)" +
                                     liste + R"(], "etablissement": "Lycée Sud", "matiere": "Maths"})"));
    ModeleContraintes& m = banc.ouvrir();
    std::optional<LancementRecherche> lancement = m.preparer_recherche();
    ASSERT_TRUE(lancement.has_value());
    // The limits travel in the request, so they must be set between the preparation and the
    // search. The walk gets no time and the draws are capped at none; the ten minutes for the
    // estimate make sure that the cap, not the clock, ends it. The solver is asked for three
    // solutions, which sets the length of the list.
    lancement->requete.secours.duree_parcours = std::chrono::milliseconds(0);
    lancement->requete.secours.duree_estimation = std::chrono::minutes(10);
    lancement->requete.secours.premieres_solveur = 3;
    lancement->requete.secours.tirages_max = 0;
    SuiviRecherche suivi(64 * 1024);
    IssueRecherche issue = executer_recherche(lancement->requete, &suivi);
    ASSERT_TRUE(issue.solutions.has_value()) << issue.erreur;
    m.terminer_recherche(std::move(*lancement), std::move(issue));

    // A reference into the main window, valid because it is taken after the hand-over and nothing
    // replaces the list before the end of the test.
    const ListeSolutions& solutions = banc.principal.solutions;
    ASSERT_EQ(solutions.taille(), 3);
    // These three answers shape the texts below: a count that is not exact gives "au moins", a
    // list out of order gives "trouvées" instead of "premières", and the lack of an estimate is
    // stated as such.
    EXPECT_FALSE(solutions.exacte());
    EXPECT_FALSE(solutions.premieres_en_ordre());
    EXPECT_FALSE(solutions.estimation());
    for (const Solution& s : solutions.premieres(3)) {
        EXPECT_EQ(groupes_de(s.at("Aline"), "X") % 2, 1);
        std::int64_t x = 0;
        for (const auto& [nom, affectation] : s) x += groupes_de(affectation, "X");
        // The whole table must be given out, so the parity of Aline's share is not met by leaving
        // a group of X aside.
        EXPECT_EQ(x, 41);
    }
    const std::string avertissement =
        "La recherche demande plus de mémoire que la limite de 64 ko : la table des couches du dénombrement "
        "dépasse la limite. Fixez des maxima ou des niveaux pour réduire le nombre de répartitions possibles. Les 3 "
        "solutions listées sont celles trouvées, pas forcément les premières en ordre canonique ; le nombre total "
        "n'a pu être ni compté ni estimé.";
    EXPECT_EQ(banc.principal.statut, "✅ au moins 3 solution(s) trouvée(s)");
    EXPECT_EQ(banc.dialogues.dernier().texte, "au moins 3 solution(s) trouvée(s) !\n\n" + avertissement +
                                                  "\n\nCliquez sur 'Voir les résultats' dans la fenêtre principale.");

    ModeleResultats r(solutions, banc.principal.contraintes_utilisateur, banc.principal.niveaux_souhaites,
                      banc.principal.nb_niveaux_max_utilisateur, "Lycée Sud", "Maths");
    EXPECT_EQ(r.entete(), "Lycée Sud - Maths - au moins 3 solution(s) trouvée(s)");
    // The results window takes the warning of the search as it stands and adds a line of its own
    // about the summary.
    EXPECT_EQ(r.avertissement(), avertissement + "\n" + TEXTE_SYNTHESE_INDISPONIBLE);
    r.aller_dernier();
    EXPECT_TRUE(r.texte_copie().ends_with("\nSolution 3 parmi celles trouvées ; nombre de solutions : au moins 3\n"))
        << r.texte_copie();

    std::ostringstream texte, csv;
    ecrire_rapport_texte(texte, solutions, {}, "Lycée Sud", "Maths", {});
    ecrire_rapport_csv(csv, solutions, {}, "Lycée Sud", "Maths", {});
    // Both exports share this sentence. In the CSV it is quoted because it contains a comma, which
    // would otherwise split it into two fields; the closing line has no comma and stays unquoted.
    const std::string cadre =
        "Affichage des 3 solutions trouvées, pas forcément les premières en ordre canonique (nombre total : au moins "
        "3)";
    EXPECT_NE(texte.str().find("\nNombre total de solutions : au moins 3\n\n" + cadre + "\n\n--- Solution 1"),
              std::string::npos)
        << texte.str();
    EXPECT_TRUE(texte.str().ends_with("\n... d'autres solutions peuvent exister (nombre total : au moins 3)\n"));
    EXPECT_NE(csv.str().find("\r\n\"" + cadre + "\"\r\n"), std::string::npos) << csv.str();
    EXPECT_TRUE(csv.str().ends_with("\r\n... d'autres solutions peuvent exister (nombre total : au moins 3)\r\n"))
        << csv.str();

    // The position counts from zero while the label counts from one, so 1 gives "Solution 2".
    const Proposition p = construire_proposition(solutions, std::nullopt, 1, "Lycée Sud", "Maths", {});
    EXPECT_EQ(p.solution, "Solution 2 sur au moins 3");
    EXPECT_EQ(p.nombre, "Répartitions admissibles : au moins 3");
}

}  // namespace
}  // namespace orvanel
