// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/briques.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace orvanel {

QPushButton* creer_bouton(const char* nom, const QString& texte) {
    auto* bouton = new QPushButton(texte);
    bouton->setObjectName(nom);
    bouton->setAutoDefault(false);
    return bouton;
}

QGroupBox* creer_cadre(const char* nom, const QString& titre) {
    auto* cadre = new QGroupBox(titre);
    cadre->setObjectName(nom);
    return cadre;
}

QGroupBox* creer_cadre(const char* nom, const QString& titre, QWidget* contenu) {
    QGroupBox* cadre = creer_cadre(nom, titre);
    auto* disposition = new QHBoxLayout(cadre);
    disposition->setContentsMargins(10, 10, 10, 10);
    disposition->addWidget(contenu);
    return cadre;
}

}  // namespace orvanel
