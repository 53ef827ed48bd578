// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The proposal for a department meeting drawn with Qt: one A4 landscape
// page, written as PDF or sent to a printer. The only library besides the
// windows that needs Qt (QtGui); the texts come from export/proposition.h.

#include <QColor>
#include <filesystem>
#include <memory>
#include <string>

#include "export/proposition.h"

class QGuiApplication;
class QPainter;
class QPagedPaintDevice;

namespace orvanel {

// Qt draws text only once an application object exists: a program without
// windows holds one of these while it writes a PDF. It paints off screen
// unless QT_QPA_PLATFORM says otherwise, and does nothing when the program
// already has its application.
class ContexteDessin {
public:
    ContexteDessin();
    ~ContexteDessin();
    ContexteDessin(const ContexteDessin&) = delete;
    ContexteDessin& operator=(const ContexteDessin&) = delete;

private:
    std::unique_ptr<QGuiApplication> application_;
};

// The background of an overview cell over fond (the page, or the palette's
// base): green for a settled cell, orange, the stronger the more open, for
// the others. Mixed with fond, so that text of the palette stays readable on
// a light and a dark background alike.
QColor couleur_case(const QColor& fond, bool forcee, double ouverture);

// Draws the proposal on the current page of peintre's device, A4 landscape,
// inside its margins.
void dessiner_proposition(QPainter& peintre, const QPagedPaintDevice& page, const Proposition& p);

// The PDF file of the proposal, in memory.
std::string proposition_pdf(const Proposition& p);

// Writes the PDF to chemin as the reports are written: the whole document
// first, then the file replaced atomically. Throws ErreurFichier with a
// French message; the previous file stays as it was on failure.
void sauvegarder_proposition_pdf(const Proposition& p, const std::filesystem::path& chemin);

}  // namespace orvanel
