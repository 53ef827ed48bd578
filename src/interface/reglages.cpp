// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/reglages.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "saisie/modele_principal.h"

namespace orvanel::reglages {

namespace fs = std::filesystem;

namespace {

// Keeps the last file, the recent files and one rectangle per window key in QSettings.
// noter_fichier writes the first two together, and the recent menu rereads its list at each
// opening, so it shows files noted since. For a window, suivre_geometrie fits the stored rectangle
// to the screen, then leaves an event filter that stores it again on close or hide.
constexpr auto CLE_DERNIER = "fichiers/dernier";
constexpr auto CLE_RECENTS = "fichiers/recents";

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }
fs::path chemin(const QString& s) { return fs::path(s.toStdString()); }

// Saves the geometry of the window it watches when that window closes or hides.
class MemoireGeometrie : public QObject {
public:
    // The window is also the parent, so this object is destroyed with it and needs no other owner.
    MemoireGeometrie(QWidget& fenetre, QString cle) : QObject(&fenetre), fenetre_(fenetre), cle_(std::move(cle)) {
        fenetre.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        // A maximised window keeps the geometry it had before.
        if (objet == &fenetre_ && (evenement->type() == QEvent::Close || evenement->type() == QEvent::Hide) &&
            !fenetre_.isMaximized() && !fenetre_.isFullScreen())
            QSettings().setValue("fenetres/" + cle_, fenetre_.geometry());
        // False lets the event go on to the window, which must still close or hide.
        return false;
    }

private:
    QWidget& fenetre_;
    QString cle_;
};

}  // namespace

std::optional<fs::path> dernier_fichier() {
    const QString texte = QSettings().value(CLE_DERNIER).toString();
    if (texte.isEmpty()) return std::nullopt;
    return chemin(texte);
}

std::vector<fs::path> fichiers_recents() {
    std::vector<fs::path> recents;
    for (const QString& texte : QSettings().value(CLE_RECENTS).toStringList())
        if (!texte.isEmpty()) recents.push_back(chemin(texte));
    return recents;
}

void noter_fichier(const fs::path& chemin_fichier) {
    // With an error code, absolute() reports a failure here instead of throwing; the path is then
    // stored as it was given.
    std::error_code ec;
    fs::path absolu = fs::absolute(chemin_fichier, ec);
    if (ec) absolu = chemin_fichier;
    QStringList textes;
    for (const fs::path& p : avec_fichier_recent(fichiers_recents(), absolu)) textes << q(p);
    QSettings reglages;
    reglages.setValue(CLE_DERNIER, q(absolu));
    reglages.setValue(CLE_RECENTS, textes);
}

void ajouter_menu_recents(QMenu& menu, std::function<void(const fs::path&)> ouvrir) {
    QMenu* recents = menu.addMenu(QStringLiteral("Fichiers récents"));
    recents->setObjectName("menu_recents");
    QObject::connect(recents, &QMenu::aboutToShow, recents, [recents, ouvrir = std::move(ouvrir)] {
        // Clearing deletes the actions this menu owns, and their connections with them, so entries
        // don't pile up from one opening to the next.
        recents->clear();
        const std::vector<fs::path> fichiers = fichiers_recents();
        if (fichiers.empty()) recents->addAction(QStringLiteral("(aucun)"))->setEnabled(false);
        for (std::size_t i = 0; i < fichiers.size(); ++i) {
            // A copy, since the action's lambda runs after the local list is gone.
            const fs::path f = fichiers[i];
            // "&1 nom.json" with its folder as a tooltip: the name is what the user knows it by.
            QAction* action = recents->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(q(f.filename())));
            action->setToolTip(q(f));
            action->setStatusTip(q(f));
            QObject::connect(action, &QAction::triggered, recents, [ouvrir, f] { ouvrir(f); });
        }
    });
}

QRect rectangle_dans(const QRect& voulu, const QRect& zone, bool centrer) {
    // The size is cut to the zone first, so that the upper bounds below can't fall under the lower
    // ones, which std::clamp requires.
    QRect r(voulu.topLeft(), voulu.size().boundedTo(zone.size()));
    if (centrer) r.moveCenter(zone.center());
    // QRect::right() is left + width - 1, hence the + 1: in a zone from 0 to 999, a 400 wide
    // window asked at 900 moves to 999 - 400 + 1 = 600.
    r.moveLeft(std::clamp(r.left(), zone.left(), zone.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), zone.top(), zone.bottom() - r.height() + 1));
    return r;
}

void suivre_geometrie(QWidget& fenetre, const QString& cle) {
    QScreen* ecran = fenetre.parentWidget() != nullptr ? fenetre.parentWidget()->screen() : nullptr;
    if (ecran == nullptr) ecran = QGuiApplication::primaryScreen();
    if (ecran != nullptr) {
        const QRect memorisee = QSettings().value("fenetres/" + cle).toRect();
        // A key never stored gives a null rectangle, which is not valid: the window is then
        // centred at its present size.
        const bool connue = memorisee.isValid() && !memorisee.isEmpty();
        // The window manager puts its title bar above the window's own area:
        // room is kept for it, or the window could open with its title off
        // screen and no way to move it. Offscreen windows have no frame.
        const int titre = QGuiApplication::platformName() == QStringLiteral("offscreen")
                              ? 0
                              : fenetre.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &fenetre) + 8;
        const QRect zone = ecran->availableGeometry().adjusted(0, titre, 0, 0);
        const QRect voulu = connue ? memorisee : QRect(QPoint(), fenetre.size());
        // geometry() and setGeometry() both leave out the frame, so a saved rectangle comes back
        // without shifting by the title bar.
        fenetre.setGeometry(rectangle_dans(voulu, zone, !connue));
    }
    new MemoireGeometrie(fenetre, cle);
}

}  // namespace orvanel::reglages
