// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/briques.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

namespace orvanel {

// Builds the widgets and colours that the windows share. The makers return objects without a
// parent, which belong to the caller until a layout or a parent widget takes them. RangeeSouple is
// a layout whose height depends on its width: heightForWidth measures and setGeometry places
// through the same disposer pass, so the two agree on where lines break. lisible_sur shifts a
// colour step by step and checks each step with contraste, which compares two luminances.
QPushButton* creer_bouton(const char* nom, const QString& texte) {
    auto* bouton = new QPushButton(texte);
    bouton->setObjectName(nom);
    bouton->setAutoDefault(false);
    return bouton;
}

QLabel* etiquette_de(const QString& texte, QWidget& compagnon) {
    auto* etiquette = new QLabel(texte);
    etiquette->setBuddy(&compagnon);
    // A name already given to compagnon is kept; otherwise "&Poids :" becomes "Poids".
    if (compagnon.accessibleName().isEmpty())
        compagnon.setAccessibleName(QString(texte).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed());
    return etiquette;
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

RangeeSouple::RangeeSouple(QWidget* parent, int espace) : QLayout(parent), espace_(espace) {}

// The layout owns its items, not the widgets inside them, which belong to their parent widget.
RangeeSouple::~RangeeSouple() {
    for (QLayoutItem* e : elements_) delete e;
}

void RangeeSouple::addItem(QLayoutItem* element) { elements_.push_back(element); }
int RangeeSouple::count() const { return static_cast<int>(elements_.size()); }

QLayoutItem* RangeeSouple::itemAt(int index) const {
    return index >= 0 && index < count() ? elements_[static_cast<std::size_t>(index)] : nullptr;
}

// The caller becomes the item's owner and must delete it.
QLayoutItem* RangeeSouple::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* e = elements_[static_cast<std::size_t>(index)];
    elements_.erase(elements_.begin() + index);
    return e;
}

int RangeeSouple::heightForWidth(int largeur) const { return disposer(QRect(0, 0, largeur, 0), false); }

// The widest item alone sets the width, since each item can go on a line of its own.
QSize RangeeSouple::minimumSize() const {
    QSize taille;
    for (QLayoutItem* e : elements_) taille = taille.expandedTo(e->minimumSize());
    const QMargins m = contentsMargins();
    return taille + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// The preferred size is one single line: items 80 and 100 wide with a space of 10 ask for 190,
// plus the margins.
QSize RangeeSouple::sizeHint() const {
    int largeur = 0;
    int hauteur = 0;
    for (QLayoutItem* e : elements_) {
        if (e->isEmpty()) continue;
        largeur += e->sizeHint().width() + (largeur > 0 ? espace_ : 0);
        hauteur = std::max(hauteur, e->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {largeur + m.left() + m.right(), hauteur + m.top() + m.bottom()};
}

void RangeeSouple::setGeometry(const QRect& zone) {
    QLayout::setGeometry(zone);
    disposer(zone, true);
}

// Places the items line by line inside zone; returns the height they take.
int RangeeSouple::disposer(const QRect& zone, bool appliquer) const {
    const QRect interieur = zone.marginsRemoved(contentsMargins());
    int x = interieur.x();
    int y = interieur.y();
    int hauteur_ligne = 0;
    for (QLayoutItem* e : elements_) {
        if (e->isEmpty()) continue;
        // The preferred width gives way to the inner width but not below the item's minimum: in
        // 200, a hint of 260 becomes 200, or 230 if that is the minimum.
        const QSize taille = e->sizeHint().boundedTo(interieur.size().expandedTo(e->minimumSize()));
        // The first item of a line never wraps, however wide. In a width of 200 with a space of
        // 10, items of 90 start at 0 and 100; the third would end at 290 and goes down.
        if (x > interieur.x() && x + taille.width() > interieur.x() + interieur.width()) {
            x = interieur.x();
            y += hauteur_ligne + espace_ / 2;
            hauteur_ligne = 0;
        }
        if (appliquer) e->setGeometry(QRect(QPoint(x, y), QSize(taille.width(), e->sizeHint().height())));
        x += taille.width() + espace_;
        hauteur_ligne = std::max(hauteur_ligne, e->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    // y already includes the top margin, so only the bottom one is added.
    return y + hauteur_ligne - zone.y() + m.bottom();
}

QScrollArea* defilant(QWidget* contenu, const char* nom) {
    auto* zone = new QScrollArea;
    zone->setObjectName(nom);
    zone->setWidget(contenu);
    zone->setWidgetResizable(true);
    zone->setFrameShape(QFrame::NoFrame);
    return zone;
}

namespace {

double luminance(const QColor& c) {
    auto lineaire = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lineaire(c.redF()) + 0.7152 * lineaire(c.greenF()) + 0.0722 * lineaire(c.blueF());
}

}  // namespace

double contraste(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor lisible_sur(const QColor& voulue, const QColor& fond) {
    constexpr double MINIMUM = 4.5;
    const bool fond_clair = luminance(fond) > 0.18;
    QColor c = voulue;
    // Lightness steps of 2 % keep the hue; 50 steps reach black or white.
    for (int pas = 0; pas < 50 && contraste(c, fond) < MINIMUM; ++pas) c = fond_clair ? c.darker(104) : c.lighter(104);
    // Lightening multiplies the brightness, so black stays black through the loop and needs this
    // jump to white.
    if (contraste(c, fond) < MINIMUM) c = fond_clair ? QColor(Qt::black) : QColor(Qt::white);
    return c;
}

}  // namespace orvanel
