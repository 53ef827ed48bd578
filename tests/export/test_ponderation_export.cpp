// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The weighted service in the copy text, the reports and the overview, and
// the overtime no solution avoids.

#include <gtest/gtest.h>

#include <sstream>

#include "export/export.h"
#include "export/presse_papiers.h"
#include "export/synthese.h"
#include "jeu_temporaire.h"
#include "moteur/recherche.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {
namespace {

const DateHeure DATE{2026, 3, 5, 4, 7, 9};

// A capped 1re (× 1.1 on the first 10 h) and a 2nde shared by two teachers
// of HP 18, HSA 2: one takes 4 groups of 1re and 3 of 2nde (17.5 h taught,
// 18.5 h weighted), the other 8 of 2nde (20 h). Two solutions.
ListeSolutions lycee(double hsa_basile = 2.0) {
    charger_donnees(Preferences::parse(R"({
        "niveaux": [
            {"nom": "1re", "heures": 2.5, "groupes": 4, "max_par_enseignant": 4,
             "ponderation": {"coefficient": 1.1, "plafonnee": true}},
            {"nom": "2nde", "heures": 2.5, "groupes": 11, "max_par_enseignant": 11}
        ],
        "enseignants_liste": ["Anne", "Basile"],
        "enseignants": {"Anne": {"hp": 18, "hsa": 2}, "Basile": {"hp": 18, "hsa": 2}}
    })"));
    jeu().enseignant("Basile")->horaire.hsa = hsa_basile;
    ContraintesUtilisateur c;
    NiveauxSouhaites s;
    NbNiveauxMax m;
    for (const std::string& e : jeu().enseignants) {
        for (const std::string& n : jeu().niveaux) c[e][n] = {};
        s[e] = std::nullopt;
        m[e] = 3;
    }
    return rechercher_solutions(c, s, m);
}

TEST(PonderationExport, CopieEtRapports) {
    test::JeuPropre propre;
    const ListeSolutions l = lycee();
    ASSERT_EQ(l.taille(), 2);
    const std::string copie = texte_presse_papiers(l[0], jeu().enseignants, jeu().niveaux, "", "");
    EXPECT_NE(copie.find("Enseignant\t1re\t2nde\tTotal\tNbNiv\n"), std::string::npos) << copie;
    EXPECT_NE(copie.find("Anne\t0\t8\t20.0h (20.0h pondérées)\t1\n"), std::string::npos) << copie;
    EXPECT_NE(copie.find("Basile\t4\t3\t17.5h (18.5h pondérées)\t2\n"), std::string::npos) << copie;

    std::ostringstream txt;
    ecrire_rapport_texte(txt, l, {}, "", "", DATE);
    EXPECT_NE(txt.str().find("Enseignant     1re  2nde   Total  Pondéré  NbNiv\n" + std::string(47, '-') + "\n"),
              std::string::npos)
        << txt.str();
    EXPECT_NE(txt.str().find("Basile           4     3    17.5     18.5       2\n"), std::string::npos) << txt.str();

    std::ostringstream csv;
    ecrire_rapport_csv(csv, l, {}, "", "", DATE);
    EXPECT_NE(csv.str().find(",Enseignant,1re,2nde,Total heures,Heures pondérées,Nb niveaux\r\n"), std::string::npos)
        << csv.str();
    EXPECT_NE(csv.str().find(",Basile,4,3,17.5,18.5,2\r\n"), std::string::npos) << csv.str();
    EXPECT_NE(csv.str().find(",TOTAUX,4,11,,,\r\n"), std::string::npos) << csv.str();
}

TEST(PonderationExport, HsaInevitablesDansLaSynthese) {
    test::JeuPropre propre;
    const ListeSolutions l = lycee();
    const Synthese s = l.synthese();
    EXPECT_NE(texte_synthese(s).find("\t17.5h–20.0h (18.5h–20.0h pondérées)\t"), std::string::npos)
        << texte_synthese(s);
    EXPECT_EQ(lignes_hsa_inevitables(s),
              "Anne : HSA inévitables : au moins 0.5h dans toutes les répartitions\n"
              "Basile : HSA inévitables : au moins 0.5h dans toutes les répartitions\n");

    // With 3 h of HSA, Basile may take 20.5 h, 20.25 h or 20 h: Anne then
    // keeps to 18 h in some solution, Basile never goes below 18.5 h.
    const ListeSolutions plus = lycee(3.0);
    ASSERT_EQ(plus.taille(), 4);
    EXPECT_EQ(lignes_hsa_inevitables(plus.synthese()),
              "Anne : aucune HSA n'est nécessaire\n"
              "Basile : HSA inévitables : au moins 0.5h dans toutes les répartitions\n");
}

TEST(PonderationExport, AucuneHsaNecessaire) {
    EXPECT_EQ(texte_hsa_inevitables(0.0), "aucune HSA n'est nécessaire");
    EXPECT_EQ(texte_hsa_inevitables(1.0), "HSA inévitables : au moins 1.0h dans toutes les répartitions");
}

TEST(PonderationExport, SansPonderationRienNeChange) {
    test::JeuPropre propre;
    lycee();
    jeu().niveaux_data[0].definir_ponderation(std::nullopt);
    Synthese s;
    EXPECT_EQ(lignes_hsa_inevitables(s), "");
    EXPECT_EQ(texte_heures_et_service(RegleService(jeu()), {{"1re", 4}, {"2nde", 3}}), "17.5h");
}

}  // namespace
}  // namespace orvanel
