// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/demarrage.h"

#include <gtest/gtest.h>

#include "jeu_temporaire.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

// These tests check which preferences file is loaded at start-up and what remains when none can
// be. A test writes files into temporary directories, runs the loading on a model, then reads the
// model, the shared data set returned by jeu() and the recorded status texts. Candidates are tried
// in a fixed order: one that fails adds an error status and passes the turn on, the first that
// loads ends the search, and built-in data serve when none does. The files must therefore be
// written before the loading is run.
const char* const NIVEAU_2NDE =
    R"({"niveaux": [{"nom": "2nde", "heures": 4.0, "groupes": 5, "max_par_enseignant": 3}]})";

// Three empty directories for the application, the working directory and
// the home directory, and a model that records every status text.
class Demarrage : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* nom : {"appli", "courant", "maison"}) fs::create_directory(racine / nom);
        // The recorder skips the idle text and a text equal to the one just before it, so the
        // sizes checked below count changes of message, not notifications. It must be installed
        // before the loading starts or the early errors would be missed.
        modele.sur_etat = [this] {
            if (modele.statut != "Prêt" && (statuts.empty() || statuts.back() != modele.statut))
                statuts.push_back(modele.statut);
        };
    }
    // The last opened file stays unset here; the test that needs one sets it on its own copy.
    DossiersDemarrage dossiers() const { return {racine / "appli", racine / "courant", racine / "maison"}; }
    void demarrer() { charger_preferences_defaut(modele, dossiers()); }

    test::JeuPropre propre;
    test::DossierTemporaire racine;
    ModelePrincipal modele;
    std::vector<std::string> statuts;
};

// Within a directory the shipped name comes before the user's. Equal directories keep their
// repeated entries, so the list has six places whatever the arguments.
TEST_F(Demarrage, SixCandidatsDansLOrdreSansDedoublonner) {
    const DossiersDemarrage d{"/opt/orvanel", "/opt/orvanel", "/home/u"};
    EXPECT_EQ(chemins_possibles(d),
              (std::vector<fs::path>{"/opt/orvanel/preferences_defaut.json", "/opt/orvanel/preferences.json",
                                     "/opt/orvanel/preferences_defaut.json", "/opt/orvanel/preferences.json",
                                     "/home/u/preferences_defaut.json", "/home/u/preferences.json"}));
}

// The files are added step by step, and each expectation depends on those already on disk. The
// order that emerges is the program's directory, then the user's, then the shared one, and the
// program's directory again when no file is found.
TEST_F(Demarrage, DossierDeLApplicationConstruitOuInstalle) {
    const fs::path bin = racine / "usr" / "bin", partage = racine / "usr" / "share" / "orvanel";
    fs::create_directories(bin);
    fs::create_directories(partage);
    const fs::path utilisateur = racine / "maison" / ".local" / "share" / "orvanel";
    fs::create_directories(utilisateur);
    EXPECT_EQ(dossier_application(bin, utilisateur), bin) << "no shipped file anywhere";
    EXPECT_FALSE(dossier_livre_installe(bin));
    test::ecrire_fichier(partage / NOM_PREFERENCES_LIVREES, "{}");
    EXPECT_EQ(dossier_application(bin, utilisateur), partage) << "installed layout, nothing of the user's";
    EXPECT_EQ(dossier_livre_installe(bin), partage);
    // Either name alone is enough to select the user's directory. The file is removed at the end
    // of the round so that the second name is tested without the first.
    for (const char* nom : {"preferences.json", NOM_PREFERENCES_LIVREES}) {
        test::ecrire_fichier(utilisateur / nom, "{}");
        EXPECT_EQ(dossier_application(bin, utilisateur), utilisateur) << "the user's own " << nom;
        fs::remove(utilisateur / nom);
    }
    test::ecrire_fichier(utilisateur / "preferences.json", "{}");
    test::ecrire_fichier(bin / NOM_PREFERENCES_LIVREES, "{}");
    EXPECT_EQ(dossier_application(bin, utilisateur), bin) << "a file beside the program comes first";
    // The shared file written earlier is still there, yet a shipped file beside the program makes
    // the result empty.
    EXPECT_FALSE(dossier_livre_installe(bin)) << "the build tree has nothing to protect";
}

// The file the user last opened or saved comes before the six places; one
// that no longer loads leaves them their turn.
TEST_F(Demarrage, LeDernierFichierDAbord) {
    test::ecrire_fichier(racine / "appli" / NOM_PREFERENCES_LIVREES, R"({"etablissement": "Livré"})");
    fs::create_directory(racine / "documents");
    test::ecrire_fichier(racine / "documents" / "maths.json", R"({"etablissement": "Le mien"})");
    DossiersDemarrage d = dossiers();
    d.dernier_fichier = racine / "documents" / "maths.json";
    charger_preferences_defaut(modele, d);
    EXPECT_EQ(modele.etablissement, "Le mien");
    EXPECT_EQ(modele.fichier_preferences, d.dernier_fichier);
    EXPECT_EQ(modele.statut, "✅ Préférences chargées : maths.json");

    // The empty string stands for a deleted file, the other for a malformed one. The deletion has
    // to come first, as the file exists at that point; the second round then creates it again.
    for (const char* contenu : {"", "{pas du JSON"}) {
        // A new model in each round keeps the name loaded earlier from passing for a fresh result.
        ModelePrincipal autre;
        if (*contenu != '\0')
            test::ecrire_fichier(*d.dernier_fichier, contenu);
        else
            fs::remove(*d.dernier_fichier);
        charger_preferences_defaut(autre, d);
        EXPECT_EQ(autre.etablissement, "Livré") << contenu;
        EXPECT_EQ(autre.statut, "✅ Préférences chargées : preferences_defaut.json") << contenu;
    }
}

TEST(FichiersRecents, LePlusRecentEnTeteSansDoublonEtPasPlusDeSix) {
    std::vector<fs::path> r;
    // Adding b again moves it: [c, b, a] becomes [b, c, a].
    for (const char* f : {"a", "b", "c", "b"}) r = avec_fichier_recent(r, f);
    EXPECT_EQ(r, (std::vector<fs::path>{"b", "c", "a"}));
    // After f the list is [f, e, d, b, c, a], which is six; g goes in front and a, the oldest,
    // drops out.
    for (const char* f : {"d", "e", "f", "g"}) r = avec_fichier_recent(r, f);
    EXPECT_EQ(r, (std::vector<fs::path>{"g", "f", "e", "d", "b", "c"}));
}

TEST_F(Demarrage, AucunFichierDonneLEnregistrementParDefaut) {
    demarrer();
    EXPECT_EQ(modele.statut, "⚠️ Aucun fichier de préférences - Données par défaut chargées");
    EXPECT_FALSE(modele.fichier_preferences);
    EXPECT_EQ(modele.titre(), "Orvanel");
    EXPECT_EQ(jeu().niveaux, (std::vector<std::string>{"6e", "5e", "4e", "3e"}));
    EXPECT_EQ(modele.niveaux_liste, jeu().niveaux);
    EXPECT_TRUE(jeu().enseignants.empty());
    // A single status shows that absent files are passed over silently, unlike files that exist
    // and fail.
    EXPECT_EQ(statuts,
              std::vector<std::string>{"⚠️ Aucun fichier de préférences - Données par défaut chargées"});
}

TEST_F(Demarrage, ChaqueCandidatALaPlaceDesSuivants) {
    const std::vector<fs::path> candidats = chemins_possibles(dossiers());
    // From the last candidate to the first, each new file comes before all the others.
    for (std::size_t k = candidats.size(); k-- > 0;) {
        SCOPED_TRACE(candidats[k]);
        // The number written is the candidate's rank: the first round writes "Candidat 6" and the
        // last "Candidat 1", with the five later files still on disk.
        test::ecrire_fichier(candidats[k], "{\"etablissement\": \"Candidat " + std::to_string(k + 1) + "\"}");
        ModelePrincipal m;
        charger_preferences_defaut(m, dossiers());
        EXPECT_EQ(m.fichier_preferences, candidats[k]);
        EXPECT_EQ(m.etablissement, "Candidat " + std::to_string(k + 1));
        EXPECT_EQ(m.statut, "✅ Préférences chargées : " + candidats[k].filename().string());
    }
}

TEST_F(Demarrage, CandidatInvalidePuisFichierDeLaMaison) {
    test::ecrire_fichier(racine / "appli" / "preferences_defaut.json", "{ pas du JSON");
    test::ecrire_fichier(racine / "maison" / "preferences.json", NIVEAU_2NDE);
    demarrer();
    EXPECT_EQ(modele.fichier_preferences, racine / "maison" / "preferences.json");
    EXPECT_EQ(modele.statut, "✅ Préférences chargées : preferences.json");
    EXPECT_EQ(jeu().niveaux, std::vector<std::string>{"2nde"});
    ASSERT_EQ(statuts.size(), 2u);
    // The column counts from 1: the brace is 1, the space 2 and the first letter of the bare name
    // 3.
    EXPECT_EQ(
        statuts[0],
        "⚠️ Erreur de chargement : JSON invalide, ligne 1, colonne 3 : nom de membre sans guillemets (« pas ») : "
        "écrivez-le entre guillemets doubles (\")");
}

// An empty object is a valid file, so it ends the search. It yields no levels at all, not the four
// built-in ones, and the level limit falls back to 3.
TEST_F(Demarrage, ObjetVideCharge) {
    test::ecrire_fichier(racine / "appli" / "preferences_defaut.json", "{}");
    test::ecrire_fichier(racine / "maison" / "preferences.json", NIVEAU_2NDE);
    demarrer();
    EXPECT_EQ(modele.fichier_preferences, racine / "appli" / "preferences_defaut.json");
    EXPECT_EQ(modele.statut, "✅ Préférences chargées : preferences_defaut.json");
    EXPECT_TRUE(jeu().niveaux.empty());
    EXPECT_TRUE(jeu().enseignants.empty());
    EXPECT_EQ(jeu().nb_niveaux_max_effectif, 3);
    EXPECT_EQ(modele.titre(), "Orvanel");
}

TEST_F(Demarrage, UnDossierDuNomDuFichierEchoueEtOnPasseAuSuivant) {
    // The directory occupies the fourth place under an expected name. It exists but cannot be read
    // as a file, so it must count as a failure and not as an absence.
    fs::create_directory(racine / "courant" / "preferences.json");
    test::ecrire_fichier(racine / "maison" / "preferences_defaut.json", NIVEAU_2NDE);
    demarrer();
    EXPECT_EQ(modele.fichier_preferences, racine / "maison" / "preferences_defaut.json");
    ASSERT_EQ(statuts.size(), 2u);
    EXPECT_TRUE(statuts[0].starts_with("⚠️ Erreur de chargement : ")) << statuts[0];
    EXPECT_NE(statuts[0].find("dossier"), std::string::npos) << statuts[0];
}

TEST_F(Demarrage, DesFichiersPartoutMaisAucunNeCharge) {
    const std::vector<fs::path> candidats = chemins_possibles(dossiers());
    // The six contents fail in different ways, among them a byte order mark, an array at the top
    // level, a level without its group count and a number in place of a text.
    test::ecrire_fichier(candidats[0], "\xEF\xBB\xBF{}");
    test::ecrire_fichier(candidats[1], "[1, 2]");
    test::ecrire_fichier(candidats[2], R"({"niveaux": [{"nom": "6e", "heures": 5.5}]})");
    test::ecrire_fichier(candidats[3], R"({"enseignants_liste": ["A"]})");
    test::ecrire_fichier(candidats[4], R"({"etablissement": 3})");
    test::ecrire_fichier(candidats[5], "\xFF\xFE{}");
    demarrer();
    EXPECT_EQ(modele.statut, "⚠️ Aucun fichier de préférences - Données par défaut chargées");
    EXPECT_FALSE(modele.fichier_preferences);
    EXPECT_EQ(jeu().niveaux.size(), 4u);
    // Six errors and the final fallback make 7. The count also needs neighbouring errors to
    // differ, since the recorder would merge equal ones.
    EXPECT_EQ(statuts.size(), 7u);
}

TEST_F(Demarrage, LeDossierCourantEstCeluiDeLApplication) {
    test::ecrire_fichier(racine / "appli" / "preferences_defaut.json", "{");
    // The broken file now stands in first and third place. Equal messages in a row are recorded
    // once, so one error and the fallback remain.
    charger_preferences_defaut(modele, {racine / "appli", racine / "appli", racine / "maison"});
    ASSERT_EQ(statuts.size(), 2u);
    EXPECT_TRUE(statuts[0].starts_with("⚠️ Erreur de chargement : ")) << statuts[0];
    EXPECT_FALSE(modele.fichier_preferences);
    EXPECT_EQ(modele.statut, "⚠️ Aucun fichier de préférences - Données par défaut chargées");
}

TEST_F(Demarrage, EtablissementSansMatiere) {
    test::ecrire_fichier(racine / "courant" / "preferences.json",
                         R"({"etablissement": "Collège des Tilleuls", "matiere": ""})");
    demarrer();
    // The empty subject leaves no separator or gap in the title.
    EXPECT_EQ(modele.titre(), "Collège des Tilleuls - v2.1");
}

TEST_F(Demarrage, UnEchecPartielNeLaissePasDeTrace) {
    // A refused candidate must not leave its levels behind for the next one.
    test::ecrire_fichier(racine / "appli" / "preferences_defaut.json",
                         R"({"niveaux": [{"nom": "2nde", "heures": 4.0, "groupes": 5, "max_par_enseignant": 3}],
                             "enseignants_liste": ["A"]})");
    // This file names no level, so any level found afterwards could only come from the refused
    // candidate. Its global limit of 2 also replaces the usual 3.
    test::ecrire_fichier(racine / "maison" / "preferences.json", R"({"nb_niveaux_max_global": 2})");
    demarrer();
    EXPECT_TRUE(jeu().niveaux.empty());
    EXPECT_EQ(jeu().nb_niveaux_max_effectif, 2);
}

}  // namespace
}  // namespace orvanel
