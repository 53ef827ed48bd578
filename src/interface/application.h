// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program sets up once its QApplication exists, before any window.

#include <QTranslator>

namespace orvanel {

// QApplication sets the C library's locale from the desktop, and a French
// desktop would then read and write numbers with a decimal comma wherever the
// C library converts them: numbers go back to the C form (LC_NUMERIC), the
// rest of the desktop's locale stays. Also names the program for QSettings
// and installs Qt's French texts (installer_traduction_qt) into traduction.
void preparer_application(QTranslator& traduction);

}  // namespace orvanel
