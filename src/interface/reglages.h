// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program remembers between runs, in the platform's usual place
// (QSettings): the last preferences file, the recent files and each window's
// geometry. Windows open on the remembered geometry, or centred at their
// preferred size, and always inside the available area of their screen.

#include <QRect>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace orvanel {

namespace reglages {

std::optional<std::filesystem::path> dernier_fichier();
std::vector<std::filesystem::path> fichiers_recents();
// chemin becomes the last file and heads the recent files.
void noter_fichier(const std::filesystem::path& chemin);

// Adds "Fichiers récents" to menu: the recent files, read each time the menu
// opens, each one handed to ouvrir when chosen.
void ajouter_menu_recents(QMenu& menu, std::function<void(const std::filesystem::path&)> ouvrir);

// The rectangle that fits voulu inside zone: no larger than zone, moved in
// when it sticks out; a voulu without a position (0, 0 and no memory) is centred.
QRect rectangle_dans(const QRect& voulu, const QRect& zone, bool centrer);

// Puts fenetre on its remembered geometry under cle, or centred on the
// screen of its parent at its present size, inside that screen's available
// area; then remembers its geometry each time it is closed or hidden.
void suivre_geometrie(QWidget& fenetre, const QString& cle);

}  // namespace reglages

}  // namespace orvanel
