// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted dialogs' failures, for GoogleTest tests.

#include <gtest/gtest.h>

#include "dialogues_scriptes.h"

namespace orvanel::test {

void echouer_test(const std::string& message) { ADD_FAILURE() << message; }

}  // namespace orvanel::test
