// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fichiers/fichiers.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "fichiers/plateforme.h"

namespace orvanel {

namespace fs = std::filesystem;
using Etape = plateforme::EchecFichier::Etape;

namespace {

std::string cite(const fs::path& p) { return "« " + p.string() + " »"; }

// A given raison replaces the system's wording, while code is kept in the exception either way. As
// it never returns, the switches below need no break after it and cible_reelle can end on it.
[[noreturn]] void echouer(const std::string& quoi, const fs::path& p, int code, const std::string& raison = "") {
    throw ErreurFichier(quoi + " " + cite(p) + " : " + (raison.empty() ? raison_systeme(code) : raison), code);
}

// A symbolic link is followed to its final target, so saving through a link
// replaces the file it leads to and keeps the link. Too many hops are ELOOP.
fs::path cible_reelle(const fs::path& chemin) {
    fs::path cible = chemin;
    for (int saut = 0; saut < 40; ++saut) {
        std::error_code ec;
        // symlink_status looks at the link itself and does not follow it. A path that does not
        // exist is no link either, so it is returned as it is and a new file can be created there.
        if (!fs::is_symlink(fs::symlink_status(cible, ec))) return cible;
        fs::path lien = fs::read_symlink(cible, ec);
        if (ec) echouer("Impossible de suivre le lien", cible, ec.value());
        // A relative link starts from the directory that holds it, not from the current one:
        // /a/lien leading to ../b/f becomes /a/../b/f.
        cible = lien.is_absolute() ? lien : cible.parent_path() / lien;
    }
    echouer("Impossible de suivre le lien", chemin, ELOOP);
}

// The names of cible's other hard links in its own directory (three at most),
// and in trouves how many there are.
std::vector<std::string> autres_noms(const fs::path& cible, std::size_t& trouves) {
    std::vector<std::string> noms;
    trouves = 0;
    std::error_code ec;
    const fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");
    // The error_code forms keep this from throwing: a directory that cannot be read just ends the
    // search, and raison_liens then counts the names not found as being elsewhere.
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
        std::error_code ec_lien;
        // Symbolic links are passed over because equivalent follows them and would take a link to
        // cible for another hard link.
        if (it->path().filename() == cible.filename() || it->is_symlink(ec_lien)) continue;
        if (!fs::equivalent(it->path(), cible, ec_lien)) continue;
        // The counter goes up for each match, but only the first three are quoted; the caller
        // compares the two to know whether to add "…".
        if (++trouves <= 3) noms.push_back(cite(it->path().filename()));
    }
    return noms;
}

std::string raison_liens(const fs::path& cible, std::uintmax_t liens) {
    std::size_t trouves = 0;
    const std::vector<std::string> noms = autres_noms(cible, trouves);
    std::string texte = "ce fichier a d'autres noms (liens physiques), qui garderaient l'ancien contenu";
    if (!noms.empty()) {
        texte += " : ";
        for (std::size_t i = 0; i < noms.size(); ++i) texte += (i > 0 ? ", " : "") + noms[i];
        if (trouves > noms.size()) texte += ", …";
    }
    // liens counts cible itself, hence the - 1. With 5 links and 2 other names found here, 2 are
    // outside this directory. The comparison comes first because the subtraction is unsigned and
    // would wrap if more names were found than counted.
    const std::uintmax_t ailleurs = liens - 1 > trouves ? liens - 1 - trouves : 0;
    if (ailleurs > 0)
        texte += (noms.empty() ? " : " : " et ") + std::to_string(ailleurs) +
                 (ailleurs > 1 ? " noms hors de ce dossier" : " nom hors de ce dossier");
    return texte + " ; enregistrez sous un autre nom";
}

}  // namespace

// Gives the end of a sentence, without capital or full stop, since echouer puts it after the path
// and " : ". A code not listed keeps its number in the text.
std::string raison_systeme(int code) {
    switch (code) {
        case ENOENT:
            return "fichier ou dossier introuvable";
        case EACCES:
        case EPERM:
            return "permission refusée";
        case EISDIR:
            return "c'est un dossier";
        case ENOTDIR:
            return "un élément du chemin n'est pas un dossier";
        case ENOSPC:
            return "plus de place sur le disque";
#ifdef EDQUOT  // not on Windows
        case EDQUOT:
            return "quota de disque dépassé";
#endif
        case EROFS:
            return "le support est en lecture seule";
        case ENAMETOOLONG:
            return "nom de fichier trop long";
        case ELOOP:
            return "trop de liens symboliques";
        case EFBIG:
            return "fichier trop volumineux";
        case EIO:
            return "erreur d'entrée-sortie sur le support";
        case EMFILE:
        case ENFILE:
            return "trop de fichiers ouverts";
        case ETXTBSY:
        case EBUSY:
            return "le fichier est utilisé par un autre programme";
        case EEXIST:
            return "le fichier existe déjà";
        case EXDEV:
            return "le fichier et son dossier sont sur des supports différents";
        case ENOMEM:
            return "mémoire insuffisante";
        case EINVAL:
            return "opération non prise en charge par ce support";
        case ENXIO:
        case ENODEV:
            return "périphérique introuvable";
        default:
            return "erreur système n°" + std::to_string(code);
    }
}

std::string lire_fichier(const fs::path& chemin, std::uintmax_t taille_max) {
    std::string contenu;
    // An empty result means success, and contenu then holds the file. Otherwise the stage that
    // failed chooses the sentence, and every case below ends by throwing ErreurFichier.
    const auto echec = plateforme::lire_fichier_ordinaire(chemin, taille_max, contenu);
    if (!echec) return contenu;
    const std::string lire = "Impossible de lire";
    switch (echec->etape) {
        case Etape::ouverture:
            echouer("Impossible d'ouvrir", chemin, echec->code);
        case Etape::pas_ordinaire:
            echouer(lire, chemin, 0, "ce n'est pas un fichier ordinaire");
        case Etape::trop_gros:
            // The limit is shown in whole units of 1024 * 1024 bytes, rounded down: 5242880 gives
            // 5, and a limit under one unit would show 0.
            echouer(lire, chemin, EFBIG, "le fichier dépasse " + std::to_string(taille_max / (1024 * 1024)) + " Mo");
        default:
            echouer(lire, chemin, echec->code);
    }
}

// Answers without writing anything. An empty path or one without a file name gives false, but a
// link that cannot be followed still throws, through cible_reelle.
bool remplacable(const fs::path& chemin) {
    if (chemin.empty() || !chemin.has_filename()) return false;
    const fs::path cible = cible_reelle(chemin);
    // Missing directories are created by the writer: the first one that exists decides.
    fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");
    // The climb stops at the first directory that exists, at the root, which is its own parent, or
    // at the first element of a relative path. Creating an entry needs both write and search
    // permission there, and errno is read only after access has failed, when it has a meaning.
    std::error_code ec;
    while (!fs::exists(dossier, ec) && dossier.has_parent_path() && dossier.parent_path() != dossier)
        dossier = dossier.parent_path();
    // Anything else than a denied permission is left for the writer to report.
    if (fs::is_directory(dossier, ec) && ::access(dossier.c_str(), W_OK | X_OK) != 0 && errno == EACCES) return false;
    return !plateforme::protege_en_ecriture(cible);
}

// Throws when something at the destination must not be replaced, and returns quietly when nothing
// is there or its status cannot be read. The tests are made on the resolved target, but the
// messages quote chemin, the path the caller gave.
void verifier_destination(const fs::path& chemin) {
    if (chemin.empty() || !chemin.has_filename()) return;  // the writer names these
    const fs::path cible = cible_reelle(chemin);
    std::error_code ec;
    const fs::file_status etat = fs::status(cible, ec);
    if (ec || !fs::exists(etat)) return;
    const std::string ecrire = "Impossible d'écrire le fichier";
    // Only a regular file leaves the switch; every other type ends in echouer.
    switch (etat.type()) {
        case fs::file_type::regular:
            break;
        case fs::file_type::directory:
            echouer(ecrire, chemin, EISDIR);
        case fs::file_type::fifo:
            echouer(ecrire, chemin, 0, "c'est un tube nommé et non un fichier ordinaire");
        case fs::file_type::block:
        case fs::file_type::character:
            echouer(ecrire, chemin, 0, "c'est un périphérique et non un fichier ordinaire");
        case fs::file_type::socket:
            echouer(ecrire, chemin, 0, "c'est une socket et non un fichier ordinaire");
        default:
            echouer(ecrire, chemin, 0, "ce n'est pas un fichier ordinaire");
    }
    if (plateforme::protege_en_ecriture(cible))
        echouer(ecrire, chemin, EACCES,
                "le fichier est protégé contre l'écriture ; retirez cette protection pour le remplacer, ou "
                "enregistrez sous un autre nom");
    // Replacing a file changes what one name leads to, so its other hard links would keep the old
    // content; such a file is refused. If the count cannot be read, the test is skipped.
    const std::uintmax_t liens = fs::hard_link_count(cible, ec);
    if (!ec && liens > 1) echouer(ecrire, chemin, EMLINK, raison_liens(cible, liens));
}

// A path that does not exist or cannot be examined gives false, not an exception.
bool meme_fichier(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// The checks come before any content is written, so a refused destination keeps its old file.
// Missing directories are created before those checks, and may therefore remain after a refusal.
void ecrire_fichier_atomique(const fs::path& chemin, std::string_view contenu, bool creer_dossiers) {
    const std::string creer = "Impossible de créer le fichier";
    // An empty name names no file; writing "into" a missing directory would say the same.
    if (chemin.empty() || !chemin.has_filename())
        echouer(creer, chemin, chemin.empty() ? ENOENT : EISDIR, chemin.empty() ? "le dossier n'existe pas" : "");
    const fs::path cible = cible_reelle(chemin);
    // This is the directory of the resolved target, not that of the link, so a save through a link
    // works where the real file lives. A bare name has no parent and falls back on the current
    // directory.
    const fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");

    std::error_code ec;
    if (creer_dossiers) {
        fs::create_directories(dossier, ec);
        if (ec) echouer("Impossible de créer le dossier", dossier, ec.value());
    }
    // verifier_destination refuses a directory too; testing it here first gives the message about
    // creating the file rather than the one about writing it.
    if (fs::is_directory(cible, ec)) echouer(creer, chemin, EISDIR);
    verifier_destination(chemin);

    const auto echec = plateforme::remplacer_fichier(cible, dossier, contenu);
    if (!echec) return;
    // ENOENT at the creation stage is put down to the directory, since the file itself need not
    // exist beforehand; the general wording would leave open which of the two is missing.
    if (echec->etape == Etape::creation)
        echouer(creer, chemin, echec->code, echec->code == ENOENT ? "le dossier n'existe pas" : "");
    echouer("Impossible d'écrire le fichier", chemin, echec->code);
}

}  // namespace orvanel
