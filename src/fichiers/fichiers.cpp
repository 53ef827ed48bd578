// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "fichiers/fichiers.h"

#include <cerrno>
#include <system_error>

#include "fichiers/plateforme.h"

namespace orvanel {

namespace fs = std::filesystem;
using Etape = plateforme::EchecFichier::Etape;

namespace {

std::string cite(const fs::path& p) { return "« " + p.string() + " »"; }

[[noreturn]] void echouer(const std::string& quoi, const fs::path& p, int code, const std::string& raison = "") {
    throw ErreurFichier(quoi + " " + cite(p) + " : " + (raison.empty() ? raison_systeme(code) : raison), code);
}

// A symbolic link is followed to its final target, so saving through a link
// replaces the file it leads to and keeps the link. Too many hops are ELOOP.
fs::path cible_reelle(const fs::path& chemin) {
    fs::path cible = chemin;
    for (int saut = 0; saut < 40; ++saut) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(cible, ec))) return cible;
        fs::path lien = fs::read_symlink(cible, ec);
        if (ec) echouer("Impossible de suivre le lien", cible, ec.value());
        cible = lien.is_absolute() ? lien : cible.parent_path() / lien;
    }
    echouer("Impossible de suivre le lien", chemin, ELOOP);
}

}  // namespace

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
    const auto echec = plateforme::lire_fichier_ordinaire(chemin, taille_max, contenu);
    if (!echec) return contenu;
    const std::string lire = "Impossible de lire";
    switch (echec->etape) {
        case Etape::ouverture:
            echouer("Impossible d'ouvrir", chemin, echec->code);
        case Etape::pas_ordinaire:
            echouer(lire, chemin, 0, "ce n'est pas un fichier ordinaire");
        case Etape::trop_gros:
            echouer(lire, chemin, EFBIG, "le fichier dépasse " + std::to_string(taille_max / (1024 * 1024)) + " Mo");
        default:
            echouer(lire, chemin, echec->code);
    }
}

bool remplacable(const fs::path& chemin) {
    if (chemin.empty() || !chemin.has_filename()) return false;
    const fs::path cible = cible_reelle(chemin);
    // Missing directories are created by the writer: the first one that exists decides.
    fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");
    std::error_code ec;
    while (!fs::exists(dossier, ec) && dossier.has_parent_path() && dossier.parent_path() != dossier)
        dossier = dossier.parent_path();
    // Anything else than a denied permission is left for the writer to report.
    if (fs::is_directory(dossier, ec) && ::access(dossier.c_str(), W_OK | X_OK) != 0 && errno == EACCES) return false;
    return ::access(cible.c_str(), W_OK) == 0 || errno != EACCES;
}

void ecrire_fichier_atomique(const fs::path& chemin, std::string_view contenu, bool creer_dossiers) {
    const std::string creer = "Impossible de créer le fichier";
    // An empty name names no file; writing "into" a missing directory would say the same.
    if (chemin.empty() || !chemin.has_filename())
        echouer(creer, chemin, chemin.empty() ? ENOENT : EISDIR, chemin.empty() ? "le dossier n'existe pas" : "");
    const fs::path cible = cible_reelle(chemin);
    const fs::path dossier = cible.has_parent_path() ? cible.parent_path() : fs::path(".");

    std::error_code ec;
    if (creer_dossiers) {
        fs::create_directories(dossier, ec);
        if (ec) echouer("Impossible de créer le dossier", dossier, ec.value());
    }
    if (fs::is_directory(cible, ec)) echouer(creer, chemin, EISDIR);

    const auto echec = plateforme::remplacer_fichier(cible, dossier, contenu);
    if (!echec) return;
    if (echec->etape == Etape::creation)
        echouer(creer, chemin, echec->code, echec->code == ENOENT ? "le dossier n'existe pas" : "");
    echouer("Impossible d'écrire le fichier", chemin, echec->code);
}

}  // namespace orvanel
