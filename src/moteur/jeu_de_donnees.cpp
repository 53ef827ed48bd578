// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/jeu_de_donnees.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

namespace orvanel {

using json = nlohmann::ordered_json;

namespace {

// Being noreturn, it lets a function that returns a value end on a refusal, as lire_repartition
// does.
[[noreturn]] void refuser(const std::string& message) { throw std::runtime_error(message); }

// The library calls unsigned numbers integers too, so they are tested apart: 9223372036854775807
// passes, 9223372036854775808 does not, as reading it as a signed 64-bit value would change it. A
// number stored as a float, such as 2.0, is not an integer here.
bool est_entier_json(const json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return true;
    return v.is_number_unsigned() &&
           v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// A number the engine holds exactly: a 64-bit integer or a finite decimal.
bool est_nombre_exact(const json& v) {
    if (v.is_number_float()) return std::isfinite(v.get<double>());
    return est_entier_json(v);
}

// The caller must have checked est_nombre_exact first, or a large unsigned value would change on
// conversion. The kind is kept: 18 gives an integer and 18.0 a decimal.
Nombre nombre_json(const json& v) {
    return v.is_number_float() ? Nombre::decimal(v.get<double>()) : Nombre::entier(v.get<std::int64_t>());
}

// The reverse of nombre_json: an integer is written back as an integer, not as a decimal.
json json_nombre(Nombre n) { return n.est_entier() ? json(n.valeur_entiere()) : json(n.valeur()); }

// What a refused value is, without ever writing a whole value.
std::string apercu(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case json::value_t::string:
            return "le texte « " + extrait_cite(v.get_ref<const std::string&>()) + " »";
        case json::value_t::array:
            return "une liste";
        case json::value_t::object:
            return "un objet";
        case json::value_t::number_float:
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return v.dump();
        default:
            return "une valeur d'un autre type";
    }
}

// A level's record, shared, freed without allocating: a record with a large
// member may be the one that goes when memory runs short.
std::shared_ptr<const json> partager(json objet) {
    return std::shared_ptr<const json>(new json(std::move(objet)), [](const json* p) {
        // Casting const away is allowed because the object was created non-const just above. Once
        // emptied it is null, so the delete has no content left to walk.
        json* a_liberer = const_cast<json*>(p);
        liberer_sans_allouer(*a_liberer);
        delete a_liberer;
    });
}

// Called before the record is checked, so the name may be missing or of another kind; the
// position, counted from 0, then stands in for it, and position 0 reads "Niveau n°1".
std::string designation_niveau(const json& objet, std::size_t position) {
    auto it = objet.find("nom");
    if (it != objet.end() && it->is_string())
        return "Niveau « " + extrait_cite(it->get_ref<const std::string&>()) + " »";
    return "Niveau n°" + std::to_string(position + 1);
}

std::string designation_enseignant(const std::string& nom) { return "Enseignant « " + extrait_cite(nom) + " »"; }

std::vector<Niveau> lire_niveaux(const json& valeur) {
    if (!valeur.is_array()) refuser("\"niveaux\" doit être une liste de niveaux");
    // The size is checked before any level is read, so an oversized list costs no work.
    if (valeur.size() > NB_NIVEAUX_CHARGES_MAX)
        refuser("\"niveaux\" compte " + std::to_string(valeur.size()) + " niveaux : la limite est de " +
                std::to_string(NB_NIVEAUX_CHARGES_MAX) + " niveaux par fichier");
    std::vector<Niveau> table;
    std::set<std::string> noms;
    for (std::size_t i = 0; i < valeur.size(); ++i) {
        const json& objet = valeur[i];
        if (!objet.is_object()) refuser("\"niveaux\" : l'élément n°" + std::to_string(i + 1) + " n'est pas un objet");
        Niveau niveau = Niveau::lire(objet, designation_niveau(objet, i));
        // An empty name would read as the wish "Aucun".
        if (niveau.nom().empty())
            refuser("Niveau n°" + std::to_string(i + 1) + " : le nom est vide ; donnez un nom au niveau");
        // Comparing sizes is enough, since trimming can only shorten the name: " 6e" has 3 bytes
        // against 2 once trimmed, and is refused.
        if (vue_sans_blancs(niveau.nom()).size() != niveau.nom().size())
            refuser(designation_niveau(objet, i) +
                    " : le nom commence ou finit par un blanc, qu'un niveau souhaité ne peut pas désigner ; "
                    "retirez-le du nom");
        // Names must be unique because definir_niveaux keys its maps by name: two equal ones would
        // share one entry while the table counted two levels.
        if (!noms.insert(niveau.nom()).second)
            refuser(designation_niveau(objet, i) + " apparaît deux fois dans \"niveaux\"");
        table.push_back(std::move(niveau));
    }
    return table;
}

// HP or HSA of a teacher entry: a number, or a text read with the comma rule;
// a missing member or an empty text gives the default. Hours are never
// negative.
double lire_heures(const json& entree, const char* membre, double defaut, const std::string& enseignant) {
    auto it = entree.find(membre);
    if (it == entree.end()) return defaut;
    // Stays without a value for null, a boolean, a list, an object, a number that cannot be held
    // exactly or a text that lire_decimal cannot read; the test below refuses them all together.
    std::optional<double> heures;
    if (it->is_number() && est_nombre_exact(*it)) heures = it->get<double>();
    if (it->is_string()) {
        const std::string& texte = it->get_ref<const std::string&>();
        // A text of blanks counts as not filled in, so it gives the default instead of an error.
        if (vue_sans_blancs(texte).empty()) return defaut;
        heures = lire_decimal(texte);
    }
    if (!heures)
        refuser(designation_enseignant(enseignant) + " : \"" + membre + "\" n'est pas un nombre d'heures valide (" +
                apercu(*it) + ")");
    if (*heures < 0.0)
        refuser(designation_enseignant(enseignant) + " : \"" + membre +
                "\" doit être un nombre d'heures positif ou nul (" + apercu(*it) + ")");
    return *heures;
}

// No split, or a list of blocks of a positive or zero number of hours each.
// The program writes two; the block check takes any number, so a file may hold
// others.
std::optional<std::vector<Nombre>> lire_repartition(const json& entree, const std::string& enseignant) {
    auto it = entree.find("contrainte_repartition");
    // A missing member and null both mean no split, whereas an empty list falls through to the
    // refusal.
    if (it == entree.end() || it->is_null()) return std::nullopt;
    if (it->is_array() && !it->empty()) {
        std::vector<Nombre> blocs;
        for (const json& b : *it)
            if (b.is_number() && est_nombre_exact(b) && nombre_json(b).valeur() >= 0.0) blocs.push_back(nombre_json(b));
        // Unsuitable blocks were skipped above, so a shorter result reveals them: [2, "x", 1]
        // yields two blocks out of three and is refused.
        if (blocs.size() == it->size()) return blocs;
    }
    refuser(designation_enseignant(enseignant) +
            " : \"contrainte_repartition\" doit être null ou une liste non vide de nombres d'heures positifs ou nuls");
}

// The entries the grid puts back into a row, which a save writes again: each
// must come back as it was read, so a kind the grid cannot show as such is
// refused here rather than turned into another value.
void verifier_saisies(const json& entree, const std::string& enseignant) {
    const std::string qui = designation_enseignant(enseignant);
    auto texte_ou_nombre = [&](const json& v, const std::string& lieu) {
        if (!v.is_string() && !(v.is_number() && est_nombre_exact(v)))
            refuser(qui + " : " + lieu + " doit être un texte ou un nombre (" + apercu(v) + ")");
    };
    // Absent members pass; only a member that is present must have a kind the grid can restore.
    for (const char* membre : {"nb_niveaux_max", "niveau_souhait"})
        if (auto it = entree.find(membre); it != entree.end()) texte_ou_nombre(*it, "\"" + std::string(membre) + "\"");
    auto niveaux = entree.find("niveaux");
    if (niveaux == entree.end()) return;
    if (!niveaux->is_object()) refuser(qui + " : \"niveaux\" doit être un objet (" + apercu(*niveaux) + ")");
    // Level names are not compared with the level table here, only the shape of their entries is
    // checked.
    for (const auto& [niveau, saisie] : niveaux->items()) {
        const std::string lieu = "\"niveaux\" › « " + extrait_cite(niveau) + " »";
        if (!saisie.is_object()) refuser(qui + " : " + lieu + " doit être un objet (" + apercu(saisie) + ")");
        if (auto max = saisie.find("max"); max != saisie.end()) texte_ou_nombre(*max, lieu + " › \"max\"");
        if (auto fixe = saisie.find("fixe"); fixe != saisie.end() && !fixe->is_boolean())
            refuser(qui + " : " + lieu + " › \"fixe\" doit valoir true ou false (" + apercu(*fixe) + ")");
    }
}

// Reads the records in list order. An empty list needs no "enseignants" member, so it returns
// before looking for one.
std::vector<std::shared_ptr<Enseignant>> lire_enseignants(const Preferences& p, const std::vector<std::string>& liste) {
    std::vector<std::shared_ptr<Enseignant>> records;
    if (liste.empty()) return records;
    auto it = p.find("enseignants");
    if (it == p.end()) refuser("\"enseignants_liste\" n'est pas vide mais le membre \"enseignants\" manque");
    if (!it->is_object()) refuser("\"enseignants\" doit être un objet");
    // Built once for the whole list, so that each teacher costs one hash look-up. Its keys and
    // pointers refer to p, which must stay unchanged meanwhile.
    const auto entrees = index_membres(*it);
    for (const std::string& nom : liste) {
        auto trouvee = entrees.find(nom);
        // A listed teacher without an entry is not an error: the name stays in the list without a
        // record, so the result may be shorter than liste.
        if (trouvee == entrees.end()) continue;
        const json* entree = trouvee->second;
        if (!entree->is_object()) refuser(designation_enseignant(nom) + " : l'entrée doit être un objet");
        verifier_saisies(*entree, nom);
        auto e = std::make_shared<Enseignant>();
        e->nom = nom;
        // Without "hp" and "hsa" a teacher gets 18 hours and no extra hours.
        e->horaire.hp = lire_heures(*entree, "hp", HP_DEFAUT, nom);
        e->horaire.hsa = lire_heures(*entree, "hsa", 0.0, nom);
        e->contrainte_repartition = lire_repartition(*entree, nom);
        records.push_back(std::move(e));
    }
    return records;
}

}  // namespace

// Cuts by characters, not bytes, so a UTF-8 sequence is never split by the limit.
std::string extrait_cite(std::string_view texte) {
    constexpr std::size_t MAX_CARACTERES = 40;
    std::string extrait;
    std::size_t caracteres = 0;
    for (std::size_t i = 0; i < texte.size(); ++i) {
        const auto octet = static_cast<unsigned char>(texte[i]);
        // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. "é"
        // takes two bytes but counts once.
        const bool debut = (octet & 0xC0) != 0x80;
        // The count is compared before it is incremented, so the ellipsis comes only when a 41st
        // character starts; a text of exactly 40 is returned whole.
        if (debut && caracteres++ == MAX_CARACTERES) return extrait + "…";
        extrait += octet < 0x20 || octet == 0x7F ? '?' : texte[i];
    }
    return extrait;
}

// Starts from an empty record, so modifier appends the members in the order it writes them. No
// range is checked here, unlike in lire.
Niveau Niveau::creer(const std::string& nom, Nombre heures, std::int64_t groupes, std::int64_t max_par_enseignant) {
    Niveau n;
    n.modifier(nom, heures, groupes, max_par_enseignant);
    return n;
}

Niveau Niveau::lire(const json& objet, const std::string& qui) {
    // Presence is checked first because operator[] on a const object requires the key to exist.
    for (const char* membre : {"nom", "groupes", "heures", "max_par_enseignant"})
        if (!objet.contains(membre)) refuser(qui + " : membre \"" + membre + "\" manquant");
    if (!objet["nom"].is_string()) refuser(qui + " : \"nom\" doit être un texte");
    const json& heures = objet["heures"];
    if (!heures.is_number()) refuser(qui + " : \"heures\" doit être un nombre");
    // est_nombre_exact must come first: it stops nombre_json from converting an integer that does
    // not fit.
    if (!est_nombre_exact(heures) || !(nombre_json(heures).valeur() > 0.0))
        refuser(qui + " : \"heures\" doit être un nombre d'heures strictement positif (" + apercu(heures) + ")");
    const json& groupes = objet["groupes"];
    // The kind is tested before the value is read, so an integer beyond 64 bits is refused and not
    // wrapped to some other number. 0 groups is allowed, while the maximum below starts at 1.
    if (!est_entier_json(groupes) || groupes.get<std::int64_t>() < 0)
        refuser(qui + " : \"groupes\" doit être un entier positif ou nul (" + apercu(groupes) + ")");
    const json& max = objet["max_par_enseignant"];
    if (!est_entier_json(max) || max.get<std::int64_t>() < 1)
        refuser(qui + " : \"max_par_enseignant\" doit être un entier au moins égal à 1 (" + apercu(max) + ")");
    std::optional<PonderationNiveau> ponderation;
    if (auto it = objet.find("ponderation"); it != objet.end()) {
        if (!it->is_object()) refuser(qui + " : \"ponderation\" doit être un objet");
        auto k = it->find("coefficient");
        if (k == it->end()) refuser(qui + " : \"ponderation\" : membre \"coefficient\" manquant");
        if (!k->is_number() || !est_nombre_exact(*k) || !(nombre_json(*k).valeur() > 0.0))
            refuser(qui + " : le coefficient de pondération doit être un nombre strictement positif (" + apercu(*k) +
                    ")");
        // The cap is optional and off by default; the coefficient is required as soon as
        // "ponderation" exists.
        ponderation = PonderationNiveau{nombre_json(*k), false};
        if (auto p = it->find("plafonnee"); p != it->end()) {
            if (!p->is_boolean()) refuser(qui + " : \"plafonnee\" doit valoir true ou false (" + apercu(*p) + ")");
            ponderation->plafonnee = p->get<bool>();
        }
    }
    Niveau n;
    n.ponderation_ = ponderation;
    n.nom_ = objet["nom"].get<std::string>();
    n.heures_ = nombre_json(heures);
    n.groupes_ = groupes.get<std::int64_t>();
    n.max_par_enseignant_ = max.get<std::int64_t>();
    // The whole record is kept, including the members that were not looked at, so that objet() can
    // give them back.
    n.objet_ = partager(objet);
    return n;
}

// Records are part of equality, so two levels that differ only in a member the program does not
// use are unequal. Copies of a level usually share one record, and comparing the pointers first
// spares walking a large one.
bool operator==(const Niveau& a, const Niveau& b) {
    return a.nom_ == b.nom_ && a.heures_ == b.heures_ && a.groupes_ == b.groupes_ &&
           a.max_par_enseignant_ == b.max_par_enseignant_ && a.ponderation_ == b.ponderation_ &&
           (a.objet_ == b.objet_ || *a.objet_ == *b.objet_);
}

void Niveau::modifier(const std::string& nom, Nombre heures, std::int64_t groupes, std::int64_t max) {
    nom_ = nom;
    heures_ = heures;
    groupes_ = groupes;
    max_par_enseignant_ = max;
    // Edits a copy because other levels may share the current record. Assigning to an existing key
    // keeps its place in the ordered object, and a new key goes to the end.
    json objet = *objet_;
    objet["nom"] = nom;
    objet["heures"] = json_nombre(heures);
    objet["groupes"] = groupes;
    objet["max_par_enseignant"] = max;
    objet_ = partager(std::move(objet));
}

void Niveau::definir_ponderation(std::optional<PonderationNiveau> p) {
    ponderation_ = p;
    json objet = *objet_;
    if (p) {
        // An existing member is edited in place, so its other contents stay; a new one starts as
        // null and becomes an object at the first assignment. Both values are written, even when
        // the file left "plafonnee" out.
        json& membre = objet["ponderation"];
        membre["coefficient"] = json_nombre(p->coefficient);
        membre["plafonnee"] = p->plafonnee;
    } else {
        objet.erase("ponderation");
    }
    objet_ = partager(std::move(objet));
}

// Walks the allocation and returns the first match, so a name entered twice would count once.
std::int64_t groupes_de(const Affectation& grp, const std::string& niveau) {
    for (const auto& [nom, n] : grp)
        if (nom == niveau) return n;
    return 0;
}

// Searches data and not the list, so a teacher who is no longer listed is still found while the
// record remains. The dataset keeps ownership of the result.
Enseignant* JeuDeDonnees::enseignant(const std::string& nom) const {
    auto it = data.find(nom);
    return it == data.end() ? nullptr : it->second.get();
}

// Fills local containers first and moves them in at the end, so running out of memory while
// filling leaves the old table in place. niveaux keeps the table order, which the maps, sorted by
// name, lose.
void JeuDeDonnees::definir_niveaux(std::vector<Niveau> table) {
    std::vector<std::string> noms;
    std::map<std::string, std::int64_t> groupes, maxima;
    std::map<std::string, double> heures;
    for (const Niveau& n : table) {
        const std::string nom = n.nom();
        noms.push_back(nom);
        groupes[nom] = n.groupes();
        heures[nom] = n.heures().valeur();
        maxima[nom] = n.max_par_enseignant();
    }
    // Taken before the move on the next line, which empties table.
    nb_total_niveaux = static_cast<std::int64_t>(table.size());
    niveaux_data = std::move(table);
    niveaux = std::move(noms);
    effectifs = std::move(groupes);
    horaire_volume = std::move(heures);
    max_par_enseignant = std::move(maxima);
}

Enseignant& JeuDeDonnees::enseignant_ou_defaut(const std::string& nom) {
    std::shared_ptr<Enseignant>& e = data[nom];
    // data[nom] has just inserted a null pointer for an unknown name, which is replaced at once.
    // The {} gives the default Horaire.
    if (!e) e = std::make_shared<Enseignant>(Enseignant{nom, {}, std::nullopt});
    return *e;
}

// Names without a record are skipped, so positions in the two lists may differ: with A, B and C
// where B has no record, enseignants has three items and enseignants_data two.
void JeuDeDonnees::definir_enseignants(std::vector<std::string> noms) {
    std::vector<std::shared_ptr<Enseignant>> fiches;
    for (const std::string& nom : noms)
        if (auto it = data.find(nom); it != data.end()) fiches.push_back(it->second);
    enseignants = std::move(noms);
    enseignants_data = std::move(fiches);
}

JeuDeDonnees JeuDeDonnees::copie_separee() const {
    // This copies the pointers, so both datasets share their records until the loops below replace
    // them.
    JeuDeDonnees copie = *this;
    std::map<const Enseignant*, std::shared_ptr<Enseignant>> nouveaux;
    for (auto& [nom, e] : copie.data) {
        auto nouveau = std::make_shared<Enseignant>(*e);
        // Maps the old address to the new record, so that enseignants_data can be pointed to the
        // same one. It must come before the move below, after which e no longer gives the old
        // address.
        nouveaux[e.get()] = nouveau;
        e = std::move(nouveau);
    }
    for (std::shared_ptr<Enseignant>& e : copie.enseignants_data) {
        auto it = nouveaux.find(e.get());
        // A listed record that is not in data gets a copy of its own.
        e = it != nouveaux.end() ? it->second : std::make_shared<Enseignant>(*e);
    }
    return copie;
}

// Keys are views into objet, not copies. Anything other than an object gives an empty index.
std::unordered_map<std::string_view, const Preferences*> index_membres(const Preferences& objet) {
    std::unordered_map<std::string_view, const Preferences*> index;
    if (!objet.is_object()) return index;
    index.reserve(objet.size());
    // The first of two equal keys, as the ordered object's find gives it.
    for (const auto& [cle, valeur] : objet.get_ref<const Preferences::object_t&>()) index.emplace(cle, &valeur);
    return index;
}

void liberer_sans_allouer(Preferences& valeur) noexcept {
    if (valeur.is_array()) {
        auto& elements = valeur.get_ref<Preferences::array_t&>();
        while (!elements.empty()) {
            // Each child is emptied before it is removed, so its destructor finds null. Going from
            // the back means that no other element has to shift.
            liberer_sans_allouer(elements.back());
            elements.pop_back();
        }
    } else if (valeur.is_object()) {
        auto& membres = static_cast<Preferences::object_t::Container&>(valeur.get_ref<Preferences::object_t&>());
        while (!membres.empty()) {
            liberer_sans_allouer(membres.back().second);
            membres.pop_back();
        }
    }
    // Releases a text or the emptied container, and leaves a null value that is still valid.
    valeur = nullptr;
}

// objet must already be an object, otherwise get_ref throws. A key that is already present would
// end up twice, since nothing is searched.
void ajouter_membre(Preferences& objet, std::string cle, Preferences valeur) {
    using Membres = Preferences::object_t::Container;
    auto& membres = static_cast<Membres&>(objet.get_ref<Preferences::object_t&>());
    if (membres.size() == membres.capacity()) {
        // A member's key is const, so the vector's own growth copies each
        // member whole; here the keys are copied and the values moved.
        Membres plus_grand;
        // Capacity goes from 0 to 4, then doubles to 8, 16 and so on, which keeps the total cost
        // of moving members linear.
        plus_grand.reserve(std::max<std::size_t>(4, 2 * membres.size()));
        try {
            // The space is reserved, so only copying a key can fail here.
            for (auto& [c, v] : membres) plus_grand.emplace_back(c, std::move(v));
        } catch (...) {
            // The values already moved are freed from the leaves up, since memory is probably
            // short at this point. objet has lost them and is no longer whole.
            for (auto& membre : plus_grand) liberer_sans_allouer(membre.second);
            throw;
        }
        membres.swap(plus_grand);
    }
    // There is room by now, so this does not set off the vector's own growth.
    membres.emplace_back(std::move(cle), std::move(valeur));
}

// Created on the first call and kept until the process ends. The language makes the creation
// thread-safe, but not later reads and writes.
JeuDeDonnees& jeu() {
    static JeuDeDonnees instance;
    return instance;
}

// Works in two phases: locals are read and checked first, then moved into the dataset. An optional
// without a value means that the member is absent and its part of the dataset stays; an empty list
// has a value and replaces what was there.
void charger_donnees(const Preferences& p) {
    if (!p.is_object()) refuser("Le fichier de préférences doit contenir un objet JSON");

    // Everything is read and checked before the dataset changes.
    std::optional<std::vector<Niveau>> niveaux;
    if (auto it = p.find("niveaux"); it != p.end()) niveaux = lire_niveaux(*it);

    // The establishment's coefficient goes with the level table it weights.
    std::optional<Nombre> rep_plus;
    if (auto it = p.find("coefficient_rep_plus"); it != p.end()) {
        if (!it->is_number() || !est_nombre_exact(*it) || !(nombre_json(*it).valeur() > 0.0))
            refuser("\"coefficient_rep_plus\" doit être un nombre strictement positif (" + apercu(*it) + ")");
        if (!niveaux) refuser("\"coefficient_rep_plus\" est donné sans le membre \"niveaux\"");
        rep_plus = nombre_json(*it);
    }

    std::optional<std::int64_t> nb_max;
    if (auto it = p.find("nb_niveaux_max_global"); it != p.end()) {
        if (!est_entier_json(*it) || it->get<std::int64_t>() < 1)
            refuser("\"nb_niveaux_max_global\" doit être un entier au moins égal à 1 (" + apercu(*it) + ")");
        nb_max = it->get<std::int64_t>();
    }

    std::optional<std::vector<std::string>> liste;
    std::vector<std::shared_ptr<Enseignant>> records;
    if (auto it = p.find("enseignants_liste"); it != p.end()) {
        if (!it->is_array()) refuser("\"enseignants_liste\" doit être une liste de noms");
        if (it->size() > NB_ENSEIGNANTS_CHARGES_MAX)
            refuser("\"enseignants_liste\" compte " + std::to_string(it->size()) + " enseignants : la limite est de " +
                    std::to_string(NB_ENSEIGNANTS_CHARGES_MAX) + " enseignants par fichier");
        // Set even for an empty list, which then clears the teachers.
        liste.emplace();
        std::set<std::string> vus;
        for (const json& nom : *it) {
            if (!nom.is_string()) refuser("\"enseignants_liste\" doit être une liste de noms (" + apercu(nom) + ")");
            // Each accepted name is appended, so size() + 1 is the position of the current one,
            // counted from 1.
            if (nom.get_ref<const std::string&>().empty())
                refuser("\"enseignants_liste\" : le nom n°" + std::to_string(liste->size() + 1) +
                        " est vide ; donnez un nom à l'enseignant");
            if (!vus.insert(nom.get<std::string>()).second)
                refuser(designation_enseignant(nom.get<std::string>()) +
                        " apparaît deux fois dans \"enseignants_liste\"");
            liste->push_back(nom.get<std::string>());
        }
        // Comes after the loop so that records are looked up only for names already checked as
        // non-empty and unique.
        records = lire_enseignants(p, *liste);
    }

    std::optional<Criteres> criteres;
    // With a teacher list, reading starts from empty criteria, so those of the previous department
    // do not survive even if the record holds none. Otherwise it starts from the current ones.
    if (liste || contient_criteres(p)) criteres = lire_criteres(p, liste ? Criteres{} : jeu().criteres);

    // The refusals are all behind this point; the dataset changes only from here on.
    JeuDeDonnees& d = jeu();
    if (criteres) d.criteres = std::move(*criteres);
    if (niveaux) {
        d.definir_niveaux(std::move(*niveaux));
        // Assigned even when it has no value: a new level table without a coefficient removes the
        // previous one.
        d.coefficient_rep_plus = rep_plus;
    }
    if (nb_max) d.nb_niveaux_max_effectif = *nb_max;
    if (liste) {
        std::map<std::string, std::shared_ptr<Enseignant>> data;
        // std::move is only a cast, so e->nom is still readable as the key; the record leaves e in
        // the assignment itself.
        for (auto& e : records) data[e->nom] = std::move(e);
        d.data = std::move(data);
        // Must follow the replacement of data, where it looks up the records. Teachers missing
        // from the new list have gone with the old map.
        d.definir_enseignants(std::move(*liste));
    }
}

double total_heures(const Affectation& grp) {
    const JeuDeDonnees& d = jeu();
    double total = 0.0;
    // Following the table gives a fixed order of floating-point additions, whatever the order of
    // the allocation. At 4.5 h for 6e and 3.5 h for 5e, two groups and one group give 12.5.
    // Weightings are not applied. at() relies on definir_niveaux having filled both containers
    // from the same table.
    for (const std::string& niveau : d.niveaux)
        total += d.horaire_volume.at(niveau) * static_cast<double>(groupes_de(grp, niveau));
    return total;
}

// An entry of 0 does not count: 6e = 2 with 5e = 0 gives 1. Unlike total_heures, this does not
// consult the level table, so a name outside it counts too.
std::int64_t nb_niveaux_utilises(const Affectation& grp) {
    std::int64_t k = 0;
    for (const auto& entree : grp)
        if (entree.second > 0) ++k;
    return k;
}

}  // namespace orvanel
