// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Long computations (a search, the narrowing of the overview) run on a worker
// thread while the windows keep repainting; the user can stop them.

#include <QObject>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "moteur/recherche.h"

class QProgressDialog;
class QWidget;

namespace orvanel {

// How long a computation runs before its progress dialog shows.
inline constexpr int DELAI_PROGRESSION_MS = 300;

struct Attente {
    QString titre;  // of the progress dialog
    QString texte;  // its label
    // Called every 100 ms on the GUI thread while the work runs, e.g. to name
    // the step the work is in.
    std::function<void(QProgressDialog&, const SuiviRecherche&)> suivre;
    // The suivi's time limit, for work that has one.
    std::optional<std::chrono::milliseconds> limite_temps;
    // The other labels suivre may show: the dialog is sized once for the
    // longest ("Annulation..." included), so that it neither grows nor moves
    // "Annuler" between steps.
    std::vector<QString> autres_textes;
};

// Runs travail on a worker thread and returns when it ends: a busy cursor on
// fenetre at once, a modal progress dialog with "Annuler" once
// DELAI_PROGRESSION_MS have passed, its bar following the suivi's progress;
// Escape cancels as "Annuler" does.
// Meanwhile user input reaches that dialog alone and no window closes, since
// the work may read what the windows' commands change. Returns false when
// the work was cancelled: by "Annuler", or by the application quitting.
// travail must not throw, and must return soon once its suivi is cancelled.
bool attendre_travail(QWidget& fenetre, const Attente& attente, const std::function<void(SuiviRecherche&)>& travail);

// Runs calcul on a worker thread while the window stays in use, then hands
// retour, on cible's thread, the result, or no value and the failure's own
// message. Nothing comes back when calcul was cancelled (RechercheAnnulee)
// or cible is gone. calcul must return soon once its suivi is cancelled;
// the caller cancels and joins the thread before what calcul reads goes.
template <typename Calcul, typename Retour>
std::jthread calculer_a_cote(QObject* cible, Calcul calcul, Retour retour) {
    return std::jthread([cible, calcul = std::move(calcul), retour = std::move(retour)]() mutable {
        using Resultat = decltype(calcul());
        // Shared, since a queued call copies its functor.
        auto resultat = std::make_shared<std::optional<Resultat>>();
        std::string erreur;
        try {
            resultat->emplace(calcul());
        } catch (const RechercheAnnulee&) {
            return;
        } catch (const std::exception& e) {
            erreur = e.what();
        }
        QMetaObject::invokeMethod(
            cible, [resultat, erreur, retour]() mutable { retour(std::move(*resultat), erreur); },
            Qt::QueuedConnection);
    });
}

}  // namespace orvanel
