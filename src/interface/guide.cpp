// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/guide.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "interface/reglages.h"

namespace orvanel {

// Shows the user's guide in a non-modal dialog, at most one per window: the dialog is a direct
// child of fenetre and is found again by its object name, so a second request raises it instead of
// building another. Closing it deletes it, and the next request starts afresh.
void montrer_guide(QWidget& fenetre) {
    if (auto* ouvert = fenetre.findChild<QDialog*>("dialogue_guide", Qt::FindDirectChildrenOnly)) {
        ouvert->raise();
        ouvert->activateWindow();
        return;
    }
    auto* dialogue = new QDialog(&fenetre);
    dialogue->setObjectName("dialogue_guide");
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    dialogue->setWindowTitle(QStringLiteral("Guide d'utilisation"));
    dialogue->resize(760, 640);
    auto* disposition = new QVBoxLayout(dialogue);
    auto* texte = new QTextBrowser;
    texte->setObjectName("texte_guide");
    texte->setOpenExternalLinks(true);
    texte->setSource(QUrl(QStringLiteral("qrc:/guide/guide.html")));
    disposition->addWidget(texte);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close);
    boutons->button(QDialogButtonBox::Close)->setText(QStringLiteral("&Fermer"));
    QObject::connect(boutons, &QDialogButtonBox::rejected, dialogue, &QDialog::close);
    disposition->addWidget(boutons);
    // Comes after resize() and before show(): with no remembered geometry, the 760 x 640 set above
    // is the size that gets centred.
    reglages::suivre_geometrie(*dialogue, QStringLiteral("guide"));
    dialogue->show();
}

void ajouter_action_guide(QMenu& menu, QWidget& fenetre) {
    QAction* action = menu.addAction(QStringLiteral("Guide d'utilisation"));
    action->setObjectName("action_guide");
    action->setShortcut(QKeySequence::HelpContents);
    // With fenetre as the context object, the connection ends when the window is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(action, &QAction::triggered, &fenetre, [&fenetre] { montrer_guide(fenetre); });
}

}  // namespace orvanel
