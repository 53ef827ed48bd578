#include "preferences/fichier_preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvanel {

namespace fs = std::filesystem;

namespace {

std::string cite(const fs::path& p) { return "« " + p.string() + " »"; }

std::string raison_systeme(int code) {
    switch (code) {
        case ENOENT: return "fichier ou dossier introuvable";
        case EACCES:
        case EPERM: return "permission refusée";
        case EISDIR: return "c'est un dossier";
        case ENOSPC: return "plus de place sur le disque";
        case EROFS: return "système de fichiers en lecture seule";
        case ENOTDIR: return "un élément du chemin n'est pas un dossier";
        default: return std::strerror(code);
    }
}

[[noreturn]] void echec_systeme(const std::string& quoi, const fs::path& p, int code) {
    throw std::runtime_error(quoi + " " + cite(p) + " : " + raison_systeme(code));
}

}  // namespace

Preferences analyser_preferences(const std::string& texte) {
    // nlohmann/json skips a byte-order mark silently; a preferences file must not have one.
    if (texte.rfind("\xEF\xBB\xBF", 0) == 0)
        throw std::runtime_error("JSON invalide : le fichier commence par une marque d'ordre d'octets (BOM)");
    Preferences p;
    try {
        p = Preferences::parse(texte);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(e.what());
    }
    if (!p.is_object())
        throw std::runtime_error("Ce fichier n'est pas un fichier de préférences : il doit contenir un objet JSON");
    return p;
}

Preferences lire_preferences(const fs::path& chemin) {
    std::error_code ec;
    if (fs::is_directory(chemin, ec)) echec_systeme("Impossible de lire", chemin, EISDIR);
    std::ifstream f(chemin, std::ios::binary);
    if (!f) echec_systeme("Impossible d'ouvrir", chemin, errno);
    std::ostringstream contenu;
    contenu << f.rdbuf();
    if (f.bad()) echec_systeme("Impossible de lire", chemin, errno);
    return analyser_preferences(contenu.str());
}

std::string texte_preferences(const Preferences& p) {
    try {
        return p.dump(4, ' ', false);
    } catch (const nlohmann::json::type_error&) {
        // The only failure of dump: a text that is not UTF-8.
        throw std::runtime_error("Impossible d'écrire les préférences : un texte n'est pas en UTF-8 valide");
    }
}

void ecrire_preferences(const fs::path& chemin, const Preferences& p) {
    const std::string texte = texte_preferences(p);  // fails before any file is touched
    const fs::path dossier = chemin.has_parent_path() ? chemin.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(dossier, ec);
    if (ec) echec_systeme("Impossible de créer le dossier", dossier, ec.value());
    if (fs::is_directory(chemin, ec)) echec_systeme("Impossible d'écrire", chemin, EISDIR);

    std::string nom_temporaire = chemin.filename().string();
    nom_temporaire.insert(0, 1, '.');
    nom_temporaire.append(".XXXXXX");
    std::string modele = (dossier / nom_temporaire).string();
    int fd = ::mkstemp(modele.data());
    if (fd < 0) echec_systeme("Impossible d'écrire dans le dossier", dossier, errno);
    const fs::path temporaire = modele;

    struct stat infos {};
    mode_t mode = 0644;
    if (::stat(chemin.c_str(), &infos) == 0) {
        mode = infos.st_mode & 07777;
    } else {
        mode_t masque = ::umask(0);
        ::umask(masque);
        mode = 0666 & ~masque;
    }

    auto abandonner = [&](int code) {
        ::close(fd);
        ::unlink(temporaire.c_str());
        echec_systeme("Impossible d'écrire", chemin, code);
    };
    std::size_t ecrit = 0;
    while (ecrit < texte.size()) {
        ssize_t n = ::write(fd, texte.data() + ecrit, texte.size() - ecrit);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandonner(errno);
        }
        ecrit += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) abandonner(errno);
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporaire.c_str());
        echec_systeme("Impossible d'écrire", chemin, code);
    }
    if (::rename(temporaire.c_str(), chemin.c_str()) != 0) {
        int code = errno;
        ::unlink(temporaire.c_str());
        echec_systeme("Impossible d'écrire", chemin, code);
    }
}

Preferences preferences_par_defaut() {
    Preferences p = Preferences::object();
    p["enseignants"] = Preferences::object();
    Preferences niveaux = Preferences::array();
    for (const Niveau& n : {Niveau::creer("6e", Nombre::decimal(5.5), 8, 3), Niveau::creer("5e", Nombre::decimal(4.0), 8, 3),
                            Niveau::creer("4e", Nombre::decimal(4.0), 7, 3), Niveau::creer("3e", Nombre::decimal(4.0), 7, 2)})
        niveaux.push_back(n.objet);
    p["niveaux"] = std::move(niveaux);
    p["nb_niveaux_max_global"] = 3;
    p["version"] = "2.0";
    p["enseignants_liste"] = Preferences::array();
    p["etablissement"] = "";
    p["matiere"] = "";
    return p;
}

}  // namespace orvanel
