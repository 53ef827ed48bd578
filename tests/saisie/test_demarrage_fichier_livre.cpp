// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences_defaut.json shipped beside the program: a realistic
// department that a newcomer can search straight away.

#include <gtest/gtest.h>

#include "dialogues_scriptes.h"
#include "jeu_temporaire.h"
#include "preferences/fichier_preferences.h"
#include "saisie/demarrage.h"
#include "saisie/modele_contraintes.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

const fs::path DOSSIER_DONNEES = fs::path(ORVANEL_TESTS_DIR) / ".." / ".." / "data";

class FichierLivre : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped file lies in the application directory: it is the first candidate.
        charger_preferences_defaut(modele, {DOSSIER_DONNEES, vide.chemin(), vide.chemin()});
        ASSERT_EQ(modele.statut, "✅ Préférences chargées : preferences_defaut.json");
        preferences = lire_preferences(DOSSIER_DONNEES / NOM_PREFERENCES_LIVREES);
    }
    test::JeuPropre propre;
    test::DossierTemporaire vide;
    ModelePrincipal modele;
    Preferences preferences;
};

TEST_F(FichierLivre, ExactementCommeLeProgrammeLEcrit) {
    EXPECT_EQ(texte_preferences(preferences), test::lire_fichier(DOSSIER_DONNEES / NOM_PREFERENCES_LIVREES));
}

TEST_F(FichierLivre, UnDepartementCredible) {
    EXPECT_EQ(preferences["niveaux"], preferences_par_defaut()["niveaux"]);
    EXPECT_EQ(modele.titre(), "Orvanel");
    const JeuDeDonnees& d = jeu();
    ASSERT_GE(d.enseignants.size(), 6u);
    ASSERT_LE(d.enseignants.size(), 8u);
    ASSERT_EQ(d.enseignants_data.size(), d.enseignants.size());

    double hp = 0.0, hsa = 0.0, heures_niveaux = 0.0;
    int au_service_de_18 = 0, avec_hsa = 0, avec_blocs = 0, souhaits = 0, maxima = 0;
    for (const auto& e : d.enseignants_data) {
        hp += e->horaire.hp;
        hsa += e->horaire.hsa;
        au_service_de_18 += heures_egales(e->horaire.hp, 18.0);
        avec_hsa += !heures_au_plus(e->horaire.hsa, 0.0);
        avec_blocs += e->contrainte_repartition.has_value();
        const Preferences& entree = preferences["enseignants"][e->nom];
        souhaits += !entree["niveau_souhait"].get<std::string>().empty();
        for (const auto& [niveau, saisie] : entree["niveaux"].items())
            maxima += !saisie["max"].get<std::string>().empty();
    }
    for (const std::string& n : d.niveaux)
        heures_niveaux += d.horaire_volume.at(n) * static_cast<double>(d.effectifs.at(n));
    EXPECT_GE(au_service_de_18, 6);
    EXPECT_GE(avec_hsa, 3);
    EXPECT_EQ(avec_blocs, 1);
    EXPECT_EQ(souhaits, 1);
    EXPECT_GE(maxima, 2);
    // The search launch refuses a department whose hours do not fit.
    EXPECT_TRUE(heures_au_plus(hp, heures_niveaux) && heures_au_plus(heures_niveaux, hp + hsa))
        << hp << " <= " << heures_niveaux << " <= " << hp + hsa;
}

// The newcomer's road: open the constraint window on the loaded file and
// launch the search as it is.
TEST_F(FichierLivre, LaRechercheTrouveDeQuoiParcourir) {
    test::DialoguesScriptes dialogues;
    ModeleContraintes saisie(modele, dialogues);
    saisie.lancer_recherche();
    ASSERT_EQ(dialogues.dernier().titre, "Recherche terminée") << dialogues.dernier().texte;
    const mpz_class& n = modele.solutions.taille();
    RecordProperty("solutions", n.get_str());
    EXPECT_GE(n, 10);
    EXPECT_LE(n, 10000);
}

}  // namespace
}  // namespace orvanel
