// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/traduction_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace orvanel {

// Loads Qt's own French texts, then installs them; a failed load skips the install and gives
// false. The application doesn't own traduction, which must outlive its use.
bool installer_traduction_qt(QTranslator& traduction) {
    return traduction.load(QLocale(QLocale::French), "qtbase", "_",
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
           QCoreApplication::installTranslator(&traduction);
}

}  // namespace orvanel
