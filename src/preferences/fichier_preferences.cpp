// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "preferences/fichier_preferences.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <new>
#include <set>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "fichiers/fichiers.h"
#include "moteur/controle.h"

namespace orvanel {

namespace fs = std::filesystem;

namespace {

// Walks the text for the parser and counts the bytes it has taken, so that a
// refusal found while building the record can give its line and column.
// Every 64 KiB it looks at the control current on the thread, if any: a
// large file's load stops as soon as it is cancelled.
class Curseur {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Curseur(const char* p, std::size_t* lus) : p_(p), lus_(lus) {}
    reference operator*() const { return *p_; }
    Curseur& operator++() {
        ++p_;
        if ((++*lus_ & 0xFFFF) == 0)
            if (const ControleRecherche* controle = ControleRecherche::courant()) controle->verifier_annulation();
        return *this;
    }
    Curseur operator++(int) {
        Curseur avant = *this;
        ++*this;
        return avant;
    }
    friend bool operator==(const Curseur& a, const Curseur& b) { return a.p_ == b.p_; }

private:
    const char* p_;
    std::size_t* lus_;
};

// "ligne 3, colonne 14" of the byte at index (index == size: the end of the
// text); columns count characters, not bytes.
std::string position(const std::string& texte, std::size_t index) {
    index = std::min(index, texte.size());
    std::size_t ligne = 1, debut = 0;
    for (std::size_t i = 0; i < index; ++i)
        if (texte[i] == '\n') {
            ++ligne;
            debut = i + 1;
        }
    std::size_t colonne = 1;
    for (std::size_t i = debut; i < index; ++i)
        if ((static_cast<unsigned char>(texte[i]) & 0xC0) != 0x80) ++colonne;
    return "ligne " + std::to_string(ligne) + ", colonne " + std::to_string(colonne);
}

// The character at index as a message shows it: itself, or its code when it
// is a control character or a byte that does not begin valid UTF-8.
std::string caractere_cite(const std::string& texte, std::size_t index) {
    if (index >= texte.size()) return "";
    const auto octet = static_cast<unsigned char>(texte[index]);
    char code[16];
    if (octet < 0x20 || octet == 0x7F) {
        std::snprintf(code, sizeof code, "U+%04X", octet);
        return std::string(" (caractère ") + code + ")";
    }
    const std::size_t longueur = octet < 0x80                     ? 1
                                 : octet >= 0xC2 && octet <= 0xDF ? 2
                                 : octet >= 0xE0 && octet <= 0xEF ? 3
                                 : octet >= 0xF0 && octet <= 0xF4 ? 4
                                                                  : 0;
    bool valide = longueur > 0 && index + longueur <= texte.size();
    for (std::size_t i = 1; valide && i < longueur; ++i)
        valide = (static_cast<unsigned char>(texte[index + i]) & 0xC0) == 0x80;
    if (!valide) {
        std::snprintf(code, sizeof code, "0x%02X", octet);
        return std::string(" (octet ") + code + ")";
    }
    return " (« " + texte.substr(index, longueur) + " »)";
}

bool lettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The last character before index that is not a blank; 0 when none.
char precedent_non_blanc(const std::string& texte, std::size_t index) {
    for (std::size_t i = std::min(index, texte.size()); i > 0; --i)
        if (const char c = texte[i - 1]; c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
    return 0;
}

// The word of ASCII letters at index, or ending just before it (the parser
// may stop one past a word it cannot read), with where it starts.
std::pair<std::size_t, std::string> mot_a(const std::string& texte, std::size_t index) {
    std::size_t debut = index;
    if (debut >= texte.size() || !lettre(texte[debut])) {
        if (debut == 0 || debut > texte.size() || !lettre(texte[debut - 1])) return {index, ""};
        --debut;
    }
    while (debut > 0 && lettre(texte[debut - 1])) --debut;
    std::size_t fin = debut;
    while (fin < texte.size() && lettre(texte[fin])) ++fin;
    return {debut, texte.substr(debut, fin - debut)};
}

std::string en_minuscules(std::string mot) {
    for (char& c : mot)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return mot;
}

// A word where a value or a member's name should be: what a hand-written
// file most often gets wrong.
std::string raison_mot(const std::string& mot, bool cle) {
    const std::string cite = "« " + extrait_cite(mot) + " »";
    const std::string minuscules = en_minuscules(mot);
    if (minuscules == "true" || minuscules == "false" || minuscules == "null")
        return cite + " : true, false et null s'écrivent en minuscules";
    if (minuscules == "nan" || minuscules == "infinity" || minuscules == "inf")
        return cite + " n'est pas un nombre qu'un fichier JSON peut contenir";
    if (cle) return "nom de membre sans guillemets (" + cite + ") : écrivez-le entre guillemets doubles (\")";
    return "valeur inconnue (" + cite +
           ") : un texte s'écrit entre guillemets doubles (\"), et les seuls mots permis sont true, false et null";
}

// The parser's error in French; its own texts are stable within the version
// of the library the build requires. A number is cited from the parser's
// token, anything else by the character where the parser stopped. index may
// move back to where the fault begins (a word, a token, a byte).
std::string raison_analyse(const nlohmann::detail::exception& e, const std::string& jeton, const std::string& texte,
                           std::size_t& index) {
    const std::string quoi = e.what();
    auto contient = [&](const char* s) { return quoi.find(s) != std::string::npos; };
    const std::string nombre = " (« " + extrait_cite(jeton) + " »)";
    if (e.id == 406) return "nombre hors des limites" + nombre;
    if (contient("ill-formed UTF-8")) {
        // The parser stops on the byte after the one it cannot read.
        for (std::size_t i = index; i + 4 > index && i > 0; --i)
            if (caractere_cite(texte, i - 1).starts_with(" (octet")) {
                index = i - 1;
                break;
            }
        return "texte qui n'est pas en UTF-8" + caractere_cite(texte, index) +
               " : le fichier est sans doute enregistré en Latin-1 ou Windows-1252 ; enregistrez-le en UTF-8 depuis "
               "votre éditeur de texte";
    }
    if (contient("missing closing quote")) return "texte non terminé : guillemet fermant manquant";
    if (contient("control character")) return "caractère de contrôle non échappé dans un texte";
    if (contient("'\\u'") || contient("surrogate") || contient("after backslash"))
        return "séquence d'échappement invalide dans un texte";
    if (contient("invalid number")) return "nombre mal formé" + nombre;
    if (contient("unexpected end of input")) return "fin de fichier inattendue";
    if (contient("expected end of input"))
        return "contenu en trop après la fin de l'objet" + caractere_cite(texte, index);
    if (contient("invalid literal")) {
        const char c = index < texte.size() ? texte[index] : '\0';
        if (c == '/') return "commentaire (« / ») : un fichier JSON ne peut pas en contenir ; retirez-le";
        if (c == '\'')
            return "apostrophe (« ' ») : les textes et les noms de membres s'écrivent entre guillemets doubles (\")";
        if (c == '.') return "nombre mal formé (« . ») : un chiffre précède le point décimal (0.5 et non .5)";
        if (const auto [debut, mot] = mot_a(texte, index); !mot.empty()) {
            index = debut;
            return raison_mot(mot, contient("object key"));
        }
        return "valeur inconnue" + caractere_cite(texte, index);
    }
    const char avant = precedent_non_blanc(texte, index);
    // The character in a sentence: « } » rather than (« } »).
    auto ici = [&] {
        std::string cite = caractere_cite(texte, index);
        return cite.starts_with(" (« ") ? " " + cite.substr(2, cite.size() - 3) : cite;
    };
    if ((contient("unexpected '}'") || contient("unexpected ']'")) && (avant == ',' || avant == ':'))
        return std::string(avant == ',' ? "virgule en trop avant" : "valeur manquante après « : », avant") + ici();
    if (contient("expected ':'")) return "« : » manquant entre le nom du membre et" + ici();
    if ((contient("parsing object - unexpected") && contient("expected '}'")) ||
        (contient("parsing array - unexpected") && contient("expected ']'"))) {
        // The parser has read the whole token that follows the missing comma.
        if (jeton.size() <= index + 1) index = index + 1 - jeton.size();
        if (avant == '0' && index < texte.size() && texte[index] >= '0' && texte[index] <= '9')
            return "nombre mal formé : un nombre ne commence pas par un zéro suivi d'autres chiffres";
        return "virgule manquante avant" + ici();
    }
    return "élément inattendu" + caractere_cite(texte, index);
}

// Builds the record as nlohmann's own parser does (same member order and
// number kinds) and refuses on the way what the program cannot hold: nesting
// deeper than PROFONDEUR_MAX, more than VALEURS_JSON_MAX values, a key given
// twice in one object, an integer beyond 64 bits. Nothing is ever printed
// whole, so no depth of input can make a message or a later walk of the
// record recurse without bound.
class Constructeur {
public:
    using number_integer_t = Preferences::number_integer_t;
    using number_unsigned_t = Preferences::number_unsigned_t;
    using number_float_t = Preferences::number_float_t;
    using string_t = Preferences::string_t;
    using binary_t = Preferences::binary_t;

    static constexpr std::size_t PROFONDEUR_MAX = 64;

    Constructeur(const std::string& texte, const std::size_t& lus) : texte_(texte), lus_(lus) {}

    Preferences racine;
    std::string erreur;

    bool null() { return valeur(nullptr, dernier_lu()); }
    bool boolean(bool b) { return valeur(b, dernier_lu()); }
    bool number_integer(number_integer_t v) { return valeur(v, fin_nombre()); }
    bool number_unsigned(number_unsigned_t v) {
        if (v > static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return refuser_nombre(std::to_string(v));
        return valeur(v, fin_nombre());
    }
    bool number_float(number_float_t v, const string_t& texte) {
        // The parser turns an integer too large for 64 bits into a decimal. The
        // token's decimal point is the C locale's (a comma on a French desktop),
        // so an integer is told by its shape: a sign and digits, nothing else.
        if (texte.find_first_not_of("-0123456789") == std::string::npos) return refuser_nombre(texte);
        return valeur(v, fin_nombre());
    }
    bool string(string_t& s) { return valeur(std::move(s), dernier_lu()); }
    bool binary(binary_t&) { return false; }  // JSON text has no binary values
    bool start_object(std::size_t) {
        if (!entrer(Preferences::object())) return false;
        cles_.emplace_back();
        return true;
    }
    bool key(string_t& cle) {
        if (!cles_.back().insert(cle).second)
            return refuser(lus_ - 1, "clé « " + extrait_cite(cle) + " » en double" + dans(chemin_));
        cle_ = std::move(cle);
        return true;
    }
    bool end_object() {
        cles_.pop_back();
        return sortir();
    }
    bool start_array(std::size_t) { return entrer(Preferences::array()); }
    bool end_array() { return sortir(); }
    bool parse_error(std::size_t lus, const std::string& jeton, const nlohmann::detail::exception& e) {
        std::size_t index = lus == 0 ? 0 : lus - 1;
        std::string raison = raison_analyse(e, jeton, texte_, index);
        if (e.id == 406) raison += dans(chemin_avec_valeur());
        return refuser(index, raison);
    }

private:
    // " dans « niveaux » › n°2 › « heures »", the first components only.
    static std::string dans(const std::vector<std::string>& chemin) {
        if (chemin.empty()) return "";
        std::string texte = " dans ";
        for (std::size_t i = 0; i < chemin.size() && i < 4; ++i) texte += (i > 0 ? " › " : "") + chemin[i];
        if (chemin.size() > 4) texte += " › …";
        return texte;
    }

    std::string lieu_suivant() const {
        if (pile_.back()->is_object()) return "« " + extrait_cite(cle_) + " »";
        return "n°" + std::to_string(pile_.back()->size() + 1);
    }

    std::vector<std::string> chemin_avec_valeur() const {
        std::vector<std::string> c = chemin_;
        if (!pile_.empty()) c.push_back(lieu_suivant());
        return c;
    }

    bool refuser(std::size_t index, const std::string& raison) {
        erreur = "JSON invalide, " + position(texte_, index) + " : " + raison;
        return false;
    }

    std::size_t dernier_lu() const { return lus_ == 0 ? 0 : lus_ - 1; }

    // The number's last digit, before the character that ended it.
    std::size_t fin_nombre() const {
        std::size_t index = dernier_lu();
        if (index > 0 && index < texte_.size() && (texte_[index] < '0' || texte_[index] > '9')) --index;
        return index;
    }

    bool refuser_nombre(const std::string& texte) {
        return refuser(fin_nombre(),
                       "nombre entier hors des limites (« " + extrait_cite(texte) + " »)" + dans(chemin_avec_valeur()));
    }

    Preferences* inserer(Preferences v) {
        if (pile_.empty()) {
            racine = std::move(v);
            return &racine;
        }
        Preferences& parent = *pile_.back();
        // The key is new (key() checked it): appended without the ordered
        // map's linear search, which would make parsing quadratic.
        if (parent.is_object())
            ajouter_membre(parent, std::move(cle_), std::move(v));
        else
            parent.push_back(std::move(v));
        return &parent.back();
    }

    // A value costs about a hundred bytes in the record however short it is
    // in the text ("[]," takes 3): the count bounds the record whatever the
    // file holds.
    bool compter(std::size_t index) {
        if (++valeurs_ <= VALEURS_JSON_MAX) return true;
        erreur = "Ce fichier contient plus de " + std::to_string(VALEURS_JSON_MAX) +
                 " valeurs JSON (nombres, textes, listes, objets) : la limite est de " +
                 std::to_string(VALEURS_JSON_MAX) + " valeurs par fichier, dépassée " + position(texte_, index) +
                 dans(chemin_avec_valeur()) + " ; retirez du fichier les données qu'Orvanel n'utilise pas";
        return false;
    }

    bool valeur(Preferences v, std::size_t index) {
        if (!compter(index)) return false;
        inserer(std::move(v));
        return true;
    }

    bool entrer(Preferences conteneur) {
        if (!compter(dernier_lu())) return false;
        if (pile_.size() >= PROFONDEUR_MAX)
            return refuser(lus_ - 1,
                           "plus de " + std::to_string(PROFONDEUR_MAX) + " niveaux d'imbrication" + dans(chemin_));
        std::string lieu = pile_.empty() ? std::string() : lieu_suivant();
        Preferences* p = inserer(std::move(conteneur));
        if (!pile_.empty()) chemin_.push_back(std::move(lieu));
        pile_.push_back(p);
        return true;
    }

    bool sortir() {
        pile_.pop_back();
        if (!chemin_.empty() && !pile_.empty()) chemin_.pop_back();
        return true;
    }

    const std::string& texte_;
    const std::size_t& lus_;
    std::vector<Preferences*> pile_;
    std::vector<std::string> chemin_;  // where each open container but the root stands
    std::vector<std::set<std::string>> cles_;
    std::string cle_;
    std::size_t valeurs_ = 0;
};

// "UTF-32" or "UTF-16" when the text starts as one of them does, with or
// without a byte-order mark: a JSON text starts with an ASCII character,
// which these encodings pad with NUL bytes. UTF-32 first: its little-endian
// mark begins with UTF-16's.
const char* encodage_large(const std::string& texte) {
    auto debut = [&](std::string_view octets) { return std::string_view(texte).starts_with(octets); };
    using namespace std::string_view_literals;
    if (debut("\xFF\xFE\0\0"sv) || debut("\0\0\xFE\xFF"sv)) return "UTF-32";
    if (texte.size() >= 4 && texte[0] != '\0' && texte.compare(1, 3, "\0\0\0"sv) == 0) return "UTF-32";
    if (texte.size() >= 4 && texte.compare(0, 3, "\0\0\0"sv) == 0 && texte[3] != '\0') return "UTF-32";
    if (debut("\xFF\xFE"sv) || debut("\xFE\xFF"sv)) return "UTF-16";
    if (texte.size() >= 2 && (texte[0] == '\0') != (texte[1] == '\0')) return "UTF-16";
    return nullptr;
}

}  // namespace

Preferences analyser_preferences(const std::string& texte) {
    // nlohmann/json skips a byte-order mark silently; a preferences file must not have one.
    if (texte.starts_with("\xEF\xBB\xBF"))
        throw std::runtime_error("JSON invalide : le fichier commence par une marque d'ordre d'octets (BOM)");
    if (const char* encodage = encodage_large(texte))
        throw std::runtime_error(std::string("JSON invalide : le fichier est enregistré en ") + encodage +
                                 " et non en UTF-8 ; enregistrez-le en UTF-8 depuis votre éditeur de texte");
    // The parser takes a NUL byte for the end of the text and would ignore what follows.
    if (const std::size_t nul = texte.find('\0'); nul != std::string::npos)
        throw std::runtime_error("JSON invalide, " + position(texte, nul) + " : caractère nul (U+0000)");
    std::size_t lus = 0;
    Constructeur constructeur(texte, lus);
    bool ok = false;
    try {
        ok = Preferences::sax_parse(Curseur(texte.data(), &lus), Curseur(texte.data() + texte.size(), &lus),
                                    &constructeur);
    } catch (...) {
        // Out of memory, most likely: what was built must go without allocating.
        liberer_sans_allouer(constructeur.racine);
        throw;
    }
    if (!ok) throw std::runtime_error(constructeur.erreur.empty() ? "JSON invalide" : constructeur.erreur);
    if (!constructeur.racine.is_object())
        throw std::runtime_error("Ce fichier n'est pas un fichier de préférences : il doit contenir un objet JSON");
    return std::move(constructeur.racine);
}

Preferences lire_preferences(const fs::path& chemin) {
    try {
        return analyser_preferences(lire_fichier(chemin));
    } catch (const std::bad_alloc&) {
        // What was built is freed by now, so the message has room.
        throw std::runtime_error(MESSAGE_MEMOIRE_LECTURE);
    }
}

std::string texte_preferences(const Preferences& p) {
    try {
        return p.dump(4, ' ', false);
    } catch (const nlohmann::json::type_error&) {
        // The only failure of dump: a text that is not UTF-8.
        throw std::runtime_error("Impossible d'écrire les préférences : un texte n'est pas en UTF-8 valide");
    }
}

void ecrire_preferences(const fs::path& chemin, const Preferences& p) {
    const std::string texte = texte_preferences(p);  // fails before any file is touched
    ecrire_fichier_atomique(chemin, texte, true);
}

Preferences preferences_par_defaut() {
    Preferences p = Preferences::object();
    p["enseignants"] = Preferences::object();
    Preferences niveaux = Preferences::array();
    for (const Niveau& n :
         {Niveau::creer("6e", Nombre::decimal(5.5), 8, 3), Niveau::creer("5e", Nombre::decimal(4.0), 8, 3),
          Niveau::creer("4e", Nombre::decimal(4.0), 7, 3), Niveau::creer("3e", Nombre::decimal(4.0), 7, 2)})
        niveaux.push_back(n.objet());
    p["niveaux"] = std::move(niveaux);
    p["nb_niveaux_max_global"] = NB_NIVEAUX_MAX_DEFAUT;
    p["version"] = VERSION_PREFERENCES;
    p["enseignants_liste"] = Preferences::array();
    p["etablissement"] = "";
    p["matiere"] = "";
    return p;
}

}  // namespace orvanel
