// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/entiers_gmp.h"

namespace orvanel {

namespace {

// One word of 64 bits, least significant byte in the host's order.
constexpr int MOT_UNIQUE = -1, ORDRE_HOTE = 0;

// |v| as an unsigned value, also for INT64_MIN.
std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

}  // namespace

mpz_class mpz_depuis_u64(std::uint64_t v) {
    mpz_class n;
    mpz_import(n.get_mpz_t(), 1, MOT_UNIQUE, sizeof v, ORDRE_HOTE, 0, &v);
    return n;
}

mpz_class mpz_depuis_i64(std::int64_t v) {
    mpz_class n = mpz_depuis_u64(magnitude(v));
    if (v < 0) mpz_neg(n.get_mpz_t(), n.get_mpz_t());
    return n;
}

std::optional<std::uint64_t> u64_depuis_mpz(const mpz_class& n) {
    if (sgn(n) < 0 || mpz_sizeinbase(n.get_mpz_t(), 2) > 64) return std::nullopt;
    std::uint64_t v = 0;  // mpz_export writes no word for 0
    mpz_export(&v, nullptr, MOT_UNIQUE, sizeof v, ORDRE_HOTE, 0, n.get_mpz_t());
    return v;
}

std::optional<std::int64_t> i64_depuis_mpz(const mpz_class& n) {
    if (sgn(n) >= 0) {
        const auto v = u64_depuis_mpz(n);
        if (!v || *v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(*v);
    }
    const auto m = u64_depuis_mpz(-n);
    if (!m || *m > std::uint64_t{1} << 63) return std::nullopt;
    // 2^64 - m in two's complement is -m, INT64_MIN included.
    return static_cast<std::int64_t>(std::uint64_t{0} - *m);
}

}  // namespace orvanel
