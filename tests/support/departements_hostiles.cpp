// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "departements_hostiles.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "moteur/jeu_de_donnees.h"

namespace orvanel::test {

namespace {

using Json = nlohmann::ordered_json;

// Builds departments that are extreme in size or shape, as JSON text, each with a name, a
// description and the outcome expected: refused at loading, or answered. A level table and a
// number of identical teachers are combined into a document, while one case starts from the
// shipped department and lengthens a name in it. Several sizes are taken from the loading limits
// of the dataset, so these cases follow the limits when they change.
struct Niveau {
    std::string nom;
    double heures;
    long groupes;
};

// Hours are passed as text and are the same for each teacher; both the limit per level and the
// global number of levels are 3.
Json departement(const std::vector<Niveau>& niveaux, int nb_enseignants, const std::string& hp,
                 const std::string& hsa) {
    Json p = Json::object();
    Json table = Json::array();
    for (const Niveau& n : niveaux)
        table.push_back({{"nom", n.nom}, {"heures", n.heures}, {"groupes", n.groupes}, {"max_par_enseignant", 3}});
    p["niveaux"] = table;
    p["nb_niveaux_max_global"] = 3;
    Json liste = Json::array(), enseignants = Json::object();
    for (int i = 0; i < nb_enseignants; ++i) {
        // Adding 100000 and dropping the first digit pads the number: 7 gives "100007", then
        // "E00007". Names are unique up to 100000 teachers; beyond that they would repeat and
        // overwrite entries.
        std::string nom = "E" + std::to_string(100000 + i).substr(1);
        liste.push_back(nom);
        enseignants[nom] = {{"hp", hp}, {"hsa", hsa}};
    }
    p["enseignants_liste"] = liste;
    p["enseignants"] = enseignants;
    return p;
}

// With ouverts negative each level gets the groups; otherwise only the first ones do, so (500,
// 4.0, 1, 40) gives one group to N1 to N40 and none to N41 to N500.
std::vector<Niveau> niveaux(int nombre, double heures, long groupes, int ouverts = -1) {
    std::vector<Niveau> v;
    for (int i = 0; i < nombre; ++i)
        v.push_back({"N" + std::to_string(i + 1), heures, ouverts < 0 || i < ouverts ? groupes : 0});
    return v;
}

// The shipped department with the name of its first level 10 ko long, in
// the table, the teachers' entries and the wishes alike.
Json nom_de_dix_ko() {
    std::ifstream f(ORVANEL_DEPARTEMENT_LIVRE);
    // If the file cannot be opened the text is empty and parse throws, so the case cannot pass
    // unnoticed with no data.
    Json p = Json::parse(std::string(std::istreambuf_iterator<char>(f), {}));
    const std::string court = p["niveaux"][0]["nom"].get<std::string>();
    const std::string long_nom = court + std::string(10 * 1024, 'x');
    p["niveaux"][0]["nom"] = long_nom;
    for (auto& [nom, e] : p["enseignants"].items()) {
        if (e.contains("niveaux") && e["niveaux"].contains(court)) {
            // A key cannot be renamed in place, and rebuilding the object entry by entry also
            // keeps the order of the levels.
            Json renomme = Json::object();
            for (auto& [niveau, entree] : e["niveaux"].items()) renomme[niveau == court ? long_nom : niveau] = entree;
            e["niveaux"] = renomme;
        }
        if (e.value("niveau_souhait", "") == court) e["niveau_souhait"] = long_nom;
    }
    return p;
}

}  // namespace

std::vector<DepartementHostile> departements_hostiles() {
    using A = DepartementHostile::Attendu;
    const int niveaux_max = static_cast<int>(NB_NIVEAUX_CHARGES_MAX);
    const int enseignants_max = static_cast<int>(NB_ENSEIGNANTS_CHARGES_MAX);
    std::vector<DepartementHostile> cas;
    // 2000 groups of 0.04 h make the 4 x 20 h, but 3 levels of 3 groups never make 18 h: no solution.
    cas.push_back({"mille_niveaux", "4 enseignants, 1000 niveaux de 2 groupes", A::refus_au_chargement,
                   departement(niveaux(1000, 0.04, 2), 4, "18", "2").dump()});
    cas.push_back({"niveaux_au_maximum", "4 enseignants, le maximum de niveaux, heures impossibles", A::reponse,
                   departement(niveaux(niveaux_max, 0.8, 1), 4, "18", "2").dump()});
    // 80 x 0.9 = 72 hours equals 4 x 18, so the totals agree, yet three levels of one group give a
    // teacher only 2.7 hours.
    cas.push_back({"quatre_vingts_niveaux", "4 enseignants, 80 niveaux d'un groupe", A::reponse,
                   departement(niveaux(80, 0.9, 1), 4, "18", "0").dump()});
    // HP 0 and HSA 2: the hours of no group are compatible, and 0 groups fit.
    cas.push_back({"dix_mille_sans_groupe", "10 000 enseignants et aucun groupe", A::refus_au_chargement,
                   departement(niveaux(2, 4.0, 0), 10000, "0", "2").dump()});
    cas.push_back({"enseignants_au_maximum_sans_groupe", "le maximum d'enseignants et aucun groupe", A::reponse,
                   departement(niveaux(2, 4.0, 0), enseignants_max, "0", "2").dump()});
    cas.push_back({"dix_mille_enseignants", "10 000 enseignants, 4 niveaux de 12 500 groupes", A::refus_au_chargement,
                   departement(niveaux(4, 4.0, 12500), 10000, "18", "2").dump()});
    // Multiplies before dividing to stay in integers: 4 levels x 4 h x 5/4 is 20 hours per
    // teacher, the 18 + 2 each can take.
    cas.push_back({"enseignants_au_maximum", "le maximum d'enseignants, 4 niveaux de groupes à partager", A::reponse,
                   departement(niveaux(4, 4.0, enseignants_max * 5 / 4), enseignants_max, "18", "2").dump()});
    // Groups of 4 h never make between 18 and 19 h: no teacher has an allocation, and the
    // diagnosis goes over the maximum of teachers and 20 levels, long after the search.
    cas.push_back({"enseignants_au_maximum_sans_repartition",
                   "le maximum d'enseignants, 20 niveaux, aucune répartition possible", A::reponse,
                   departement(niveaux(20, 4.0, enseignants_max * 57 / 250), enseignants_max, "18", "1").dump()});
    // The 40 open levels make 160 hours, between the 8 x 18 = 144 and 8 x 22 = 176 of the
    // teachers, so the number of levels is what gets it refused.
    cas.push_back({"cinq_cents_niveaux", "8 enseignants, 500 niveaux dont 40 avec des groupes", A::refus_au_chargement,
                   departement(niveaux(500, 4.0, 1, 40), 8, "18", "4").dump()});
    cas.push_back({"niveaux_au_maximum_quarante_ouverts",
                   "8 enseignants, le maximum de niveaux dont 40 avec des groupes", A::reponse,
                   departement(niveaux(niveaux_max, 4.0, 1, 40), 8, "18", "4").dump()});
    cas.push_back(
        {"nom_de_dix_ko", "le département livré, un nom de niveau de 10 ko", A::reponse, nom_de_dix_ko().dump()});
    return cas;
}

}  // namespace orvanel::test
