#include "fichiers/fichiers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>
#include <utility>

namespace orvanel {

namespace fs = std::filesystem;

namespace {

std::string cite(const fs::path& p) { return "« " + p.string() + " »"; }

[[noreturn]] void echouer(const std::string& quoi, const fs::path& p, int code, const std::string& raison = "") {
    throw ErreurFichier(quoi + " " + cite(p) + " : " + (raison.empty() ? raison_systeme(code) : raison), code);
}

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
        case EDQUOT:
            return "quota de disque dépassé";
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
    // O_NONBLOCK: opening a named pipe without a writer must not wait.
    Descripteur fd(::open(chemin.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) echouer("Impossible d'ouvrir", chemin, errno);
    struct stat infos {};
    if (::fstat(fd.get(), &infos) != 0) echouer("Impossible de lire", chemin, errno);
    if (S_ISDIR(infos.st_mode)) echouer("Impossible de lire", chemin, EISDIR);
    if (!S_ISREG(infos.st_mode)) echouer("Impossible de lire", chemin, 0, "ce n'est pas un fichier ordinaire");
    const std::string trop_gros = "le fichier dépasse " + std::to_string(taille_max / (1024 * 1024)) + " Mo";
    if (static_cast<std::uintmax_t>(infos.st_size) > taille_max)
        echouer("Impossible de lire", chemin, EFBIG, trop_gros);

    // The size may change while reading: stop one byte past the limit.
    std::string contenu;
    contenu.reserve(static_cast<std::size_t>(infos.st_size));
    char tampon[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), tampon, sizeof tampon);
        if (n < 0) {
            if (errno == EINTR) continue;
            echouer("Impossible de lire", chemin, errno);
        }
        if (n == 0) break;
        contenu.append(tampon, static_cast<std::size_t>(n));
        if (contenu.size() > taille_max) echouer("Impossible de lire", chemin, EFBIG, trop_gros);
    }
    return contenu;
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
    const std::string ecrire = "Impossible d'écrire le fichier";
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

    fs::path temporaire;
    Descripteur fd(creer_temporaire(dossier, temporaire));
    if (fd.get() < 0) {
        const int code = errno;
        echouer(creer, chemin, code, code == ENOENT ? "le dossier n'existe pas" : "");
    }
    auto abandonner = [&](int code) {
        ::unlink(temporaire.c_str());
        echouer(ecrire, chemin, code);
    };

    if (int code = ecrire_tout(fd.get(), contenu)) abandonner(code);
    // A replaced file keeps its permissions.
    struct stat ancien {};
    if (::stat(cible.c_str(), &ancien) == 0 && ::fchmod(fd.get(), ancien.st_mode & 07777) != 0) abandonner(errno);
    if (::fsync(fd.get()) != 0) abandonner(errno);
    if (int code = fd.fermer()) abandonner(code);
    if (::rename(temporaire.c_str(), cible.c_str()) != 0) abandonner(errno);

    // The rename reaches the disk with the directory's own sync; some file
    // systems cannot sync a directory, which leaves the rename as it is.
    Descripteur rep(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rep.get() >= 0 && ::fsync(rep.get()) != 0 && errno != EINVAL && errno != EROFS) echouer(ecrire, chemin, errno);
}

}  // namespace orvanel
