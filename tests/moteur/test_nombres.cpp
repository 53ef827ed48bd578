// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/nombres.h"

#include <gtest/gtest.h>

namespace orvanel {
namespace {

TEST(FormeSimple, GardeLeGenreDuNombre) {
    struct Cas {
        Nombre n;
        const char* attendu;
    };
    const Cas cas[] = {
        {Nombre::entier(4), "4"},         {Nombre::decimal(4.0), "4.0"},
        {Nombre::decimal(5.5), "5.5"},    {Nombre::decimal(0.1 + 0.2), "0.30000000000000004"},
        {Nombre::decimal(-1.0), "-1.0"},  {Nombre::entier(-3), "-3"},
        {Nombre::decimal(1e20), "1e+20"}, {Nombre::decimal(18.5), "18.5"},
    };
    for (const auto& c : cas) EXPECT_EQ(forme_simple(c.n), c.attendu);
}

TEST(UneDecimale, ArrondiAuPlusProche) {
    EXPECT_EQ(une_decimale(30.0), "30.0");
    // Rounding up carries into the units: 29.96 becomes 30.0, not 29.10 or 29.9.
    EXPECT_EQ(une_decimale(29.96), "30.0");
    EXPECT_EQ(une_decimale(18.25), "18.2");  // 18.25 is exact: ties go to even
    // The value rounds to zero but its minus sign stays in the text.
    EXPECT_EQ(une_decimale(-0.04), "-0.0");
}

TEST(LireDecimal, RegleDeSaisie) {
    struct Cas {
        const char* texte;
        std::optional<double> attendu;
    };
    // Outer spaces are dropped, comma and point are equivalent, and the whole text must be used
    // up: "1,5e1" gives 15, "1e" gives nothing. 1e400 is well formed but exceeds the largest
    // double, about 1.8e308.
    const Cas cas[] = {
        {"18", 18.0},
        {" 18,5 ", 18.5},
        {"+2", 2.0},
        {"-1.5", -1.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e2", 100.0},
        {"1,5e1", 15.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1.2.3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"1e", std::nullopt},
        {"1e400", std::nullopt},
        {"1 2", std::nullopt},
        {"8.8 ⚠️", std::nullopt},
    };
    for (const auto& c : cas) EXPECT_EQ(lire_decimal(c.texte), c.attendu) << "texte « " << c.texte << " »";
}

TEST(LireEntier, ChiffresSeulement) {
    struct Cas {
        const char* texte;
        std::optional<std::int64_t> attendu;
    };
    // A point or comma is refused even for a whole value such as 2.0. The last text has 20 digits,
    // beyond the 64-bit maximum of 9223372036854775807.
    const Cas cas[] = {
        {"3", 3},
        {" 2 ", 2},
        {"-1", -1},
        {"+4", 4},
        {"0", 0},
        {"2.0", std::nullopt},
        {"2,0", std::nullopt},
        {"", std::nullopt},
        {"+-1", std::nullopt},
        {"a", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cas) EXPECT_EQ(lire_entier(c.texte), c.attendu) << "texte « " << c.texte << " »";
}

TEST(Heures, ComparaisonsNommees) {
    // In binary the sum falls one step below 12.3, so a plain == would fail.
    EXPECT_TRUE(heures_egales(4.1 + 4.1 + 4.1, 12.3));
    EXPECT_FALSE(heures_egales(18.0, 18.0 + 1e-6));
    // A bare <= would fail here too, 12.3 being slightly above the sum.
    EXPECT_TRUE(heures_au_plus(12.3, 4.1 + 4.1 + 4.1));
    EXPECT_FALSE(heures_au_plus(18.5, 18.0));
    // This tolerance is wider: a gap of 0.005 passes, 0.02 does not.
    EXPECT_TRUE(heures_proches(9.495, 9.5));
    EXPECT_FALSE(heures_proches(9.48, 9.5));
}

}  // namespace
}  // namespace orvanel
