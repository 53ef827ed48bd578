// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The weighting form, the weighted totals and per-teacher status, and the
// saved members.

#include <gtest/gtest.h>

#include <string>

#include "banc_contraintes.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

using test::BancContraintes;
using Tentative = test::DialoguesScriptes::Tentative;

// Drives the weighting of levels through scripted form answers and checks its three effects: the
// department's total, the line of each teacher and the preferences file. A test queues its answers
// in the dialogs first, then calls ponderer_niveau, which consumes them; the new coefficients land
// in the working copy, from which the texts and the summaries are computed. A coefficient and its
// cap belong to one level, whereas the REP+ coefficient applies to the whole department. The bench
// owns the model, the grid and the dialogs, so every test starts from its own.
struct CasPonderation {
    const char* nom;
    Tentative tentative;  // level, coefficient, cap, REP+
    std::string total;
    bool compatible;
};

// GoogleTest finds this overload through the namespace of the type; without it a failing case
// would be printed as raw bytes.
void PrintTo(const CasPonderation& cas, std::ostream* os) { *os << cas.nom; }

class FormulairePonderation : public ::testing::TestWithParam<CasPonderation> {};

// Levels 4 × 5.5 + 4 × 4.0 + 4 × 4.0 = 54 h taught; HP 19 + 19 + 16 = 54.
TEST_P(FormulairePonderation, TotauxPonderes) {
    const CasPonderation& cas = GetParam();
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.dialogues.reponses_formulaire = {cas.tentative};
    m.ponderer_niveau();
    EXPECT_EQ(banc.dialogues.dernier().texte, "Pondération enregistrée");
    EXPECT_EQ(m.texte_total_heures(), cas.total);
    EXPECT_EQ(m.compatible_globale(), cas.compatible);
}

// In "sts" the four 4e groups go from 16 to 4 × 4.0 × 1.25 = 20 h, hence 58. In "rep_plus" the
// form stands on 4e, yet all 54 h are multiplied: 59.4. The capped case stays compatible because
// the lower end of its range, 54.0, still fits the maximum. The comma in "1,1" is accepted as a
// decimal separator.
INSTANTIATE_TEST_SUITE_P(
    Cas, FormulairePonderation,
    ::testing::Values(
        // A capped 4e group counts 4.0 to 4.4 h, as the teachers share the level.
        CasPonderation{"plafonnee",
                       {"4e", "1,1", "oui", std::nullopt},
                       "✅ Total heures : 54.0h (54.0 à 55.6h pondérées) (HP: 54.0h, max: 54.0h)",
                       true},
        CasPonderation{"sts",
                       {"4e", "1.25", std::nullopt, std::nullopt},
                       "❌ Total heures : 54.0h (58.0h pondérées) (HP: 54.0h, max: 54.0h) → Dépassement de 4.0h",
                       false},
        CasPonderation{"rep_plus",
                       {"4e", std::nullopt, std::nullopt, "1.1"},
                       "❌ Total heures : 54.0h (59.4h pondérées) (HP: 54.0h, max: 54.0h) → Dépassement de 5.4h",
                       false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(Ponderation, FormulaireChargeLeNiveauChoisiEtRefuseUnCoefficientNul) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.dialogues.reponses_formulaire = {Tentative{"5e", "1.1", "oui", ""}};
    m.ponderer_niveau();
    banc.dialogues.reponses_formulaire = {Tentative{"6e", "0", std::nullopt, std::nullopt}, Tentative{}};
    // Taken after the first form and before the second, so the comparison below covers the refused
    // 0 alone and the 5e weighting has to survive it.
    const CopieDeTravail avant = m.copie();
    m.ponderer_niveau();

    EXPECT_EQ(banc.dialogues.de_genre("formulaire").at(0).texte, "6e||non|");
    EXPECT_EQ(banc.dialogues.de_genre("validation").at(0).texte, "5e|1.1|oui|");
    EXPECT_EQ(banc.dialogues.de_genre("erreur").at(0).texte, "Le coefficient doit être > 0");
    EXPECT_EQ(m.copie(), avant);
    const Niveau& n = *m.copie().niveau("5e");
    EXPECT_EQ(n.ponderation(), (PonderationNiveau{Nombre::decimal(1.1), true}));
    EXPECT_EQ(n.objet().value("salle", ""), "B12") << "les autres membres restent";
    EXPECT_NE(m.texte_niveaux().find("5e (4.0h × 1.1, 10 h max, 4 groupes)"), std::string::npos) << m.texte_niveaux();
}

TEST(Ponderation, StatutParEnseignantPondere) {
    BancContraintes banc;
    banc.demarrer(test::departement());
    ModeleContraintes& m = banc.ouvrir();
    banc.case_niveau("Chloé", "4e").max.ecrire("4");
    const std::string brut = resume_compatibilite(m.copie(), m.vars);
    EXPECT_NE(brut.find("Chloé: ✅ 16.0/16.0h"), std::string::npos) << brut;
    // Without the cap each group counts in full: 4 × 4.0 × 1.1 = 17.6 h against Chloé's 16.
    banc.dialogues.reponses_formulaire = {Tentative{"4e", "1.1", "non", std::nullopt}};
    m.ponderer_niveau();
    const std::string pondere = resume_compatibilite(m.copie(), m.vars);
    EXPECT_NE(pondere.find("Chloé: ❌ 17.6/16.0h (Dépassement de 1.6h)"), std::string::npos) << pondere;
}

TEST(Ponderation, EnregistreeDansLeFichierPuisRetireeOctetPourOctet) {
    BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    // REP+ alone brings the 54 h to 59.4, so the department needs more room: 22 h each for Alice
    // and Bruno and 16 for Chloé make 60.
    banc.saisir("Alice", "18", "4");
    banc.saisir("Bruno", "18", "4");
    ASSERT_TRUE(m.sauvegarder_preferences());
    const std::string sans = test::lire_fichier(banc.dossier / "prefs.json");

    banc.dialogues.reponses_formulaire = {Tentative{"4e", "1.1", "oui", "1.1"}};
    m.ponderer_niveau();
    ASSERT_TRUE(m.compatible_globale()) << m.texte_total_heures();
    ASSERT_TRUE(m.sauvegarder_preferences());
    const Preferences avec = lire_preferences(banc.dossier / "prefs.json");
    EXPECT_EQ(avec["niveaux"][2]["ponderation"].dump(), R"({"coefficient":1.1,"plafonnee":true})");
    EXPECT_EQ(avec["coefficient_rep_plus"].dump(), "1.1");

    // Empty texts withdraw both coefficients. The file must then lose the members themselves,
    // since a neutral value left behind would break the byte comparison.
    banc.dialogues.reponses_formulaire = {Tentative{"4e", "", std::nullopt, ""}};
    m.ponderer_niveau();
    ASSERT_TRUE(m.sauvegarder_preferences());
    EXPECT_EQ(test::lire_fichier(banc.dossier / "prefs.json"), sans);
}

}  // namespace
}  // namespace orvanel
