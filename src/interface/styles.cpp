#include "interface/styles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>

namespace orvanel {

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
    // Each class gets a font object of its own: a widget whose class font is
    // the very object of the application font takes its parent's font
    // instead, so the contents of a labelled frame would turn bold like its title.
    QApplication::setFont(police(10));
    QApplication::setFont(police(10, true), "QHeaderView");
    QApplication::setFont(police(10, true), "QGroupBox");
    QApplication::setFont(police(10), "QLineEdit");
    for (const char* classe : {"QLabel", "QAbstractButton", "QAbstractScrollArea", "QComboBox", "QAbstractSpinBox"})
        QApplication::setFont(police(10), classe);
}

void appliquer_style_primary(QAbstractButton& bouton) {
    bouton.setFont(police(10, true));
    bouton.setProperty("style_nomme", QStringLiteral("Primary"));
}

}  // namespace orvanel
