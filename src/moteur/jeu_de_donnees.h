// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The process-wide dataset and the shared record types.
//
// Data flow: a preferences record (ordered JSON) -> charger_donnees -> jeu()
// -> the search, the windows and the reports, which read jeu() at the moment
// they need it. Only charger_donnees, the entry grid's synchronisation and its
// hand-over before a search change jeu().

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "moteur/criteres.h"
#include "moteur/nombres.h"

namespace orvanel {

using Preferences = nlohmann::ordered_json;

// The most groups of a level one teacher may take unless the level says otherwise;
// new levels get it.
inline constexpr std::int64_t MAX_PAR_ENSEIGNANT_DEFAUT = 3;

// How a level's hours count toward the service: each hour counts
// coefficient hours; a capped level's bonus counts only on the first
// PLAFOND_HEURES_PONDEREES hours of all the capped levels together.
struct PonderationNiveau {
    Nombre coefficient = Nombre::entier(1);
    bool plafonnee = false;
    friend bool operator==(const PonderationNiveau&, const PonderationNiveau&) = default;
};

// The hours of the capped levels whose bonus counts.
inline constexpr double PLAFOND_HEURES_PONDEREES = 10.0;

// A level record. The four members the program uses are typed fields,
// checked once when the record is read; the record also keeps every member
// as read, in order, with its number kinds, so that a save writes back
// members this program does not use.
class Niveau {
public:
    Niveau() = default;
    // A new level with the four members in their usual order.
    static Niveau creer(const std::string& nom, Nombre heures, std::int64_t groupes, std::int64_t max_par_enseignant);
    // The level of a record read from a file. Throws std::runtime_error with a
    // French message starting with qui when a member is missing or of the
    // wrong kind, hours <= 0, groups < 0 or max_par_enseignant < 1, or when
    // the optional "ponderation" is not an object whose "coefficient" is a
    // number > 0 and whose optional "plafonnee" is true or false.
    static Niveau lire(const nlohmann::ordered_json& objet, const std::string& qui);
    // Replaces the four members, keeping their place and any other member.
    void modifier(const std::string& nom, Nombre heures, std::int64_t groupes, std::int64_t max_par_enseignant);

    const std::string& nom() const { return nom_; }
    Nombre heures() const { return heures_; }
    std::int64_t groupes() const { return groupes_; }
    std::int64_t max_par_enseignant() const { return max_par_enseignant_; }
    // No value when the record has no "ponderation" member.
    const std::optional<PonderationNiveau>& ponderation() const { return ponderation_; }
    // Sets or removes the "ponderation" member (appended when new).
    void definir_ponderation(std::optional<PonderationNiveau> p);
    // The record a save writes: the four members as they are now, the others as read.
    const nlohmann::ordered_json& objet() const { return *objet_; }

    friend bool operator==(const Niveau& a, const Niveau& b);

private:
    std::string nom_;
    Nombre heures_;
    std::int64_t groupes_ = 0;
    std::int64_t max_par_enseignant_ = MAX_PAR_ENSEIGNANT_DEFAUT;
    std::optional<PonderationNiveau> ponderation_;
    // Shared by the copies of the level (the dataset, the windows' working
    // copies): a member the program does not use may be megabytes, and is
    // held once. modifier gives the level a record of its own.
    std::shared_ptr<const nlohmann::ordered_json> objet_ =
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json::object());
};

// The weekly service of a teacher whose record or entry gives none.
inline constexpr double HP_DEFAUT = 18.0;

struct Horaire {
    double hp = HP_DEFAUT;
    double hsa = 0.0;
    friend bool operator==(const Horaire&, const Horaire&) = default;
};

struct Enseignant {
    std::string nom;
    Horaire horaire;
    // Block hours in block order, kinds as given; no value for no split.
    std::optional<std::vector<Nombre>> contrainte_repartition;
    friend bool operator==(const Enseignant&, const Enseignant&) = default;
};

// One teacher's allocation: level name to group count, in the allocation's
// own order (the block check adds hours in that order).
using Affectation = std::vector<std::pair<std::string, std::int64_t>>;
// 0 when the allocation has no entry for the level.
std::int64_t groupes_de(const Affectation& grp, const std::string& niveau);

// Teacher name to allocation; std::map orders UTF-8 names by code point.
using Solution = std::map<std::string, Affectation>;

struct ContrainteNiveau {
    std::optional<std::int64_t> max;    // no value: no limit; 0 closes the level
    std::optional<std::int64_t> exact;  // when set, equals max
    friend bool operator==(const ContrainteNiveau&, const ContrainteNiveau&) = default;
};

// The search request maps.
using ContraintesUtilisateur = std::map<std::string, std::map<std::string, ContrainteNiveau>>;
using NiveauxSouhaites = std::map<std::string, std::optional<std::string>>;
using NbNiveauxMax = std::map<std::string, std::int64_t>;

inline constexpr int NB_NIVEAUX_MAX_STRUCTURE = 3;

// The most levels and teachers a file may hold: ten times the largest real
// departments, and what a search and the constraint grid still serve within
// seconds. charger_donnees refuses a file beyond them.
inline constexpr std::size_t NB_NIVEAUX_CHARGES_MAX = 100;
inline constexpr std::size_t NB_ENSEIGNANTS_CHARGES_MAX = 500;

// The global maximum of distinct levels per teacher before a file gives one.
inline constexpr std::int64_t NB_NIVEAUX_MAX_DEFAUT = 3;

struct JeuDeDonnees {
    std::vector<std::string> niveaux;
    std::vector<Niveau> niveaux_data;
    std::map<std::string, std::int64_t> effectifs;
    std::map<std::string, double> horaire_volume;
    std::map<std::string, std::int64_t> max_par_enseignant;
    std::int64_t nb_total_niveaux = 0;
    std::int64_t nb_niveaux_max_effectif = NB_NIVEAUX_MAX_DEFAUT;
    // Every hour of a REP+ school counts this much; no value when the file
    // gives none.
    std::optional<Nombre> coefficient_rep_plus;
    std::vector<std::string> enseignants;
    // data shares its records with enseignants_data; a record may sit in data alone.
    std::vector<std::shared_ptr<Enseignant>> enseignants_data;
    std::map<std::string, std::shared_ptr<Enseignant>> data;
    // Wishes, weights and the retained allocation that rank the solutions.
    Criteres criteres;

    // The record of a teacher, or null when the teacher has none.
    Enseignant* enseignant(const std::string& nom) const;
    // The record of a teacher; a teacher without one first gets a default
    // record (18 h, no HSA, no split) in data alone.
    Enseignant& enseignant_ou_defaut(const std::string& nom);
    // Replaces the level table and the maps derived from it.
    void definir_niveaux(std::vector<Niveau> table);
    // Lists the teachers: enseignants becomes noms and enseignants_data the
    // records of data for those names, in that order (a name without a record
    // has none there). data keeps every record.
    void definir_enseignants(std::vector<std::string> noms);
    // A copy with records of its own, still shared between its data and its
    // enseignants_data: later writes to this dataset's records do not reach it.
    JeuDeDonnees copie_separee() const;
};

// A name or value as a message may show it: its first 40 characters, then
// "…" when it is longer; control characters become "?".
std::string extrait_cite(std::string_view texte);

// The one dataset of the process.
JeuDeDonnees& jeu();

// The members of a JSON object by key, for many look-ups: the ordered
// object's own find walks its members one by one. Valid while objet is
// neither changed nor destroyed.
std::unordered_map<std::string_view, const Preferences*> index_membres(const Preferences& objet);

// Frees valeur from its leaves up, allocating nothing. The JSON library's
// destructor first moves a container's elements onto a stack of its own: for
// a large container, an allocation that fails when memory runs short, inside
// a destructor, which ends the process. Recursion follows the nesting, which
// the reader bounds.
void liberer_sans_allouer(Preferences& valeur) noexcept;

// Appends a member whose key objet does not hold yet, without the ordered
// object's search for the key, which would make building a large object
// quadratic. The members reach a larger store by move, not by the deep copy
// the ordered object's own growth makes of every value.
void ajouter_membre(Preferences& objet, std::string cle, Preferences valeur);

// Replaces the groups of members whose keys the record holds ("niveaux" with
// "coefficient_rep_plus", "nb_niveaux_max_global", "enseignants_liste" with
// "enseignants", and the criteria "voeux", "criteres", "repartition_retenue":
// a record with "enseignants_liste" is a whole department, whose criteria are
// only those it holds). The whole record is checked first: on failure it
// throws std::runtime_error with a French message naming the member, level or
// teacher, and jeu() is unchanged. Refused besides missing members and wrong
// kinds: a level with groups < 0, hours <= 0 or max_par_enseignant < 1; a
// global maximum < 1; HP or HSA < 0; a split that is not null or two numbers
// > 0; a weighting coefficient that is not a number > 0; integers beyond 64
// bits and non-finite numbers; more levels or teachers than
// NB_NIVEAUX_CHARGES_MAX or NB_ENSEIGNANTS_CHARGES_MAX; criteria that
// lire_criteres refuses; a level name with surrounding blanks (a wish is read
// trimmed, so it could never name that level); for a listed teacher, the
// entries the grid reads back when they cannot come back as they are: a
// "niveaux" that is not an object of objects, a "max", "nb_niveaux_max" or
// "niveau_souhait" that is not a text or a number, a "fixe" that is not
// true or false.
void charger_donnees(const Preferences& preferences);

// Weekly hours of an allocation, summed in level-table order; entries for
// names outside the table are ignored.
double total_heures(const Affectation& grp);

// Entries of grp with a count above 0.
std::int64_t nb_niveaux_utilises(const Affectation& grp);

}  // namespace orvanel
