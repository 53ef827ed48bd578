// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as the user and the files give them: a value keeps the kind it was
// read with (integer or decimal), and every display goes through forme_simple.
// Entry parsing is shared by every reader of user text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel {

class Nombre {
public:
    constexpr Nombre() = default;
    static constexpr Nombre entier(std::int64_t v) { return Nombre(true, v, 0.0); }
    static constexpr Nombre decimal(double v) { return Nombre(false, 0, v); }

    constexpr bool est_entier() const { return entier_; }
    // The value as a double, whatever the kind.
    constexpr double valeur() const { return entier_ ? static_cast<double>(i_) : d_; }
    // Only meaningful when est_entier().
    constexpr std::int64_t valeur_entiere() const { return i_; }

    friend constexpr bool operator==(const Nombre&, const Nombre&) = default;

private:
    constexpr Nombre(bool e, std::int64_t i, double d) : entier_(e), i_(i), d_(d) {}
    bool entier_ = true;
    std::int64_t i_ = 0;
    double d_ = 0.0;
};

// Plain number form: digits for an integer; for a decimal the shortest form
// that reads back to the same value with at least one digit after the point,
// exactly as the preferences writer writes it ("4.0", "5.5", "1e+20").
std::string forme_simple(const Nombre& n);
std::string forme_simple(double decimal);
std::string forme_simple(std::int64_t entier);

// Fixed notation with one digit after the point, rounded to the nearest.
std::string une_decimale(double v);

// Removes surrounding blanks (spaces, tabs, line breaks): vue_sans_blancs
// gives a view into texte, texte_sans_blancs a string of its own.
std::string_view vue_sans_blancs(std::string_view texte);
std::string texte_sans_blancs(std::string_view texte);

// Entry text to decimal: trimmed, every comma read as a point, then an
// optional sign, digits with an optional point, an optional exponent.
// No value for anything else (also for values too large for a double).
std::optional<double> lire_decimal(std::string_view texte);

// Entry text to integer: trimmed, optional sign and decimal digits only.
std::optional<std::int64_t> lire_entier(std::string_view texte);

// Hours are doubles; these decide every comparison of hours so that
// representation error never decides a result.
inline constexpr double EPSILON_HEURES = 1e-9;
// The stated tolerance of the group-count and block rules (strictly less than).
inline constexpr double TOLERANCE_HEURES = 0.01;

bool heures_egales(double a, double b);
bool heures_au_plus(double a, double b);  // a <= b, within EPSILON_HEURES
bool heures_proches(double a, double b);  // |a - b| < TOLERANCE_HEURES

// Sums of group counts that cannot wrap: past the 64-bit range they stay at
// its end, a value no count of groups handed out one by one ever reaches.
inline std::int64_t somme_saturee(std::int64_t a, std::int64_t b) {
    std::int64_t s;
    if (!__builtin_add_overflow(a, b, &s)) return s;
    return b > 0 ? INT64_MAX : INT64_MIN;
}

}  // namespace orvanel
