// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The « ✨ Vœux et critères… » dialog's decisions, and its edits in the
// constraint window's working copy: the unsaved marker, the save, and a
// department without criteria saved as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banc_contraintes.h"
#include "preferences/fichier_preferences.h"
#include "saisie/modele_voeux.h"

namespace orvanel {
namespace {

ModeleVoeux trois_sur_deux(Criteres c = {}) { return ModeleVoeux({"A", "B", "C"}, {"6e", "5e"}, std::move(c)); }

TEST(ModeleVoeux, UnClicFaitLeTourDesTroisVoeux) {
    ModeleVoeux m = trois_sur_deux();
    const std::vector<std::pair<Voeu, std::string>> tour{
        {Voeu::souhaite, "✔"}, {Voeu::a_eviter, "✗"}, {Voeu::neutre, "·"}, {Voeu::souhaite, "✔"}};
    EXPECT_EQ(m.voeu(1, 0), Voeu::neutre);
    for (const auto& [voeu, symbole] : tour) {
        m.basculer(1, 0);
        EXPECT_EQ(m.voeu(1, 0), voeu);
        EXPECT_EQ(symbole_voeu(m.voeu(1, 0)), symbole);
    }
    EXPECT_EQ(m.criteres().voeu("B", "6e"), Voeu::souhaite);
    EXPECT_EQ(m.voeu(0, 0), Voeu::neutre) << "les autres cases restent";
    EXPECT_EQ(m.voeu(1, 1), Voeu::neutre);

    // Out of range: ignored, neutral.
    m.basculer(3, 0);
    m.definir_voeu(0, 2, Voeu::souhaite);
    EXPECT_EQ(m.voeu(3, 0), Voeu::neutre);
    EXPECT_EQ(m.criteres().voeux.size(), 1u);

    // Back to neutral: no entry left, so nothing for the file.
    m.basculer(1, 0);
    m.basculer(1, 0);
    EXPECT_EQ(m.voeu(1, 0), Voeu::neutre);
    EXPECT_TRUE(m.criteres().voeux.empty());
    EXPECT_FALSE(m.modifie());
}

TEST(ModeleVoeux, LigneEtColonneSuiventLeurPremiereCase) {
    ModeleVoeux m = trois_sur_deux();
    m.definir_voeu(0, 1, Voeu::a_eviter);
    m.basculer_ligne(0);  // first cell neutral: the whole row wished
    EXPECT_EQ(m.voeu(0, 0), Voeu::souhaite);
    EXPECT_EQ(m.voeu(0, 1), Voeu::souhaite);
    m.basculer_colonne(1);  // first cell wished: the whole column avoided
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(m.voeu(i, 1), Voeu::a_eviter) << i;
    EXPECT_EQ(m.voeu(1, 0), Voeu::neutre);
}

TEST(ModeleVoeux, PoidsBornesEtResume) {
    ModeleVoeux m = trois_sur_deux();
    EXPECT_EQ(m.resume(), "Aucun vœu exprimé · critères : aucun");
    struct Cas {
        Critere critere;
        int donne, garde;
    };
    for (const Cas& c : {Cas{Critere::voeux, 2, 2}, Cas{Critere::hsa, 9, POIDS_MAX}, Cas{Critere::niveaux, -1, 0},
                         Cas{Critere::continuite, 5, 5}}) {
        m.definir_poids(c.critere, c.donne);
        EXPECT_EQ(m.poids(c.critere), c.garde) << nom_critere(c.critere);
    }
    EXPECT_EQ(m.criteres().poids, (PoidsCriteres{2, 5, 0, 5}));
    m.definir_voeu(0, 0, Voeu::souhaite);
    EXPECT_EQ(m.resume(),
              "1 vœu exprimé (1 souhaité, 0 à éviter) · critères : Vœux 2, HSA équilibrées 5, Continuité 5");
    m.definir_voeu(1, 0, Voeu::souhaite);
    m.definir_voeu(2, 1, Voeu::a_eviter);
    m.definir_moins_bien_servi_d_abord(true);
    EXPECT_TRUE(m.criteres().moins_bien_servi_d_abord);
    EXPECT_EQ(m.resume(),
              "3 vœux exprimés (2 souhaités, 1 à éviter) · critères : Vœux 2, HSA équilibrées 5, Continuité 5 · le "
              "moins bien servi d'abord");
    EXPECT_TRUE(m.modifie());
}

// Wishes of a teacher or level the table does not show, and the retained
// allocation, go through the dialog untouched.
TEST(ModeleVoeux, GardeCeQueLeTableauNeMontrePas) {
    Criteres c;
    c.definir_voeu("Z", "6e", Voeu::souhaite);
    c.definir_voeu("A", "2nde", Voeu::a_eviter);
    c.retenue = RepartitionRetenue{{"A", {{"6e", 1}}}};
    c.poids.voeux = 3;
    ModeleVoeux m = trois_sur_deux(c);
    EXPECT_EQ(m.poids(Critere::voeux), 3);
    m.basculer(0, 0);
    Criteres attendu = c;
    attendu.definir_voeu("A", "6e", Voeu::souhaite);
    EXPECT_EQ(m.criteres(), attendu);
}

// The dialog's criteria in the working copy: the window is marked as
// modified, the save writes them and reading the file back gives them.
TEST(VoeuxDansLaSaisie, MarqueLaFenetreEtPartAvecLaSauvegarde) {
    test::BancContraintes banc;
    banc.demarrer(test::departement(), "prefs.json");
    ModeleContraintes& m = banc.ouvrir();
    ASSERT_TRUE(m.copie().criteres.vides());
    ASSERT_TRUE(m.sauvegarder_preferences());
    const std::string avant = test::lire_fichier(banc.dossier / "prefs.json");

    // An unchanged dialog changes nothing.
    m.definir_criteres(m.copie().criteres);
    EXPECT_FALSE(m.modifie());

    ModeleVoeux v(m.copie().enseignants_liste, m.copie().niveaux_liste(), m.copie().criteres);
    v.basculer(0, 0);
    v.basculer(1, 2);
    v.basculer(1, 2);
    v.definir_poids(Critere::voeux, 2);
    v.definir_poids(Critere::niveaux, 1);
    m.definir_criteres(v.criteres());
    EXPECT_TRUE(m.modifie());
    EXPECT_EQ(m.titre(), "Saisie des contraintes *");

    ASSERT_TRUE(m.sauvegarder_preferences());
    EXPECT_FALSE(m.modifie());
    const Preferences relu = lire_preferences(banc.dossier / "prefs.json");
    const std::string& a = m.copie().enseignants_liste[0];
    const std::string& b = m.copie().enseignants_liste[1];
    const std::vector<std::string> niveaux = m.copie().niveaux_liste();
    EXPECT_EQ(relu[CLE_VOEUX], (Preferences{{a, {{niveaux[0], "souhaité"}}}, {b, {{niveaux[2], "à éviter"}}}}));
    EXPECT_EQ(lire_criteres(relu), v.criteres());

    // Everything back to neutral and 0: the file is the one before, byte for byte.
    ModeleVoeux retour(m.copie().enseignants_liste, niveaux, m.copie().criteres);
    retour.basculer(0, 0);
    retour.basculer(0, 0);
    retour.definir_voeu(1, 2, Voeu::neutre);
    retour.definir_poids(Critere::voeux, 0);
    retour.definir_poids(Critere::niveaux, 0);
    m.definir_criteres(retour.criteres());
    EXPECT_TRUE(m.modifie());
    ASSERT_TRUE(m.sauvegarder_preferences());
    EXPECT_EQ(test::lire_fichier(banc.dossier / "prefs.json"), avant);
}

}  // namespace
}  // namespace orvanel
