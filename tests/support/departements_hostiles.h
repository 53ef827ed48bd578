// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Departments sized to find the phases of a search that ignore the clock:
// thousands of teachers, hundreds of levels, a level name of 10 ko. Made
// here rather than stored, for the command-line tests, the window tests and
// the benchmark alike.

#include <string>
#include <vector>

namespace orvanel::test {

struct DepartementHostile {
    // What a file beyond the load limits gets: refused at load, naming the limit.
    enum class Attendu {
        reponse,  // a count, an estimate or a French reason that names the time limit
        refus_au_chargement,
    };
    std::string nom;          // a file name without extension
    std::string description;  // in French, for the messages of a failed case
    Attendu attendu;
    std::string json;  // the preferences file
};

// Every case, the ones the load refuses included.
std::vector<DepartementHostile> departements_hostiles();

}  // namespace orvanel::test
