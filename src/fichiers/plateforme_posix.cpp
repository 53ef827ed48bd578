// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>

#include "fichiers/plateforme.h"

namespace orvanel::plateforme {

namespace fs = std::filesystem;

std::tm heure_locale(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

bool erreur_standard_est_un_terminal() { return isatty(STDERR_FILENO) == 1; }

struct InterceptionCtrlC::Ancienne {
    struct sigaction action {};
};

InterceptionCtrlC::InterceptionCtrlC(void (*gestionnaire)(int)) : ancienne_(std::make_unique<Ancienne>()) {
    struct sigaction action {};
    action.sa_handler = gestionnaire;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &ancienne_->action);
}

InterceptionCtrlC::~InterceptionCtrlC() { sigaction(SIGINT, &ancienne_->action, nullptr); }

namespace {

using Etape = EchecFichier::Etape;

// Closes on every path out of a function.
class Descripteur {
public:
    explicit Descripteur(int fd) : fd_(fd) {}
    ~Descripteur() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descripteur(const Descripteur&) = delete;
    Descripteur& operator=(const Descripteur&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the error, which a close after writing can carry.
    int fermer() {
        const int r = ::close(std::exchange(fd_, -1));
        return r == 0 ? 0 : errno;
    }

private:
    int fd_;
};

int ecrire_tout(int fd, std::string_view contenu) {
    while (!contenu.empty()) {
        const ssize_t n = ::write(fd, contenu.data(), contenu.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        contenu.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// A new file beside the target, named ".orvanel-", the process id, '-' and
// six letters: short whatever the target's name (which may already be as long
// as the system allows), never shared by two writers, and traceable to its
// process. Created with mode 0666 so that the process's umask applies, as to
// any new file.
int creer_temporaire(const fs::path& dossier, fs::path& temporaire) {
    static constexpr char LETTRES[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 alea{std::random_device{}()};
    for (int essai = 0; essai < 100; ++essai) {
        std::string nom = std::string(PREFIXE_TEMPORAIRE) + std::to_string(::getpid()) + "-";
        for (int i = 0; i < 6; ++i) nom += LETTRES[alea() % (sizeof LETTRES - 1)];
        temporaire = dossier / nom;
        const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// ".orvanel-" then six letters or digits, or digits, '-' and six: the names
// this writer gives, now and before the process id was part of them.
bool nom_de_temporaire(const std::string& nom) {
    if (!nom.starts_with(PREFIXE_TEMPORAIRE)) return false;
    const std::string reste = nom.substr(PREFIXE_TEMPORAIRE.size());
    auto alphanumerique = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    const std::size_t tiret = reste.find('-');
    const std::string lettres = tiret == std::string::npos ? reste : reste.substr(tiret + 1);
    if (lettres.size() != 6 || !std::all_of(lettres.begin(), lettres.end(), alphanumerique)) return false;
    return tiret == std::string::npos || (tiret > 0 && reste.find_first_not_of("0123456789") == tiret);
}

// Temporary files left by a writer that was killed: a day old is far past
// any write still running.
void nettoyer_temporaires_anciens(const fs::path& dossier) {
    std::error_code ec;
    const auto limite = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
        const std::string nom = it->path().filename().string();
        if (!nom_de_temporaire(nom)) continue;
        struct stat infos {};
        if (::lstat(it->path().c_str(), &infos) != 0 || !S_ISREG(infos.st_mode) || infos.st_uid != ::geteuid())
            continue;
        std::error_code ec_date;
        const auto date = fs::last_write_time(it->path(), ec_date);
        if (!ec_date && date < limite) ::unlink(it->path().c_str());
    }
}

// While it lives, the calling thread keeps Ctrl-C and termination requests
// pending, so that they act once the temporary file is gone.
class SignauxDifferes {
public:
    SignauxDifferes() {
        sigset_t differes;
        sigemptyset(&differes);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&differes, s);
        pthread_sigmask(SIG_BLOCK, &differes, &avant_);
    }
    ~SignauxDifferes() { pthread_sigmask(SIG_SETMASK, &avant_, nullptr); }
    SignauxDifferes(const SignauxDifferes&) = delete;
    SignauxDifferes& operator=(const SignauxDifferes&) = delete;

private:
    sigset_t avant_;
};

// A write past the process's file size limit (ulimit -f) must fail with
// EFBIG, not end the process with the temporary file left: SIGXFSZ is
// ignored unless the program handles it itself.
void ignorer_depassement_de_taille() {
    static std::once_flag fait;
    std::call_once(fait, [] {
        struct sigaction actuelle {};
        if (sigaction(SIGXFSZ, nullptr, &actuelle) != 0 || actuelle.sa_handler != SIG_DFL) return;
        struct sigaction ignorer {};
        ignorer.sa_handler = SIG_IGN;
        sigemptyset(&ignorer.sa_mask);
        sigaction(SIGXFSZ, &ignorer, nullptr);
    });
}

// Gives the open file fd to its owner and group; false when the process may not.
bool donner(int fd, uid_t proprietaire, gid_t groupe) { return ::fchown(fd, proprietaire, groupe) == 0; }

// Removes the temporary file on every way out but the rename.
class Temporaire {
public:
    explicit Temporaire(fs::path chemin) : chemin_(std::move(chemin)) {}
    ~Temporaire() {
        if (!chemin_.empty()) ::unlink(chemin_.c_str());
    }
    Temporaire(const Temporaire&) = delete;
    Temporaire& operator=(const Temporaire&) = delete;
    const fs::path& chemin() const { return chemin_; }
    void garder() { chemin_.clear(); }

private:
    fs::path chemin_;
};

}  // namespace

std::optional<EchecFichier> lire_fichier_ordinaire(const fs::path& chemin, std::uintmax_t taille_max,
                                                   std::string& contenu) {
    // O_NONBLOCK: opening a named pipe without a writer must not wait.
    Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return EchecFichier{Etape::ouverture, errno};
    struct stat infos {};
    if (::fstat(fd.get(), &infos) != 0) return EchecFichier{Etape::lecture, errno};
    if (S_ISDIR(infos.st_mode)) return EchecFichier{Etape::lecture, EISDIR};
    if (!S_ISREG(infos.st_mode)) return EchecFichier{Etape::pas_ordinaire, 0};
    if (static_cast<std::uintmax_t>(infos.st_size) > taille_max) return EchecFichier{Etape::trop_gros, EFBIG};

    // The size may change while reading: stop one byte past the limit.
    contenu.clear();
    contenu.reserve(static_cast<std::size_t>(infos.st_size));
    char tampon[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), tampon, sizeof tampon);
        if (n < 0) {
            if (errno == EINTR) continue;
            return EchecFichier{Etape::lecture, errno};
        }
        if (n == 0) break;
        contenu.append(tampon, static_cast<std::size_t>(n));
        if (contenu.size() > taille_max) return EchecFichier{Etape::trop_gros, EFBIG};
    }
    return std::nullopt;
}

bool protege_en_ecriture(const fs::path& chemin) {
    struct stat infos {};
    if (::stat(chemin.c_str(), &infos) != 0 || !S_ISREG(infos.st_mode)) return false;
    if ((infos.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(chemin.c_str(), W_OK) != 0 && errno == EACCES;
}

std::optional<EchecFichier> remplacer_fichier(const fs::path& cible, const fs::path& dossier,
                                              std::string_view contenu) {
    ignorer_depassement_de_taille();
    nettoyer_temporaires_anciens(dossier);
    const SignauxDifferes signaux;
    fs::path nom;
    Descripteur fd(creer_temporaire(dossier, nom));
    if (fd.get() < 0) return EchecFichier{Etape::creation, errno};
    Temporaire temporaire(std::move(nom));
    auto echec = [](int code) { return EchecFichier{Etape::ecriture, code}; };

    if (int code = ecrire_tout(fd.get(), contenu)) return echec(code);
    // A replaced file keeps its owner and group when the process may give
    // them (the group alone, else), then its permissions, which a change of
    // owner may have cleared.
    struct stat ancien {};
    if (::stat(cible.c_str(), &ancien) == 0) {
        if (ancien.st_uid != ::geteuid() || ancien.st_gid != ::getegid()) {
            // Failing both, the file becomes this user's, as any file the user writes.
            if (!donner(fd.get(), ancien.st_uid, ancien.st_gid))
                donner(fd.get(), static_cast<uid_t>(-1), ancien.st_gid);
        }
        if (::fchmod(fd.get(), ancien.st_mode & 07777) != 0) return echec(errno);
    }
    if (::fsync(fd.get()) != 0) return echec(errno);
    if (int code = fd.fermer()) return echec(code);
    if (::rename(temporaire.chemin().c_str(), cible.c_str()) != 0) return echec(errno);
    temporaire.garder();

    // The rename reaches the disk with the directory's own sync; some file
    // systems cannot sync a directory, which leaves the rename as it is.
    Descripteur rep(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rep.get() >= 0 && ::fsync(rep.get()) != 0 && errno != EINVAL && errno != EROFS)
        return EchecFichier{Etape::ecriture, errno};
    return std::nullopt;
}

}  // namespace orvanel::plateforme
