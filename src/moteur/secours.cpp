// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/secours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "moteur/contenu_liste.h"
#include "moteur/controle.h"
#include "moteur/coupes_paires.h"
#include "moteur/entiers_gmp.h"
#include "moteur/listes_enseignants.h"
#include "moteur/nombres.h"
#include "moteur/ordre_comptage.h"
#include "moteur/solveur.h"

namespace orvanel {

namespace {

using Horloge = ControleRecherche::Horloge;

// The widest interval, and the fewest draws of equal weight, that the
// samples support as a percentage: on large departments the weights are so
// skewed that an interval of ± 63 % missed the count by a factor of 2.3, the
// rare heavy draws that would have widened it not drawn.
constexpr double ECART_SOUTENU_MAX = 0.5;
constexpr double TIRAGES_EFFICACES_MIN = 20.0;

// What the fallback leaves of the request's margin to the answer itself.
constexpr std::chrono::milliseconds RESERVE_REPONSE{300};

// What a count in another teacher order leaves to the solver before the
// request's deadline when the walk found nothing, should the count not end.
constexpr std::chrono::milliseconds RESERVE_SOLVEUR{900};

// The standard normal quantile of a two-sided 99 % interval.
constexpr double Z_99 = 2.576;

// The department as the fallback walks it, with the cuts of each teacher.
struct Espace {
    std::vector<std::string> niveaux, enseignants;
    Comptes effectifs;
    std::vector<double> heures;  // of one group of each level
    std::int64_t total_groupes = 0;
    std::vector<std::vector<Comptes>> affectations;  // canonical order, ascending
    std::vector<std::vector<std::int64_t>> groupes;  // of each allocation
    Coupes coupes;
    CoupesPaires paires;
    bool sans_solution = false;  // known before any walk

    std::size_t nb() const { return affectations.size(); }

    // reste less allocation j of teacher t into enfant; false when it does
    // not fit or leaves the next teachers a state without completion.
    bool enfant(std::size_t t, std::size_t j, const Comptes& reste, std::int64_t somme, Comptes& enfant,
                std::int64_t& somme_enfant) const {
        const Comptes& a = affectations[t][j];
        for (std::size_t l = 0; l < a.size(); ++l) {
            if (a[l] > reste[l]) return false;
            enfant[l] = reste[l] - a[l];
        }
        somme_enfant = somme - groupes[t][j];
        return coupes.admettent(t + 1, enfant, somme_enfant) && paires.admettent(t + 1, enfant, somme_enfant);
    }
};

// The lists and cuts of the count, and the same early answers.
Espace construire(const ContraintesUtilisateur& contraintes_utilisateur, const NiveauxSouhaites& niveaux_souhaites,
                  const NbNiveauxMax& nb_niveaux_max, const std::optional<std::vector<std::string>>& enseignants_liste,
                  std::size_t octets_paires, ControleRecherche& controle) {
    Espace e;
    std::optional<ListesEnseignants> listes = listes_de_la_recherche(
        contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste, controle, false);
    if (!listes) {
        e.sans_solution = true;
        return e;
    }
    e.niveaux = std::move(listes->niveaux);
    e.effectifs = std::move(listes->effectifs);
    e.heures = std::move(listes->heures);
    e.total_groupes = listes->total_groupes;
    e.enseignants = std::move(listes->enseignants);
    e.affectations = std::move(listes->affectations);
    for (const std::vector<Comptes>& siennes : e.affectations) {
        std::vector<std::int64_t> g;
        for (const Comptes& a : siennes) {
            controle.point();
            std::int64_t n = 0;
            for (const std::int64_t x : a) n = somme_saturee(n, x);
            g.push_back(n);
        }
        e.groupes.push_back(std::move(g));
    }
    e.coupes = Coupes(e.affectations, e.effectifs);
    e.paires = CoupesPaires(e.affectations, e.effectifs, e.total_groupes, octets_paires, controle);
    if (!e.coupes.admettent(0, e.effectifs, e.total_groupes) || !e.paires.admettent(0, e.effectifs, e.total_groupes))
        e.sans_solution = true;
    return e;
}

// The order of the draws of the estimate, as indices of the canonical
// order: the teachers of fewest allocations first, ties in canonical order.
// The cuts admit some states that no completion reaches; they are rarer
// when the teachers left are those with the most ways to make up what is
// left, and those many ways are what the exact tail counts at the end. On
// a lycée of 120 teachers and 6 levels whose draws all die in canonical
// order, some reach solutions in this one; on collèges of 100 teachers the
// estimate lands nearer the count.
std::vector<std::size_t> ordre_des_tirages(const std::vector<std::vector<Comptes>>& affectations) {
    std::vector<std::size_t> ordre(affectations.size());
    for (std::size_t t = 0; t < ordre.size(); ++t) ordre[t] = t;
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](std::size_t a, std::size_t b) { return affectations[a].size() < affectations[b].size(); });
    return ordre;
}

// The department with its teachers in ordre (indices of the canonical
// order) and the cuts of that order.
Espace dans_l_ordre(const Espace& e, const std::vector<std::size_t>& ordre, std::size_t octets_paires,
                    ControleRecherche& controle) {
    Espace p;
    p.niveaux = e.niveaux;
    p.effectifs = e.effectifs;
    p.heures = e.heures;
    p.total_groupes = e.total_groupes;
    p.sans_solution = e.sans_solution;
    for (const std::size_t t : ordre) {
        p.enseignants.push_back(e.enseignants.at(t));
        p.affectations.push_back(e.affectations.at(t));
        p.groupes.push_back(e.groupes.at(t));
    }
    p.coupes = Coupes(p.affectations, p.effectifs);
    p.paires = CoupesPaires(p.affectations, p.effectifs, p.total_groupes, octets_paires, controle);
    return p;
}

// The key of a state: the teacher and the groups still to hand out.
std::string cle_etat(std::size_t t, const Comptes& reste) {
    std::string cle(sizeof(std::uint32_t) * (reste.size() + 1), '\0');
    auto ecrire = [&](std::size_t i, std::uint64_t v) {
        const auto x = static_cast<std::uint32_t>(v);
        std::copy_n(reinterpret_cast<const char*>(&x), sizeof x, cle.data() + i * sizeof x);
    };
    ecrire(0, t);
    for (std::size_t l = 0; l < reste.size(); ++l) ecrire(l + 1, static_cast<std::uint64_t>(reste[l]));
    return cle;
}

// The depth-first walk in canonical order.
class Parcours {
public:
    Parcours(const Espace& e, std::uint64_t voulues, std::size_t max_impasses, std::uint64_t max_pas,
             ControleRecherche& controle)
        : e_(e), voulues_(voulues), max_impasses_(max_impasses), max_pas_(max_pas), controle_(controle) {}

    // Thrown once the walk has tried max_pas allocations.
    struct Epuise {};

    // Throws LimiteDeTempsAtteinte at the deadline, Epuise past its steps;
    // trouvees() stays valid.
    void parcourir() {
        if (e_.sans_solution || voulues_ == 0) return;
        Comptes reste = e_.effectifs;
        explorer(0, reste, e_.total_groupes);
    }

    const std::vector<std::vector<std::size_t>>& trouvees() const { return trouvees_; }

private:
    // Whether the subtree holds a solution; false only once it is all seen.
    bool explorer(std::size_t t, const Comptes& reste, std::int64_t somme) {
        if (t == e_.nb()) {  // admissible at the end: every group handed out
            trouvees_.push_back(chemin_);
            return true;
        }
        bool trouve = false;
        Comptes enfant(reste.size());
        std::int64_t somme_enfant = 0;
        for (std::size_t j = 0; j < e_.affectations[t].size() && trouvees_.size() < voulues_; ++j) {
            controle_.point(reste.size());
            if (++pas_ > max_pas_) throw Epuise{};
            if (!e_.enfant(t, j, reste, somme, enfant, somme_enfant)) continue;
            std::string cle;
            if (t + 1 < e_.nb()) {
                cle = cle_etat(t + 1, enfant);
                if (impasses_.contains(cle)) continue;
            }
            chemin_.push_back(j);
            const bool ici = explorer(t + 1, enfant, somme_enfant);
            chemin_.pop_back();
            trouve = trouve || ici;
            if (!ici && !cle.empty() && impasses_.size() < max_impasses_) impasses_.insert(std::move(cle));
        }
        return trouve;
    }

    const Espace& e_;
    std::uint64_t voulues_;
    std::size_t max_impasses_;
    std::uint64_t max_pas_;
    std::uint64_t pas_ = 0;
    ControleRecherche& controle_;
    std::vector<std::size_t> chemin_;
    std::vector<std::vector<std::size_t>> trouvees_;
    std::unordered_set<std::string> impasses_;  // states seen to have no completion
};

// The exact completions of the states of the last teachers, memoised: the
// tail of a draw is counted instead of sampled.
class QueueExacte {
public:
    QueueExacte(const Espace& e, std::size_t max_entrees) : e_(e), max_entrees_(max_entrees) {}

    // Steps of work so far: one per allocation tried.
    std::uint64_t pas() const { return pas_; }
    bool pleine() const { return memo_.size() >= max_entrees_; }

    // Throws TropCher once pas() passes plafond.
    struct TropCher {};
    double compter(std::size_t t, const Comptes& reste, std::int64_t somme, std::uint64_t plafond,
                   ControleRecherche& controle) {
        if (t == e_.nb()) return 1.0;
        std::string cle = cle_etat(t, reste);
        if (const auto it = memo_.find(cle); it != memo_.end()) return it->second;
        double total = 0.0;
        Comptes enfant(reste.size());
        std::int64_t somme_enfant = 0;
        for (std::size_t j = 0; j < e_.affectations[t].size(); ++j) {
            controle.point(reste.size());
            if (++pas_ > plafond) throw TropCher{};
            if (e_.enfant(t, j, reste, somme, enfant, somme_enfant))
                total += compter(t + 1, enfant, somme_enfant, plafond, controle);
        }
        if (!pleine()) memo_.emplace(std::move(cle), total);
        return total;
    }

    void compter_pas(std::uint64_t n) { pas_ += n; }

private:
    const Espace& e_;
    std::size_t max_entrees_;
    std::uint64_t pas_ = 0;
    std::unordered_map<std::string, double> memo_;
};

// The distinct complete allocations the draws reach, as the indices of each
// teacher's allocation: the first max in canonical order, which is the
// lexicographic order of the indices.
class Recueil {
public:
    Recueil(const Espace& e, std::size_t max) : e_(e), max_(max) {}

    // The order of the teachers in the paths garder takes, as indices of the
    // canonical order (empty: canonical).
    void dans_l_ordre(std::vector<std::size_t> ordre) { ordre_ = std::move(ordre); }

    // Keeps chemin when it is a solution: one admissible allocation of each
    // teacher (from its list) and every level's groups handed out.
    void garder(std::vector<std::size_t> chemin) {
        if (chemin.size() != e_.nb() || max_ == 0) return;
        if (!ordre_.empty()) {
            std::vector<std::size_t> canonique(chemin.size());
            for (std::size_t i = 0; i < chemin.size(); ++i) canonique.at(ordre_.at(i)) = chemin[i];
            chemin = std::move(canonique);
        }
        Comptes total(e_.effectifs.size(), 0);
        for (std::size_t t = 0; t < chemin.size(); ++t) {
            if (chemin[t] >= e_.affectations[t].size()) return;
            const Comptes& a = e_.affectations[t][chemin[t]];
            for (std::size_t l = 0; l < a.size(); ++l) total[l] = somme_saturee(total[l], a[l]);
        }
        if (total != e_.effectifs) return;
        if (chemins_.size() == max_ && !(chemin < *chemins_.rbegin())) return;
        chemins_.insert(std::move(chemin));
        if (chemins_.size() > max_) chemins_.erase(std::prev(chemins_.end()));
    }

    const std::set<std::vector<std::size_t>>& chemins() const { return chemins_; }

private:
    const Espace& e_;
    std::size_t max_;
    std::vector<std::size_t> ordre_;
    std::set<std::vector<std::size_t>> chemins_;
};

// Draws of the sampling with the last teachers from debut_queue on counted
// exactly; each weight as a natural logarithm, -infinity for a dead end.
// With a recueil, each draw that reaches a solution also gives one: its head
// as drawn, its tail the first completion in canonical order.
class Tirages {
public:
    Tirages(const Espace& e, QueueExacte& queue, std::uint64_t graine, Recueil* recueil = nullptr)
        : e_(e), queue_(queue), alea_(graine), recueil_(recueil) {
        etats_.assign(e.nb() + 1, Comptes(e.niveaux.size()));
        sommes_.assign(e.nb() + 1, 0);
        chemin_.assign(e.nb(), 0);
    }

    double tirer(std::size_t debut_queue, std::uint64_t plafond, ControleRecherche& controle) {
        etats_[0] = e_.effectifs;
        sommes_[0] = e_.total_groupes;
        double lw = 0.0;
        for (std::size_t t = 0; t < debut_queue; ++t) {
            candidats_.clear();
            for (std::size_t j = 0; j < e_.affectations[t].size(); ++j) {
                controle.point(e_.niveaux.size());
                if (e_.enfant(t, j, etats_[t], sommes_[t], etats_[t + 1], sommes_[t + 1])) candidats_.push_back(j);
            }
            queue_.compter_pas(e_.affectations[t].size());
            if (candidats_.empty()) return -std::numeric_limits<double>::infinity();
            const std::size_t j =
                candidats_[std::uniform_int_distribution<std::size_t>(0, candidats_.size() - 1)(alea_)];
            e_.enfant(t, j, etats_[t], sommes_[t], etats_[t + 1], sommes_[t + 1]);
            lw += std::log(static_cast<double>(candidats_.size()));
            chemin_[t] = j;
        }
        const double n = queue_.compter(debut_queue, etats_[debut_queue], sommes_[debut_queue], plafond, controle);
        if (n <= 0.0) return -std::numeric_limits<double>::infinity();
        if (recueil_ != nullptr)
            completer(
                std::vector<std::size_t>(chemin_.begin(), chemin_.begin() + static_cast<std::ptrdiff_t>(debut_queue)),
                etats_[debut_queue], sommes_[debut_queue], controle);
        return lw + std::log(n);
    }

    // One run of a population of n draws placed teacher by teacher and
    // resampled after each teacher in proportion to their weights, each then
    // carrying the mean weight: the product of the mean weights, times the
    // mean count of the tails, is again an unbiased estimate of the count,
    // with far less spread when many draws die or weigh little. With n = 1 it
    // is one plain draw. As a natural logarithm, -infinity when all die.
    double tirer_population(std::size_t n, std::size_t debut_queue, ControleRecherche& controle) {
        // Without a head to draw, every draw is the exact count.
        if (n <= 1 || debut_queue == 0) return tirer(debut_queue, std::numeric_limits<std::uint64_t>::max(), controle);
        std::vector<Comptes> etats(n, e_.effectifs), suivants(n);
        std::vector<std::int64_t> sommes(n, e_.total_groupes), sommes_suivantes(n);
        std::vector<double> lw(n);
        double log_moyenne = 0.0;  // the product of the mean weights so far
        Comptes enfant(e_.niveaux.size());
        std::int64_t somme_enfant = 0;
        // With a recueil, the genealogy: the allocation each draw took at
        // teacher t, and which draw each survivor of the resampling copies.
        std::vector<std::vector<std::size_t>> pris, parents;
        if (recueil_ != nullptr) {
            pris.assign(debut_queue, std::vector<std::size_t>(n, 0));
            parents.assign(debut_queue, std::vector<std::size_t>(n, 0));
        }
        for (std::size_t t = 0; t < debut_queue; ++t) {
            for (std::size_t i = 0; i < n; ++i) {
                candidats_.clear();
                for (std::size_t j = 0; j < e_.affectations[t].size(); ++j) {
                    controle.point(e_.niveaux.size());
                    if (e_.enfant(t, j, etats[i], sommes[i], enfant, somme_enfant)) candidats_.push_back(j);
                }
                queue_.compter_pas(e_.affectations[t].size());
                if (candidats_.empty()) {
                    lw[i] = -std::numeric_limits<double>::infinity();
                    continue;
                }
                const std::size_t j =
                    candidats_[std::uniform_int_distribution<std::size_t>(0, candidats_.size() - 1)(alea_)];
                e_.enfant(t, j, etats[i], sommes[i], etats[i], sommes[i]);
                lw[i] = std::log(static_cast<double>(candidats_.size()));
                if (recueil_ != nullptr) pris[t][i] = j;
            }
            const double m = *std::max_element(lw.begin(), lw.end());
            if (std::isinf(m)) return -std::numeric_limits<double>::infinity();
            std::vector<double> w(n);
            for (std::size_t i = 0; i < n; ++i) w[i] = std::exp(lw[i] - m);
            double total = 0.0;
            for (const double x : w) total += x;
            log_moyenne += m + std::log(total / static_cast<double>(n));
            std::discrete_distribution<std::size_t> choix(w.begin(), w.end());
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t k = choix(alea_);
                suivants[i] = etats[k];
                sommes_suivantes[i] = sommes[k];
                if (recueil_ != nullptr) parents[t][i] = k;
            }
            std::swap(etats, suivants);
            std::swap(sommes, sommes_suivantes);
        }
        double queues = 0.0;
        for (std::size_t i = 0; i < n; ++i, controle.point()) {
            const double q =
                queue_.compter(debut_queue, etats[i], sommes[i], std::numeric_limits<std::uint64_t>::max(), controle);
            queues += q;
            if (recueil_ == nullptr || q <= 0.0) continue;
            std::vector<std::size_t> tete(debut_queue);
            for (std::size_t t = debut_queue, k = i; t-- > 0;) {
                k = parents[t][k];
                tete[t] = pris[t][k];
            }
            completer(std::move(tete), etats[i], sommes[i], controle);
        }
        if (queues <= 0.0) return -std::numeric_limits<double>::infinity();
        return log_moyenne + std::log(queues / static_cast<double>(n));
    }

private:
    // chemin, the head of a draw that reaches reste with completions,
    // finished with the first completion in canonical order: at each teacher
    // the first allocation whose state still has one, as the tail's count
    // tells; the recueil checks the result.
    void completer(std::vector<std::size_t> chemin, Comptes reste, std::int64_t somme, ControleRecherche& controle) {
        Comptes enfant(reste.size());
        std::int64_t somme_enfant = 0;
        for (std::size_t t = chemin.size(); t < e_.nb(); ++t) {
            std::size_t j = 0;
            for (; j < e_.affectations[t].size(); ++j) {
                controle.point(reste.size());
                if (e_.enfant(t, j, reste, somme, enfant, somme_enfant) &&
                    queue_.compter(t + 1, enfant, somme_enfant, std::numeric_limits<std::uint64_t>::max(), controle) >
                        0.0)
                    break;
            }
            if (j == e_.affectations[t].size()) return;
            chemin.push_back(j);
            std::swap(reste, enfant);
            somme = somme_enfant;
        }
        recueil_->garder(chemin);
    }

    const Espace& e_;
    QueueExacte& queue_;
    std::mt19937_64 alea_;
    Recueil* recueil_;
    std::vector<Comptes> etats_;
    std::vector<std::int64_t> sommes_;
    std::vector<std::size_t> candidats_;
    std::vector<std::size_t> chemin_;
};

// The mean of the weights and its 99 % interval; no value without a draw
// that reached a solution.
std::optional<EstimationSolutions> resumer(const std::vector<double>& poids) {
    const double m =
        poids.empty() ? -std::numeric_limits<double>::infinity() : *std::max_element(poids.begin(), poids.end());
    if (poids.size() < 2 || std::isinf(m)) return std::nullopt;
    const double n = static_cast<double>(poids.size());
    double somme = 0.0, carres = 0.0, seconds = 0.0;
    for (const double lw : poids) {
        somme += std::exp(lw - m);
        seconds += std::exp(2.0 * (lw - m));
    }
    const double moyenne = somme / n;
    for (const double lw : poids) carres += (std::exp(lw - m) - moyenne) * (std::exp(lw - m) - moyenne);
    // Never narrower than the rounding of the sums, for weights that all agree.
    const double demi = std::max(Z_99 * std::sqrt(carres / (n - 1) / n), moyenne * 1e-9);
    EstimationSolutions est;
    est.tirages = poids.size();
    est.tirages_efficaces = somme * somme / seconds;
    est.log10_valeur = (m + std::log(moyenne)) / std::log(10.0);
    est.log10_haut = (m + std::log(moyenne + demi)) / std::log(10.0);
    est.log10_bas =
        moyenne > demi ? (m + std::log(moyenne - demi)) / std::log(10.0) : -std::numeric_limits<double>::infinity();
    return est;
}

// The sampling. First, how many last teachers to count exactly: for each
// length of tail in turn, a trial of ESSAI draws measures the spread of the
// weights (squared coefficient of variation) and the work per draw once the
// memo holds the tail's states (second half of the trial), both without the
// clock so that the choice does not depend on the machine; the tail with the
// least spread times work wins, or the longest tried when no trial reached a
// solution. Trials stop at the first that needs more than PAS_PAR_ESSAI
// steps, when the memo is full, or when they have taken a third of the
// steps of the estimate. Then the draws proper, with their own seed, make
// the estimate alone, until the steps of the estimate are spent. Steps, not
// seconds: the same department gives the same estimate on any machine; the
// deadline only guards against a machine far slower than the steps assume.
// With a recueil, every draw that reaches a solution gives it one.
std::optional<EstimationSolutions> estimer(const Espace& e, const OptionsSecours& options, std::size_t max_entrees,
                                           ControleRecherche& controle, Recueil* recueil = nullptr) {
    if (e.sans_solution || options.tirages_max == 0) return std::nullopt;
    constexpr std::size_t ESSAI = 200;
    constexpr std::uint64_t PAS_PAR_ESSAI = 4'000'000;
    const std::uint64_t fin_essais = options.pas_estimation / 3;
    QueueExacte queue(e, max_entrees);
    std::size_t meilleure = e.nb();  // where the exact tail starts
    double meilleur_cout = std::numeric_limits<double>::infinity();
    std::optional<EstimationSolutions> meilleur_essai;
    try {
        for (std::size_t longueur = 0; longueur <= std::min(e.nb(), options.longueur_queue_max); ++longueur) {
            const std::size_t debut = e.nb() - longueur;
            Tirages tirages(e, queue, options.graine + longueur, recueil);
            std::vector<double> poids;
            const std::uint64_t pas_avant = queue.pas();
            std::uint64_t pas_milieu = pas_avant;
            try {
                while (poids.size() < ESSAI) {
                    // The first half fills the memo; the second measures the work once it is filled.
                    if (poids.size() == ESSAI / 2) pas_milieu = queue.pas();
                    poids.push_back(tirages.tirer(debut, pas_avant + PAS_PAR_ESSAI, controle));
                }
            } catch (const QueueExacte::TropCher&) {
                break;  // longer tails cost more still
            }
            if (meilleur_cout == std::numeric_limits<double>::infinity()) meilleure = debut;
            const double travail = static_cast<double>(queue.pas() - pas_milieu) / static_cast<double>(ESSAI / 2);
            const std::optional<EstimationSolutions> essai = resumer(poids);
            if (essai) {
                // The squared relative standard error times the draws is the spread of one draw.
                const double demi = std::pow(10.0, essai->log10_haut - essai->log10_valeur) - 1.0;
                const double cout = (demi / Z_99) * (demi / Z_99) * static_cast<double>(ESSAI) * travail;
                if (cout < meilleur_cout) {
                    meilleur_cout = cout;
                    meilleure = debut;
                    meilleur_essai = essai;
                }
            }
            if (queue.pleine() || queue.pas() >= fin_essais) break;
        }
    } catch (const LimiteDeTempsAtteinte&) {
        // The best tail so far, for whatever time the draws still get.
    }

    // A seed of no trial: draws that chose the tail must not make the estimate too.
    Tirages tirages(e, queue, options.graine + e.nb() + 1, recueil);
    std::vector<double> poids;
    try {
        while (poids.size() < options.tirages_max && (poids.size() < 2 || queue.pas() < options.pas_estimation)) {
            queue.compter_pas(1);  // a draw of a tail all in the memo still costs
            poids.push_back(tirages.tirer_population(options.population, meilleure, controle));
        }
    } catch (const LimiteDeTempsAtteinte&) {
        // The draws so far make the estimate.
    }
    // Draws too slow to give two in the time left: the chosen trial's own
    // estimate, which is still unbiased.
    std::optional<EstimationSolutions> estimation = resumer(poids);
    return estimation ? estimation : meilleur_essai;
}

std::string avec_virgule(std::string texte) {
    std::replace(texte.begin(), texte.end(), '.', ',');
    return texte;
}

// 4800 as "4 800".
std::string en_milliers(std::uint64_t n) {
    std::string chiffres = std::to_string(n), texte;
    for (std::size_t i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) texte += ' ';
        texte += chiffres[i];
    }
    return texte;
}

// The count in the order chosen for it, until fin (none: until the memory
// budget alone stops it), with its own projection and memory budget; no
// value when either stops it. With premieres, that many of its solutions.
std::optional<CompteReordonne> compter_autrement(const Espace& e, SuiviRecherche* suivi,
                                                 std::optional<Horloge::time_point> fin, std::uint64_t premieres) {
    if (e.nb() == 0 || (fin && *fin <= Horloge::now())) return std::nullopt;
    try {
        std::vector<std::size_t> ordre;
        {
            ControleRecherche choix(suivi, fin);
            const ControleRecherche::Actif actif(choix);
            ordre = ordre_de_comptage(e.affectations, e.effectifs);
        }
        // Its own control, so that the pace the projection judges is the count's alone.
        ControleRecherche controle(suivi, fin);
        const ControleRecherche::Actif actif(controle);
        return compter_dans_l_ordre(e.affectations, e.effectifs, e.heures, e.total_groupes, ordre, premieres, controle);
    } catch (const MemoireInsuffisante&) {
    } catch (const LimiteDeTempsAtteinte&) {
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

// The allocations of the solutions a walk or the draws found, as indices of
// each teacher's allocation.
std::vector<std::vector<Comptes>> comptes_des(const Espace& e, const std::vector<std::vector<std::size_t>>& chemins) {
    std::vector<std::vector<Comptes>> trouvees;
    for (const auto& chemin : chemins) {
        std::vector<Comptes> comptes;
        for (std::size_t t = 0; t < chemin.size(); ++t) comptes.push_back(e.affectations[t][chemin[t]]);
        trouvees.push_back(std::move(comptes));
    }
    return trouvees;
}

// The fallback's answer: the solutions held, in canonical order; for a list
// that is not exact, why, and the estimate or the exact count.
ListeSolutions liste_de_secours(const Espace& e, std::vector<std::vector<Comptes>> trouvees, bool exacte,
                                bool premieres, const std::string& raison,
                                const std::optional<EstimationSolutions>& estimation,
                                const std::optional<mpz_class>& compte_exact = std::nullopt) {
    auto partielle = std::make_shared<ListeSolutions::Partielle>();
    partielle->niveaux = e.niveaux;
    partielle->enseignants = e.enseignants;
    partielle->trouvees = std::move(trouvees);
    partielle->nombre = mpz_depuis_u64(partielle->trouvees.size());
    partielle->exacte = exacte;
    partielle->premieres = premieres;
    if (!exacte) {
        partielle->raison = raison;
        partielle->estimation = estimation;
        partielle->compte_exact = compte_exact;
    }
    return liste_partielle(std::move(partielle));
}

}  // namespace

ListeSolutions solutions_de_secours(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste,
                                    SuiviRecherche* suivi, const std::string& raison, const OptionsSecours& options) {
    // The lists again, within the request's deadline and its margin, which
    // their phase adds.
    ControleRecherche preparation(suivi, suivi != nullptr ? suivi->echeance_requete() : std::nullopt);
    const std::size_t budget = suivi != nullptr ? suivi->budget_memoire() : BUDGET_MEMOIRE_DEFAUT;
    Espace e;
    {
        const ControleRecherche::Actif actif(preparation);
        try {
            // The pair cuts within a sixteenth of the budget.
            e = construire(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste, budget / 16,
                           preparation);
        } catch (const std::bad_alloc&) {
            throw MemoireInsuffisante(preparation.message_memoire_epuisee());
        }
    }
    if (e.sans_solution) return ListeSolutions();

    // The states without completion that the walk remembers: about 64 octets
    // each, within an eighth of the budget.
    const std::size_t max_impasses = budget / 8 / (64 + 4 * (e.niveaux.size() + 1));
    // The walk and the estimate share what is left of the request's margin.
    const Horloge::time_point debut_parcours = Horloge::now();
    // They end a little before the request's margin does: the answer still
    // has to be shown, and the tables of a count stopped late to be freed.
    Horloge::time_point fin_secours = fin_de_phase(suivi, options.duree_parcours + options.duree_estimation);
    if (const auto echeance = suivi != nullptr ? suivi->echeance_requete() : std::nullopt)
        fin_secours = std::min(fin_secours, *echeance + MARGE_APRES_ECHEANCE - RESERVE_REPONSE);
    const auto duree_parcours =
        std::max(std::chrono::milliseconds(0),
                 std::min(options.duree_parcours,
                          std::chrono::duration_cast<std::chrono::milliseconds>((fin_secours - debut_parcours) / 2)));
    // At least one: the walk alone tells whether a solution exists.
    const std::uint64_t voulues = std::max<std::uint64_t>(1, options.premieres);
    // A walk without time is not begun: its first steps would decide by the clock.
    bool complet = duree_parcours.count() > 0;
    std::vector<std::vector<std::size_t>> chemins;
    {
        ControleRecherche controle_parcours(suivi, debut_parcours + duree_parcours);
        Parcours parcours(e, voulues, max_impasses, options.pas_parcours, controle_parcours);
        try {
            if (complet) parcours.parcourir();
        } catch (const LimiteDeTempsAtteinte&) {
            complet = false;
        } catch (const Parcours::Epuise&) {
            complet = false;
        }
        chemins = parcours.trouvees();
    }
    if (complet && chemins.empty()) return ListeSolutions();
    // A walk that ended without reaching its target has seen every solution.
    if (complet && chemins.size() < voulues) return liste_de_secours(e, comptes_des(e, chemins), true, true, "", {});

    // The count in another teacher order, within the request's limit itself
    // as the first count was: the margin after it stays for the estimate
    // (and most of the solver's time) should it not end. When it ends, its
    // total replaces the estimate.
    if (options.compte_autre_ordre) {
        const Horloge::duration reste = fin_secours - Horloge::now();
        std::optional<Horloge::time_point> fin_compte;
        if (const auto echeance = suivi != nullptr ? suivi->echeance_requete() : std::nullopt)
            fin_compte = *echeance - (chemins.empty() ? RESERVE_SOLVEUR : std::chrono::milliseconds(0));
        else
            fin_compte = Horloge::now() + options.duree_compte;
        std::optional<CompteReordonne> compte = compter_autrement(e, suivi, fin_compte, chemins.empty() ? voulues : 0);
        if (compte) {
            if (compte->total == 0) return ListeSolutions();
            // The walk's are the first in canonical order; the count's, in its own.
            const bool du_parcours = !chemins.empty();
            std::vector<std::vector<Comptes>> trouvees =
                du_parcours ? comptes_des(e, chemins) : std::move(compte->solutions);
            const bool toutes = compte->total == trouvees.size();
            return liste_de_secours(e, std::move(trouvees), toutes, du_parcours || toutes, raison, {}, compte->total);
        }
        // The solver and the estimate then get the time they had before the count.
        fin_secours = Horloge::now() + reste;
        if (const auto echeance = suivi != nullptr ? suivi->echeance_requete() : std::nullopt)
            fin_secours = std::min(fin_secours, *echeance + MARGE_APRES_ECHEANCE - RESERVE_REPONSE);
    }

    // A walk stopped before its first solution leaves them to the solver,
    // which proves either way on most departments the walk cannot finish.
    std::optional<ReponseSolveur> solveur;
    if (chemins.empty() && options.premieres_solveur > 0) {
        solveur =
            resoudre_par_solveur(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste, suivi,
                                 Horloge::now() + (fin_secours - Horloge::now()) * 2 / 3, options.premieres_solveur);
        if (solveur->verdict == ReponseSolveur::Verdict::sans_solution) return ListeSolutions();
    }
    const bool par_solveur = solveur && !solveur->solutions.empty();
    // The solver says when it has seen every solution.
    const bool exacte = par_solveur && solveur->toutes;
    std::optional<EstimationSolutions> estimation;
    bool tirees = false;
    if (!exacte) {
        // Nothing found yet: the draws of the estimate often reach solutions
        // where the walk's first branches have none.
        const bool a_recueillir = chemins.empty() && !par_solveur;
        Recueil recueil(e, a_recueillir ? voulues : 0);
        const Horloge::time_point fin_estimation = std::min(Horloge::now() + options.duree_estimation, fin_secours);
        ControleRecherche controle_estimation(suivi, fin_estimation);
        std::optional<Espace> reordonne;
        if (options.tirages_contraints_d_abord && options.tirages_max > 0) {
            const std::vector<std::size_t> ordre = ordre_des_tirages(e.affectations);
            if (!std::is_sorted(ordre.begin(), ordre.end())) {
                // The copy of the lists in that order lives as long as the draws.
                std::size_t octets_copie = 0;
                for (const std::vector<Comptes>& siennes : e.affectations)
                    octets_copie +=
                        siennes.size() * (sizeof(Comptes) + (e.effectifs.size() + 1) * sizeof(std::int64_t));
                ControleRecherche coupes(suivi, fin_estimation);
                const ControleRecherche::Actif actif(coupes);
                try {
                    controle_estimation.reserver(octets_copie, "la liste des répartitions des enseignants");
                    try {
                        reordonne = dans_l_ordre(e, ordre, budget / 16, coupes);
                        recueil.dans_l_ordre(ordre);
                    } catch (...) {
                        controle_estimation.liberer(octets_copie);
                        throw;
                    }
                } catch (const LimiteDeTempsAtteinte&) {
                    // Too late or too large for that order: the draws in canonical order.
                } catch (const MemoireInsuffisante&) {
                }
            }
        }
        estimation = estimer(reordonne ? *reordonne : e, options, max_impasses, controle_estimation,
                             a_recueillir ? &recueil : nullptr);
        if (a_recueillir) {
            chemins.assign(recueil.chemins().begin(), recueil.chemins().end());
            tirees = !chemins.empty();
        }
    }
    if (chemins.empty() && !par_solveur) {
        // A memory refusal already ends with the same advice: said once.
        const std::string conseil = "Fixez des maxima ou des niveaux pour réduire le nombre de répartitions possibles.";
        throw std::runtime_error(raison + " Aucune solution n'a été trouvée en " + duree_lisible(duree_parcours) +
                                 " de parcours : il n'est pas établi qu'il en existe une." +
                                 (raison.ends_with(conseil) ? "" : " " + conseil));
    }
    return liste_de_secours(e, par_solveur ? solveur->solutions : comptes_des(e, chemins), exacte,
                            !tirees && (!par_solveur || exacte), raison, estimation);
}

ListeSolutions rechercher_ou_estimer(const ContraintesUtilisateur& contraintes_utilisateur,
                                     const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                     const std::optional<std::vector<std::string>>& enseignants_liste,
                                     SuiviRecherche* suivi, const OptionsSecours& options) {
    if (suivi != nullptr) suivi->commencer_requete();
    std::string raison;
    try {
        return rechercher_solutions(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste,
                                    suivi);
    } catch (const MemoireInsuffisante& e) {
        raison = e.what();
    } catch (const PhaseHorsDelai&) {
        throw;  // the fallback would need the very lists that could not be made in time
    } catch (const LimiteDeTempsAtteinte& e) {
        raison = e.what();
    }
    if (suivi != nullptr) suivi->definir_etape(SuiviRecherche::Etape::secours);
    return solutions_de_secours(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste, suivi,
                                raison, options);
}

std::string texte_estimation(const EstimationSolutions& estimation) {
    const double v = estimation.log10_valeur;
    std::string nombre;
    if (v < 6.0) {
        const double x = std::pow(10.0, v);
        // Two significant digits.
        const double pas = x >= 100.0 ? std::pow(10.0, std::floor(std::log10(x)) - 1.0) : 1.0;
        nombre = en_milliers(static_cast<std::uint64_t>(std::llround(x / pas) * static_cast<long long>(pas)));
    } else {
        double exposant = std::floor(v);
        double mantisse = std::pow(10.0, v - exposant);
        if (std::round(mantisse * 10.0) >= 100.0) {
            mantisse /= 10.0;
            exposant += 1.0;
        }
        nombre = avec_virgule(une_decimale(mantisse)) + " × 10^" + std::to_string(static_cast<long long>(exposant));
    }
    const double ecart = std::pow(10.0, estimation.log10_haut - v) - 1.0;
    std::string incertitude;
    if (ecart >= 1.0 || std::isinf(estimation.log10_bas))
        incertitude = "(ordre de grandeur incertain)";
    else if (ecart < 0.005)
        incertitude = "(± moins de 1 %)";
    else if (ecart > ECART_SOUTENU_MAX || estimation.tirages_efficaces < TIRAGES_EFFICACES_MIN)
        incertitude = "(ordre de grandeur)";
    else
        incertitude = "(± " + std::to_string(std::max(1L, std::lround(ecart * 100.0))) + " %)";
    return "environ " + nombre + " solutions " + incertitude;
}

std::string texte_nombre_solutions(const ListeSolutions& solutions) {
    if (solutions.exacte()) return solutions.taille().get_str();
    if (solutions.compte_exact()) return solutions.compte_exact()->get_str() + " (compte exact)";
    std::string texte = "au moins " + solutions.taille().get_str();
    if (solutions.estimation()) texte += ", " + texte_estimation(*solutions.estimation());
    return texte;
}

std::string texte_solutions_listees(const ListeSolutions& solutions) {
    const std::string n = solutions.taille().get_str();
    if (solutions.premieres_en_ordre())
        return solutions.taille() == 1 ? "la première en ordre canonique est listée"
                                       : "les " + n + " premières en ordre canonique sont listées";
    return solutions.taille() == 1 ? "1 solution listée, pas forcément la première en ordre canonique"
                                   : n + " solutions listées, pas forcément les premières en ordre canonique";
}

std::string texte_solutions_trouvees(const ListeSolutions& solutions) {
    if (solutions.exacte()) return solutions.taille().get_str() + " solution(s) trouvée(s)";
    if (solutions.compte_exact())
        return solutions.compte_exact()->get_str() + " solutions (compte exact) ; " +
               texte_solutions_listees(solutions);
    std::string texte = "au moins " + solutions.taille().get_str() + " solution(s) trouvée(s)";
    if (solutions.estimation()) texte += ", " + texte_estimation(*solutions.estimation());
    return texte;
}

std::string texte_avertissement_inexacte(const ListeSolutions& solutions) {
    if (solutions.exacte()) return "";
    const std::string listees =
        solutions.premieres_en_ordre()
            ? " Seules les " + solutions.taille().get_str() + " premières solutions sont listées"
        : solutions.taille() == 1
            ? " La solution listée est la seule trouvée, pas forcément la première en ordre canonique"
            : " Les " + solutions.taille().get_str() +
                  " solutions listées sont celles trouvées, pas forcément les premières en ordre canonique";
    // Draws that all died leave no estimate: the count is then not known at all.
    return solutions.raison_inexacte() + listees +
           (solutions.compte_exact() ? " ; le nombre total est un compte exact, fait dans un autre ordre des "
                                       "enseignants, qui ne permet pas de parcourir les autres solutions."
            : solutions.estimation() ? " ; le nombre total est une estimation, pas un compte exact."
                                     : " ; le nombre total n'a pu être ni compté ni estimé.");
}

}  // namespace orvanel
