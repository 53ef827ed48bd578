// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's named styles. configurer_styles sets them for every
// widget of the application, so the constraint and results windows get them
// without asking.

#include <QFont>
#include <QIcon>
#include <QString>

class QAbstractButton;

namespace orvanel {

// "Arial" where it is installed, else the system's sans-serif family.
QString famille_police();
QFont police(int points, bool gras = false, bool italique = false);

// Table headings, labelled frames: Arial 10 bold; entry fields and the
// rest: Arial 10. Also the icon of every window and box without one of its own.
void configurer_styles();

// The program's icon at the sizes the build draws from data/orvanel.svg
// (src/interface/CMakeLists.txt) into the program's resources.
inline constexpr int TAILLES_ICONE[] = {48, 64, 128, 256};
QIcon icone_orvanel();

// The "Primary" button style: Arial 10 bold.
void appliquer_style_primary(QAbstractButton& bouton);

}  // namespace orvanel
