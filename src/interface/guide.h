// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's guide, shipped inside the program (docs/guide.html and its
// pictures, in the resources), so that it reads offline.

class QMenu;
class QWidget;

namespace orvanel {

// Opens the guide over fenetre, or brings forward the one already open
// there. A guide belongs to the window that opened it, so that it takes
// input even over a modal window.
void montrer_guide(QWidget& fenetre);

// Adds "Guide d'utilisation" (F1) to menu, opening the guide over fenetre.
void ajouter_action_guide(QMenu& menu, QWidget& fenetre);

}  // namespace orvanel
