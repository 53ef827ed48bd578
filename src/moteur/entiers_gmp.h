// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions between GMP integers and 64-bit integers. GMP's own _ui and _si
// calls, and gmpxx's operators on built-in integers, take a long, which has
// 32 bits on Windows; these go through mpz_import and mpz_export and give the
// same values whatever the size of long.

#include <gmpxx.h>

#include <cstdint>
#include <optional>

namespace orvanel {

mpz_class mpz_depuis_u64(std::uint64_t v);
mpz_class mpz_depuis_i64(std::int64_t v);

// The value when it lies in the type's range, else no value.
std::optional<std::uint64_t> u64_depuis_mpz(const mpz_class& n);
std::optional<std::int64_t> i64_depuis_mpz(const mpz_class& n);

}  // namespace orvanel
