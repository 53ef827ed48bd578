// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog service of the benchmarks: loading a fixture department and
// launching its search never asks anything, so a warning or an error means
// the fixture is broken.

#include <stdexcept>
#include <string>

#include "saisie/dialogues.h"

namespace orvanel {

class DialoguesBanc : public DialoguesSansReponse {
public:
    void information(const std::string&, const std::string&) override {}
    void avertissement(const std::string& t, const std::string& m) override { echouer(t, m); }
    void avertissement_detaille(const std::string& t, const std::string& m, const std::string&) override {
        echouer(t, m);
    }
    void erreur(const std::string& t, const std::string& m) override { echouer(t, m); }

private:
    [[noreturn]] static void echouer(const std::string& titre, const std::string& message) {
        throw std::runtime_error(titre + " : " + message);
    }
};

}  // namespace orvanel
