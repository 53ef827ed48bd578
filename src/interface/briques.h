// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small widget makers every window uses, so that a button or a frame is
// made one way everywhere.

#include <QString>
#include <string>

class QGroupBox;
class QPushButton;
class QWidget;

namespace orvanel {

inline QString q(const std::string& texte) { return QString::fromStdString(texte); }

// A push button named nom. Enter in a dialog goes to the entry that has the
// focus, never to the last button clicked.
QPushButton* creer_bouton(const char* nom, const QString& texte);

// A labelled frame named nom, without a layout.
QGroupBox* creer_cadre(const char* nom, const QString& titre);
// The same holding contenu with an inner margin of 10.
QGroupBox* creer_cadre(const char* nom, const QString& titre, QWidget* contenu);

}  // namespace orvanel
