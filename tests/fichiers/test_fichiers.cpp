// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fichiers/fichiers.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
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

// Whatever is not a plain file of its own is refused before anything is
// written: the target stays as it was and no temporary file remains.
TEST(EcrireFichierAtomique, RefuseCeQuUneEcritureDetruirait) {
    test::DossierTemporaire dossier;
    ASSERT_EQ(::mkfifo((dossier / "tube").c_str(), 0600), 0);
    const int prise = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(prise, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    const std::string chemin_prise = (dossier / "prise").string();
    ASSERT_LT(chemin_prise.size(), sizeof adresse.sun_path);
    std::strcpy(adresse.sun_path, chemin_prise.c_str());
    ASSERT_EQ(::bind(prise, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
    test::ecrire_fichier(dossier / "protege.json", "protégé");
    fs::permissions(dossier / "protege.json", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    test::ecrire_fichier(dossier / "a.json", "partagé");
    fs::create_hard_link(dossier / "a.json", dossier / "b.json");
    fs::create_symlink("a.json", dossier / "lien_vers_a");

    auto refus = [&](const std::string& nom, const std::string& raison) {
        return "Impossible d'écrire le fichier « " + (dossier / nom).string() + " » : " + raison;
    };
    const std::string liens =
        "ce fichier a d'autres noms (liens physiques), qui garderaient l'ancien contenu : « b.json » ; enregistrez "
        "sous un autre nom";
    struct Cas {
        fs::path chemin;
        std::string message;
    };
    for (const Cas& c : {
             Cas{dossier / "tube", refus("tube", "c'est un tube nommé et non un fichier ordinaire")},
             Cas{dossier / "prise", refus("prise", "c'est une socket et non un fichier ordinaire")},
             Cas{"/dev/null",
                 "Impossible d'écrire le fichier « /dev/null » : c'est un périphérique et non un fichier "
                 "ordinaire"},
             Cas{dossier / "protege.json",
                 refus("protege.json",
                       "le fichier est protégé contre l'écriture ; retirez cette protection pour le remplacer, ou "
                       "enregistrez sous un autre nom")},
             Cas{dossier / "a.json", refus("a.json", liens)},
             Cas{dossier / "lien_vers_a", refus("lien_vers_a", liens)},
         }) {
        // The writer runs only once the check refuses: a check that let /dev/null
        // through would have the superuser replace it.
        std::string refus_avant = "accepté";
        try {
            verifier_destination(c.chemin);
        } catch (const ErreurFichier& e) {
            refus_avant = e.what();
        }
        EXPECT_EQ(refus_avant, c.message);
        if (refus_avant == c.message) {
            EXPECT_EQ(message_d_ecriture(c.chemin), c.message);
        }
    }
    ::close(prise);
    EXPECT_EQ(fs::status(dossier / "tube").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status(dossier / "prise").type(), fs::file_type::socket);
    EXPECT_EQ(test::lire_fichier(dossier / "protege.json"), "protégé");
    EXPECT_EQ(test::lire_fichier(dossier / "b.json"), "partagé");
    EXPECT_EQ(fs::hard_link_count(dossier / "a.json"), 2u);
    EXPECT_EQ(nb_entrees(dossier.chemin()), 6u);
}

TEST(EcrireFichierAtomique, MemeFichierParSonInode) {
    test::DossierTemporaire dossier;
    test::ecrire_fichier(dossier / "p.json", "{}");
    fs::create_directory(dossier / "d");
    fs::create_hard_link(dossier / "p.json", dossier / "d" / "dur.json");
    fs::create_symlink(dossier / "p.json", dossier / "lien");
    test::ecrire_fichier(dossier / "q.json", "{}");
    EXPECT_TRUE(meme_fichier(dossier / "p.json", dossier / "d" / ".." / "p.json"));
    EXPECT_TRUE(meme_fichier(dossier / "p.json", dossier / "d" / "dur.json"));
    EXPECT_TRUE(meme_fichier(dossier / "lien", dossier / "p.json"));
    EXPECT_FALSE(meme_fichier(dossier / "p.json", dossier / "q.json"));
    EXPECT_FALSE(meme_fichier(dossier / "absent", dossier / "absent"));
}

// The replaced file stays its owner's, in its group: a colleague's save must
// not take a shared file away. Only the superuser may give a file away.
TEST(EcrireFichierAtomique, GardeProprietaireEtGroupe) {
    if (::geteuid() != 0) GTEST_SKIP() << "seul le superutilisateur peut donner un fichier à un autre";
    test::DossierTemporaire dossier;
    const fs::path cible = dossier / "partage.json";
    test::ecrire_fichier(cible, "ancien");
    ASSERT_EQ(::chown(cible.c_str(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(cible.c_str(), 0640), 0);
    ecrire_fichier_atomique(cible, "nouveau");
    struct stat infos {};
    ASSERT_EQ(::stat(cible.c_str(), &infos), 0);
    EXPECT_EQ(infos.st_uid, 4242u);
    EXPECT_EQ(infos.st_gid, 4343u);
    EXPECT_EQ(infos.st_mode & 07777, 0640u);
    EXPECT_EQ(test::lire_fichier(cible), "nouveau");
}

// In a child process under a file size limit of 4 KB: 0 when the write of
// 100 KB fails with its message, leaving the old content and no temporary.
int ecrire_sous_limite_de_taille(const fs::path& cible) {
    const rlimit limite{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    std::string message = "écrit";
    try {
        ecrire_fichier_atomique(cible, std::string(100000, 'x'));
    } catch (const ErreurFichier& e) {
        message = e.what();
    }
    std::fprintf(stderr, "%s\n", message.c_str());
    const bool attendu =
        message == "Impossible d'écrire le fichier « " + cible.string() + " » : fichier trop volumineux" &&
        test::lire_fichier(cible) == "ancien" && nb_entrees(cible.parent_path()) == 1;
    return attendu ? 0 : 1;
}

// Under a file size limit the write fails with a message instead of the
// process dying from SIGXFSZ, and its temporary file is gone.
TEST(EcrireFichierAtomiqueDeathTest, LimiteDeTailleDeFichier) {
    test::DossierTemporaire dossier;
    const fs::path cible = dossier / "rapport.txt";
    test::ecrire_fichier(cible, "ancien");
    EXPECT_EXIT(std::_Exit(ecrire_sous_limite_de_taille(cible)), ::testing::ExitedWithCode(0),
                "fichier trop volumineux");
}

// Temporary files of a writer killed long ago go with the next write beside
// them; a recent one may belong to a write still running, and other files
// that merely look alike are not this program's.
TEST(EcrireFichierAtomique, NettoieLesTemporairesDePlusDUnJour) {
    test::DossierTemporaire dossier;
    const auto avant_hier = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const char* nom :
         {".orvanel-4242-abc123", ".orvanel-k2x9qz", ".orvanel-77-zzzzzz", ".orvanel-notes.txt", ".orvanel-12-abc"}) {
        test::ecrire_fichier(dossier / nom, "reste");
        if (std::string(nom) != ".orvanel-77-zzzzzz") fs::last_write_time(dossier / nom, avant_hier);
    }
    ecrire_fichier_atomique(dossier / "p.json", "{}");
    EXPECT_FALSE(fs::exists(dossier / ".orvanel-4242-abc123"));
    EXPECT_FALSE(fs::exists(dossier / ".orvanel-k2x9qz"));
    EXPECT_TRUE(fs::exists(dossier / ".orvanel-77-zzzzzz"));
    EXPECT_TRUE(fs::exists(dossier / ".orvanel-notes.txt"));
    EXPECT_TRUE(fs::exists(dossier / ".orvanel-12-abc"));
    EXPECT_EQ(nb_entrees(dossier.chemin()), 4u);
}

}  // namespace
}  // namespace orvanel
