// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "jeu_temporaire.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvanel::test {

// Both fixtures tie clean-up to scope: one replaces the shared dataset with an empty one at each
// end, the other creates and deletes its own directory.
JeuPropre::JeuPropre() { jeu() = JeuDeDonnees{}; }
JeuPropre::~JeuPropre() { jeu() = JeuDeDonnees{}; }

DossierTemporaire::DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "orvanel-test-XXXXXX").string();
    // mkdtemp writes the chosen name into modele, so the path is read only afterwards.
    if (::mkdtemp(modele.data()) == nullptr) throw std::runtime_error("mkdtemp");
    chemin_ = modele;
}

DossierTemporaire::~DossierTemporaire() {
    std::error_code ec;
    // Restores the owner's rights a test may have removed, which would block deletion.
    std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(chemin_, ec);
}

// A file that cannot be opened reads as an empty string.
std::string lire_fichier(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void ecrire_fichier(const std::filesystem::path& chemin, const std::string& contenu) {
    std::ofstream f(chemin, std::ios::binary);
    f << contenu;
}

}  // namespace orvanel::test
