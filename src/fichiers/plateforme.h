// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The calls that differ from one system to another, each behind one small
// function. plateforme_posix.cpp holds their POSIX versions (Linux, macOS);
// another system gets a file of its own beside it, chosen in CMakeLists.txt.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvanel::plateforme {

// The local date and time of t, safe to call from any thread.
std::tm heure_locale(std::time_t t);

// Whether standard error is a terminal, where a progress line may be redrawn.
bool erreur_standard_est_un_terminal();

// While it lives, Ctrl-C calls gestionnaire (which may only store into a
// lock-free atomic) instead of ending the process; the previous handling
// comes back when it ends.
class InterceptionCtrlC {
public:
    explicit InterceptionCtrlC(void (*gestionnaire)(int));
    ~InterceptionCtrlC();
    InterceptionCtrlC(const InterceptionCtrlC&) = delete;
    InterceptionCtrlC& operator=(const InterceptionCtrlC&) = delete;

private:
    struct Ancienne;
    std::unique_ptr<Ancienne> ancienne_;
};

// Why a file operation failed: its step, and the system's error value (errno).
struct EchecFichier {
    enum class Etape { ouverture, lecture, pas_ordinaire, trop_gros, creation, ecriture };
    Etape etape;
    int code;
};

// Reads the regular file chemin, of at most taille_max bytes, into contenu.
// Never blocks on a pipe and never reads past taille_max + 1 bytes; a
// directory fails at the lecture step with EISDIR.
std::optional<EchecFichier> lire_fichier_ordinaire(const std::filesystem::path& chemin, std::uintmax_t taille_max,
                                                   std::string& contenu);

// Whether the existing file chemin is protected against writing for this
// process: no write permission for it, or no write bit at all (which the
// superuser would otherwise ignore).
bool protege_en_ecriture(const std::filesystem::path& chemin);

// The start of every temporary file name; those of a writer that could not
// remove them are cleaned once they are older than a day.
inline constexpr std::string_view PREFIXE_TEMPORAIRE = ".orvanel-";

// Writes contenu to a new file in dossier named after the process id, gives
// it the permissions, owner and group of cible when cible exists (owner and
// group as far as the process may set them), syncs it, renames it over cible,
// then syncs dossier. On failure cible is as it was and no new file remains;
// Ctrl-C and termination requests wait until the temporary file is renamed or
// removed, and a file size limit fails the write (EFBIG) instead of ending the
// process. Temporary files of this program older than a day in dossier are
// removed first.
std::optional<EchecFichier> remplacer_fichier(const std::filesystem::path& cible, const std::filesystem::path& dossier,
                                              std::string_view contenu);

}  // namespace orvanel::plateforme
