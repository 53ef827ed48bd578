// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/epingles.h"

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "moteur/contenu_liste.h"
#include "moteur/controle.h"
#include "moteur/nombres.h"

namespace orvanel {

namespace {

// The pins seen so far, by teacher and level.
using EpinglesVues = std::map<std::pair<std::string, std::string>, std::int64_t>;

// "« Zoé : 5e = 1 »": a pin as the messages name it.
std::string nom_epingle(const Epingle& p) {
    return "« " + p.enseignant + " : " + p.niveau + " = " + std::to_string(p.groupes) + " »";
}

// What every pin must be, on a request or on a list (ou: "de la recherche",
// "des solutions"): of a teacher and a level that it has, not negative, and
// in agreement with the pins before it, which vues records.
void verifier_epingle(const Epingle& p, const std::string& ou, bool enseignant_connu, bool niveau_connu,
                      EpinglesVues& vues) {
    // The checks run in a fixed order, teacher first: appliquer_epingles passes both flags as
    // false for an unknown teacher, and the message must then blame the teacher, not the level.
    const std::string nom = nom_epingle(p);
    if (!enseignant_connu)
        throw std::runtime_error("Épingle " + nom + " : l'enseignant « " + p.enseignant + " » ne fait pas partie " +
                                 ou);
    if (!niveau_connu)
        throw std::runtime_error("Épingle " + nom + " : le niveau « " + p.niveau + " » ne fait pas partie " + ou);
    if (p.groupes < 0) throw std::runtime_error("Épingle " + nom + " : le nombre de groupes est négatif");
    // try_emplace leaves an existing entry alone, so v->second is the count of the first pin for
    // this teacher and level. Zoé : 5e = 1 followed by Zoé : 5e = 2 finds 1 and throws; the same
    // pin given twice passes.
    auto [v, nouvelle] = vues.try_emplace({p.enseignant, p.niveau}, p.groupes);
    if (!nouvelle && v->second != p.groupes)
        throw std::runtime_error("Épingle " + nom + " : une autre épingle fixe " + std::to_string(v->second) +
                                 " groupe(s) au même enseignant pour ce niveau");
}

}  // namespace

// Works on a copy, so a pin refused halfway leaves the caller's request as it was. Pins are
// applied in turn, and each one sees the limits set by those before it.
ContraintesUtilisateur appliquer_epingles(const ContraintesUtilisateur& contraintes,
                                          const std::vector<Epingle>& epingles) {
    ContraintesUtilisateur resultat = contraintes;
    EpinglesVues vues;
    for (const Epingle& p : epingles) {
        auto e = resultat.find(p.enseignant);
        const bool connu = e != resultat.end();
        // The && keeps e from being dereferenced when the teacher is unknown. Once this call
        // returns, both look-ups on the next line are known to succeed.
        verifier_epingle(p, "de la recherche", connu, connu && e->second.contains(p.niveau), vues);
        ContrainteNiveau& cn = e->second.at(p.niveau);
        const std::string nom = nom_epingle(p);
        // A repeated equal pin meets the exact count that its first occurrence set, and passes.
        if (cn.exact && *cn.exact != p.groupes)
            throw std::runtime_error("Épingle " + nom + " : la saisie fixe déjà " + std::to_string(*cn.exact) +
                                     " groupe(s)");
        // With a maximum of 2, a pin of 3 is refused while 2 or 0 is accepted; an entry without a
        // maximum accepts any count that is not negative.
        if (cn.max && *cn.max < p.groupes)
            throw std::runtime_error("Épingle " + nom + " : la saisie limite ce niveau à " + std::to_string(*cn.max) +
                                     " groupe(s)");
        // Both are set together because an exact count must equal the maximum.
        cn.max = p.groupes;
        cn.exact = p.groupes;
    }
    return resultat;
}

// Drops the allocations that contradict a pin, teacher by teacher, then counts the solutions again
// from what is left. An empty list is returned as it is, before its pins are checked.
ListeSolutions ListeSolutions::epingler(const std::vector<Epingle>& epingles, SuiviRecherche* suivi) const {
    if (partielle_) throw std::runtime_error(TEXTE_SYNTHESE_INDISPONIBLE);  // the fallback's answer
    if (vide()) return *this;
    const Contenu& e = *etat_;
    // The teacher and level of each pin, by position in the list.
    std::vector<std::vector<std::optional<std::int64_t>>> fixes(
        e.enseignants.size(), std::vector<std::optional<std::int64_t>>(e.niveaux.size()));
    EpinglesVues vues;
    for (const Epingle& p : epingles) {
        const auto t = std::find(e.enseignants.begin(), e.enseignants.end(), p.enseignant);
        const auto l = std::find(e.niveaux.begin(), e.niveaux.end(), p.niveau);
        verifier_epingle(p, "des solutions", t != e.enseignants.end(), l != e.niveaux.end(), vues);
        // The iterator differences are valid indexes because verifier_epingle has thrown if either
        // search reached the end.
        fixes[static_cast<std::size_t>(t - e.enseignants.begin())][static_cast<std::size_t>(l - e.niveaux.begin())] =
            p.groupes;
    }

    // Declared outside the try block because the handler below still needs it for its message.
    ControleRecherche controle(suivi);
    const ControleRecherche::Actif actif(controle);
    controle.verifier_annulation();
    try {
        auto etat = std::make_shared<Contenu>();
        etat->niveaux = e.niveaux;
        etat->heures = e.heures;
        etat->effectifs = e.effectifs;
        etat->enseignants = e.enseignants;
        for (std::size_t t = 0; t < e.enseignants.size(); ++t) {
            std::vector<Comptes> siennes;
            for (const Comptes& a : e.affectations[t]) {
                controle.point();
                bool garde = true;
                // A level without a pin accepts any count, and the loop stops at the first
                // mismatch. With levels 6e and 5e and a pin 5e = 1, the allocation {2, 1} stays
                // and {1, 2} goes.
                for (std::size_t l = 0; l < a.size() && garde; ++l) garde = !fixes[t][l] || *fixes[t][l] == a[l];
                if (garde) siennes.push_back(a);
            }
            // One teacher without an allocation left rules out every solution, so there is nothing
            // to count.
            if (siennes.empty()) return ListeSolutions();
            etat->affectations.push_back(std::move(siennes));
        }
        // Without teachers no pin can have passed the checks, so the total carries over unchanged.
        if (etat->enseignants.empty()) {
            etat->total = e.total;
            return ListeSolutions(std::move(etat));
        }
        std::int64_t total_groupes = 0;
        for (const std::int64_t g : e.effectifs) total_groupes = somme_saturee(total_groupes, g);
        // Counted the same way as the list it narrows.
        const denombrement::Gabarit gabarit(e.effectifs);
        // The visit serves to find which alternative the source list holds; the new count is built
        // as that same type D, from the filtered allocations, which must therefore be complete by
        // now.
        std::visit(
            [&](const auto& d) {
                using D = std::decay_t<decltype(d)>;
                etat->denombrement.emplace(std::in_place_type<D>, gabarit, e.effectifs, e.heures, etat->affectations,
                                           total_groupes, controle);
            },
            *e.denombrement);
        etat->total = std::visit([](const auto& d) { return d.total(); }, *etat->denombrement);
        controle.avancer(1.0);
        // The total can be 0 even though each teacher kept an allocation, when no combination of
        // them fits.
        return etat->total == 0 ? ListeSolutions() : ListeSolutions(std::move(etat));
    } catch (const std::bad_alloc&) {
        throw MemoireInsuffisante(controle.message_memoire_epuisee());
    }
}

}  // namespace orvanel
