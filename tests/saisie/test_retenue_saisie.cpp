// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// An allocation retained in the results while constraint windows hold older
// copies of the criteria: their saves, their wishes dialog and their close
// keep it, and the "modified" mark says whether the file holds it already.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "banc_contraintes.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_resultats.h"
#include "saisie/modele_voeux.h"

namespace orvanel {
namespace {

struct CasRetenue {
    const char* nom;
    bool avec_fichier;     // the department has a file, which « Retenir » writes; else for the session
    bool seconde_fenetre;  // the save comes from a window opened beside the one that launched the search
    bool voeux_ensuite;    // a wishes dialog opened before the retain is validated after it
};

void PrintTo(const CasRetenue& cas, std::ostream* os) { *os << cas.nom; }

class RetenueEtSaisie : public ::testing::TestWithParam<CasRetenue> {};

TEST_P(RetenueEtSaisie, LaSauvegardeGardeLaRepartitionRetenue) {
    const CasRetenue& cas = GetParam();
    test::BancContraintes banc;
    // An older retained allocation, which no solution is: the race would write it back.
    Preferences p = test::departement();
    p[CLE_CRITERES] = {{"voeux", 1}, {"hsa", 0}, {"niveaux", 0}, {"continuite", 1}};
    p[CLE_RETENUE] = {{"Alice", {{"6e", 4}}}, {"Bruno", {{"5e", 4}}}, {"Chloé", {{"4e", 4}}}};
    banc.demarrer(p, cas.avec_fichier ? "prefs.json" : "");
    const RepartitionRetenue ancienne = *jeu().criteres.retenue;

    ModeleContraintes& lanceur = banc.ouvrir();
    auto seconde = std::make_unique<ModeleContraintes>(banc.principal, banc.dialogues);
    ModeleContraintes& m = cas.seconde_fenetre ? *seconde : lanceur;
    ModeleContraintes& autre = cas.seconde_fenetre ? lanceur : *seconde;
    ModeleVoeux voeux(m.copie().enseignants_liste, m.copie().niveaux_liste(), m.copie().criteres);
    voeux.definir_poids(Critere::niveaux, 2);
    lanceur.lancer_recherche();
    ASSERT_FALSE(banc.principal.solutions.vide());
    ASSERT_FALSE(m.modifie());

    // The results window as the main window opens it.
    ModeleResultats resultats(banc.principal.solutions, banc.principal.contraintes_utilisateur,
                              banc.principal.niveaux_souhaites, banc.principal.nb_niveaux_max_utilisateur);
    resultats.sur_retenue = [&](const RepartitionRetenue& r, bool dans_fichier) {
        banc.principal.annoncer_retenue(r, dans_fichier);
    };
    resultats.aller_suivant();
    banc.dialogues.reponses_question.push_back(true);  // replaces the older one
    ASSERT_TRUE(resultats.retenir(banc.principal.fichier_preferences, banc.dialogues));
    const RepartitionRetenue retenue = resultats.repartition_affichee();
    ASSERT_NE(retenue, ancienne);
    EXPECT_EQ(m.copie().criteres.retenue, retenue);
    EXPECT_EQ(autre.copie().criteres.retenue, retenue);
    // In the file already, it is no unsaved work; for the session it is, so that a save keeps it.
    EXPECT_EQ(m.modifie(), !cas.avec_fichier);
    EXPECT_EQ(m.titre(), cas.avec_fichier ? "Saisie des contraintes" : "Saisie des contraintes *");

    if (cas.voeux_ensuite) m.definir_criteres(voeux.criteres());
    const std::filesystem::path fichier = banc.dossier / (cas.avec_fichier ? "prefs.json" : "nouveau.json");
    if (!cas.avec_fichier) banc.dialogues.reponses_fichier.push_back(fichier);
    ASSERT_TRUE(m.sauvegarder_preferences());
    EXPECT_FALSE(m.modifie());
    const Criteres relus = lire_criteres(lire_preferences(fichier));
    EXPECT_EQ(relus.retenue, retenue);
    EXPECT_EQ(relus.poids.niveaux, cas.voeux_ensuite ? 2 : 0) << "les poids du dialogue partent avec";
    EXPECT_EQ(jeu().criteres.retenue, retenue);

    // The other window closes without a save: the dataset keeps it too.
    if (autre.modifie()) banc.dialogues.reponses_enregistrement.push_back(ReponseEnregistrement::ne_pas_enregistrer);
    autre.fermer_fenetre();
    EXPECT_EQ(jeu().criteres.retenue, retenue);
    EXPECT_EQ(lire_criteres(lire_preferences(fichier)).retenue, retenue);
}

INSTANTIATE_TEST_SUITE_P(Cas, RetenueEtSaisie,
                         ::testing::Values(CasRetenue{"fenetre_qui_a_lance", true, false, false},
                                           CasRetenue{"seconde_fenetre", true, true, false},
                                           CasRetenue{"seconde_fenetre_voeux_valides_ensuite", true, true, true},
                                           CasRetenue{"fenetre_qui_a_lance_voeux_valides_ensuite", true, false, true},
                                           CasRetenue{"sans_fichier_pour_la_session", false, true, false}),
                         [](const ::testing::TestParamInfo<CasRetenue>& info) { return std::string(info.param.nom); });

// A window on another department's file does not take an allocation
// retained for this one.
TEST(RetenueEtSaisie, UneFenetreSurUnAutreFichierNeLaPrendPas) {
    test::BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    banc.principal.fichier_preferences = banc.dossier / "autre.json";
    banc.principal.annoncer_retenue(RepartitionRetenue{{"Alice", {{"6e", 1}}}}, true);
    EXPECT_FALSE(m.copie().criteres.retenue);
    EXPECT_FALSE(m.modifie());
    banc.principal.fichier_preferences = banc.dossier / "prefs.json";
    banc.principal.annoncer_retenue(RepartitionRetenue{{"Alice", {{"6e", 1}}}}, true);
    EXPECT_EQ(m.copie().criteres.retenue, (RepartitionRetenue{{"Alice", {{"6e", 1}}}}));
}

}  // namespace
}  // namespace orvanel
