// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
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

// A new file beside the target, named ".orvanel-" and six letters: short
// whatever the target's name (which may already be as long as the system
// allows), and never shared by two writers. Created with mode 0666 so that
// the process's umask applies, as to any new file.
int creer_temporaire(const fs::path& dossier, fs::path& temporaire) {
    static constexpr char LETTRES[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 alea{std::random_device{}()};
    for (int essai = 0; essai < 100; ++essai) {
        std::string nom = ".orvanel-";
        for (int i = 0; i < 6; ++i) nom += LETTRES[alea() % (sizeof LETTRES - 1)];
        temporaire = dossier / nom;
        const int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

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

std::optional<EchecFichier> remplacer_fichier(const fs::path& cible, const fs::path& dossier,
                                              std::string_view contenu) {
    fs::path temporaire;
    Descripteur fd(creer_temporaire(dossier, temporaire));
    if (fd.get() < 0) return EchecFichier{Etape::creation, errno};
    auto abandonner = [&](int code) {
        ::unlink(temporaire.c_str());
        return EchecFichier{Etape::ecriture, code};
    };

    if (int code = ecrire_tout(fd.get(), contenu)) return abandonner(code);
    // A replaced file keeps its permissions.
    struct stat ancien {};
    if (::stat(cible.c_str(), &ancien) == 0 && ::fchmod(fd.get(), ancien.st_mode & 07777) != 0)
        return abandonner(errno);
    if (::fsync(fd.get()) != 0) return abandonner(errno);
    if (int code = fd.fermer()) return abandonner(code);
    if (::rename(temporaire.c_str(), cible.c_str()) != 0) return abandonner(errno);

    // The rename reaches the disk with the directory's own sync; some file
    // systems cannot sync a directory, which leaves the rename as it is.
    Descripteur rep(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rep.get() >= 0 && ::fsync(rep.get()) != 0 && errno != EINVAL && errno != EROFS)
        return EchecFichier{Etape::ecriture, errno};
    return std::nullopt;
}

}  // namespace orvanel::plateforme
