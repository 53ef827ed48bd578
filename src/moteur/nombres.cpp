// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/nombres.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace orvanel {

std::string forme_simple(const Nombre& n) {
    // Integers go to the std::int64_t overload because a detour through valeur() would round them
    // above 2^53 and print 4 as "4.0".
    return n.est_entier() ? forme_simple(n.valeur_entiere()) : forme_simple(n.valeur());
}

std::string forme_simple(double decimal) {
    // The JSON writer is the reference for decimals, so both always agree.
    return nlohmann::json(decimal).dump();
}

std::string forme_simple(std::int64_t entier) { return std::to_string(entier); }

std::string une_decimale(double v) {
    char tampon[64];
    auto [fin, ec] = std::to_chars(tampon, tampon + sizeof tampon, v, std::chars_format::fixed, 1);
    // Fixed notation writes out the whole integer part, so a value such as 1e300 overflows the 64
    // characters; it then falls back to the shortest form, "1e+300".
    if (ec != std::errc{}) return forme_simple(v);
    return std::string(tampon, fin);
}

namespace {
constexpr std::string_view BLANCS = " \t\n\r\f\v";

bool est_chiffre(char c) { return c >= '0' && c <= '9'; }

// Checks the shape [+-]? (d+ (.d*)? | .d+) ([eE][+-]?d+)? ; from_chars alone
// would also take "inf", "nan" and hexadecimal forms.
bool forme_decimale_valide(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." alone is
    // refused.
    std::size_t chiffres = 0;
    while (i < s.size() && est_chiffre(s[i])) ++i, ++chiffres;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && est_chiffre(s[i])) ++i, ++chiffres;
    }
    if (chiffres == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exposant = 0;
        while (i < s.size() && est_chiffre(s[i])) ++i, ++exposant;
        if (exposant == 0) return false;
    }
    return i == s.size();
}
}  // namespace

std::string_view vue_sans_blancs(std::string_view texte) {
    auto debut = texte.find_first_not_of(BLANCS);
    if (debut == std::string_view::npos) return {};
    auto fin = texte.find_last_not_of(BLANCS);
    // fin is the index of the last character kept, hence the + 1.
    return texte.substr(debut, fin - debut + 1);
}

std::string texte_sans_blancs(std::string_view texte) { return std::string(vue_sans_blancs(texte)); }

std::optional<double> lire_decimal(std::string_view texte) {
    std::string s(vue_sans_blancs(texte));
    // "5,5" reads as 5.5, but "1,234.5" becomes "1.234.5", whose second point fails the shape
    // check.
    for (char& c : s)
        if (c == ',') c = '.';
    if (!forme_decimale_valide(s)) return std::nullopt;
    const char* debut = s.data();
    if (*debut == '+') ++debut;  // from_chars refuses a leading plus
    double v = 0.0;
    auto [fin, ec] = std::from_chars(debut, s.data() + s.size(), v);
    if (ec != std::errc{} || fin != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::int64_t> lire_entier(std::string_view texte) {
    std::string_view s = vue_sans_blancs(texte);
    if (s.empty()) return std::nullopt;
    const char* debut = s.data();
    const char* fin_texte = s.data() + s.size();
    if (*debut == '+') ++debut;
    // Refuses a lone "+", and "+-5": once the plus is skipped, from_chars would accept the minus
    // and return -5.
    if (debut == fin_texte || (*debut == '-' && debut != s.data())) return std::nullopt;
    std::int64_t v = 0;
    auto [fin, ec] = std::from_chars(debut, fin_texte, v);
    // from_chars stops at the first character it cannot use, so "12.0" leaves fin short of the end
    // and gives no value; a number beyond 64 bits sets ec.
    if (ec != std::errc{} || fin != fin_texte) return std::nullopt;
    return v;
}

bool heures_egales(double a, double b) { return std::fabs(a - b) < EPSILON_HEURES; }
// The margin is absolute and favours acceptance: 18.0000000005 counts as at most 18, while
// 18.00000001 does not.
bool heures_au_plus(double a, double b) { return a < b + EPSILON_HEURES; }
bool heures_proches(double a, double b) { return std::fabs(a - b) < TOLERANCE_HEURES; }

}  // namespace orvanel
