// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/styles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTextLayout>
#include <cmath>

namespace orvanel {

namespace {

// The width a text takes when drawn, fallback fonts included.
int largeur_dessinee(const QString& texte, const QFont& fonte) {
    QTextLayout mise_en_page(texte, fonte);
    mise_en_page.beginLayout();
    QTextLine ligne = mise_en_page.createLine();
    mise_en_page.endLayout();
    return static_cast<int>(std::ceil(ligne.naturalTextWidth()));
}

// The platform style, except that a labelled frame leaves room for its
// whole title. The usual styles measure the title's ink with the frame's own
// font, which knows nothing of the colour emoji font: a title that starts
// with an emoji ("📊 Niveaux") was cut by about the emoji's width.
class StyleOrvanel : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl controle, const QStyleOptionComplex* option, SubControl partie,
                         const QWidget* widget) const override {
        QRect r = QProxyStyle::subControlRect(controle, option, partie, widget);
        if (controle != CC_GroupBox || partie != SC_GroupBoxLabel || widget == nullptr) return r;
        const auto* cadre = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (cadre == nullptr || cadre->text.isEmpty()) return r;
        QFont fonte = widget->font();
        fonte.setBold(true);
        const int largeur = largeur_dessinee(cadre->text, fonte) + 4;
        if (r.width() < largeur) r.setWidth(std::min(largeur, option->rect.right() - r.left()));
        return r;
    }
};

}  // namespace

QString famille_police() {
    static const QString famille = [] {
        const QString arial = QStringLiteral("Arial");
        if (QFontDatabase::families().contains(arial, Qt::CaseInsensitive)) return arial;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return famille;
}

QFont police(int points, bool gras, bool italique) {
    QFont f(famille_police(), points);
    f.setStyleHint(QFont::SansSerif);
    f.setBold(gras);
    f.setItalic(italique);
    return f;
}

void configurer_styles() {
    if (dynamic_cast<StyleOrvanel*>(QApplication::style()) == nullptr)
        QApplication::setStyle(new StyleOrvanel(QStyleFactory::create(QApplication::style()->name())));
    // Each class gets a font object of its own: a widget whose class font is
    // the very object of the application font takes its parent's font
    // instead, so the contents of a labelled frame would turn bold like its title.
    QApplication::setFont(police(10));
    QApplication::setFont(police(10, true), "QHeaderView");
    QApplication::setFont(police(10, true), "QGroupBox");
    QApplication::setFont(police(10), "QLineEdit");
    for (const char* classe : {"QLabel", "QAbstractButton", "QAbstractScrollArea", "QComboBox", "QAbstractSpinBox"})
        QApplication::setFont(police(10), classe);
    QApplication::setWindowIcon(icone_orvanel());
}

QIcon icone_orvanel() {
    QIcon icone;
    for (int taille : TAILLES_ICONE)
        icone.addFile(QStringLiteral(":/icones/orvanel_%1.png").arg(taille), QSize(taille, taille));
    return icone;
}

void appliquer_style_primary(QAbstractButton& bouton) { bouton.setFont(police(10, true)); }

}  // namespace orvanel
