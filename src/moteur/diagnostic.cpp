// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/diagnostic.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "moteur/combinaisons.h"
#include "moteur/controle.h"
#include "moteur/listes_enseignants.h"
#include "moteur/nombres.h"

namespace orvanel {

namespace {

using Horloge = std::chrono::steady_clock;

// The request of one counting, with its own copies of the three maps.
struct Requete {
    // The maps are copies because appliquer edits them for one trial at a time; the user's request
    // in diagnostiquer must come out unchanged for the next trial.
    ContraintesUtilisateur contraintes;
    NiveauxSouhaites souhaits;
    NbNiveauxMax nb_max;
};

// Puts a teacher's hours back when it goes out of scope.
class HoraireProvisoire {
public:
    // A null teacher is accepted and turns the guard into a no-op, here and in the destructor.
    // Otherwise the old hours are saved before the new ones go in, and come back however the scope
    // ends, exceptions included.
    HoraireProvisoire(Enseignant* e, Horaire provisoire) : e_(e) {
        if (e_ == nullptr) return;
        avant_ = e_->horaire;
        e_->horaire = provisoire;
    }
    // Not copyable: a second guard on the same teacher would put the saved hours back a second
    // time, perhaps over newer ones.
    HoraireProvisoire(const HoraireProvisoire&) = delete;
    HoraireProvisoire& operator=(const HoraireProvisoire&) = delete;
    ~HoraireProvisoire() {
        if (e_ != nullptr) e_->horaire = avant_;
    }

private:
    Enseignant* e_;
    Horaire avant_;
};

// The teacher's admissible allocations that fit the level counts, as the
// search lists them (in the order produced).
std::vector<Comptes> affectations(const std::string& nom, const Requete& r, const Comptes& effectifs) {
    // A teacher missing from a map gives an empty optional, that is, no limit or no wish passed
    // on. For the wish, an entry holding nothing comes to the same, which is how a lifted wish is
    // expressed.
    std::optional<std::int64_t> nb_max;
    if (auto it = r.nb_max.find(nom); it != r.nb_max.end()) nb_max = it->second;
    std::optional<std::string> souhait;
    if (auto it = r.souhaits.find(nom); it != r.souhaits.end()) souhait = it->second;
    // The teacher's hours are not an argument: only the name is passed, so a trial with other
    // hours has to change them in jeu() around this call, as avec_hsa does.
    return affectations_de(nom, get_nb_groupes_possibles(nom), r.contraintes, nb_max, souhait, effectifs);
}

std::string heures(double h) { return une_decimale(h) + "h"; }

// Why a teacher has no admissible allocation: the nearest cause found by
// lifting one rule of the teacher at a time.
std::string raison_enseignant(const std::string& nom, const Requete& r, const Comptes& effectifs) {
    // Called by bilan once the teacher's list of allocations is known to be empty. The tests go
    // from the most specific cause to the vaguest and the first that holds gives the sentence, so
    // their order decides which cause the user reads. The last two lift a rule and list the
    // allocations again; the earlier ones only compare numbers.
    const JeuDeDonnees& jd = jeu();
    Enseignant* e = jd.enseignant(nom);
    const std::string debut = nom + " ne peut recevoir aucune répartition : ";
    if (e != nullptr && get_nb_groupes_possibles(nom).empty()) {
        // With no HSA the total must equal hp; otherwise anything from hp to hp + hsa will do. For
        // example, hp 18 and hsa 2 give a range from 18 to 20.
        const auto [hp, hsa] = e->horaire;
        return debut + "aucune combinaison de groupes des niveaux ne fait " +
               (heures_egales(hsa, 0.0) ? "exactement " + heures(hp)
                                        : "entre " + heures(hp) + " et " + heures(hp + hsa)) +
               (ponderation_active() ? " pondérées." : ".");
    }
    // An unknown level is ruled out here, before the trial without the wish further down, which
    // would otherwise blame the combinations for what is a wrong level name. The iterator is used
    // again there.
    const auto souhait = r.souhaits.find(nom);
    if (souhait != r.souhaits.end() && souhait->second &&
        std::find(jd.niveaux.begin(), jd.niveaux.end(), *souhait->second) == jd.niveaux.end())
        return debut + "son niveau souhaité (" + *souhait->second + ") n'est pas un niveau du tableau.";
    Affectation fixes_grp;
    if (auto c = r.contraintes.find(nom); c != r.contraintes.end())
        for (std::size_t l = 0; l < jd.niveaux.size(); ++l) {
            const std::string& niveau = jd.niveaux[l];
            auto n = c->second.find(niveau);
            // Entries with only a maximum are passed over: the checks below, and the sum of hours
            // after them, concern fixed numbers alone.
            if (n == c->second.end() || !n->second.exact) continue;
            const std::int64_t exact = *n->second.exact;
            const std::string fixe = "son « Fixe » en " + niveau + " (" + std::to_string(exact) + ") dépasse ";
            if (exact > effectifs[l])
                return debut + fixe + "les " + std::to_string(effectifs[l]) + " groupe(s) du niveau.";
            if (exact > jd.max_par_enseignant.at(niveau))
                return debut + fixe + "le maximum de " + std::to_string(jd.max_par_enseignant.at(niveau)) +
                       " groupe(s) par enseignant du niveau.";
            fixes_grp.emplace_back(niveau, exact);
        }
    const double fixes = service_pondere(fixes_grp);
    if (e != nullptr) {
        const double plafond = e->horaire.hp + e->horaire.hsa;
        // The tolerance keeps rounding in the weighted sum from condemning a teacher whose fixed
        // groups fill the hours exactly: with hp 18 and hsa 2, a sum meant to be 20 but a rounding
        // error above it still passes.
        if (fixes > plafond + TOLERANCE_HEURES)
            return debut + "ses « Fixe » font " + heures(fixes) + (ponderation_active() ? " pondérées" : "") +
                   ", plus que ses " + heures(plafond) + " au plus.";
    }
    if (e != nullptr && e->contrainte_repartition && !e->contrainte_repartition->empty()) {
        // The blocks are taken out of the shared data set itself, since the listing reads the
        // teacher from there. They must go back on both paths: the listing can throw when time
        // runs out, and the data would then keep a teacher without blocks.
        const auto blocs = std::exchange(e->contrainte_repartition, std::nullopt);
        bool sans_blocs = false;
        try {
            sans_blocs = !affectations(nom, r, effectifs).empty();
        } catch (...) {
            e->contrainte_repartition = blocs;
            throw;
        }
        e->contrainte_repartition = blocs;
        // Allocations that appear once the blocks are gone prove that the blocks alone were in the
        // way. If there are still none, the blocks are not enough to explain it and the search for
        // a cause goes on.
        if (sans_blocs) {
            std::string texte;
            for (const Nombre& b : *blocs) texte += (texte.empty() ? "" : " + ") + heures(b.valeur());
            return debut + "aucune combinaison ne se découpe en blocs de " + texte + ".";
        }
    }
    if (souhait != r.souhaits.end() && souhait->second) {
        // The wish is lifted in a copy, so r stays as it was for the caller and for the teachers
        // after this one.
        Requete sans = r;
        sans.souhaits[nom] = std::nullopt;
        if (!affectations(nom, sans, effectifs).empty())
            return debut + "aucune combinaison ne contient son niveau souhaité (" + *souhait->second + ").";
    }
    return debut +
           "aucune combinaison ne respecte à la fois ses heures, ses maxima, ses « Fixe » et son nombre "
           "maximal de niveaux, dans les groupes des niveaux.";
}

// The structural bounds of a request: what each teacher can and must take.
struct Bilan {
    std::vector<std::string> raisons;
    // How far the request is from the bounds allowing a solution: 0 when no
    // structural reason is left. Ranks the relaxations for the pairs.
    std::int64_t ecart = 0;
};

// Entry t of siennes belongs to teacher t of liste, and entry l of effectifs to level l of the
// table. The bounds are necessary, not sufficient: a request with no reason listed may still have
// no solution, because each teacher's extremes are taken level by level and need not occur in one
// allocation.
Bilan bilan(const std::vector<std::string>& liste, const std::vector<std::vector<Comptes>>& siennes, const Requete& r,
            const Comptes& effectifs) {
    const JeuDeDonnees& jd = jeu();
    Bilan b;
    // A level every teacher's maximum closes comes first: the teachers it
    // leaves without an allocation are its consequence.
    std::vector<bool> ferme(jd.niveaux.size(), false);
    for (std::size_t l = 0; l < jd.niveaux.size(); ++l) {
        // An empty list is skipped because all_of holds on an empty range and would declare the
        // levels closed. A level without groups needs nobody, so closing it does no harm.
        if (effectifs[l] == 0 || liste.empty()) continue;
        ferme[l] = std::all_of(liste.begin(), liste.end(), [&](const std::string& nom) {
            const auto c = r.contraintes.find(nom);
            // A teacher with no entry, or with an entry without a maximum, keeps the level open:
            // only an explicit maximum of 0 from each teacher closes it.
            if (c == r.contraintes.end()) return false;
            const auto n = c->second.find(jd.niveaux[l]);
            return n != c->second.end() && n->second.max && *n->second.max == 0;
        });
        if (ferme[l])
            b.raisons.push_back("Le niveau " + jd.niveaux[l] + " a " + std::to_string(effectifs[l]) +
                                " groupe(s), mais aucun enseignant ne peut en prendre (maximum 0 pour chacun).");
    }
    // A penalty per teacher without an allocation, not a number of groups: two such teachers give
    // a gap of 2000. Sommes::ecart holds the same figure, and the two must change together to keep
    // agreeing.
    constexpr std::int64_t SANS_AFFECTATION = 1000;
    for (std::size_t t = 0; t < liste.size(); ++t)
        if (siennes[t].empty()) {
            b.raisons.push_back(raison_enseignant(liste[t], r, effectifs));
            b.ecart += SANS_AFFECTATION;
        }
    // Stops before the sums: a teacher with no allocation has no smallest or largest one, so the
    // bounds below would mean nothing.
    if (b.ecart > 0) return b;

    const std::size_t nb_niveaux = jd.niveaux.size();
    std::vector<Comptes> plus, moins;
    std::int64_t total_min = 0, total_max = 0, groupes = 0;
    for (std::size_t t = 0; t < liste.size(); ++t) {
        EtendueEnseignant e = etendue_de(siennes[t]);
        // Only the two vectors are moved out of e; its totals are still read just below.
        plus.push_back(std::move(e.max));
        moins.push_back(std::move(e.min));
        total_min += e.groupes_min;
        total_max += e.groupes_max;
    }
    for (std::size_t l = 0; l < nb_niveaux; ++l) {
        // The most and the least the teachers can take of this level together. If two teachers can
        // take at most 3 and 2 groups, haut is 5; a level of 7 groups then gets a reason and adds
        // 2 to the gap.
        std::int64_t haut = 0, bas = 0;
        for (std::size_t t = 0; t < liste.size(); ++t) {
            haut += plus[t][l];
            bas += moins[t][l];
        }
        groupes += effectifs[l];
        const std::string& niveau = jd.niveaux[l];
        const std::string debut = "Le niveau " + niveau + " a " + std::to_string(effectifs[l]) + " groupe(s), mais ";
        if (effectifs[l] > haut) {
            std::string detail;
            for (std::size_t t = 0; t < liste.size(); ++t)
                detail += (detail.empty() ? "" : ", ") + liste[t] + " : " + std::to_string(plus[t][l]);
            // A closed level is said above.
            if (!ferme[l])
                b.raisons.push_back(
                    debut +
                    (haut == 0 ? std::string("aucun enseignant ne peut en prendre")
                               : "les enseignants ne peuvent en prendre que " + std::to_string(haut) + " au plus") +
                    " (" + detail + ").");
            // Added for a closed level too: only its message is left out, as a duplicate, while
            // the gap must still count the groups nobody can take.
            b.ecart += effectifs[l] - haut;
        } else if (effectifs[l] < bas) {
            std::string detail;
            for (std::size_t t = 0; t < liste.size(); ++t)
                if (moins[t][l] > 0)
                    detail += (detail.empty() ? "" : ", ") + liste[t] + " : " + std::to_string(moins[t][l]);
            b.raisons.push_back(debut + "les enseignants doivent en prendre " + std::to_string(bas) + " au moins (" +
                                detail + ").");
            b.ecart += bas - effectifs[l];
        }
    }
    // The totals can fail where each level passes. A lone teacher who takes either 3 groups of one
    // level or 3 of another reaches the maximum of both, but with 3 groups in each level total_max
    // is 3 against 6, which adds 3 to the gap.
    if (total_min > groupes) {
        b.raisons.push_back("Les enseignants doivent prendre au moins " + std::to_string(total_min) +
                            " groupes en tout, mais les niveaux n'en ont que " + std::to_string(groupes) + ".");
        b.ecart += total_min - groupes;
    } else if (total_max < groupes) {
        b.raisons.push_back("Les enseignants ne peuvent prendre que " + std::to_string(total_max) +
                            " groupes au plus en tout, mais les niveaux en ont " + std::to_string(groupes) + ".");
        b.ecart += groupes - total_max;
    }
    return b;
}

// What bilan ranks by, kept so that changing one teacher's allocations
// costs the levels, not the whole department again.
struct Sommes {
    std::vector<std::optional<EtendueEnseignant>> etendues;  // none: no allocation
    std::size_t sans_affectation = 0;
    Comptes haut, bas;
    std::int64_t total_min = 0, total_max = 0;

    // Starts from the allocations of the unrelaxed request, in list order, so that etendues[t] is
    // what must be taken away before teacher t's relaxed share is added.
    Sommes(const std::vector<std::vector<Comptes>>& siennes, std::size_t nb_niveaux)
        : haut(nb_niveaux, 0), bas(nb_niveaux, 0) {
        for (const std::vector<Comptes>& s : siennes) {
            etendues.push_back(s.empty() ? std::nullopt : std::optional(etendue_de(s)));
            ajouter(etendues.back(), 1);
        }
    }

    // Adds (signe 1) or takes away (signe -1) one teacher's share.
    void ajouter(const std::optional<EtendueEnseignant>& e, std::int64_t signe) {
        // The counter is unsigned, so the sign chooses between adding and subtracting one. A
        // teacher without an allocation has no share in the sums, which is why nothing else
        // changes.
        if (!e) {
            sans_affectation = signe > 0 ? sans_affectation + 1 : sans_affectation - 1;
            return;
        }
        for (std::size_t l = 0; l < haut.size(); ++l) {
            haut[l] += signe * e->max[l];
            bas[l] += signe * e->min[l];
        }
        total_min += signe * e->groupes_min;
        total_max += signe * e->groupes_max;
    }

    // The ecart of bilan for these sums.
    std::int64_t ecart(const Comptes& effectifs) const {
        constexpr std::int64_t SANS_AFFECTATION = 1000;
        // As in bilan, the sums are not looked at while a teacher has no allocation: they lack
        // that teacher's share and would show a false gap.
        if (sans_affectation > 0) return SANS_AFFECTATION * static_cast<std::int64_t>(sans_affectation);
        std::int64_t e = 0, groupes = 0;
        // The same rules as bilan's, without the texts. A level of 7 groups with haut 5 adds 2,
        // one of 2 groups with bas 3 adds 1, and the gap on the totals is added on top.
        for (std::size_t l = 0; l < haut.size(); ++l) {
            groupes += effectifs[l];
            if (effectifs[l] > haut[l])
                e += effectifs[l] - haut[l];
            else if (effectifs[l] < bas[l])
                e += bas[l] - effectifs[l];
        }
        if (total_min > groupes)
            e += total_min - groupes;
        else if (total_max < groupes)
            e += groupes - total_max;
        return e;
    }
};

// Every constraint of the request that the user entered, teacher by
// teacher in list order, then level by level in table order. A "Fixe" gives
// two: unticked (its number stays the maximum), and the entry emptied.
std::vector<Assouplissement> assouplissements(const std::vector<std::string>& liste, const Requete& r) {
    const JeuDeDonnees& jd = jeu();
    std::vector<Assouplissement> tous;
    using G = Assouplissement::Genre;
    for (const std::string& nom : liste) {
        if (auto c = r.contraintes.find(nom); c != r.contraintes.end())
            for (const std::string& niveau : jd.niveaux) {
                auto n = c->second.find(niveau);
                // An entry without a maximum gives nothing to lift, and the number shown to the
                // user is the maximum's.
                if (n == c->second.end() || !n->second.max) continue;
                const std::string m = std::to_string(*n->second.max);
                const std::string ou = nom + " en " + niveau + " (" + m + ")";
                if (!n->second.exact) {
                    tous.push_back({G::maximum, nom, niveau, "levant le maximum de " + ou});
                    continue;
                }
                // Unticking a "Fixe" of 0 would leave a maximum of 0, the same constraint, so only
                // emptying the entry is offered. A "Fixe" of 3 gives both relaxations, the lighter
                // one first.
                if (*n->second.max > 0) tous.push_back({G::fixe, nom, niveau, "levant le « Fixe » de " + ou});
                tous.push_back({G::maximum, nom, niveau, "levant le « Fixe » et le maximum de " + ou});
            }
        if (auto s = r.souhaits.find(nom); s != r.souhaits.end() && s->second)
            tous.push_back({G::souhait, nom, "", "levant le niveau souhaité de " + nom + " (" + *s->second + ")"});
        // A limit already at the effective maximum or above has nothing left to raise.
        if (auto m = r.nb_max.find(nom); m != r.nb_max.end() && m->second < jd.nb_niveaux_max_effectif)
            tous.push_back({G::nb_niveaux_max, nom, "",
                            "portant de " + std::to_string(m->second) + " à " +
                                std::to_string(jd.nb_niveaux_max_effectif) + " le nombre de niveaux de " + nom});
        // Offered for each listed teacher found in the data, even one with no constraint entered,
        // since hours limit everyone.
        if (const Enseignant* e = jd.enseignant(nom))
            tous.push_back({G::hsa, nom, "",
                            "portant les HSA de " + nom + " de " + heures(e->horaire.hsa) + " à " +
                                heures(hsa_relevee(e->horaire.hsa))});
    }
    return tous;
}

// Applies the relaxation to the request; a raised HSA goes to hsa instead.
void appliquer(const Assouplissement& a, Requete& r, std::map<std::string, double>& hsa) {
    using G = Assouplissement::Genre;
    // Several relaxations may be applied in turn to the same request, as for pairs. Lifting a
    // "Fixe" clears only the exact number and keeps the maximum, while lifting the maximum resets
    // the whole entry.
    switch (a.genre) {
        case G::fixe:
            r.contraintes[a.enseignant][a.niveau].exact = std::nullopt;
            break;
        case G::maximum:
            r.contraintes[a.enseignant][a.niveau] = ContrainteNiveau{};
            break;
        case G::souhait:
            r.souhaits[a.enseignant] = std::nullopt;
            break;
        case G::nb_niveaux_max:
            r.nb_max[a.enseignant] = jeu().nb_niveaux_max_effectif;
            break;
        case G::hsa:
            // Computed from the hours now in the data set, so this has to run before avec_hsa
            // installs the raised ones; afterwards the value would go up a second time.
            if (const Enseignant* e = jeu().enseignant(a.enseignant)) hsa[a.enseignant] = hsa_relevee(e->horaire.hsa);
            break;
    }
}

// Whether one relaxation already holds the other: lifting a maximum lifts its "Fixe".
bool redondantes(const Assouplissement& a, const Assouplissement& b) {
    // Relaxations not tied to a level carry an empty one, so two of them for the same teacher, say
    // the wish and the HSA, are not taken for duplicates.
    return a.enseignant == b.enseignant && !a.niveau.empty() && a.niveau == b.niveau;
}

// Runs f with the raised HSA in jeu(), put back afterwards.
template <class F>
auto avec_hsa(const std::map<std::string, double>& hsa, F&& f) {
    // Held by pointer because the guards can be neither copied nor moved, which a growing vector
    // requires.
    std::vector<std::unique_ptr<HoraireProvisoire>> provisoires;
    for (const auto& [nom, valeur] : hsa) {
        Enseignant* e = jeu().enseignant(nom);
        if (e != nullptr) provisoires.push_back(std::make_unique<HoraireProvisoire>(e, Horaire{e->horaire.hp, valeur}));
    }
    // The result is made before the guards are destroyed, so f sees the raised hours throughout.
    // Whatever depends on them must be worked out inside f.
    return f();
}

// Cancels the diagnosis's own searches once the diagnosing thread has run
// for its budget of CPU time, at the hard deadline, or when the caller
// cancels, whichever comes first, and writes the share of the budget spent
// as the caller's progression meanwhile. Made on the diagnosing thread.
class Minuterie {
public:
    // The clock is taken in the capture list, which runs on the constructing thread: that is what
    // makes the budget count the diagnosing thread's CPU time and not the timer's own. The
    // starting point is then read inside the new thread.
    Minuterie(SuiviRecherche& local, SuiviRecherche* parent, std::chrono::nanoseconds budget,
              Horloge::time_point echeance)
        : fil_([&local, parent, budget, echeance, this, horloge = horloge_cpu_du_fil()](std::stop_token arret) {
              std::unique_lock verrou(mutex_);
              const std::chrono::nanoseconds debut = temps_cpu(horloge);
              while (!arret.stop_requested()) {
                  const std::chrono::nanoseconds pris = temps_cpu(horloge) - debut;
                  // Only the local tracker is cancelled, never the caller's; compter relies on
                  // this to tell a spent budget from a cancellation asked for by the caller.
                  if (pris >= budget || Horloge::now() >= echeance || (parent != nullptr && parent->annule())) {
                      local.annuler();
                      return;
                  }
                  if (parent != nullptr)
                      parent->definir_progression(std::chrono::duration<double>(pris) /
                                                  std::chrono::duration<double>(budget));
                  // The predicate is always false, so a wait ends after 5 ms or on a stop request.
                  // The stop request from the jthread's destructor wakes it at once, so the
                  // diagnosis does not sit out the interval when it finishes.
                  reveil_.wait_for(verrou, arret, std::chrono::milliseconds(5), [] { return false; });
              }
          }) {}

private:
    std::mutex mutex_;
    std::condition_variable_any reveil_;
    std::jthread fil_;  // last: joined before the members it uses go
};

}  // namespace

// First come the allocations and the structural reasons, without which it throws; then each single
// relaxation is ranked by the gap it leaves and counted in that order; pairs follow only if no
// single one helps. Once the reasons are known, a spent budget no longer throws: what was not
// tried goes into non_essayees. A cancellation by the caller throws RechercheAnnulee.
Diagnostic diagnostiquer(const ContraintesUtilisateur& contraintes_utilisateur,
                         const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                         const std::vector<std::string>& enseignants_liste, std::chrono::milliseconds budget,
                         SuiviRecherche* suivi) {
    const JeuDeDonnees& jd = jeu();
    const Horloge::time_point debut = Horloge::now();
    // Its own budget of CPU time, within a wall-clock deadline: the request's
    // deadline and margin, and without one twice the budget, so that a busy
    // machine slows the diagnosis without cutting it short nor letting it
    // run on.
    const Horloge::time_point echeance = fin_de_phase(suivi, 2 * budget);
    // Builds the exception without throwing it. The duration is floored at zero, since the
    // deadline may already lie before the start.
    auto hors_delai = [&] {
        return LimiteDeTempsAtteinte(
            "le diagnostic de " + nombre_en_milliers(enseignants_liste.size()) + " enseignant(s) sur " +
            nombre_en_milliers(jd.niveaux.size()) + " niveau(x) dépasse le temps qui lui est donné (" +
            duree_lisible(std::max(std::chrono::milliseconds(0),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(echeance - debut))) +
            ").");
    };
    if (debut >= echeance) throw hors_delai();
    // The loops of the diagnosis itself look at the cancellation and the
    // deadline as the search's do.
    ControleRecherche controle(suivi, echeance);
    const ControleRecherche::Actif actif(controle);
    const Requete requete{contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max};
    Comptes effectifs;
    // In the order of jd.niveaux: index l means the same level here, in the allocations and in the
    // sums.
    for (const std::string& niveau : jd.niveaux) effectifs.push_back(jd.effectifs.at(niveau));

    // Without every teacher's allocations and the reasons they give, there is nothing to say.
    std::vector<std::vector<Comptes>> siennes;
    Diagnostic d;
    try {
        for (const std::string& nom : enseignants_liste) siennes.push_back(affectations(nom, requete, effectifs));
        d.raisons = bilan(enseignants_liste, siennes, requete, effectifs).raisons;
    } catch (const LimiteDeTempsAtteinte&) {
        // Replaced by the diagnosis's own message, with its own size and time allowed, instead of
        // the one from the step that ran out.
        throw hors_delai();
    }

    // A separate tracker, so that the timer can stop the countings without cancelling the caller's
    // request, but with the caller's memory budget.
    SuiviRecherche local(suivi != nullptr ? suivi->budget_memoire() : BUDGET_MEMOIRE_DEFAUT);
    // Declared after local so that it is destroyed first: its thread is joined while the tracker
    // it may cancel still exists.
    const Minuterie minuterie(local, suivi, budget, echeance);
    // The timer stops a counting under way; between countings the loops look themselves.
    auto epuise = [&] { return local.annule() || Horloge::now() >= echeance; };
    auto verifier_annulation = [&] {
        if (suivi != nullptr && suivi->annule()) throw RechercheAnnulee();
    };

    enum class ResultatComptage { fait, epuise, trop_grand };
    // The count with these changes.
    auto compter = [&](const std::vector<Assouplissement>& changements, mpz_class& n) -> ResultatComptage {
        Requete r = requete;
        std::map<std::string, double> hsa;
        for (const Assouplissement& a : changements) appliquer(a, r, hsa);
        try {
            // The size is read inside the call, while the raised hours are in place, and n is
            // assigned only if the whole count succeeds.
            n = avec_hsa(hsa, [&] {
                return rechercher_solutions(r.contraintes, r.souhaits, r.nb_max, enseignants_liste, &local).taille();
            });
            return ResultatComptage::fait;
        } catch (const RechercheAnnulee&) {
            // The same exception covers both cases: if the caller cancelled, this throws on;
            // otherwise the timer did it and the budget is spent. Running out of memory, on the
            // other hand, concerns this count only, and the loops go on to the next.
            verifier_annulation();
            return ResultatComptage::epuise;
        } catch (const MemoireInsuffisante&) {
            return ResultatComptage::trop_grand;
        }
    };

    const std::vector<Assouplissement> simples = assouplissements(enseignants_liste, requete);
    d.nb_assouplissements = simples.size();

    // How far each relaxation leaves the request from its structural bounds;
    // only the relaxed teacher's allocations change. Those left unranked when
    // the budget runs out come last.
    std::vector<std::pair<std::int64_t, std::size_t>> rangs;
    std::map<std::string, std::size_t> rang_enseignant;
    for (std::size_t t = 0; t < enseignants_liste.size(); ++t) rang_enseignant.emplace(enseignants_liste[t], t);
    try {
        Sommes sommes(siennes, jd.niveaux.size());
        for (std::size_t i = 0; i < simples.size(); ++i) {
            verifier_annulation();
            if (epuise()) break;
            const Assouplissement& a = simples[i];
            Requete r = requete;
            std::map<std::string, double> hsa;
            appliquer(a, r, hsa);
            const std::size_t t = rang_enseignant.at(a.enseignant);
            const std::vector<Comptes> changees =
                avec_hsa(hsa, [&] { return affectations(a.enseignant, r, effectifs); });
            const std::optional<EtendueEnseignant> avant = sommes.etendues[t];
            const std::optional<EtendueEnseignant> apres =
                changees.empty() ? std::nullopt : std::optional(etendue_de(changees));
            // The teacher's usual share is swapped for the relaxed one, the gap is read, and the
            // swap is undone, so that the next relaxation is measured from the original request
            // and not on top of this one. The sums are integers, so undoing restores them exactly.
            sommes.ajouter(avant, -1);
            sommes.ajouter(apres, 1);
            rangs.emplace_back(sommes.ecart(effectifs), i);
            sommes.ajouter(apres, -1);
            sommes.ajouter(avant, 1);
        }
    } catch (const LimiteDeTempsAtteinte&) {
        // The relaxations not ranked come last, untried.
    }
    // Ranking went in index order, so the size of rangs is the first index without a rank: with 7
    // ranked out of 10, indexes 7, 8 and 9 are added. The largest value puts them after the ranked
    // ones, and equal gaps keep the order of entry.
    for (std::size_t i = rangs.size(); i < simples.size(); ++i) rangs.emplace_back(INT64_MAX, i);
    std::stable_sort(rangs.begin(), rangs.end());

    // Leads with the index of their first relaxation, for the order of ties.
    std::vector<std::pair<Piste, std::size_t>> trouvees;
    std::size_t essayees = 0;
    for (; essayees < rangs.size() && !epuise(); ++essayees) {
        verifier_annulation();
        const std::size_t i = rangs[essayees].second;
        mpz_class n;
        const ResultatComptage c = compter({simples[i]}, n);
        // Leaves essayees on the interrupted relaxation, so the subtraction after the loop counts
        // it as not tried: stopped at position 5 of 20, 15 are added. Those too large for memory
        // were counted one by one.
        if (c == ResultatComptage::epuise) break;
        if (c == ResultatComptage::trop_grand) ++d.non_essayees;
        if (c == ResultatComptage::fait && n > 0) trouvees.push_back({{{simples[i]}, n}, i});
    }
    d.non_essayees += rangs.size() - essayees;

    // Pairs are tried only if each single relaxation was counted to the end without giving a
    // solution; one left untried might have been enough.
    if (trouvees.empty() && d.non_essayees == 0 && simples.size() > 1) {
        // Pairs among the most promising relaxations, closest first.
        d.paires_essayees = true;
        constexpr std::size_t PROMETTEURS = 12;
        // Bounds the work: 12 relaxations make at most 12 × 11 / 2 = 66 pairs, fewer once the
        // redundant ones are dropped.
        const std::size_t nb = std::min(rangs.size(), PROMETTEURS);
        std::vector<std::pair<std::size_t, std::size_t>> paires;
        for (std::size_t i = 0; i < nb; ++i)
            for (std::size_t j = i + 1; j < nb; ++j) {
                // Back from rank order to entry order, so that a pair reads the same way and gets
                // the same tie key whichever of the two ranked first.
                const std::size_t a = std::min(rangs[i].second, rangs[j].second);
                const std::size_t b = std::max(rangs[i].second, rangs[j].second);
                if (!redondantes(simples[a], simples[b])) paires.emplace_back(a, b);
            }
        std::size_t faites = 0;
        for (; faites < paires.size() && !epuise(); ++faites) {
            verifier_annulation();
            const auto [a, b] = paires[faites];
            mpz_class n;
            const ResultatComptage c = compter({simples[a], simples[b]}, n);
            if (c == ResultatComptage::epuise) break;
            if (c == ResultatComptage::trop_grand) ++d.non_essayees;
            if (c == ResultatComptage::fait && n > 0)
                trouvees.push_back({{{simples[a], simples[b]}, n}, a * simples.size() + b});
        }
        d.non_essayees += paires.size() - faites;
    }
    // A cancellation by the caller can reach the loops through the timer and end them quietly;
    // here it becomes an exception instead of a partial diagnosis.
    verifier_annulation();

    // Emptying a "Fixe" entry that gives no more than unticking it says nothing more.
    using G = Assouplissement::Genre;
    // Leads are only marked in this pass and moved in the next, because each is compared with all
    // the others. If unticking and emptying both give 40 solutions, only unticking stays; if
    // emptying gives 55, both stay.
    std::vector<bool> superflue(trouvees.size(), false);
    for (std::size_t k = 0; k < trouvees.size(); ++k)
        for (const auto& [piste, rang] : trouvees) {
            const std::vector<Assouplissement>& c = trouvees[k].first.changements;
            const std::vector<Assouplissement>& o = piste.changements;
            if (c.size() == 1 && o.size() == 1 && c[0].genre == G::maximum && o[0].genre == G::fixe &&
                redondantes(c[0], o[0]) && piste.nb_solutions == trouvees[k].first.nb_solutions)
                superflue[k] = true;
        }
    std::vector<std::pair<Piste, std::size_t>> gardees;
    for (std::size_t k = 0; k < trouvees.size(); ++k)
        if (!superflue[k]) gardees.push_back(std::move(trouvees[k]));
    trouvees = std::move(gardees);
    // Most solutions first, then order of entry. The second members differ from lead to lead, so
    // the order is fully determined without a stable sort, and the cut to PISTES_MAX below keeps
    // the best.
    std::sort(trouvees.begin(), trouvees.end(), [](const auto& a, const auto& b) {
        if (a.first.nb_solutions != b.first.nb_solutions) return a.first.nb_solutions > b.first.nb_solutions;
        return a.second < b.second;
    });
    for (std::size_t k = 0; k < trouvees.size() && k < PISTES_MAX; ++k)
        d.pistes.push_back(std::move(trouvees[k].first));
    if (suivi != nullptr) suivi->definir_progression(1.0);
    return d;
}

std::string texte_diagnostic(const Diagnostic& d) {
    std::string texte;
    for (const std::string& raison : d.raisons) texte += raison + "\n";
    // Each block of text ends with its own line break, so the one added in front leaves a blank
    // line between paragraphs, and none at the start of an empty text.
    auto paragraphe = [&](const std::string& p) { texte += (texte.empty() ? "" : "\n") + p; };
    if (!d.pistes.empty()) {
        std::string lignes = "Pour obtenir des solutions :\n";
        for (const Piste& p : d.pistes) {
            std::string changements;
            for (const Assouplissement& a : p.changements)
                changements += (changements.empty() ? "En " : " et en ") + a.description;
            lignes += changements + " : " + p.nb_solutions.get_str() + " solution(s)\n";
        }
        paragraphe(lignes);
    } else if (d.non_essayees == 0 && d.paires_essayees) {
        paragraphe("Lever une seule contrainte, ou deux parmi les plus prometteuses, ne donne aucune solution.\n");
    } else if (d.non_essayees == 0 && d.nb_assouplissements > 0) {
        paragraphe("Lever une seule contrainte ne donne aucune solution.\n");
    }
    if (d.non_essayees > 0)
        paragraphe(std::to_string(d.non_essayees) +
                   " assouplissement(s) n'ont pas pu être essayés dans le temps et la mémoire impartis.\n");
    return texte;
}

double hsa_relevee(double hsa) { return std::floor(hsa * 2.0 + EPSILON_HEURES) / 2.0 + 0.5; }

}  // namespace orvanel
