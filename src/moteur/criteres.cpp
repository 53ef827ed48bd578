// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/criteres.h"

#include <set>
#include <stdexcept>

namespace orvanel {

namespace {

using json = nlohmann::ordered_json;

[[noreturn]] void refuser(const std::string& message) { throw std::runtime_error(message); }

std::string cite(const std::string& nom) { return "« " + nom + " »"; }

// The order must match the cases of poids_nomme, and the loops over these names count to 4.
const char* const NOMS_POIDS[] = {"voeux", "hsa", "niveaux", "continuite"};

// Returns a reference into p, so the same index serves to read and to set a weight. An index above
// 3 would land on continuite: callers must stay below 4.
int& poids_nomme(PoidsCriteres& p, std::size_t i) {
    switch (i) {
        case 0:
            return p.voeux;
        case 1:
            return p.hsa;
        case 2:
            return p.niveaux;
        default:
            return p.continuite;
    }
}

// Compares with what texte_voeu writes, so reading and writing share one spelling. The match is
// exact, accents included.
std::optional<Voeu> voeu_de_texte(const std::string& t) {
    for (Voeu v : {Voeu::souhaite, Voeu::neutre, Voeu::a_eviter})
        if (t == texte_voeu(v)) return v;
    return std::nullopt;
}

std::map<std::string, std::map<std::string, Voeu>> lire_voeux(const json& j) {
    if (!j.is_object()) refuser("\"voeux\" doit être un objet, un membre par enseignant");
    std::map<std::string, std::map<std::string, Voeu>> voeux;
    for (const auto& [enseignant, niveaux] : j.items()) {
        if (!niveaux.is_object()) refuser("\"voeux\" de l'enseignant " + cite(enseignant) + " : objet attendu");
        for (const auto& [niveau, v] : niveaux.items()) {
            // A value that is not a string also ends as nullopt and gets the same message as an
            // unknown word.
            const std::optional<Voeu> lu = v.is_string() ? voeu_de_texte(v.get<std::string>()) : std::nullopt;
            if (!lu)
                refuser("\"voeux\" de l'enseignant " + cite(enseignant) + ", niveau " + cite(niveau) +
                        " : « souhaité », « neutre » ou « à éviter » attendu");
            // The teacher's entry is created only here, so one whose wishes are all neutral gets
            // none, as definir_voeu and vides expect.
            if (*lu != Voeu::neutre) voeux[enseignant][niveau] = *lu;
        }
    }
    return voeux;
}

int lire_un_poids(const json& j, const std::string& nom) {
    // 2.0 is refused, being stored as a float. The range is checked on 64 bits before the cast to
    // int, and an unsigned value too large for int64_t turns negative and is refused too.
    if (!j.is_number_integer() || j.get<std::int64_t>() < 0 || j.get<std::int64_t>() > POIDS_MAX)
        refuser("\"criteres\" : le poids \"" + nom + "\" doit être un entier de 0 à " + std::to_string(POIDS_MAX));
    return static_cast<int>(j.get<std::int64_t>());
}

void lire_membre_criteres(const json& j, Criteres& c) {
    if (!j.is_object()) refuser("\"criteres\" doit être un objet");
    // Starts from zero weights rather than those of c: {"hsa": 2} resets the three others to 0 and
    // the switch to false. c changes only once every member has been accepted.
    PoidsCriteres poids;
    bool equite = false;
    for (const auto& [cle, valeur] : j.items()) {
        bool connu = false;
        for (std::size_t i = 0; i < 4; ++i)
            if (cle == NOMS_POIDS[i]) {
                poids_nomme(poids, i) = lire_un_poids(valeur, cle);
                connu = true;
            }
        if (cle == "moins_bien_servi_d_abord") {
            if (!valeur.is_boolean()) refuser("\"criteres\" : \"moins_bien_servi_d_abord\" doit valoir true ou false");
            equite = valeur.get<bool>();
            connu = true;
        }
        if (!connu) refuser("\"criteres\" : membre inconnu \"" + cle + "\"");
    }
    c.poids = poids;
    c.moins_bien_servi_d_abord = equite;
}

RepartitionRetenue lire_retenue(const json& j) {
    if (!j.is_object()) refuser("\"repartition_retenue\" doit être un objet, un membre par enseignant");
    RepartitionRetenue r;
    for (const auto& [enseignant, niveaux] : j.items()) {
        if (!niveaux.is_object())
            refuser("\"repartition_retenue\" de l'enseignant " + cite(enseignant) + " : objet attendu");
        // Creates the entry even for an empty object, and counts of 0 are kept as well, unlike
        // neutral wishes.
        auto& siens = r[enseignant];
        for (const auto& [niveau, n] : niveaux.items()) {
            if (!n.is_number_integer() || n.get<std::int64_t>() < 0)
                refuser("\"repartition_retenue\" de l'enseignant " + cite(enseignant) + ", niveau " + cite(niveau) +
                        " : un nombre de groupes entier positif ou nul est attendu");
            siens[niveau] = n.get<std::int64_t>();
        }
    }
    return r;
}

}  // namespace

const char* texte_voeu(Voeu v) {
    switch (v) {
        case Voeu::souhaite:
            return "souhaité";
        case Voeu::a_eviter:
            return "à éviter";
        default:
            return "neutre";
    }
}

Voeu Criteres::voeu(const std::string& enseignant, const std::string& niveau) const {
    auto e = voeux.find(enseignant);
    if (e == voeux.end()) return Voeu::neutre;
    auto n = e->second.find(niveau);
    return n == e->second.end() ? Voeu::neutre : n->second;
}

// Erasing the last wish also erases the teacher, so that vides and the comparison of two Criteres
// see no difference from a teacher who never had one.
void Criteres::definir_voeu(const std::string& enseignant, const std::string& niveau, Voeu v) {
    if (v != Voeu::neutre) {
        voeux[enseignant][niveau] = v;
        return;
    }
    auto e = voeux.find(enseignant);
    if (e == voeux.end()) return;
    e->second.erase(niveau);
    if (e->second.empty()) voeux.erase(e);
}

namespace {

template <typename Valeur>
void renommer_cle(std::map<std::string, Valeur>& m, const std::string& ancien, const std::string& nouveau) {
    // Moves the node to its new key without copying the value. When ancien is absent, an entry
    // under nouveau stays as it is. Otherwise it must go first, as insert would not replace it:
    // {"6e": 2, "5e": 1} with 6e renamed to 5e becomes {"5e": 2}.
    auto noeud = m.extract(ancien);
    if (noeud.empty()) return;
    noeud.key() = nouveau;
    m.erase(nouveau);  // a wish left over from a level of that name
    m.insert(std::move(noeud));
}

}  // namespace

void Criteres::renommer_niveau(const std::string& ancien, const std::string& nouveau) {
    if (ancien == nouveau) return;
    for (auto& [enseignant, par_niveau] : voeux) renommer_cle(par_niveau, ancien, nouveau);
    if (retenue)
        for (auto& [enseignant, par_niveau] : *retenue) renommer_cle(par_niveau, ancien, nouveau);
}

bool Criteres::actifs() const { return poids != PoidsCriteres{} || moins_bien_servi_d_abord; }

// A retained allocation counts even with no teacher in it, since only the presence of the optional
// is tested.
bool Criteres::vides() const { return voeux.empty() && !actifs() && !retenue; }

// Tests presence only: a member with a null or malformed value counts, and lire_criteres then
// refuses it.
bool contient_criteres(const nlohmann::ordered_json& p) {
    return p.is_object() && (p.contains(CLE_VOEUX) || p.contains(CLE_CRITERES) || p.contains(CLE_RETENUE));
}

// A member that is present replaces the whole of its part of base, with no merging by teacher.
// base is a copy, so a throw leaves the caller's criteria as they were.
Criteres lire_criteres(const nlohmann::ordered_json& p, Criteres base) {
    if (!p.is_object()) return base;
    if (auto it = p.find(CLE_VOEUX); it != p.end()) base.voeux = lire_voeux(*it);
    if (auto it = p.find(CLE_CRITERES); it != p.end()) lire_membre_criteres(*it, base);
    if (auto it = p.find(CLE_RETENUE); it != p.end()) base.retenue = lire_retenue(*it);
    return base;
}

void ecrire_criteres(const Criteres& c, const std::vector<std::string>& enseignants,
                     const std::vector<std::string>& niveaux, nlohmann::ordered_json& p) {
    json voeux = json::object();
    // Walking the given lists rather than the map sets the order of the members, which
    // ordered_json keeps, and leaves out names that are no longer listed.
    for (const std::string& e : enseignants) {
        json siens = json::object();
        for (const std::string& n : niveaux)
            if (const Voeu v = c.voeu(e, n); v != Voeu::neutre) siens[n] = texte_voeu(v);
        if (!siens.empty()) voeux[e] = std::move(siens);
    }
    if (!voeux.empty()) p[CLE_VOEUX] = std::move(voeux);
    if (c.actifs()) {
        json j = json::object();
        // A copy, because poids_nomme needs an object it may modify.
        PoidsCriteres poids = c.poids;
        // Weights of 0 are written too, so all four appear as soon as one criterion or the switch
        // is active.
        for (std::size_t i = 0; i < 4; ++i) j[NOMS_POIDS[i]] = poids_nomme(poids, i);
        j["moins_bien_servi_d_abord"] = c.moins_bien_servi_d_abord;
        p[CLE_CRITERES] = std::move(j);
    }
    if (c.retenue) {
        json r = json::object();
        for (const std::string& e : enseignants) {
            json siens = json::object();
            auto it = c.retenue->find(e);
            for (const std::string& n : niveaux) {
                // A teacher or level missing from the retained allocation is written as 0, so
                // every listed pair has a count.
                std::int64_t g = 0;
                if (it != c.retenue->end())
                    if (auto k = it->second.find(n); k != it->second.end()) g = k->second;
                siens[n] = g;
            }
            r[e] = std::move(siens);
        }
        p[CLE_RETENUE] = std::move(r);
    }
}

// Criteria not named in texte keep their weight from base, whereas lire_membre_criteres resets
// them to 0.
PoidsCriteres lire_poids(const std::string& texte, PoidsCriteres base) {
    std::set<std::string> vus;
    std::size_t debut = 0;
    const auto erreur = [](const std::string& m) {
        refuser("--criteres : " + m + " (forme attendue : voeux=2,hsa=1,niveaux=1,continuite=0)");
    };
    if (texte.empty()) erreur("aucun critère");
    // The <= lets a trailing comma be caught: in "hsa=1," debut reaches 6, the size, and the empty
    // term is refused. Without a trailing comma, debut ends at size + 1 and the loop stops.
    while (debut <= texte.size()) {
        const std::size_t fin = std::min(texte.find(',', debut), texte.size());
        const std::string terme = texte.substr(debut, fin - debut);
        const std::size_t egal = terme.find('=');
        if (egal == std::string::npos) erreur("« " + terme + " » n'a pas la forme nom=poids");
        // Nothing is trimmed: in "voeux=2, hsa=1" the second name starts with a space and is
        // unknown.
        const std::string nom = terme.substr(0, egal), valeur = terme.substr(egal + 1);
        std::size_t i = 0;
        while (i < 4 && nom != NOMS_POIDS[i]) ++i;
        if (i == 4) erreur("critère inconnu « " + nom + " »");
        if (!vus.insert(nom).second) erreur("critère « " + nom + " » donné deux fois");
        // One digit exactly, so "02" and "+1" are refused. The size is tested first because valeur
        // may be empty. Comparing characters works only while POIDS_MAX is at most 9.
        if (valeur.size() != 1 || valeur[0] < '0' || valeur[0] > '0' + POIDS_MAX)
            erreur("le poids de « " + nom + " » doit être un entier de 0 à " + std::to_string(POIDS_MAX));
        poids_nomme(base, i) = valeur[0] - '0';
        debut = fin + 1;
    }
    return base;
}

}  // namespace orvanel
