// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "export/export.h"

namespace orvanel {
namespace {

// Checks the default name of an exported file, built from subject, extension and date, and the
// date written in the reports. Both use this fixed date, whose month, day, hour, minute and second
// have one digit so that a missing leading zero shows.
const DateHeure DATE{2026, 3, 5, 4, 7, 9};

// nom also becomes the suffix of the test's name, so it must be unique and keep to ASCII letters,
// digits and underscores.
struct CasNom {
    const char* nom;
    std::string extension;
    std::string matiere;
    std::string attendu;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CasNom.
void PrintTo(const CasNom& c, std::ostream* os) { *os << c.nom; }

class NomFichierDefaut : public ::testing::TestWithParam<CasNom> {};

TEST_P(NomFichierDefaut, GardeLettresChiffresEspacesTirets) {
    const CasNom& c = GetParam();
    EXPECT_EQ(get_nom_fichier_defaut(c.extension, c.matiere, DATE), c.attendu);
}

INSTANTIATE_TEST_SUITE_P(
    Cas, NomFichierDefaut,
    ::testing::Values(
        CasNom{"sans_matiere", "txt", "", "orvanel_20260305-0407.txt"},
        CasNom{"barre_oblique_retiree_accent_garde", "txt", "Histoire/Géo", "HistoireGéo_20260305-0407.txt"},
        CasNom{"seulement_des_caracteres_retires", "txt", "???", "_20260305-0407.txt"},
        CasNom{"espaces_tiret_souligne_gardes", "csv", " SVT - 2_b ", " SVT - 2_b _20260305-0407.csv"},
        CasNom{"apostrophe_point_parentheses_retires", "csv", "l'E.P.S. (LV2)", "lEPS LV2_20260305-0407.csv"},
        CasNom{"accent_combinant_retire", "txt", "Ge\u0301o", "Geo_20260305-0407.txt"},
        CasNom{"autres_ecritures_et_numeriques", "txt", "数学 ٣½Ⅻ", "数学 ٣½Ⅻ_20260305-0407.txt"},
        CasNom{"symboles_retires", "txt", "Maths+Info€", "MathsInfo_20260305-0407.txt"}),
    [](const ::testing::TestParamInfo<CasNom>& info) { return std::string(info.param.nom); });

TEST(DateRapport, DeuxChiffresSaufLAnnee) {
    EXPECT_EQ(date_rapport(DATE), "05/03/2026 04:07:09");
    EXPECT_EQ(date_rapport({1999, 12, 31, 23, 59, 58}), "31/12/1999 23:59:58");
}

}  // namespace
}  // namespace orvanel
