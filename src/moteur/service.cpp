// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/service.h"

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

// Whole units of a scaled value: the scaled values of the exact form stay far
// below 2^53, so that every product and sum of them is exact in a double.
constexpr double ECHELLE_MAX = 1e9;

// The tolerance absorbs binary rounding: 4.35 * 100 comes out just under 435 and still counts as
// whole. A NaN fails both comparisons, so it is refused.
bool entier_a_l_echelle(double v) { return std::fabs(v) < ECHELLE_MAX && std::fabs(v - std::round(v)) < 1e-6; }

}  // namespace

RegleService::RegleService(const std::vector<Niveau>& table, std::optional<Nombre> rep_plus) {
    const double rep = rep_plus ? rep_plus->valeur() : 1.0;
    active_ = rep != 1.0;
    bool exacte = entier_a_l_echelle(rep * 1000.0);
    for (const Niveau& n : table) {
        const double k = n.ponderation() ? n.ponderation()->coefficient.valeur() : 1.0;
        active_ = active_ || k != 1.0;
        exacte = exacte && entier_a_l_echelle(n.heures().valeur() * 100.0) && entier_a_l_echelle(k * 1000.0);
        noms_.push_back(n.nom());
        heures_.push_back(n.heures().valeur());
        // The larger of the two rates is settled here once, so coefficient_ is never below
        // hors_plafond_.
        coefficient_.push_back(std::max(k, rep));
        plafonnee_.push_back(n.ponderation() && n.ponderation()->plafonnee);
    }
    hors_plafond_ = rep;
    // Without weighting the service is the plain sum of the hours, as read.
    if (!active_ || !exacte) return;
    // Rounding drops the residue the tolerance let through; from here every field must share the
    // same scale, or ajouter would mix units.
    for (double& h : heures_) h = std::round(h * 100.0);
    for (double& k : coefficient_) k = std::round(k * 1000.0);
    hors_plafond_ = std::round(rep * 1000.0);
    limite_ = PLAFOND_HEURES_PONDEREES * 100.0;
    // Hundredths times thousandths: 4.5 h at 1.1 is held as 450 * 1100 = 495000, which heures
    // turns back into 4.95.
    unite_ = 100000.0;
}

RegleService::Cumul RegleService::ajouter(Cumul cumul, std::size_t l, std::int64_t groupes) const {
    const double brut = static_cast<double>(groupes) * heures_[l];
    if (!active_ || !plafonnee_[l]) {
        cumul.service += active_ ? brut * coefficient_[l] : brut;
        return cumul;
    }
    // Room left under the cap: with 4 h left, a level bringing 6 h counts 4 at its own rate and 2
    // at the REP+ rate. The max is needed because plafonnees goes on growing past the cap.
    const double dans = std::min(brut, std::max(0.0, limite_ - cumul.plafonnees));
    cumul.service += dans * coefficient_[l] + (brut - dans) * hors_plafond_;
    cumul.plafonnees += brut;
    return cumul;
}

double RegleService::service(const Affectation& grp) const {
    Cumul c;
    // Index order matters: earlier capped levels use up the cap first, so another order could give
    // another service.
    for (std::size_t l = 0; l < noms_.size(); ++l) c = ajouter(c, l, groupes_de(grp, noms_[l]));
    return heures(c);
}

double RegleService::par_groupe_min(std::size_t l) const {
    // For a capped level this is the REP+ rate, the one paid once the cap is used up.
    const double k = plafonnee_[l] ? std::min(coefficient_[l], hors_plafond_) : coefficient_[l];
    return heures_[l] * k / unite_;
}

double RegleService::par_groupe_max(std::size_t l) const { return heures_[l] * coefficient_[l] / unite_; }

double service_pondere(const RegleService& regle, const Affectation& grp) {
    return regle.active() ? regle.service(grp) : total_heures(grp);
}

double service_pondere(const Affectation& grp) { return service_pondere(RegleService(jeu()), grp); }

bool service_admis(const Horaire& horaire, double service) {
    const auto [hp, hsa] = horaire;
    // With HP 18 and HSA 0 only 18 fits; with HSA 2, anything from 18 to 20.
    if (heures_egales(hsa, 0.0)) return heures_egales(service, hp);
    return heures_au_plus(hp, service) && heures_au_plus(service, hp + hsa);
}

bool verifier_horaire(const std::string& nom, const Affectation& grp) {
    const Enseignant* e = jeu().enseignant(nom);
    return e == nullptr || service_admis(e->horaire, service_pondere(grp));
}

bool ponderation_active() { return RegleService(jeu()).active(); }

}  // namespace orvanel
