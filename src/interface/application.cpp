// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/application.h"

#include <QCoreApplication>
#include <clocale>

#include "interface/traduction_qt.h"

namespace orvanel {

// Sets process-wide state in one call: the C numeric locale, the names a default QSettings builds
// its storage place from, then Qt's translation through the caller's translator.
void preparer_application(QTranslator& traduction) {
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Orvanel"));
    QCoreApplication::setApplicationName(QStringLiteral("orvanel"));
    installer_traduction_qt(traduction);
}

}  // namespace orvanel
