// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/export.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <ctime>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "export/commun.h"
#include "fichiers/fichiers.h"
#include "fichiers/plateforme.h"
#include "moteur/secours.h"

namespace orvanel {

namespace {

// Makes the file names, dates and wording the reports share, and writes a finished report to disk.
// Names pass through garder_caracteres_nom, which keeps only characters fit for a file name.
// Saving goes from sauvegarder_rapport, which picks the target, to ecrire_fichier, which builds
// the content in memory and then replaces the file. The clock is read only in date_heure_locale;
// the other functions take the date as an argument, so the same input gives the same text.
std::string deux_chiffres(int v) {
    // Sixteen bytes hold any 32-bit int with its sign and final zero. The width pads without
    // cutting: 7 gives "07" and 123 stays "123".
    char tampon[16];
    std::snprintf(tampon, sizeof tampon, "%02d", v);
    return tampon;
}

std::string quatre_chiffres(int v) {
    char tampon[16];
    std::snprintf(tampon, sizeof tampon, "%04d", v);
    return tampon;
}

// Letters and characters with a numeric value of any script: the classes come
// from the Unicode database, so "é" stays while a combining accent goes.
bool garde_dans_nom(UChar32 c) {
    // The slash, the dot and control characters are in neither test, so a subject cannot bring a
    // path separator or an extension of its own into the name.
    if (c == ' ' || c == '-' || c == '_') return true;
    return u_isalpha(c) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string garder_caracteres_nom(const std::string& texte) {
    std::string garde;
    const auto* octets = reinterpret_cast<const uint8_t*>(texte.data());
    // A subject cannot be anywhere near 2 GiB; the bound keeps the ICU index in range.
    const auto longueur =
        static_cast<int32_t>(std::min<std::size_t>(texte.size(), std::numeric_limits<int32_t>::max()));
    int32_t i = 0;
    while (i < longueur) {
        // The start is noted because U8_NEXT moves i past the whole character. The original bytes
        // are then copied rather than encoded again. Ill-formed bytes give a negative c and are
        // dropped.
        const int32_t debut = i;
        UChar32 c = 0;
        U8_NEXT(octets, i, longueur, c);
        if (c >= 0 && garde_dans_nom(c))
            garde.append(texte, static_cast<std::size_t>(debut), static_cast<std::size_t>(i - debut));
    }
    return garde;
}

}  // namespace

std::string nom_fichier_preferences_suggere(const std::string& matiere, const std::string& etablissement) {
    // A part keeps at most this many bytes, cut on a character boundary, so
    // that the name stays well under the 255 bytes a file system allows.
    constexpr std::size_t PART_MAX = 80;
    std::string nom;
    for (const std::string* texte : {&matiere, &etablissement}) {
        std::string part = garder_caracteres_nom(*texte);
        if (part.size() > PART_MAX) {
            // Steps back while the byte at fin continues a character, so the cut falls before its
            // first byte. If "é" takes bytes 79 and 80, fin goes from 80 to 79 and the whole
            // letter goes. part[fin] exists at the start because the part is longer than 80 bytes.
            std::size_t fin = PART_MAX;
            while (fin > 0 && (static_cast<unsigned char>(part[fin]) & 0xC0) == 0x80) --fin;
            part.resize(fin);
        }
        // Trimmed after the cut, which can leave a space at the end. A part that is empty or only
        // spaces is skipped, and so adds no underscore either.
        const auto debut = part.find_first_not_of(' ');
        if (debut == std::string::npos) continue;
        part = part.substr(debut, part.find_last_not_of(' ') - debut + 1);
        nom += (nom.empty() ? "" : "_") + part;
    }
    // At most 80 + 1 + 80 bytes and the extension, 166 in all. When neither part leaves anything,
    // the name is "departement.json".
    return (nom.empty() ? std::string("departement") : nom) + ".json";
}

DateHeure date_heure_locale() {
    const std::time_t maintenant = std::time(nullptr);
    const std::tm local = plateforme::heure_locale(maintenant);
    // std::tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string date_rapport(const DateHeure& d) {
    return deux_chiffres(d.jour) + "/" + deux_chiffres(d.mois) + "/" + quatre_chiffres(d.annee) + " " +
           deux_chiffres(d.heure) + ":" + deux_chiffres(d.minute) + ":" + deux_chiffres(d.seconde);
}

std::string get_nom_fichier_defaut(const std::string& extension, const std::string& matiere, const DateHeure& date) {
    // Year first, so names of one subject sort by date: 15 March 2026 at 14:30 gives
    // "20260315-1430". Seconds are left out, so the name is the same throughout a minute.
    const std::string horodatage = quatre_chiffres(date.annee) + deux_chiffres(date.mois) + deux_chiffres(date.jour) +
                                   "-" + deux_chiffres(date.heure) + deux_chiffres(date.minute);
    if (matiere.empty()) return "orvanel_" + horodatage + "." + extension;
    return garder_caracteres_nom(matiere) + "_" + horodatage + "." + extension;
}

namespace detail {

std::string horaire_rapport(const Enseignant& e) {
    const auto [hp, hsa] = e.horaire;
    if (!heures_au_plus(hsa, 0.0)) return forme_simple(hp) + "h + " + forme_simple(hsa) + "h supp.";
    return forme_simple(hp) + "h";
}

std::optional<std::string> repartition_rapport(const Enseignant& e) {
    // A missing split and an empty one both give no value. Otherwise every block is joined,
    // whatever their number: one block gives its hours alone, without a plus sign.
    if (!e.contrainte_repartition || e.contrainte_repartition->empty()) return std::nullopt;
    std::string texte;
    for (const Nombre& bloc : *e.contrainte_repartition)
        texte += (texte.empty() ? "" : " + ") + forme_simple(bloc) + "h";
    return texte;
}

const ContrainteNiveau* contrainte_de(const ContraintesUtilisateur& contraintes, const std::string& enseignant,
                                      const std::string& niveau) {
    // Uses find, so a lookup adds no entry. The pointer returned points into contraintes and is
    // valid only while that map lives and keeps the entry.
    auto e = contraintes.find(enseignant);
    if (e == contraintes.end()) return nullptr;
    auto n = e->second.find(niveau);
    return n == e->second.end() ? nullptr : &n->second;
}

CadreSolutions cadre_solutions(const ListeSolutions& solutions, int limite) {
    const mpz_class& n = solutions.taille();
    // The number shown is the smaller of the list's size and the limit. The cases below go from
    // the most to the least known: a complete list, a known total, then an estimate or nothing.
    const mpz_class affichees = n < limite ? n : mpz_class(limite);
    if (solutions.exacte()) {
        // With 12 solutions and a limit of 10, the frame says 10 out of 12, then 2 left out. The
        // difference is wrapped in mpz_class because GMP's subtraction yields an expression object
        // without get_str.
        if (n <= limite) return {};
        return {"Affichage des " + affichees.get_str() + " premières solutions sur " + n.get_str(),
                "... " + mpz_class(n - limite).get_str() + " autres solutions non affichées"};
    }
    // An exact count in another order: the count is known, the list holds its first solutions or some.
    if (const std::optional<mpz_class>& compte = solutions.compte_exact()) {
        // What is left out is counted from the total, not from the list: 10 solutions held out of
        // a count of 100 leave 90, even when the limit is above 10.
        const std::string sur = compte->get_str() + " (compte exact)";
        if (solutions.premieres_en_ordre())
            return {"Affichage des " + affichees.get_str() + " premières solutions sur " + sur,
                    "... " + mpz_class(*compte - affichees).get_str() + " autres solutions non affichées"};
        return {"Affichage de " + affichees.get_str() + " solution(s) sur " + sur +
                    ", pas forcément les premières en ordre canonique",
                "... " + mpz_class(*compte - affichees).get_str() + " autres solutions non affichées"};
    }
    const std::string total = texte_nombre_solutions(solutions);
    const std::string reste = "... autres solutions non affichées (nombre total : " + total + ")";
    if (solutions.premieres_en_ordre())
        return {"Affichage des " + affichees.get_str() + " premières solutions sur " + total, reste};
    const std::string ordre = "pas forcément les premières en ordre canonique (nombre total : " + total + ")";
    // The two lines are chosen separately: avant depends on how many were found against the limit,
    // apres first on whether an estimate exists. With 30 found, a limit of 10 and no estimate,
    // they say 10 of the 30 found, then 20 found but not shown.
    CadreSolutions cadre;
    if (n > limite)
        cadre.avant = "Affichage de " + affichees.get_str() + " des " + n.get_str() + " solutions trouvées, " + ordre;
    else if (n == 1)
        cadre.avant =
            "Affichage de la solution trouvée, pas forcément la première en ordre canonique (nombre total : " + total +
            ")";
    else
        cadre.avant = "Affichage des " + n.get_str() + " solutions trouvées, " + ordre;
    // Without an estimate nothing says that more solutions exist.
    if (solutions.estimation())
        cadre.apres = reste;
    else if (n > limite)
        cadre.apres = "... " + mpz_class(n - limite).get_str() + " autres solutions trouvées non affichées";
    else
        cadre.apres = "... d'autres solutions peuvent exister (nombre total : " + total + ")";
    return cadre;
}

void ecrire_fichier(const std::filesystem::path& chemin, const std::function<void(std::ostream&)>& ecrire) {
    // The whole report is built before the file is touched, so a failure
    // part-way leaves the previous report as it was.
    std::ostringstream tampon;
    ecrire(tampon);
    // Moving the stream lets str() hand over its buffer from C++20 on, instead of copying a large
    // report.
    ecrire_fichier_atomique(chemin, std::move(tampon).str());
}

std::optional<std::filesystem::path> sauvegarder_rapport(const ListeSolutions& solutions,
                                                         const std::optional<std::filesystem::path>& chemin,
                                                         const char* extension, const std::string& matiere,
                                                         const DateHeure& date,
                                                         const std::function<void(std::ostream&)>& ecrire) {
    const std::filesystem::path cible =
        chemin ? *chemin : std::filesystem::path(get_nom_fichier_defaut(extension, matiere, date));
    ecrire_fichier(cible, ecrire);
    // Tested after the write, so an empty list still leaves a report at cible. No value therefore
    // means no solution, not a failed write, which leaves by an exception.
    if (solutions.vide()) return std::nullopt;
    return cible;
}

}  // namespace detail

}  // namespace orvanel
