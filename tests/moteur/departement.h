// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small departments for the engine tests, built straight into jeu().

#include <optional>
#include <string>
#include <vector>

#include "moteur/combinaisons.h"
#include "moteur/jeu_de_donnees.h"

namespace orvanel::test {

inline Niveau niveau(const std::string& nom, double heures, std::int64_t groupes,
                     std::int64_t max = MAX_PAR_ENSEIGNANT_DEFAUT) {
    return Niveau::creer(nom, Nombre::decimal(heures), groupes, max);
}

// The four levels of the default record, with the given group counts.
inline std::vector<Niveau> niveaux_par_defaut(std::int64_t g6 = 8, std::int64_t g5 = 8, std::int64_t g4 = 7,
                                              std::int64_t g3 = 7) {
    return {niveau("6e", 5.5, g6), niveau("5e", 4.0, g5), niveau("4e", 4.0, g4), niveau("3e", 4.0, g3, 2)};
}

inline std::optional<std::vector<Nombre>> blocs(std::vector<double> heures) {
    std::vector<Nombre> b;
    for (double h : heures) b.push_back(Nombre::decimal(h));
    return b;
}

// A teacher listed with a record.
inline Enseignant& ajouter_enseignant(const std::string& nom, double hp, double hsa,
                                      std::optional<std::vector<Nombre>> repartition = std::nullopt) {
    auto e = std::make_shared<Enseignant>(Enseignant{nom, {hp, hsa}, std::move(repartition)});
    JeuDeDonnees& d = jeu();
    d.data[nom] = e;
    std::vector<std::string> noms = d.enseignants;
    noms.push_back(nom);
    d.definir_enseignants(std::move(noms));
    return *e;
}

// A teacher listed without a record.
inline void ajouter_sans_fiche(const std::string& nom) { jeu().enseignants.push_back(nom); }

struct Requete {
    ContraintesUtilisateur contraintes;
    NiveauxSouhaites souhaits;
    NbNiveauxMax nb_max;
};

// No limit on any level, no wish and the given cap, for every listed teacher.
inline Requete requete_libre(std::int64_t cap = 3) {
    Requete r;
    for (const std::string& nom : jeu().enseignants) {
        for (const std::string& n : jeu().niveaux) r.contraintes[nom][n] = {};
        r.souhaits[nom] = std::nullopt;
        r.nb_max[nom] = cap;
    }
    return r;
}

}  // namespace orvanel::test
