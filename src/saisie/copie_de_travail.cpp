// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/copie_de_travail.h"

#include <algorithm>

namespace orvanel {

CopieDeTravail CopieDeTravail::depuis(const JeuDeDonnees& d) {
    // The values are matched by position, so their order must follow the member declarations of
    // CopieDeTravail.
    return CopieDeTravail{d.enseignants, d.niveaux_data, d.nb_niveaux_max_effectif, d.coefficient_rep_plus, d.criteres};
}

std::vector<std::string> CopieDeTravail::niveaux_liste() const {
    std::vector<std::string> noms;
    noms.reserve(niveaux_data_liste.size());
    for (const Niveau& n : niveaux_data_liste) noms.push_back(n.nom());
    return noms;
}

const Niveau* CopieDeTravail::niveau(const std::string& nom) const {
    // The cast is sound because the other overload only searches, and the result is const again on
    // return.
    return const_cast<CopieDeTravail*>(this)->niveau(nom);
}

Niveau* CopieDeTravail::niveau(const std::string& nom) {
    auto it = std::find_if(niveaux_data_liste.begin(), niveaux_data_liste.end(),
                           [&](const Niveau& n) { return n.nom() == nom; });
    // The pointer leads into the vector itself: adding or removing levels can leave it dangling,
    // so look the level up again afterwards.
    return it == niveaux_data_liste.end() ? nullptr : &*it;
}

bool CopieDeTravail::contient_enseignant(const std::string& nom) const {
    return std::find(enseignants_liste.begin(), enseignants_liste.end(), nom) != enseignants_liste.end();
}

}  // namespace orvanel
