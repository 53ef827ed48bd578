// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test fixtures around the process-wide dataset.

#include <filesystem>
#include <string>

#include "moteur/jeu_de_donnees.h"

namespace orvanel::test {

// Resets jeu() on construction and on destruction, so no test sees another's data.
class JeuPropre {
public:
    JeuPropre();
    ~JeuPropre();
    JeuPropre(const JeuPropre&) = delete;
    JeuPropre& operator=(const JeuPropre&) = delete;
};

// A fresh directory under the system's temporary directory, removed on destruction.
class DossierTemporaire {
public:
    DossierTemporaire();
    ~DossierTemporaire();
    DossierTemporaire(const DossierTemporaire&) = delete;
    DossierTemporaire& operator=(const DossierTemporaire&) = delete;
    const std::filesystem::path& chemin() const { return chemin_; }
    std::filesystem::path operator/(const std::string& nom) const { return chemin_ / nom; }

private:
    std::filesystem::path chemin_;
};

std::string lire_fichier(const std::filesystem::path& chemin);
void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu);

}  // namespace orvanel::test
