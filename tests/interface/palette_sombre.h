// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Fusion style under a dark palette, as on a dark desktop: the looks
// under a virtual display show the windows with it.

#include <QApplication>
#include <QPalette>

namespace orvanel::test {

inline void installer_palette_sombre() {
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette sombre;
    sombre.setColor(QPalette::Window, QColor(45, 45, 45));
    sombre.setColor(QPalette::WindowText, Qt::white);
    sombre.setColor(QPalette::Base, QColor(30, 30, 30));
    sombre.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    sombre.setColor(QPalette::Text, Qt::white);
    sombre.setColor(QPalette::Button, QColor(53, 53, 53));
    sombre.setColor(QPalette::ButtonText, Qt::white);
    sombre.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    sombre.setColor(QPalette::ToolTipText, Qt::white);
    QApplication::setPalette(sombre);
}

}  // namespace orvanel::test
