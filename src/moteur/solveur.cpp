// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/solveur.h"

#include <CbcEventHandler.hpp>
#include <CbcModel.hpp>
#include <CbcSolver.hpp>
#include <CoinPackedMatrix.hpp>
#include <OsiClpSolverInterface.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>

#include "moteur/bareme.h"
#include "moteur/combinaisons.h"
#include "moteur/contenu_liste.h"
#include "moteur/controle.h"
#include "moteur/entrees_lues.h"
#include "moteur/nombres.h"
#include "moteur/service.h"

namespace orvanel {

namespace {

using Horloge = ControleRecherche::Horloge;

// The slack of the service rows: far below the hours of any group, far above
// the rounding of the solver's sums; the engine's own check decides.
constexpr double MARGE_SERVICE = 1e-5;

// The driver of the solver keeps some state of its own between runs: one
// run at a time in the process.
std::mutex verrou_solveur;

// A mixed-integer program built row by row.
class Programme {
public:
    int colonne(double bas, double haut, bool entiere) {
        bas_.push_back(bas);
        haut_.push_back(haut);
        entieres_.push_back(entiere);
        objectif_.push_back(0.0);
        return static_cast<int>(bas_.size()) - 1;
    }
    int binaire() { return colonne(0.0, 1.0, true); }
    // Adds v to the column's coefficient in the objective, which is minimised.
    void objectif(int c, double v) { objectif_[static_cast<std::size_t>(c)] += v; }

    using Termes = std::vector<std::pair<int, double>>;
    Termes termes_objectif() const {
        Termes t;
        for (std::size_t c = 0; c < objectif_.size(); ++c)
            if (objectif_[c] != 0.0) t.emplace_back(static_cast<int>(c), objectif_[c]);
        return t;
    }
    // Replaces the whole objective by these terms.
    void remplacer_objectif(const Termes& t) {
        std::fill(objectif_.begin(), objectif_.end(), 0.0);
        for (const auto& [c, v] : t) objectif_[static_cast<std::size_t>(c)] += v;
    }
    void bornes(int c, double bas, double haut) {
        bas_[static_cast<std::size_t>(c)] = bas;
        haut_[static_cast<std::size_t>(c)] = haut;
    }
    void ligne(const Termes& termes, double bas, double haut) {
        if (termes.empty()) {
            if (bas > 0.0 || haut < 0.0) infaisable = true;
            return;
        }
        lignes_.push_back({termes, bas, haut});
    }
    // A row whose bounds change later (bornes_ligne); termes not empty.
    std::size_t ligne_reglable(const Termes& termes) {
        lignes_.push_back({termes, -INFINITY, INFINITY});
        return lignes_.size() - 1;
    }
    void bornes_ligne(std::size_t l, double bas, double haut) {
        lignes_[l].bas = bas;
        lignes_[l].haut = haut;
    }

    // A model already known to have no point.
    bool infaisable = false;

    std::size_t nb_colonnes() const { return bas_.size(); }

    // Loads the program into a solver of linear relaxations.
    void charger(OsiClpSolverInterface& s) const {
        CoinPackedMatrix m(false, 0, 0);
        m.setDimensions(0, static_cast<int>(bas_.size()));
        std::vector<double> bas, haut;
        for (const Ligne& l : lignes_) {
            std::vector<int> indices;
            std::vector<double> valeurs;
            for (const auto& [c, v] : l.termes) {
                indices.push_back(c);
                valeurs.push_back(v);
            }
            m.appendRow(static_cast<int>(indices.size()), indices.data(), valeurs.data());
            bas.push_back(l.bas);
            haut.push_back(l.haut);
        }
        s.loadProblem(m, bas_.data(), haut_.data(), objectif_.data(), bas.data(), haut.data());
        for (std::size_t c = 0; c < entieres_.size(); ++c)
            if (entieres_[c]) s.setInteger(static_cast<int>(c));
    }

private:
    struct Ligne {
        Termes termes;
        double bas, haut;
    };
    std::vector<double> bas_, haut_;
    std::vector<bool> entieres_;
    std::vector<double> objectif_;
    std::vector<Ligne> lignes_;
};

// Stops the solver at the deadline or on cancellation, which it records.
class Interruption final : public CbcEventHandler {
public:
    Interruption(ControleRecherche& controle, bool& annulee) : controle_(&controle), annulee_(&annulee) {}
    using CbcEventHandler::event;
    CbcAction event(CbcEvent) override {
        try {
            controle_->verifier_annulation();
        } catch (const RechercheAnnulee&) {
            *annulee_ = true;
            return stop;
        } catch (const LimiteDeTempsAtteinte&) {
            return stop;
        }
        return noAction;
    }
    CbcEventHandler* clone() const override { return new Interruption(*this); }

private:
    ControleRecherche* controle_;
    bool* annulee_;
};

enum class Issue { point, aucun_point, interrompu };

// One run of the solver until echeance; the point in x when there is one,
// and in borne, when given, the least value the solver proved the objective
// cannot go below (-infinity when it proved none).
Issue resoudre(const Programme& p, Horloge::time_point echeance, ControleRecherche& controle,
               std::vector<std::int64_t>& x, double* borne = nullptr) {
    if (borne) *borne = -INFINITY;
    if (p.infaisable) return Issue::aucun_point;
    if (p.nb_colonnes() == 0) {  // nothing to place: the empty point
        x.clear();
        return Issue::point;
    }
    const double secondes = std::chrono::duration<double>(echeance - Horloge::now()).count();
    if (secondes <= 0.0) return Issue::interrompu;
    char texte[32];
    const auto fin = std::to_chars(texte, texte + sizeof texte, secondes, std::chars_format::fixed, 3).ptr;
    const std::string limite(texte, fin);

    const std::lock_guard<std::mutex> verrou(verrou_solveur);
    OsiClpSolverInterface relaxation;
    p.charger(relaxation);
    relaxation.messageHandler()->setLogLevel(0);
    CbcModel modele(relaxation);
    bool annulee = false;
    const Interruption interruption(controle, annulee);
    modele.passInEventHandler(&interruption);
    CbcSolverUsefulData donnees;
    CbcMain0(modele, donnees);
    // Silent, and leaving the process's signals to the program.
    donnees.noPrinting_ = true;
    donnees.useSignalHandler_ = false;
    // Without the solver's own preprocessing: measured, it takes longer than
    // it saves on these programs (first solutions 1.2 to 3 times sooner).
    const char* arguments[] = {"orvanel",     "-log", "0",      "-seconds", limite.c_str(),
                               "-preprocess", "off",  "-solve", "-quit"};
    CbcMain1(
        static_cast<int>(std::size(arguments)), arguments, modele, [](CbcModel*, int) { return 0; }, donnees);
    if (annulee) throw RechercheAnnulee();
    // Beyond this the solver's figure means "none".
    constexpr double INFINI_SOLVEUR = 1e40;
    if (borne && std::abs(modele.getBestPossibleObjValue()) < INFINI_SOLVEUR) *borne = modele.getBestPossibleObjValue();
    if (const double* meilleure = modele.bestSolution()) {
        x.assign(p.nb_colonnes(), 0);
        for (std::size_t c = 0; c < x.size(); ++c) x[c] = std::llround(meilleure[c]);
        return Issue::point;
    }
    return modele.isProvenInfeasible() ? Issue::aucun_point : Issue::interrompu;
}

// A teacher as the program places it.
struct Place {
    std::string nom;
    std::vector<std::int64_t> possibles;
    std::optional<std::int64_t> nb_max;
    std::optional<std::string> souhait;
    std::vector<int> groupes;  // column of each level
    Comptes bas, haut;         // bounds of each level's count
    // For a teacher of few allocations, the binary of each.
    std::map<Comptes, int> choix;
};

// The service of a teacher with a record as terms of the program, adding
// the auxiliary columns of the capped levels; no value when the levels'
// hours are not all at least 0, then the row is left out (the engine's check
// still decides).
std::optional<Programme::Termes> termes_du_service(Programme& p, const Place& e) {
    const JeuDeDonnees& jd = jeu();
    const std::size_t nl = jd.niveaux.size();
    std::vector<double> heures(nl);
    for (std::size_t l = 0; l < nl; ++l) {
        heures[l] = jd.horaire_volume.at(jd.niveaux[l]);
        if (!(heures[l] >= 0.0)) return std::nullopt;
    }
    Programme::Termes termes;
    const RegleService regle(jd);
    if (!regle.active()) {
        for (std::size_t l = 0; l < nl; ++l)
            if (heures[l] > 0.0) termes.emplace_back(e.groupes[l], heures[l]);
        return termes;
    }
    // A capped level adds its hours at the rate outside the cap, plus the
    // difference of rates on its share of the first PLAFOND_HEURES_PONDEREES
    // capped hours in table order: the share is m_j - m_(j-1), with m_j the
    // least of the cap and the capped hours up to level j.
    std::vector<std::size_t> plafonnees;
    double plafonnees_max = 0.0;
    for (std::size_t l = 0; l < nl; ++l) {
        const auto& ponderation = jd.niveaux_data[l].ponderation();
        if (heures[l] > 0.0 && ponderation && ponderation->plafonnee) {
            plafonnees.push_back(l);
            plafonnees_max += static_cast<double>(e.haut[l]) * heures[l];
            termes.emplace_back(e.groupes[l], regle.par_groupe_min(l));
        } else if (heures[l] > 0.0) {
            termes.emplace_back(e.groupes[l], regle.par_groupe_max(l));
        }
    }
    if (plafonnees.empty()) return termes;
    // Within the cap whatever the counts: every capped hour at its own rate.
    if (plafonnees_max <= PLAFOND_HEURES_PONDEREES) {
        for (const std::size_t l : plafonnees)
            for (auto& [c, v] : termes)
                if (c == e.groupes[l]) v = regle.par_groupe_max(l);
        return termes;
    }
    const double grand = plafonnees_max + PLAFOND_HEURES_PONDEREES;
    Programme::Termes cumul;
    int m_precedent = -1;
    for (const std::size_t l : plafonnees) {
        cumul.emplace_back(e.groupes[l], heures[l]);
        const int m = p.colonne(0.0, PLAFOND_HEURES_PONDEREES, false);
        const int b = p.binaire();          // 1: the capped hours so far stay within the cap
        Programme::Termes au_plus = cumul;  // m - cumul <= 0
        for (auto& [c, v] : au_plus) v = -v;
        au_plus.emplace_back(m, 1.0);
        p.ligne(au_plus, -INFINITY, 0.0);
        Programme::Termes au_moins = au_plus;  // m - cumul - grand * b >= -grand
        au_moins.emplace_back(b, -grand);
        p.ligne(au_moins, -grand, INFINITY);
        p.ligne({{m, 1.0}, {b, grand}}, PLAFOND_HEURES_PONDEREES, INFINITY);
        const double ecart = (regle.par_groupe_max(l) - regle.par_groupe_min(l)) / heures[l];
        termes.emplace_back(m, ecart);
        if (m_precedent >= 0) termes.emplace_back(m_precedent, -ecart);
        m_precedent = m;
    }
    return termes;
}

// The program of the department: no value when it already has no point.
struct Modele {
    Programme programme;
    std::vector<Place> enseignants;  // canonical order
    Comptes effectifs;
    std::vector<int> groupes_colonnes;  // every groups[t][l], teacher by teacher
};

std::optional<Modele> modeliser(const ContraintesUtilisateur& cu, const NiveauxSouhaites& ns, const NbNiveauxMax& nnm,
                                const std::optional<std::vector<std::string>>& liste, std::size_t listees_max) {
    const JeuDeDonnees& jd = jeu();
    const std::optional<EnseignantsRecherche> places = enseignants_de_la_recherche(cu, ns, nnm, liste);
    if (!places) return std::nullopt;
    Modele mo;
    for (const std::string& niveau : jd.niveaux) mo.effectifs.push_back(jd.effectifs.at(niveau));
    if (std::any_of(mo.effectifs.begin(), mo.effectifs.end(), [](std::int64_t e) { return e < 0; }))
        return std::nullopt;
    const std::size_t nl = jd.niveaux.size();
    std::vector<std::size_t> ordre(places->liste.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    std::sort(ordre.begin(), ordre.end(),
              [&](std::size_t a, std::size_t b) { return places->liste[a] < places->liste[b]; });
    Programme& p = mo.programme;
    for (const std::size_t i : ordre) {
        point_de_controle();
        Place e;
        e.nom = places->liste[i];
        e.possibles = places->possibles[i];
        e.nb_max = nnm.at(e.nom);
        e.souhait = ns.at(e.nom);
        if (e.possibles.empty()) return std::nullopt;
        std::optional<std::size_t> souhait;
        if (e.souhait) {
            const auto it = std::find(jd.niveaux.begin(), jd.niveaux.end(), *e.souhait);
            if (it == jd.niveaux.end()) return std::nullopt;
            souhait = static_cast<std::size_t>(it - jd.niveaux.begin());
        }
        const auto [moins, plus] = std::minmax_element(e.possibles.begin(), e.possibles.end());
        bool un_autorise = false;
        for (std::size_t l = 0; l < nl; ++l) {
            const ContrainteNiveau& c = contrainte_niveau(cu, e.nom, jd.niveaux[l]);
            std::int64_t bas = 0, haut = 0;
            if (c.max && *c.max <= 0) {
                if (c.exact && *c.exact != 0) return std::nullopt;
            } else {
                un_autorise = true;
                haut = std::min({borne_structurelle(jd.niveaux[l]), mo.effectifs[l], *plus});
                if (c.max) haut = std::min(haut, *c.max);
                if (haut < 0) return std::nullopt;
                if (c.exact) {
                    if (*c.exact < 0 || *c.exact > haut) return std::nullopt;
                    bas = haut = *c.exact;
                }
            }
            if (souhait == l) bas = std::max<std::int64_t>(bas, 1);
            if (bas > haut) return std::nullopt;
            e.bas.push_back(bas);
            e.haut.push_back(haut);
            e.groupes.push_back(p.colonne(static_cast<double>(bas), static_cast<double>(haut), true));
            mo.groupes_colonnes.push_back(e.groupes.back());
        }
        if (!un_autorise) return std::nullopt;

        // A teacher of few allocations takes one of them: a binary per
        // allocation, exactly one set, the counts theirs. The relaxation is
        // then the hull of the allocations, far tighter than the rows below,
        // and the block split is in it.
        if (listees_max > 0) {
            if (std::optional<std::vector<Comptes>> siennes =
                    affectations_au_plus(e.nom, e.possibles, cu, e.nb_max, e.souhait, mo.effectifs, listees_max)) {
                if (siennes->empty()) return std::nullopt;
                std::sort(siennes->begin(), siennes->end());
                siennes->erase(std::unique(siennes->begin(), siennes->end()), siennes->end());
                Programme::Termes une;
                std::vector<Programme::Termes> comptes(nl);
                for (std::size_t l = 0; l < nl; ++l) comptes[l].emplace_back(e.groupes[l], 1.0);
                for (const Comptes& a : *siennes) {
                    const int z = p.binaire();
                    e.choix.emplace(a, z);
                    une.emplace_back(z, 1.0);
                    for (std::size_t l = 0; l < nl; ++l)
                        if (a[l] != 0) comptes[l].emplace_back(z, -static_cast<double>(a[l]));
                }
                p.ligne(une, 1.0, 1.0);
                for (const Programme::Termes& c : comptes) p.ligne(c, 0.0, 0.0);
                mo.enseignants.push_back(std::move(e));
                continue;
            }
        }

        Programme::Termes total;
        for (const int c : e.groupes) total.emplace_back(c, 1.0);
        p.ligne(total, static_cast<double>(*moins), static_cast<double>(*plus));

        // At most so many levels used: y[l] is 1 exactly when the level has a group.
        std::int64_t plafond = jd.nb_niveaux_max_effectif;
        if (e.nb_max) plafond = std::min(plafond, *e.nb_max);
        const auto ouverts = std::count_if(e.haut.begin(), e.haut.end(), [](std::int64_t h) { return h > 0; });
        if (plafond < ouverts) {
            Programme::Termes niveaux_utilises;
            for (std::size_t l = 0; l < nl; ++l) {
                if (e.haut[l] == 0) continue;
                const int y = p.binaire();
                niveaux_utilises.emplace_back(y, 1.0);
                p.ligne({{e.groupes[l], 1.0}, {y, -static_cast<double>(e.haut[l])}}, -INFINITY, 0.0);
                p.ligne({{e.groupes[l], 1.0}, {y, -1.0}}, 0.0, INFINITY);
            }
            p.ligne(niveaux_utilises, -INFINITY, static_cast<double>(plafond));
        }

        if (const Enseignant* fiche = jd.enseignant(e.nom)) {
            if (const std::optional<Programme::Termes> service = termes_du_service(p, e)) {
                const auto [hp, hsa] = fiche->horaire;
                const bool exact = heures_egales(hsa, 0.0);
                const double bas = exact ? hp : std::min(hp, hp + hsa), haut = exact ? hp : std::max(hp, hp + hsa);
                p.ligne(*service, bas - MARGE_SERVICE, haut + MARGE_SERVICE);
            }
        }
        mo.enseignants.push_back(std::move(e));
    }
    for (std::size_t l = 0; l < nl; ++l) {
        Programme::Termes niveau;
        for (const Place& e : mo.enseignants) niveau.emplace_back(e.groupes[l], 1.0);
        p.ligne(niveau, static_cast<double>(mo.effectifs[l]), static_cast<double>(mo.effectifs[l]));
    }
    return mo;
}

// The program built under the current control: arretee when its deadline
// or memory budget stopped it, else the program or none when it has no point.
struct Modelisation {
    std::optional<Modele> modele;
    bool arretee = false;
};

Modelisation modeliser_sous_controle(const ContraintesUtilisateur& cu, const NiveauxSouhaites& ns,
                                     const NbNiveauxMax& nnm, const std::optional<std::vector<std::string>>& liste,
                                     std::size_t listees_max) {
    try {
        return {modeliser(cu, ns, nnm, liste, listees_max), false};
    } catch (const LimiteDeTempsAtteinte&) {
        return {std::nullopt, true};
    } catch (const MemoireInsuffisante&) {
        return {std::nullopt, true};
    }
}

// Cuts off one allocation a of teacher e: some count must be above or below
// a's. False when no count can move, then the teacher has no other.
bool exclure_affectation(Programme& p, const Place& e, const Comptes& a) {
    Programme::Termes ecarts;
    for (std::size_t l = 0; l < a.size(); ++l) {
        const int x = e.groupes[l];
        const auto bas = static_cast<double>(e.bas[l]), haut = static_cast<double>(e.haut[l]);
        const auto v = static_cast<double>(a[l]);
        if (a[l] < e.haut[l]) {  // u = 1: at least a + 1
            const int u = p.binaire();
            ecarts.emplace_back(u, 1.0);
            p.ligne({{x, 1.0}, {u, -(v + 1.0 - bas)}}, bas, INFINITY);
        }
        if (a[l] > e.bas[l]) {  // w = 1: at most a - 1
            const int w = p.binaire();
            ecarts.emplace_back(w, 1.0);
            p.ligne({{x, 1.0}, {w, haut - v + 1.0}}, -INFINITY, haut);
        }
    }
    if (ecarts.empty()) return false;
    p.ligne(ecarts, 1.0, INFINITY);
    return true;
}

// Cuts off one solution: some teacher of few allocations takes another one,
// or, when they all keep theirs, the others share the same totals of each
// level, so that one of them takes one group more of some level.
void exclure_solution(Programme& p, const Modele& mo, const std::vector<Comptes>& s) {
    Programme::Termes autre;
    double listes = 0.0;  // the teachers keeping their allocation leave 1 - z at 0
    for (std::size_t t = 0; t < s.size(); ++t) {
        const Place& e = mo.enseignants[t];
        if (!e.choix.empty()) {
            autre.emplace_back(e.choix.at(s[t]), -1.0);
            listes += 1.0;
            continue;
        }
        for (std::size_t l = 0; l < s[t].size(); ++l) {
            if (s[t][l] >= e.haut[l]) continue;
            const int u = p.binaire();
            autre.emplace_back(u, 1.0);
            p.ligne({{e.groupes[l], 1.0}, {u, -(static_cast<double>(s[t][l]) + 1.0 - static_cast<double>(e.bas[l]))}},
                    static_cast<double>(e.bas[l]), INFINITY);
        }
    }
    p.ligne(autre, 1.0 - listes, INFINITY);
}

// The engine's verdict on each allocation it was asked about, by teacher.
using Jugees = std::map<std::pair<std::size_t, Comptes>, bool>;

enum class Jugement { acceptee, rejetee, hors_totaux };

// Reads the solution at point x into s, teacher by teacher, and has the
// engine judge each teacher's allocation: a rejected one is cut off (and
// counted in rejets).
Jugement juger(Modele& mo, const std::vector<std::int64_t>& x, const ContraintesUtilisateur& cu, Jugees& jugees,
               std::vector<Comptes>& s, std::size_t& rejets) {
    const std::size_t nl = mo.effectifs.size();
    s.assign(mo.enseignants.size(), Comptes(nl));
    Comptes totaux(nl, 0);
    bool rejetee = false;
    for (std::size_t t = 0; t < s.size(); ++t) {
        const Place& e = mo.enseignants[t];
        for (std::size_t l = 0; l < nl; ++l) {
            s[t][l] = x[static_cast<std::size_t>(e.groupes[l])];
            totaux[l] += s[t][l];
        }
        auto [it, nouvelle] = jugees.try_emplace({t, s[t]}, false);
        if (nouvelle)
            it->second = affectation_admissible(e.nom, e.possibles, cu, e.nb_max, e.souhait, mo.effectifs, s[t]);
        if (it->second) continue;
        rejetee = true;
        ++rejets;
        if (!exclure_affectation(mo.programme, e, s[t])) mo.programme.infaisable = true;
    }
    if (rejetee) return Jugement::rejetee;
    return totaux == mo.effectifs ? Jugement::acceptee : Jugement::hors_totaux;
}

}  // namespace

ReponseSolveur resoudre_par_solveur(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste,
                                    SuiviRecherche* suivi, std::chrono::steady_clock::time_point echeance,
                                    std::size_t solutions_voulues, std::size_t affectations_listees_max) {
    ReponseSolveur r;
    r.niveaux = jeu().niveaux;
    ControleRecherche controle(suivi, echeance);
    const ControleRecherche::Actif actif(controle);
    Modelisation modelisation = modeliser_sous_controle(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max,
                                                        enseignants_liste, affectations_listees_max);
    if (modelisation.arretee) return r;
    std::optional<Modele>& mo = modelisation.modele;
    if (!mo) {
        r.verdict = ReponseSolveur::Verdict::sans_solution;
        r.toutes = true;
        return r;
    }
    for (const Place& e : mo->enseignants) r.enseignants.push_back(e.nom);
    const std::size_t voulues = std::max<std::size_t>(1, solutions_voulues);
    std::set<std::vector<Comptes>> trouvees;
    Jugees jugees;
    try {
        while (trouvees.size() < voulues) {
            controle.verifier_annulation();
            std::vector<std::int64_t> x;
            ++r.resolutions;
            const Issue issue = resoudre(mo->programme, echeance, controle, x);
            if (issue == Issue::interrompu) break;
            if (issue == Issue::aucun_point) {
                r.toutes = true;
                break;
            }
            std::vector<Comptes> s;
            const Jugement j = juger(*mo, x, contraintes_utilisateur, jugees, s, r.rejets);
            // A point off the levels' totals would only come from the solver's
            // tolerances: no cut is known to remove it, so the search ends.
            if (j == Jugement::hors_totaux) break;
            if (j == Jugement::rejetee) continue;
            trouvees.insert(s);
            exclure_solution(mo->programme, *mo, s);
        }
    } catch (const LimiteDeTempsAtteinte&) {
        // The solutions so far stand.
    }
    r.solutions.assign(trouvees.begin(), trouvees.end());
    if (!r.solutions.empty())
        r.verdict = ReponseSolveur::Verdict::solutions;
    else if (r.toutes)
        r.verdict = ReponseSolveur::Verdict::sans_solution;
    return r;
}

std::optional<std::int64_t> MeilleureTrouvee::ecart() const {
    if (!solution || borne == SANS_BORNE || (moins_bien_servi_d_abord && borne_moins_bien_servi > moins_bien_servi))
        return std::nullopt;
    return borne - score;
}

Solution MeilleureTrouvee::en_solution() const {
    ListeSolutions::Partielle p;
    p.niveaux = niveaux;
    p.enseignants = enseignants;
    p.trouvees.push_back(solution.value());
    return p.solution(0);
}

namespace {

// The retained count of a teacher's level (0 without one).
std::int64_t retenu(const Criteres& c, const std::string& enseignant, const std::string& niveau) {
    if (!c.retenue) return 0;
    const auto e = c.retenue->find(enseignant);
    if (e == c.retenue->end()) return 0;
    const auto n = e->second.find(niveau);
    return n == e->second.end() ? 0 : n->second;
}

// Puts teacher e's score into the program's objective (minimised, so
// negated) and returns the most it can score alone. A listed teacher's
// allocations score exactly; for the others the objective holds the wishes
// (linear in the counts), a binary per level that is 1 when the level has a
// group, and a column per level at least the gap to the retained count, all
// exact at the optimum; the overtime's term, a square, is left out: it is
// at most 0, so the objective only overestimates the score.
std::int64_t noter_dans_le_programme(Programme& p, const Place& e, const Criteres& c, const Bareme& bareme,
                                     const std::vector<std::string>& niveaux) {
    if (!e.choix.empty()) {
        const double hp = hp_de(e.nom);
        std::int64_t meilleur = std::numeric_limits<std::int64_t>::min();
        for (const auto& [a, z] : e.choix) {
            const std::int64_t note = bareme.noter(e.nom, hp, a).total;
            p.objectif(z, -static_cast<double>(note));
            meilleur = std::max(meilleur, note);
        }
        return meilleur;
    }
    std::int64_t meilleur = 0, niveaux_imposes = 0;
    for (std::size_t l = 0; l < niveaux.size(); ++l) {
        const int g = e.groupes[l];
        const auto bas = e.bas[l], haut = e.haut[l];
        const auto v = static_cast<std::int64_t>(c.voeu(e.nom, niveaux[l]));
        if (c.poids.voeux != 0 && v != 0) p.objectif(g, -static_cast<double>(c.poids.voeux * v));
        meilleur += c.poids.voeux * v * (v > 0 ? haut : bas);
        niveaux_imposes += bas > 0;
        if (c.poids.niveaux > 0 && haut > 0) {
            const int y = p.binaire();
            p.ligne({{g, 1.0}, {y, -static_cast<double>(haut)}}, -INFINITY, 0.0);
            p.objectif(y, c.poids.niveaux);
        }
        const std::int64_t r = retenu(c, e.nom, niveaux[l]);
        if (c.poids.continuite > 0) {
            const int d = p.colonne(0.0, static_cast<double>(std::max({haut - r, r - bas, std::int64_t{0}})), false);
            p.ligne({{d, 1.0}, {g, -1.0}}, -static_cast<double>(r), INFINITY);
            p.ligne({{d, 1.0}, {g, 1.0}}, static_cast<double>(r), INFINITY);
            p.objectif(d, c.poids.continuite);
        }
        meilleur -= c.poids.continuite * (r < bas ? bas - r : r > haut ? r - haut : 0);
    }
    const bool un_groupe = *std::min_element(e.possibles.begin(), e.possibles.end()) > 0;
    return meilleur - c.poids.niveaux * std::max<std::int64_t>(niveaux_imposes, un_groupe);
}

// The column m of « le moins bien servi d'abord », at most each teacher's
// wish score, and the least and the most it can take: the least over the
// teachers of their worst and of their best wish score.
struct Plancher {
    int colonne = -1;
    std::int64_t bas = 0, haut = 0;
};

// Adds m and a row per teacher: m - the teacher's wish score <= 0. A listed
// teacher's wish score is its allocations' (as Bareme scores them), the
// others' the counts times the level's wish: both exact.
Plancher plancher_des_voeux(Programme& p, const std::vector<Place>& enseignants, const Criteres& c,
                            const Bareme& bareme) {
    const std::vector<std::string>& niveaux = jeu().niveaux;
    Plancher m;
    m.bas = m.haut = std::numeric_limits<std::int64_t>::max();
    std::vector<Programme::Termes> voeux;
    for (const Place& e : enseignants) {
        Programme::Termes& siens = voeux.emplace_back();
        std::int64_t bas = 0, haut = 0;
        if (!e.choix.empty()) {
            bas = std::numeric_limits<std::int64_t>::max();
            haut = std::numeric_limits<std::int64_t>::min();
            const double hp = hp_de(e.nom);
            for (const auto& [a, z] : e.choix) {
                const std::int64_t v = bareme.noter(e.nom, hp, a).voeux;
                if (v != 0) siens.emplace_back(z, -static_cast<double>(v));
                bas = std::min(bas, v);
                haut = std::max(haut, v);
            }
        } else {
            for (std::size_t l = 0; l < niveaux.size(); ++l) {
                const auto v = static_cast<std::int64_t>(c.voeu(e.nom, niveaux[l]));
                if (v != 0) siens.emplace_back(e.groupes[l], -static_cast<double>(v));
                bas += v * (v > 0 ? e.bas[l] : e.haut[l]);
                haut += v * (v > 0 ? e.haut[l] : e.bas[l]);
            }
        }
        m.bas = std::min(m.bas, bas);
        m.haut = std::min(m.haut, haut);
    }
    m.colonne = p.colonne(static_cast<double>(m.bas), static_cast<double>(m.haut), true);
    for (Programme::Termes& siens : voeux) {
        siens.emplace_back(m.colonne, 1.0);
        p.ligne(siens, -INFINITY, 0.0);
    }
    return m;
}

}  // namespace

MeilleureTrouvee meilleure_trouvee(const ContraintesUtilisateur& contraintes_utilisateur,
                                   const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                   const std::optional<std::vector<std::string>>& enseignants_liste, const Criteres& c,
                                   SuiviRecherche* suivi, std::chrono::steady_clock::time_point echeance,
                                   std::size_t affectations_listees_max) {
    const JeuDeDonnees& jd = jeu();
    MeilleureTrouvee r;
    r.niveaux = jd.niveaux;
    const bool equite = c.moins_bien_servi_d_abord;
    r.moins_bien_servi_d_abord = equite;
    std::vector<double> heures;
    for (const std::string& n : jd.niveaux) heures.push_back(jd.horaire_volume.at(n));
    const Bareme bareme(c, jd.niveaux, heures);
    const auto noter = [&](const std::vector<Comptes>& s) {
        ScoreSolution score;
        std::int64_t moins = std::numeric_limits<std::int64_t>::max();
        for (std::size_t t = 0; t < s.size(); ++t) {
            const NoteEnseignant note = bareme.noter(r.enseignants[t], hp_de(r.enseignants[t]), s[t]);
            score.total += note.total;
            moins = std::min(moins, note.voeux);
        }
        if (equite && !s.empty()) score.moins_bien_servi = moins;
        return score;
    };
    // Keeps s when it comes before the solution so far in the order of the
    // criteria: by smallest wish score first with the switch.
    const auto garder_si_meilleure = [&](std::vector<Comptes> s) {
        const ScoreSolution score = noter(s);
        if (r.solution && std::pair(score.moins_bien_servi, score.total) <= std::pair(r.moins_bien_servi, r.score))
            return;
        r.score = score.total;
        r.moins_bien_servi = score.moins_bien_servi;
        r.solution = std::move(s);
    };
    // First any solution, as the fallback finds them: with the score as
    // objective the solver often finds none for long on departments of many
    // teachers. A third of the time; the rest to improve on it.
    const auto debut = Horloge::now();
    const ReponseSolveur premiere =
        resoudre_par_solveur(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste, suivi,
                             debut + (echeance - debut) / 3, 1, affectations_listees_max);
    if (premiere.verdict == ReponseSolveur::Verdict::sans_solution) {
        r.sans_solution = true;
        return r;
    }
    r.enseignants = premiere.enseignants;
    if (!premiere.solutions.empty()) garder_si_meilleure(premiere.solutions.front());

    ControleRecherche controle(suivi, echeance);
    const ControleRecherche::Actif actif(controle);
    // Stopped before its program, the solution so far stands without bounds.
    std::optional<Modele> mo = modeliser_sous_controle(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max,
                                                       enseignants_liste, affectations_listees_max)
                                   .modele;
    // Upper bounds so far, each over every solution whose smallest wish
    // score is at least moins_bien_servi: of the weighted sum (at first the
    // sum of each teacher's best), and with the switch of that smallest wish
    // score (at first the least of the teachers' best).
    std::int64_t borne_score = MeilleureTrouvee::SANS_BORNE;
    std::int64_t borne_m = equite ? MeilleureTrouvee::SANS_BORNE : 0;
    std::optional<Plancher> plancher;
    if (mo) {
        borne_score = 0;
        r.enseignants.clear();
        for (const Place& e : mo->enseignants) {
            r.enseignants.push_back(e.nom);
            borne_score += noter_dans_le_programme(mo->programme, e, c, bareme, jd.niveaux);
        }
        if (equite && mo->enseignants.empty()) borne_m = 0;
        if (equite && !mo->enseignants.empty()) {
            plancher = plancher_des_voeux(mo->programme, mo->enseignants, c, bareme);
            borne_m = plancher->haut;
        }
    }
    const auto m_prouve = [&] { return r.solution && borne_m <= r.moins_bien_servi; };
    // How a stage ends: its best point kept, no point (proved), or stopped
    // (the deadline, or a point off the levels' totals, which no cut is
    // known to remove).
    enum class Fin { point, aucun_point, interrompu };
    Jugees jugees;
    // The solver on the program as it stands until fin; in borne, the most
    // the maximised quantity was proved to reach (+infinity without proof).
    const auto etape = [&](Horloge::time_point fin, double& borne) {
        for (;;) {
            controle.verifier_annulation();
            std::vector<std::int64_t> x;
            double plus_bas = -INFINITY;
            const Issue issue = resoudre(mo->programme, fin, controle, x, &plus_bas);
            // The cuts of rejected allocations remove no solution: each run's bound holds.
            borne = std::min(borne, -plus_bas);
            if (issue == Issue::interrompu) return Fin::interrompu;
            if (issue == Issue::aucun_point) return Fin::aucun_point;
            std::vector<Comptes> s;
            std::size_t rejets = 0;
            const Jugement j = juger(*mo, x, contraintes_utilisateur, jugees, s, rejets);
            if (j == Jugement::hors_totaux) return Fin::interrompu;
            if (j == Jugement::rejetee) continue;
            garder_si_meilleure(std::move(s));
            return Fin::point;
        }
    };
    // A stage asks for more than the solution so far reaches (avant): what
    // it proves holds over the points it asked for, and those it left out
    // reach at most avant. No point at all proves avant the best.
    const auto resserrer = [&](std::int64_t& borne, std::optional<std::int64_t> avant, Fin fin, double prouvee) {
        if (fin == Fin::aucun_point) {
            if (avant)
                borne = std::min(borne, *avant);
            else
                r.sans_solution = true;
        } else if (prouvee < static_cast<double>(borne)) {
            // The scores are integers: a bound of 46.9999 proves 46 up to the solver's tolerance.
            const std::int64_t entiere = std::llround(std::floor(prouvee + 1e-6));
            borne = std::min(borne, avant ? std::max(*avant, entiere) : entiere);
        }
    };
    try {
        if (mo) {
            Programme& p = mo->programme;
            const Programme::Termes ponderee = p.termes_objectif();
            // The weighted objective as a row: a bound on it asks for a
            // better score, and stage one takes it off again. Without terms
            // the objective is 0.
            std::optional<std::size_t> objectif;
            if (!ponderee.empty()) objectif = p.ligne_reglable(ponderee);
            // Stage one: only what serves the least served better than the
            // solution so far, m at least one above.
            const auto etape_un = [&](Horloge::time_point fin) {
                const std::optional<std::int64_t> avant = r.solution ? std::optional(r.moins_bien_servi) : std::nullopt;
                p.remplacer_objectif({{plancher->colonne, -1.0}});
                if (objectif) p.bornes_ligne(*objectif, -INFINITY, INFINITY);
                p.bornes(plancher->colonne, static_cast<double>(avant ? *avant + 1 : plancher->bas),
                         static_cast<double>(plancher->haut));
                double prouvee = INFINITY;
                const Fin f = etape(fin, prouvee);
                resserrer(borne_m, avant, f, prouvee);
                return f;
            };
            // Stage two: the weighted sum, with the switch over the points
            // serving the least served at least as well as the solution so
            // far; the objective at least one point above its score, which
            // the objective is at least.
            const auto etape_deux = [&] {
                const std::optional<std::int64_t> avant = r.solution ? std::optional(r.score) : std::nullopt;
                p.remplacer_objectif(ponderee);
                if (plancher)
                    p.bornes(
                        plancher->colonne,
                        static_cast<double>(r.solution ? std::max(r.moins_bien_servi, plancher->bas) : plancher->bas),
                        static_cast<double>(plancher->haut));
                const double au_plus = avant ? -static_cast<double>(*avant) - 0.5 : INFINITY;
                if (objectif) p.bornes_ligne(*objectif, -INFINITY, au_plus);
                double prouvee = INFINITY;
                const Fin f = objectif || au_plus >= 0.0 ? etape(echeance, prouvee) : Fin::aucun_point;
                resserrer(borne_score, avant, f, prouvee);
                return f;
            };
            // Stage one first takes two thirds of what is left; when stage
            // two ends before the deadline with the least served not proved
            // served the best, stage one goes on with the rest, and stage two
            // again for a better one.
            std::optional<std::int64_t> m_de_l_etape_deux;
            for (bool premiere = true; !r.sans_solution; premiere = false) {
                if (plancher && !m_prouve()) {
                    const auto reste = echeance - Horloge::now();
                    const Fin f = etape_un(premiere ? Horloge::now() + reste * 2 / 3 : echeance);
                    if (r.sans_solution || (f == Fin::interrompu && !premiere)) break;
                }
                if (!r.solution || m_de_l_etape_deux != r.moins_bien_servi) {
                    if (r.solution) m_de_l_etape_deux = r.moins_bien_servi;
                    if (etape_deux() == Fin::interrompu) break;
                }
                if (!plancher || m_prouve() || Horloge::now() >= echeance) break;
            }
        }
    } catch (const LimiteDeTempsAtteinte&) {
        // The solution so far, if any, stands.
    }
    if (!r.solution) return r;
    r.borne = std::max(borne_score, r.score);
    if (equite) r.borne_moins_bien_servi = std::max(borne_m, r.moins_bien_servi);
    return r;
}

}  // namespace orvanel
