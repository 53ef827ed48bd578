// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted dialogs' failures, for Qt Test tests.

#include <QTest>

#include "dialogues_scriptes.h"

namespace orvanel::test {

void echouer_test(const std::string& message) { QTest::qFail(message.c_str(), __FILE__, __LINE__); }

}  // namespace orvanel::test
