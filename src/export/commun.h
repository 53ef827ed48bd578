// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces shared by the text and CSV reports; not part of the module's interface.

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "export/export.h"
#include "moteur/jeu_de_donnees.h"

namespace orvanel::detail {

// The teachers section of both reports (the main window's table writes its
// own texts): "18.0h + 2.0h supp." when HSA is above 0, else "18.0h".
std::string horaire_rapport(const Enseignant& e);

// "9.0h + 9.0h" from the first two blocks; no value without a split. Throws
// std::runtime_error naming the teacher when the split has one block only.
std::optional<std::string> repartition_rapport(const Enseignant& e);

// The cell of a teacher's request for one level, read from the request as
// both reports do: no value when the request has no entry for it.
const ContrainteNiveau* contrainte_de(const ContraintesUtilisateur& contraintes, const std::string& enseignant,
                                      const std::string& niveau);

// The lines around a report's solutions when it shows part of them: before,
// what it shows out of how many; after, what it leaves out. Both empty when
// it shows every solution of an exact list. Solutions the fallback found out
// of canonical order are not called the first ones.
struct CadreSolutions {
    std::string avant, apres;
};
CadreSolutions cadre_solutions(const ListeSolutions& solutions, int limite);

// A CSV cell, quoted only when it must be: the separator, a double quote, CR
// or LF; double quotes inside are doubled.
std::string cellule_csv(const std::string& texte, char separateur = ',');

// Lets ecrire build the whole content in memory, then replaces chemin with it
// atomically (ecrire_fichier_atomique); the bytes reach the disk as written,
// so the text report's '\n' is the line ending of the POSIX systems this
// builds on. Throws ErreurFichier with a French message when the file cannot
// be written; what ecrire throws goes through unchanged. Either way the
// previous file at chemin is left as it was.
void ecrire_fichier(const std::filesystem::path& chemin, const std::function<void(std::ostream&)>& ecrire);

// What the report savers share: writes the report to chemin or, without one,
// to the default name for extension and matiere in the current directory;
// the path written when there is a solution, no value when there is none.
std::optional<std::filesystem::path> sauvegarder_rapport(const ListeSolutions& solutions,
                                                         const std::optional<std::filesystem::path>& chemin,
                                                         const char* extension, const std::string& matiere,
                                                         const DateHeure& date,
                                                         const std::function<void(std::ostream&)>& ecrire);

}  // namespace orvanel::detail
