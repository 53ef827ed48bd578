// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The live checks: hours totals, per-teacher status, block assistance and
// the global maximum of levels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banc_contraintes.h"

namespace orvanel {
namespace {

using test::BancContraintes;

// Writes text into the fields of a constraint window model and compares the totals, colours,
// status line, block values, caps and marks that result. Each bench loads the same department,
// opens the model, takes the writes and is read straight afterwards, so the checks have to run
// within the write itself. The global maximum is different: it takes effect through a separate
// call, appliquer_nb_max_niveaux. Four suites are driven by tables, where a struct holds the
// inputs and expected results and one TEST_P body plays them.
struct Heures {
    std::string hp, hsa;
};

// The levels total T is compared with two sums: HP alone, and HP plus HSA, shown as "max". T
// between the two is green, T below the HP sum is orange, T above the max is red. The field nom
// becomes the suffix of the test name, so it must be unique in its table and use only ASCII
// letters, digits and underscores.
struct CasTotaux {
    const char* nom;
    std::vector<Heures> saisies;  // Alice, Bruno, Chloé; levels total T = 54
    std::string texte;
    CouleurTotal couleur;
    bool compatible;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const CasTotaux& cas, std::ostream* os) { *os << cas.nom; }

class Totaux : public ::testing::TestWithParam<CasTotaux> {};

TEST_P(Totaux, LibelleCouleurEtBoutonSauvegarder) {
    const CasTotaux& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    const char* noms[] = {"Alice", "Bruno", "Chloé"};
    // Entries of saisies are matched to teachers by position, so a case may hold at most three; a
    // teacher without an entry would keep the loaded hours.
    for (std::size_t i = 0; i < cas.saisies.size(); ++i) banc.saisir(noms[i], cas.saisies[i].hp, cas.saisies[i].hsa);

    EXPECT_EQ(m.texte_total_heures(), cas.texte);
    EXPECT_EQ(m.couleur_total_heures(), cas.couleur);
    EXPECT_EQ(m.compatible_globale(), cas.compatible);
    // Saving is allowed exactly when the totals agree, so one expected value serves both checks.
    EXPECT_EQ(m.sauvegarde_active(), cas.compatible);
}

// An unreadable HSA drops only itself: 20 + 19 + 16 = 55 HP, and Bruno's 2 brings the max to 57,
// so 55 - 54 = 1.0h is missing. An unreadable HP drops the teacher's whole row: Alice's HSA of 2
// is lost too, both sums are 35, and 54 - 35 = 19.0h is in excess. With 19.04 the sums print as
// 54.0 but the case is still orange, because the comparison uses the unrounded 54.04. Two entries
// of 1e308 overflow a double, which gives the fixed text and no figures.
INSTANTIATE_TEST_SUITE_P(
    Cas, Totaux,
    ::testing::Values(CasTotaux{"egal_a_HP",
                                {{"19", "0"}, {"19", "0"}, {"16", "0"}},
                                "✅ Total heures : 54.0h (HP: 54.0h, max: 54.0h)",
                                CouleurTotal::vert,
                                true},
                      CasTotaux{"egal_au_max",
                                {{"18", "1"}, {"18", "1"}, {"16", "0"}},
                                "✅ Total heures : 54.0h (HP: 52.0h, max: 54.0h)",
                                CouleurTotal::vert,
                                true},
                      CasTotaux{"virgule_decimale",
                                {{"18,5", "0,5"}, {" 19 ", "0"}, {"16", ""}},
                                "✅ Total heures : 54.0h (HP: 53.5h, max: 54.0h)",
                                CouleurTotal::vert,
                                true},
                      CasTotaux{"HSA_illisible_HP_compte",
                                {{"20", "abc"}, {"19", "2"}, {"16", "0"}},
                                "⚠️ Total heures : 54.0h (HP: 55.0h, max: 57.0h) → Manque 1.0h",
                                CouleurTotal::orange,
                                false},
                      CasTotaux{"HP_illisible_rien_ne_compte",
                                {{"abc", "2"}, {"19", "0"}, {"16", "0"}},
                                "❌ Total heures : 54.0h (HP: 35.0h, max: 35.0h) → Dépassement de 19.0h",
                                CouleurTotal::rouge,
                                false},
                      CasTotaux{"HP_vide_compte_zero",
                                {{"", "0"}, {"19", "0"}, {"16", "0"}},
                                "❌ Total heures : 54.0h (HP: 35.0h, max: 35.0h) → Dépassement de 19.0h",
                                CouleurTotal::rouge,
                                false},
                      CasTotaux{"manque_de_0_04_affiche_0_0",
                                {{"19.04", "0"}, {"19", "0"}, {"16", "0"}},
                                "⚠️ Total heures : 54.0h (HP: 54.0h, max: 54.0h) → Manque 0.0h",
                                CouleurTotal::orange,
                                false},
                      CasTotaux{"somme_au_dela_des_nombres",
                                {{"1e308", "0"}, {"1e308", "0"}, {"16", "0"}},
                                std::string("❌ Total heures : ") + TEXTE_TOTAL_INCALCULABLE,
                                CouleurTotal::rouge,
                                false},
                      // 15.3 + 19.1 + 19.6 is 54.00000000000001 in floating point: equal within 1e-9.
                      CasTotaux{"erreur_de_representation_ignoree",
                                {{"15.3", "0"}, {"19.1", "0"}, {"19.6", "0"}},
                                "✅ Total heures : 54.0h (HP: 54.0h, max: 54.0h)",
                                CouleurTotal::vert,
                                true}),
    [](const auto& info) { return std::string(info.param.nom); });

// When every HP and HSA is zero or empty there is nothing to compare, so the label says "en
// attente" and saving is refused, while the colour stays as the last real comparison left it.
TEST(TotalEnAttente, GardeLaCouleurEtRefuseLaSauvegarde) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.saisir("Alice", "0", "0");
    banc.saisir("Bruno", "", "0");
    // Chloé's HSA is emptied while her HP is still 16: the sums are 16 against 54, hence red. The
    // HP write that follows is then the one that moves the total into the waiting state.
    banc.ligne("Chloé").hsa.ecrire("");
    ASSERT_EQ(m.couleur_total_heures(), CouleurTotal::rouge);
    banc.ligne("Chloé").hp.ecrire("0");
    EXPECT_EQ(m.texte_total_heures(), "Total heures : en attente");
    EXPECT_EQ(m.couleur_total_heures(), CouleurTotal::rouge) << "la couleur de l'état précédent reste";
    EXPECT_FALSE(m.compatible_globale());
    EXPECT_FALSE(m.sauvegarde_active());

    // 60 hours of HP exceed 54 and turn the label orange. Waiting after orange as well as after
    // red shows that the colour is carried over and not tied to the waiting state.
    banc.saisir("Alice", "60", "0");
    EXPECT_EQ(m.couleur_total_heures(), CouleurTotal::orange);
    banc.saisir("Alice", "0", "");
    EXPECT_EQ(m.couleur_total_heures(), CouleurTotal::orange) << "en attente ne change pas la couleur";
}

// The maxima are listed in level order, and each counts as that many groups times the hours of the
// level. An empty vector leaves the cells as opened, whereas "" writes an empty text into its
// cell.
struct CasStatut {
    const char* nom;
    std::string hp, hsa;                    // Alice
    std::vector<std::string> maxima_alice;  // 6e (5.5 h), 5e, 4e (4.0 h)
    std::vector<std::string> maxima_chloe;  // Chloé: HP 16, HSA 0
    std::string statut;
};

void PrintTo(const CasStatut& cas, std::ostream* os) { *os << cas.nom; }

class StatutParEnseignant : public ::testing::TestWithParam<CasStatut> {};

TEST_P(StatutParEnseignant, LigneDEtat) {
    const CasStatut& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.saisir("Alice", cas.hp, cas.hsa);
    const char* niveaux[] = {"6e", "5e", "4e"};
    for (std::size_t i = 0; i < cas.maxima_alice.size(); ++i)
        banc.case_niveau("Alice", niveaux[i]).max.ecrire(cas.maxima_alice[i]);
    for (std::size_t i = 0; i < cas.maxima_chloe.size(); ++i)
        banc.case_niveau("Chloé", niveaux[i]).max.ecrire(cas.maxima_chloe[i]);
    // The summary is computed directly here because the status line may be showing a marked cell
    // instead.
    EXPECT_EQ(resume_compatibilite(m.copie(), m.vars), cas.statut);
    // A marked cell takes the status line instead (MarquesDeSaisie).
    if (m.marques().empty()) {
        EXPECT_EQ(m.statut(), cas.statut);
    }
}

// With HP 18 and HSA 2 the limit is 20: 3 x 5.5 + 1 x 4.0 = 20.5 exceeds it by 0.5, and 3 x 4.0 +
// 2 x 4.0 = 20.0 just fits. Falling short of HP, as with 5.5, is still compatible. Maxima must be
// whole numbers: "2.0", "-" and "2,5" add nothing. A -1 does count, so 16.5 - 4.0 = 12.5, but a
// total that is not positive leaves the teacher out of the summary. So does an HP or HSA that
// cannot be read, and here an empty HSA is enough.
INSTANTIATE_TEST_SUITE_P(
    Cas, StatutParEnseignant,
    ::testing::Values(CasStatut{"rien_saisi", "18", "2", {}, {}, "Prêt"},
                      CasStatut{
                          "depassement", "18", "2", {"3", "1", ""}, {}, "Alice: ❌ 20.5/20.0h (Dépassement de 0.5h)"},
                      CasStatut{"juste_au_max", "18", "2", {"0", "3", "2"}, {}, "Alice: ✅ 20.0/20.0h"},
                      CasStatut{"sous_HP_compatible", "18", "2", {"1", "", ""}, {}, "Alice: ✅ 5.5/20.0h"},
                      CasStatut{"decimal_et_signe_seul_ignores", "18", "2", {"2.0", "-", "2,5"}, {}, "Prêt"},
                      CasStatut{"moins_un_retranche", "18", "2", {"3", "-1", ""}, {}, "Alice: ✅ 12.5/20.0h"},
                      CasStatut{"total_negatif_rien", "18", "2", {"", "-1", ""}, {}, "Prêt"},
                      CasStatut{"espaces_autour_du_max", "18", "2", {" 2 ", "", ""}, {}, "Alice: ✅ 11.0/20.0h"},
                      CasStatut{"HP_illisible_rien", "x", "2", {"3", "", ""}, {}, "Prêt"},
                      CasStatut{"HSA_vide_rien", "18", "", {"3", "", ""}, {}, "Prêt"},
                      CasStatut{"deux_enseignants",
                                "18",
                                "2",
                                {"3", "", ""},
                                {"", "3", "2"},
                                "Alice: ✅ 16.5/20.0h | Chloé: ❌ 20.0/16.0h (Dépassement de 4.0h)"}),
    [](const auto& info) { return std::string(info.param.nom); });

// The check returns one result per teacher in department order, including those that the summary
// leaves out.
TEST(StatutParEnseignant, ResultatsDuControle) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.saisir("Alice", "x", "0");
    banc.case_niveau("Alice", "6e").max.ecrire("3");
    // Five is more than the four groups of 5e, yet the total is not capped: 5 x 4.0 = 20 against a
    // limit of 16. Ticking fixe on the next line does not change that sum.
    banc.case_niveau("Chloé", "5e").max.ecrire("5");
    banc.case_niveau("Chloé", "5e").fixe.ecrire(true);

    const auto resultats = verifier_compatibilite_heures(m.copie(), m.vars);
    // This must stop the test on failure, since the lines below index the vector.
    ASSERT_EQ(resultats.size(), 3u);
    EXPECT_EQ(resultats[0].first, "Alice");
    // An unreadable HP is reported by the message, with a max of 0, and not as an incompatibility.
    EXPECT_TRUE(resultats[0].second.compatible);
    EXPECT_EQ(resultats[0].second.max, 0.0);
    EXPECT_EQ(resultats[0].second.message, "Erreur de saisie");
    EXPECT_EQ(resultats[1].first, "Bruno");
    EXPECT_EQ(resultats[1].second.message, "Non saisi");
    EXPECT_EQ(resultats[1].second.max, 19.0);
    EXPECT_EQ(resultats[2].first, "Chloé");
    EXPECT_FALSE(resultats[2].second.compatible);
    EXPECT_EQ(resultats[2].second.total, 20.0);
    EXPECT_EQ(resultats[2].second.message, "Dépassement de 4.0h");
}

struct Ecriture {
    enum Quoi { hp, bloc1, bloc2 } champ;
    std::string texte;
};

// The writes are played in order, and the order matters: a block is checked against the HP and
// first block present at that moment.
struct CasBlocs {
    const char* nom;
    std::vector<Ecriture> ecritures;  // after HP 18 and empty blocks
    std::string bloc1, bloc2;
};

void PrintTo(const CasBlocs& cas, std::ostream* os) { *os << cas.nom; }

class Blocs : public ::testing::TestWithParam<CasBlocs> {};

TEST_P(Blocs, SecondBlocCalculeEtMarque) {
    const CasBlocs& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    banc.ouvrir();
    SaisieEnseignant& alice = banc.ligne("Alice");
    // The first block is still empty, so this HP does not produce a second block yet.
    alice.hp.ecrire("18");
    for (const Ecriture& e : cas.ecritures) {
        Champ& champ = e.champ == Ecriture::hp ? alice.hp : e.champ == Ecriture::bloc1 ? alice.bloc1 : alice.bloc2;
        champ.ecrire(e.texte);
    }
    EXPECT_EQ(alice.bloc1.valeur(), cas.bloc1);
    EXPECT_EQ(alice.bloc2.valeur(), cas.bloc2);
}

// Writing the first block fills the second with HP minus that block, to one decimal: 18 - 10 gives
// "8.0". Nothing is filled in when the block reaches HP or HP cannot be read. The second block is
// checked in turn, even when it was just computed: 18 - 9.25 = 8.75 is written as 8.8, which is
// 0.05 off and gets marked. A gap of 0.005 passes and one of 0.02 does not. Changing HP or
// emptying the first block leaves the second as it was.
INSTANTIATE_TEST_SUITE_P(
    Cas, Blocs,
    ::testing::Values(
        CasBlocs{"premier_bloc_10", {{Ecriture::bloc1, "10"}}, "10", "8.0"},
        CasBlocs{"premier_bloc_egal_HP", {{Ecriture::bloc1, "18"}}, "18", ""},
        CasBlocs{"premier_bloc_au_dela", {{Ecriture::bloc1, "20"}}, "20", ""},
        CasBlocs{"virgule", {{Ecriture::bloc1, "9,5"}}, "9,5", "8.5"},
        CasBlocs{"arrondi_puis_marque", {{Ecriture::bloc1, "9.25"}}, "9.25", "8.8 ⚠️"},
        CasBlocs{"second_bloc_tape_7", {{Ecriture::bloc1, "10"}, {Ecriture::bloc2, "7"}}, "10", "7.0 ⚠️"},
        CasBlocs{"second_bloc_juste", {{Ecriture::bloc1, "10"}, {Ecriture::bloc2, "8"}}, "10", "8"},
        CasBlocs{"dans_la_tolerance", {{Ecriture::bloc1, "10"}, {Ecriture::bloc2, "8.005"}}, "10", "8.005"},
        CasBlocs{"hors_tolerance", {{Ecriture::bloc1, "10"}, {Ecriture::bloc2, "8.02"}}, "10", "8.0 ⚠️"},
        CasBlocs{"HP_change_rien_ne_bouge", {{Ecriture::bloc1, "10"}, {Ecriture::hp, "20"}}, "10", "8.0"},
        CasBlocs{"premier_bloc_vide", {{Ecriture::bloc1, "10"}, {Ecriture::bloc1, ""}}, "", "8.0"},
        CasBlocs{"HP_vide", {{Ecriture::hp, ""}, {Ecriture::bloc1, "10"}}, "10", ""},
        CasBlocs{"HP_illisible", {{Ecriture::hp, "x"}, {Ecriture::bloc1, "10"}}, "10", ""},
        CasBlocs{"marque_remplacee_par_nouveau_calcul",
                 {{Ecriture::bloc1, "10"}, {Ecriture::bloc2, "7"}, {Ecriture::bloc1, "11"}},
                 "11",
                 "7.0"}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Blocs, LesBlocsNeComptentPasDansLesControles) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    const std::string avant = m.texte_total_heures();
    // 30 is above Alice's HP of 19, so no second block is computed and the next write alone
    // decides its text.
    banc.ligne("Alice").bloc1.ecrire("30");
    banc.ligne("Alice").bloc2.ecrire("x");
    EXPECT_EQ(m.texte_total_heures(), avant);
    EXPECT_EQ(resume_compatibilite(m.copie(), m.vars), "Prêt");
    // The bad block takes over the status line, but the totals stay compatible because only HP and
    // HSA enter them.
    EXPECT_EQ(m.statut(), "❌ Alice, 2nd bloc : « x » n'est pas un nombre");
    EXPECT_TRUE(m.compatible_globale());
}

struct CasAppliquer {
    const char* nom;
    std::string texte;
    std::string erreur;  // empty: accepted
};

void PrintTo(const CasAppliquer& cas, std::ostream* os) { *os << cas.nom; }

class Appliquer : public ::testing::TestWithParam<CasAppliquer> {};

// An accepted value replaces the cap in the window's copy and in every teacher's row; a refused
// one opens a single error dialogue and changes neither caps nor status.
TEST_P(Appliquer, MaximumGlobalDesNiveaux) {
    const CasAppliquer& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    // A cap that differs from the global 3 shows whether the rows were rewritten: Bruno goes to 4
    // on success and stays at 2 on refusal.
    banc.ligne("Bruno").nb_niveaux_max.ecrire("2");
    // Gives the summary something to show, 3 x 5.5 = 16.5 out of 19, so the status comparisons
    // below do not rest on the idle text.
    banc.case_niveau("Alice", "6e").max.ecrire("3");
    const std::string statut_avant = m.statut();
    m.var_nb_max_niveaux.ecrire(cas.texte);
    m.appliquer_nb_max_niveaux();

    EXPECT_EQ(m.var_nb_max_niveaux.valeur(), cas.texte) << "l'entrée garde le texte tapé";
    if (cas.erreur.empty()) {
        EXPECT_TRUE(banc.dialogues.appels.empty());
        EXPECT_EQ(m.copie().nb_niveaux_max_effectif, 4);
        for (const char* nom : {"Alice", "Bruno", "Chloé"}) EXPECT_EQ(banc.ligne(nom).nb_niveaux_max.valeur(), "4");
        EXPECT_EQ(m.statut(), "Alice: ✅ 16.5/19.0h") << "le résumé remplace aussitôt le message";
        EXPECT_EQ(jeu().nb_niveaux_max_effectif, 3) << "le jeu de données n'est pas touché";
    } else {
        // Must hold before dernier() is read.
        ASSERT_EQ(banc.dialogues.appels.size(), 1u);
        EXPECT_EQ(banc.dialogues.dernier().genre, "erreur");
        EXPECT_EQ(banc.dialogues.dernier().titre, "Erreur");
        EXPECT_EQ(banc.dialogues.dernier().texte, cas.erreur);
        EXPECT_EQ(m.copie().nb_niveaux_max_effectif, 3);
        EXPECT_EQ(banc.ligne("Bruno").nb_niveaux_max.valeur(), "2");
        EXPECT_EQ(banc.ligne("Alice").nb_niveaux_max.valeur(), "3");
        EXPECT_EQ(m.statut(), statut_avant);
    }
}

// The text has to be a whole number once outer spaces are dropped, so "2,0" is refused like
// "deux". "0" and "-2" do parse and fail on the lower bound, hence the other message. 4 is
// accepted although the department has only three levels.
INSTANTIATE_TEST_SUITE_P(Cas, Appliquer,
                         ::testing::Values(CasAppliquer{"quatre", " 4 ", ""},
                                           CasAppliquer{"zero", "0", "Le nombre max de niveaux doit être >= 1"},
                                           CasAppliquer{"negatif", "-2", "Le nombre max de niveaux doit être >= 1"},
                                           CasAppliquer{"decimal", "2.5", "Veuillez entrer un nombre valide"},
                                           CasAppliquer{"deux_virgule_zero", "2,0", "Veuillez entrer un nombre valide"},
                                           CasAppliquer{"vide", "", "Veuillez entrer un nombre valide"},
                                           CasAppliquer{"lettres", "deux", "Veuillez entrer un nombre valide"}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Which cells are marked: what reads as its kind is not, nor an empty cell;
// a refused cell takes the status line before a replaced one.
TEST(MarquesDeSaisie, CellulesMarqueesEtLigneDEtat) {
    struct Cas {
        const char* nom;
        // A pointer to member lets each row name the field it writes; it is applied to Alice's row
        // with .* below.
        Champ SaisieEnseignant::*champ;
        std::string texte;
        std::string statut;  // empty: not marked
    };
    // Decimal fields accept a comma and outer spaces, so " -0,5 " is read as a number and refused
    // for its sign, while "inf" is refused as not being a number. A block that already carries the
    // assistance mark is not marked again. A cap of 5 lies outside 2 to 3 and only draws a
    // warning, which names the global maximum used in its place.
    const Cas cas[] = {
        {"HP_virgule", &SaisieEnseignant::hp, "18,5", ""},
        {"HP_vide", &SaisieEnseignant::hp, "", ""},
        {"HP_lettres", &SaisieEnseignant::hp, "abc", "❌ Alice, HP : « abc » n'est pas un nombre"},
        {"HSA_negatif", &SaisieEnseignant::hsa, " -0,5 ", "❌ Alice, HSA : le nombre doit être positif ou nul"},
        {"bloc_infini", &SaisieEnseignant::bloc1, "inf", "❌ Alice, 1er bloc : « inf » n'est pas un nombre"},
        {"bloc_marque_par_l_assistance", &SaisieEnseignant::bloc2, "7.0 ⚠️", ""},
        {"cap_dans_les_bornes", &SaisieEnseignant::nb_niveaux_max, "2", ""},
        {"cap_au_dela", &SaisieEnseignant::nb_niveaux_max, "5",
         "⚠️ Alice, Nb niveaux max : 5 n'est pas entre 2 et 3 : le maximum global (3) sera utilisé pour cet "
         "enseignant"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A new bench for each row keeps the marks of one case out of the next.
        BancContraintes banc;
        banc.demarrer(test::departement());
        ModeleContraintes& m = banc.ouvrir();
        (banc.ligne("Alice").*c.champ).ecrire(c.texte);
        if (c.statut.empty()) {
            EXPECT_TRUE(m.marques().empty()) << m.statut();
            continue;
        }
        ASSERT_EQ(m.marques().size(), 1u);
        // Compares addresses: marque must return the entry held in marques(), not an equal one.
        EXPECT_EQ(m.marque(banc.ligne("Alice").*c.champ), &m.marques().front());
        EXPECT_EQ(m.statut(), c.statut);
    }

    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    // Two marks at once: Alice's cap of 1 is a warning, and Chloé's "2.0" is an error because
    // level maxima must be whole. The error is shown although Alice comes first, and correcting it
    // brings the warning back.
    banc.ligne("Alice").nb_niveaux_max.ecrire("1");
    banc.case_niveau("Chloé", "4e").max.ecrire("2.0");
    EXPECT_EQ(m.statut(), "❌ Chloé, max 4e : « 2.0 » n'est pas un nombre entier");
    banc.case_niveau("Chloé", "4e").max.ecrire("2");
    // rfind with position 0 can match only at the start, so this tests the prefix of the message.
    EXPECT_EQ(m.statut().rfind("⚠️ Alice, Nb niveaux max : 1 n'est pas entre 2 et 3", 0), 0u) << m.statut();
}

}  // namespace
}  // namespace orvanel
