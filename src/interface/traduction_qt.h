// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// French for the texts of Qt's own dialogs (standard buttons, the file
// dialog, the entry fields' context menu), from the catalogue that Qt ships
// for French (Debian's qt6-translations-l10n).

#include <QTranslator>

namespace orvanel {

// Loads qtbase_fr.qm from Qt's translations directory into traduction and
// installs it in the application. False when the catalogue cannot be read:
// Qt's dialogs then keep their English texts.
bool installer_traduction_qt(QTranslator& traduction);

}  // namespace orvanel
