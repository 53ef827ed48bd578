// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The « ✨ Vœux et critères… » dialog of the constraint window: the table of
// wishes (teachers against levels), the four weights and the switch. Every
// decision is ModeleVoeux's; this class draws it and forwards the clicks.

#include <QDialog>

#include "saisie/modele_voeux.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace orvanel {

class ModeleContraintes;

class DialogueVoeux : public QDialog {
    Q_OBJECT

public:
    DialogueVoeux(QWidget* parent, ModeleVoeux modele);

    const ModeleVoeux& modele() const { return modele_; }
    // Row i, column j: one click, as the mouse gives it.
    void basculer(int i, int j);

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void rafraichir();

    ModeleVoeux modele_;
    QTableWidget* table_ = nullptr;
    QSpinBox* poids_[NB_CRITERES] = {};
    QCheckBox* equite_ = nullptr;
    QLabel* resume_ = nullptr;
};

// Opens the dialog over fenetre on the criteria of m's working copy, window
// modal; once validated, its criteria go into the working copy.
void ouvrir_voeux_criteres(QWidget& fenetre, ModeleContraintes& m);

}  // namespace orvanel
