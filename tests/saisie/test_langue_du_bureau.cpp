// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's language must not change a byte of what the program reads or
// writes. The windows' QApplication sets the C library's locale from the
// desktop, so each run here sets the whole process locale (LC_ALL) as a
// French, German or American desktop would, and goes the user's road on the
// shipped department: start-up, save, reopen, search, reports, copy,
// overview, and the texts of the labelled answer.

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>

#include "dialogues_scriptes.h"
#include "export/export.h"
#include "export/presse_papiers.h"
#include "export/synthese.h"
#include "jeu_temporaire.h"
#include "moteur/controle.h"
#include "moteur/secours.h"
#include "preferences/fichier_preferences.h"
#include "saisie/demarrage.h"
#include "saisie/modele_contraintes.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

const fs::path DOSSIER_DONNEES = fs::path(ORVANEL_TESTS_DIR) / ".." / ".." / "data";
const DateHeure DATE{2026, 9, 1, 8, 30, 0};

struct Traces {
    std::string statut_demarrage;
    std::string titre;
    std::string sauvegarde;
    std::string statut_reouverture;
    std::string nombre;
    std::string rapport_texte;
    std::string rapport_csv;
    std::string presse_papiers;
    std::string synthese;
    std::string textes_du_secours;
};

// Sets the process locale for the time of one run, as QApplication does.
class LocaleDuProcessus {
public:
    explicit LocaleDuProcessus(const char* nom) : ok_(std::setlocale(LC_ALL, nom) != nullptr) {}
    ~LocaleDuProcessus() { std::setlocale(LC_ALL, "C"); }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

Traces parcourir() {
    test::JeuPropre propre;
    test::DossierTemporaire dossier;
    Traces t;

    ModelePrincipal principal;
    charger_preferences_defaut(principal, {DOSSIER_DONNEES, dossier.chemin(), dossier.chemin()});
    t.statut_demarrage = principal.statut;
    t.titre = principal.titre();

    test::DialoguesScriptes dialogues;
    const fs::path copie = dossier.chemin() / "preferences.json";
    {
        ModeleContraintes contraintes(principal, dialogues);
        contraintes.vars.trouver(principal.enseignants_liste.front())->hsa.ecrire("1,5");
        dialogues.reponses_fichier.push_back(copie);
        contraintes.sauvegarder_sous();
    }
    t.sauvegarde = test::lire_fichier(copie);

    // The saved file is the one the next start-up loads, and the search runs on it.
    ModelePrincipal reouvert;
    const fs::path absent = dossier.chemin() / "absent";
    charger_preferences_defaut(reouvert, {absent, absent, dossier.chemin()});
    t.statut_reouverture = reouvert.statut;
    {
        ModeleContraintes contraintes(reouvert, dialogues);
        std::optional<LancementRecherche> lancement = contraintes.preparer_recherche();
        if (!lancement) return t;
        IssueRecherche issue = executer_recherche(lancement->requete);
        contraintes.terminer_recherche(std::move(*lancement), std::move(issue));
    }
    const ListeSolutions& s = reouvert.solutions;
    t.nombre = texte_nombre_solutions(s);
    std::ostringstream texte, csv;
    ecrire_rapport_texte(texte, s, reouvert.contraintes_utilisateur, reouvert.etablissement, reouvert.matiere, DATE);
    ecrire_rapport_csv(csv, s, reouvert.contraintes_utilisateur, reouvert.etablissement, reouvert.matiere, DATE);
    t.rapport_texte = texte.str();
    t.rapport_csv = csv.str();
    if (!s.vide())
        t.presse_papiers =
            texte_presse_papiers(s[0], jeu().enseignants, jeu().niveaux, reouvert.etablissement, reouvert.matiere);
    if (s.synthese_disponible()) t.synthese = texte_synthese(s.synthese());
    t.textes_du_secours = texte_estimation({19.5, 19.4, 19.6}) + " | " + texte_estimation({4.25, 4.2, 4.3}) + " | " +
                          taille_lisible((std::size_t{3} << 20) / 2) + " | " +
                          duree_lisible(std::chrono::milliseconds(2500));
    return t;
}

void comparer(const Traces& attendu, const Traces& lu, const std::string& locale) {
    EXPECT_EQ(lu.statut_demarrage, attendu.statut_demarrage) << locale;
    EXPECT_EQ(lu.titre, attendu.titre) << locale;
    EXPECT_EQ(lu.sauvegarde, attendu.sauvegarde) << locale;
    EXPECT_EQ(lu.statut_reouverture, attendu.statut_reouverture) << locale;
    EXPECT_EQ(lu.nombre, attendu.nombre) << locale;
    EXPECT_EQ(lu.rapport_texte, attendu.rapport_texte) << locale;
    EXPECT_EQ(lu.rapport_csv, attendu.rapport_csv) << locale;
    EXPECT_EQ(lu.presse_papiers, attendu.presse_papiers) << locale;
    EXPECT_EQ(lu.synthese, attendu.synthese) << locale;
    EXPECT_EQ(lu.textes_du_secours, attendu.textes_du_secours) << locale;
}

TEST(LangueDuBureau, LesMemesOctetsQuelleQueSoitLaLangue) {
    Traces reference;
    {
        LocaleDuProcessus c("C.UTF-8");
        ASSERT_TRUE(c.ok());
        reference = parcourir();
    }
    // The reference itself is the road of a user: the shipped file loads,
    // the saved one reopens with its decimals, the search finds solutions.
    ASSERT_EQ(reference.statut_demarrage, "✅ Préférences chargées : preferences_defaut.json");
    ASSERT_NE(reference.sauvegarde.find("\"hsa\": \"1,5\""), std::string::npos);
    ASSERT_NE(reference.sauvegarde.find(".5"), std::string::npos);
    ASSERT_EQ(reference.statut_reouverture, "✅ Préférences chargées : preferences.json");
    ASSERT_FALSE(reference.presse_papiers.empty());
    ASSERT_FALSE(reference.synthese.empty());
    EXPECT_EQ(reference.textes_du_secours,
              "environ 3,2 × 10^19 solutions (± 26 %) | environ 18 000 solutions (± 12 %) | 1,5 Mo | 2,5 s");

    for (const char* nom : {"fr_FR.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}) {
        LocaleDuProcessus locale(nom);
        ASSERT_TRUE(locale.ok()) << "la locale " << nom
                                 << " manque : scripts/installer_dependances.sh la génère (paquet locales)";
        comparer(reference, parcourir(), nom);
    }
}

// The parser hands a number's token with the locale's decimal point; its
// shape, not that point, tells a decimal from an integer too large to hold.
TEST(LangueDuBureau, DecimauxEtEntiersHorsLimitesSousUneLocaleFrancaise) {
    LocaleDuProcessus locale("fr_FR.UTF-8");
    ASSERT_TRUE(locale.ok()) << "la locale fr_FR.UTF-8 manque : scripts/installer_dependances.sh la génère";
    const Preferences p = analyser_preferences(R"({"a": 9.0, "b": -0.25, "c": 1e3, "d": 2.5E-1})");
    EXPECT_EQ(p["a"].get<double>(), 9.0);
    EXPECT_EQ(p["b"].get<double>(), -0.25);
    EXPECT_EQ(p["c"].get<double>(), 1000.0);
    EXPECT_EQ(p["d"].get<double>(), 0.25);
    EXPECT_EQ(texte_preferences(p), "{\n    \"a\": 9.0,\n    \"b\": -0.25,\n    \"c\": 1000.0,\n    \"d\": 0.25\n}");
    try {
        analyser_preferences(R"({"a": 99999999999999999999})");
        FAIL() << "entier hors limites accepté";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("nombre entier hors des limites (« 99999999999999999999 »)"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace orvanel
