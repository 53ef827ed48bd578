#pragma once
// Every message box, text prompt and file dialog goes through this interface:
// the GUI shows real dialogs, the tests script the answers, the command-line
// tool writes messages to standard error.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanel {

struct FiltreFichier {
    std::string nom;    // "Fichiers JSON"
    std::string motif;  // "*.json"
};

class Dialogues {
public:
    virtual ~Dialogues() = default;

    virtual void information(const std::string& titre, const std::string& texte) = 0;
    virtual void avertissement(const std::string& titre, const std::string& texte) = 0;
    // A warning whose details (several lines) the user may unfold below the text.
    virtual void avertissement_detaille(const std::string& titre, const std::string& texte,
                                        const std::string& details) = 0;
    virtual void erreur(const std::string& titre, const std::string& texte) = 0;
    // Yes/no question; true for yes.
    virtual bool question(const std::string& titre, const std::string& texte) = 0;
    // One-line prompt; no value when cancelled.
    virtual std::optional<std::string> saisir_texte(const std::string& titre, const std::string& invite,
                                                    const std::string& texte_initial) = 0;
    // No value when cancelled.
    virtual std::optional<std::filesystem::path> fichier_a_ouvrir(const std::string& titre,
                                                                  const std::vector<FiltreFichier>& filtres,
                                                                  const std::string& extension_defaut) = 0;
    virtual std::optional<std::filesystem::path> fichier_a_enregistrer(const std::string& titre,
                                                                       const std::vector<FiltreFichier>& filtres,
                                                                       const std::string& extension_defaut,
                                                                       const std::string& nom_initial) = 0;
};

}  // namespace orvanel
