// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small widget makers every window uses, so that a button or a frame is
// made one way everywhere.

#include <QColor>
#include <QLayout>
#include <QString>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

namespace orvanel {

inline QString q(const std::string& texte) { return QString::fromStdString(texte); }

// A push button named nom. Enter in a dialog goes to the entry that has the
// focus, never to the last button clicked.
QPushButton* creer_bouton(const char* nom, const QString& texte);

// A label for compagnon: its mnemonic (the letter after "&") gives
// compagnon the focus, and a screen reader names compagnon by it.
QLabel* etiquette_de(const QString& texte, QWidget& compagnon);

// A labelled frame named nom, without a layout.
QGroupBox* creer_cadre(const char* nom, const QString& titre);
// The same holding contenu with an inner margin of 10.
QGroupBox* creer_cadre(const char* nom, const QString& titre, QWidget* contenu);

// A row of buttons that goes on to a new line when the window is too narrow
// for it, so that no button is ever cut off. Each line is as high as its
// tallest item; the items keep their preferred width.
class RangeeSouple : public QLayout {
public:
    explicit RangeeSouple(QWidget* parent = nullptr, int espace = 10);
    ~RangeeSouple() override;

    void addItem(QLayoutItem* element) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largeur) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& zone) override;

private:
    int disposer(const QRect& zone, bool appliquer) const;
    std::vector<QLayoutItem*> elements_;
    int espace_;
};

// The window's body in a scroll area: it scrolls when the window is smaller
// than what it holds, and fills the window otherwise.
QScrollArea* defilant(QWidget* contenu, const char* nom);

// A colour for text on fond that keeps a contrast of at least 4.5:1 with it:
// voulue itself when it does, else voulue darkened (on a light background)
// or lightened (on a dark one) until it does.
QColor lisible_sur(const QColor& voulue, const QColor& fond);
// The contrast ratio of two colours (1 to 21), as accessibility guides measure it.
double contraste(const QColor& a, const QColor& b);

}  // namespace orvanel
