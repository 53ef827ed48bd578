// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/entiers_gmp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace orvanel {
namespace {

// The expected values are written in decimal, so that no conversion through
// long decides them.
TEST(EntiersGmp, NonSignesAuxBornesDe32EtDe64Bits) {
    // Each value is paired with its decimal text, and that text is parsed by mpz_class itself, so
    // a mistake shared by both conversion directions cannot cancel out.
    struct Cas {
        std::uint64_t v;
        const char* decimal;
    };
    // The values sit just around the powers of two where a narrower type would lose bits: 2^32 + 5
    // cut to 32 bits would give 5, and 2^63 + 7 does not fit a signed 64-bit integer.
    const Cas cas[] = {
        {0, "0"},
        {(std::uint64_t{1} << 31) + 3, "2147483651"},
        {(std::uint64_t{1} << 32) - 1, "4294967295"},
        {(std::uint64_t{1} << 32) + 5, "4294967301"},
        {(std::uint64_t{1} << 63) - 1, "9223372036854775807"},
        {(std::uint64_t{1} << 63) + 7, "9223372036854775815"},
        {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.decimal);
        EXPECT_EQ(mpz_depuis_u64(c.v), mpz_class(c.decimal));
        EXPECT_EQ(u64_depuis_mpz(mpz_class(c.decimal)), c.v);
    }
    // These are 2^64, 2^64 + 1, 2^65 and -1. Keeping only the low 64 bits would turn the first
    // three into 0, 1 and 0, so the range has to be checked before the value is read.
    for (const char* hors : {"18446744073709551616", "18446744073709551617", "36893488147419103232", "-1"})
        EXPECT_EQ(u64_depuis_mpz(mpz_class(hors)), std::nullopt) << hors;
}

TEST(EntiersGmp, SignesAuxBornesDe32EtDe64Bits) {
    struct Cas {
        std::int64_t v;
        const char* decimal;
    };
    // The minimum, -2^63, has no positive counterpart in int64_t, so a conversion that simply
    // negates it would overflow.
    const Cas cas[] = {
        {0, "0"},
        {-1, "-1"},
        {(std::int64_t{1} << 31) + 1, "2147483649"},
        {-(std::int64_t{1} << 31) - 1, "-2147483649"},
        {(std::int64_t{1} << 32) + 9, "4294967305"},
        {-(std::int64_t{1} << 32) - 9, "-4294967305"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.decimal);
        EXPECT_EQ(mpz_depuis_i64(c.v), mpz_class(c.decimal));
        EXPECT_EQ(i64_depuis_mpz(mpz_class(c.decimal)), c.v);
    }
    // The first two lie one past each end of the range. The last two are 2^64 and its negative,
    // whose low 64 bits are all zero and would pass for 0.
    for (const char* hors :
         {"9223372036854775808", "-9223372036854775809", "18446744073709551616", "-18446744073709551616"})
        EXPECT_EQ(i64_depuis_mpz(mpz_class(hors)), std::nullopt) << hors;
}

// Counts past 2^64 are built from 64-bit parts and come back to them.
TEST(EntiersGmp, AllerRetourAuDelaDe64Bits) {
    const std::uint64_t haut = (std::uint64_t{1} << 32) + 3, bas = (std::uint64_t{1} << 63) + 11;
    // The shift leaves the low 64 bits at zero and bas is below 2^64, so the sum cannot carry into
    // haut and both parts can be recovered exactly.
    const mpz_class n = (mpz_depuis_u64(haut) << 64) + mpz_depuis_u64(bas);
    EXPECT_EQ(n, mpz_class("79228162578827941851527381003"));
    EXPECT_EQ(u64_depuis_mpz(n), std::nullopt);
    EXPECT_EQ(u64_depuis_mpz(n >> 64), haut);
    const mpz_class reste = n - (mpz_depuis_u64(haut) << 64);
    EXPECT_EQ(u64_depuis_mpz(reste), bas);
}

}  // namespace
}  // namespace orvanel
