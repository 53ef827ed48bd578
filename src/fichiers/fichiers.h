// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing whole files. Their system calls sit behind the two
// file functions of plateforme.h, so another platform needs only a new
// version of those; paths are std::filesystem::path and contents are bytes
// (UTF-8 text for this program's files).
//
// Writes never lose the previous file: the content goes to a temporary file
// beside the real target (symbolic links resolved), is synced, renamed over
// the target, and the directory is synced. A failure leaves the old file as
// it was and no temporary file behind.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanel {

// A failed file operation; what() is a French sentence naming the path and
// the reason, ready to be shown after "Erreur lors de ...".
class ErreurFichier : public std::runtime_error {
public:
    ErreurFichier(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
    // The errno value behind the failure, 0 when it is not a system error.
    int code() const { return code_; }

private:
    int code_;
};

// Files larger than this are not read: no preferences file comes near it.
inline constexpr std::uintmax_t TAILLE_MAX_LECTURE = 16u * 1024u * 1024u;

// The reason of a system error in French ("plus de place sur le disque").
std::string raison_systeme(int code);

// The content of a regular file of at most taille_max bytes, read once.
// Throws ErreurFichier for a missing or unreadable path, a directory, a
// device, a pipe or a socket, and a file above taille_max; never blocks on a
// pipe and never reads past taille_max + 1 bytes.
std::string lire_fichier(const std::filesystem::path& chemin, std::uintmax_t taille_max = TAILLE_MAX_LECTURE);

// Throws ErreurFichier, before anything is written, when chemin (or the file a
// symbolic link leads to) exists and is not a file a write may replace: a
// directory, a named pipe, a device, a socket, a file protected against
// writing (the user may lift the protection, the program does not), or a file
// with other names (hard links), which a replacement would leave with the old
// content; the message names those in the same directory.
void verifier_destination(const std::filesystem::path& chemin);

// Whether a and b both exist and are the same file (the same inode), whatever
// their spelling or the links that lead to them.
bool meme_fichier(const std::filesystem::path& a, const std::filesystem::path& b);

// Replaces chemin (or the file a symbolic link chemin leads to) with contenu,
// atomically, once verifier_destination accepts it. creer_dossiers creates
// the missing parent directories first. The new file keeps the mode of the
// file it replaces, and its owner and group when the process may set them.
// Throws ErreurFichier.
void ecrire_fichier_atomique(const std::filesystem::path& chemin, std::string_view contenu,
                             bool creer_dossiers = false);

// False when a permission stops this process from replacing chemin (or the
// file a symbolic link leads to) as ecrire_fichier_atomique does: its
// directory (or the first of its parents that exists) is not writable, or the
// file exists and is read-only, although its directory would allow the
// replacement. Other obstacles are left to the writer to report.
bool remplacable(const std::filesystem::path& chemin);

}  // namespace orvanel
