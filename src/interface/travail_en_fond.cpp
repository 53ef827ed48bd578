// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "interface/travail_en_fond.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

namespace orvanel {

namespace {

// While the work runs, user input reaches the progress dialog alone, and no
// window closes.
class BlocageSaisie : public QObject {
public:
    explicit BlocageSaisie(QWidget* dialogue) : dialogue_(dialogue) { qApp->installEventFilter(this); }
    ~BlocageSaisie() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        switch (evenement->type()) {
            case QEvent::Close:
                if (auto* w = qobject_cast<QWidget*>(objet); w != nullptr && w->isWindow() && w != dialogue_) {
                    evenement->ignore();
                    return true;
                }
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::InputMethod:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::Drop:
                return !vers_le_dialogue(objet);
            default:
                return false;
        }
    }

private:
    bool vers_le_dialogue(QObject* objet) const {
        if (dialogue_ == nullptr) return false;
        if (auto* w = qobject_cast<QWidget*>(objet)) return w->window() == dialogue_;
        // The dialog's own Escape shortcut.
        if (auto* raccourci = qobject_cast<QShortcut*>(objet)) {
            auto* proprietaire = qobject_cast<QWidget*>(raccourci->parent());
            return proprietaire != nullptr && proprietaire->window() == dialogue_;
        }
        if (auto* fenetre = qobject_cast<QWindow*>(objet)) return fenetre == dialogue_->windowHandle();
        return false;
    }
    QPointer<QWidget> dialogue_;
};

// A label as large as the largest of the texts it may show: the progress
// dialog, which sizes itself on its label, keeps one size through the steps
// of the work, and "Annuler" its place under the pointer.
class EtiquetteStable : public QLabel {
public:
    explicit EtiquetteStable(const std::vector<QString>& textes) {
        setAlignment(Qt::AlignCenter);
        for (const QString& texte : textes) {
            setText(texte);
            taille_ = taille_.expandedTo(QLabel::sizeHint());
        }
    }
    QSize sizeHint() const override { return taille_.expandedTo(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QSize taille_;
};

}  // namespace

bool attendre_travail(QWidget& fenetre, const Attente& attente, const std::function<void(SuiviRecherche&)>& travail) {
    fenetre.setCursor(Qt::WaitCursor);
    SuiviRecherche suivi;
    suivi.definir_limite_temps(attente.limite_temps);
    std::atomic<bool> fini{false};
    QEventLoop boucle;

    QProgressDialog dialogue(&fenetre);
    dialogue.setObjectName("dialogue_progression");
    dialogue.setWindowTitle(attente.titre);
    dialogue.setLabelText(attente.texte);
    dialogue.setCancelButtonText(QStringLiteral("Annuler"));
    dialogue.setWindowModality(Qt::ApplicationModal);
    dialogue.setAutoClose(false);
    dialogue.setAutoReset(false);
    // Shown by the timer below, not by the dialog's own estimate.
    dialogue.setMinimumDuration(std::numeric_limits<int>::max());
    auto* barre = new QProgressBar;
    barre->setRange(0, 0);
    dialogue.setBar(barre);
    std::vector<QString> textes = attente.autres_textes;
    textes.push_back(QStringLiteral("Annulation..."));
    dialogue.setLabel(new EtiquetteStable(textes));
    dialogue.setLabelText(attente.texte);
    dialogue.hide();
    QObject::connect(&dialogue, &QProgressDialog::canceled, &boucle, [&] {
        suivi.annuler();
        dialogue.setLabelText(QStringLiteral("Annulation..."));
    });
    BlocageSaisie blocage(&dialogue);

    QTimer montrer;
    montrer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the dialog must not show before its delay.
    montrer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&montrer, &QTimer::timeout, &boucle, [&] {
        if (!suivi.annule()) dialogue.show();
    });
    montrer.start(DELAI_PROGRESSION_MS);
    QTimer avancement;
    QObject::connect(&avancement, &QTimer::timeout, &boucle, [&] {
        if (attente.suivre && !suivi.annule()) attente.suivre(dialogue, suivi);
        const double p = suivi.progression();
        if (p > 0.0) {
            barre->setRange(0, 1000);
            barre->setValue(static_cast<int>(std::clamp(p, 0.0, 1.0) * 1000.0));
        }
    });
    avancement.start(100);

    {
        std::jthread fil([&] {
            travail(suivi);
            fini = true;
            QMetaObject::invokeMethod(&boucle, &QEventLoop::quit, Qt::QueuedConnection);
        });
        boucle.exec();
        // The loop also ends when the application quits: the work then stops.
        if (!fini) suivi.annuler();
    }

    montrer.stop();
    avancement.stop();
    dialogue.hide();
    fenetre.unsetCursor();
    return !suivi.annule();
}

}  // namespace orvanel
