// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fichiers/fichiers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "jeu_temporaire.h"

namespace orvanel {
namespace {

namespace fs = std::filesystem;

std::string message_de_lecture(const fs::path& chemin, std::uintmax_t taille_max = TAILLE_MAX_LECTURE) {
    try {
        lire_fichier(chemin, taille_max);
    } catch (const ErreurFichier& e) {
        return e.what();
    }
    return "lu sans erreur";
}

std::string message_d_ecriture(const fs::path& chemin) {
    try {
        ecrire_fichier_atomique(chemin, "nouveau");
    } catch (const ErreurFichier& e) {
        return e.what();
    }
    return "écrit sans erreur";
}

std::size_t nb_entrees(const fs::path& dossier) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dossier), {}));
}

TEST(LireFichier, SeulsLesFichiersOrdinairesDeTailleBornee) {
    test::DossierTemporaire dossier;
    test::ecrire_fichier(dossier / "dix", "0123456789");
    EXPECT_EQ(lire_fichier(dossier / "dix", 10), "0123456789");
    EXPECT_EQ(message_de_lecture(dossier / "dix", 9),
              "Impossible de lire « " + (dossier / "dix").string() + " » : le fichier dépasse 0 Mo");

    // A sparse file of 100 MB is refused from its size, before any read.
    { std::ofstream(dossier / "gros"); }
    fs::resize_file(dossier / "gros", 100u * 1024u * 1024u);
    EXPECT_EQ(message_de_lecture(dossier / "gros"),
              "Impossible de lire « " + (dossier / "gros").string() + " » : le fichier dépasse 16 Mo");

    // A named pipe without a writer: refused at once, never waited on.
    ASSERT_EQ(::mkfifo((dossier / "tube").c_str(), 0600), 0);
    EXPECT_EQ(message_de_lecture(dossier / "tube"),
              "Impossible de lire « " + (dossier / "tube").string() + " » : ce n'est pas un fichier ordinaire");
    EXPECT_EQ(message_de_lecture("/dev/zero"), "Impossible de lire « /dev/zero » : ce n'est pas un fichier ordinaire");
    EXPECT_EQ(message_de_lecture(dossier.chemin()),
              "Impossible de lire « " + dossier.chemin().string() + " » : c'est un dossier");
    EXPECT_EQ(message_de_lecture(dossier / "absent"),
              "Impossible d'ouvrir « " + (dossier / "absent").string() + " » : fichier ou dossier introuvable");
}

TEST(EcrireFichierAtomique, RemplaceEnGardantLeModeSansFichierTemporaire) {
    test::DossierTemporaire dossier;
    const fs::path cible = dossier / "p.json";
    test::ecrire_fichier(cible, "ancien contenu, plus long");
    fs::permissions(cible, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ecrire_fichier_atomique(cible, "nouveau");
    EXPECT_EQ(test::lire_fichier(cible), "nouveau");
    EXPECT_EQ(fs::status(cible).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(nb_entrees(dossier.chemin()), 1u);

    // A new file gets the permissions the umask leaves, as any file the user creates.
    const mode_t masque = ::umask(027);
    ecrire_fichier_atomique(dossier / "a" / "b" / "c.txt", "x", true);
    ::umask(masque);
    EXPECT_EQ(test::lire_fichier(dossier / "a" / "b" / "c.txt"), "x");
    EXPECT_EQ(fs::status(dossier / "a" / "b" / "c.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A name as long as the system allows leaves no room for a temporary name
// built from it; the short fixed one always fits.
TEST(EcrireFichierAtomique, NomDe250Octets) {
    test::DossierTemporaire dossier;
    const fs::path cible = dossier / (std::string(245, 'n') + ".json");
    ecrire_fichier_atomique(cible, "a");
    ecrire_fichier_atomique(cible, "b");
    EXPECT_EQ(test::lire_fichier(cible), "b");
    EXPECT_EQ(nb_entrees(dossier.chemin()), 1u);
}

TEST(EcrireFichierAtomique, UnLienSymboliqueResteUnLienVersLeNouveauContenu) {
    test::DossierTemporaire dossier;
    fs::create_directory(dossier / "vrai");
    test::ecrire_fichier(dossier / "vrai" / "p.json", "ancien");
    fs::create_symlink("vrai/p.json", dossier / "lien1");  // relative to the link's directory
    fs::create_symlink(dossier / "lien1", dossier / "lien2");
    ecrire_fichier_atomique(dossier / "lien2", "nouveau");
    EXPECT_TRUE(fs::is_symlink(dossier / "lien2"));
    EXPECT_TRUE(fs::is_symlink(dossier / "lien1"));
    EXPECT_EQ(test::lire_fichier(dossier / "vrai" / "p.json"), "nouveau");
    EXPECT_EQ(nb_entrees(dossier / "vrai"), 1u);  // the temporary file sat beside the target

    // A dangling link creates its target.
    fs::create_symlink("vrai/neuf.json", dossier / "pendant");
    ecrire_fichier_atomique(dossier / "pendant", "créé");
    EXPECT_EQ(test::lire_fichier(dossier / "vrai" / "neuf.json"), "créé");

    fs::create_symlink("boucle", dossier / "boucle");
    EXPECT_EQ(message_d_ecriture(dossier / "boucle"),
              "Impossible de suivre le lien « " + (dossier / "boucle").string() + " » : trop de liens symboliques");
}

TEST(EcrireFichierAtomique, EchecsNommesEnFrancaisSansToucherAuDossier) {
    test::DossierTemporaire dossier;
    test::ecrire_fichier(dossier / "fichier", "x");
    fs::create_directory(dossier / "rep");
    struct Cas {
        fs::path chemin;
        std::string message;
    };
    for (const Cas& c : {
             Cas{dossier / "absent" / "r.txt", "Impossible de créer le fichier « " +
                                                   (dossier / "absent" / "r.txt").string() +
                                                   " » : le dossier n'existe pas"},
             Cas{dossier / "rep",
                 "Impossible de créer le fichier « " + (dossier / "rep").string() + " » : c'est un dossier"},
             Cas{dossier / "fichier" / "r.txt", "Impossible de créer le fichier « " +
                                                    (dossier / "fichier" / "r.txt").string() +
                                                    " » : un élément du chemin n'est pas un dossier"},
             Cas{dossier / (std::string(300, 'n') + ".txt"), "Impossible d'écrire le fichier « " +
                                                                 (dossier / (std::string(300, 'n') + ".txt")).string() +
                                                                 " » : nom de fichier trop long"},
             Cas{"", "Impossible de créer le fichier «  » : le dossier n'existe pas"},
         })
        EXPECT_EQ(message_d_ecriture(c.chemin), c.message);
    EXPECT_EQ(test::lire_fichier(dossier / "fichier"), "x");
    EXPECT_EQ(nb_entrees(dossier.chemin()), 2u);
}

}  // namespace
}  // namespace orvanel
