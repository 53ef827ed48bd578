// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/recherche.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "moteur/contenu_liste.h"
#include "moteur/controle.h"
#include "moteur/listes_enseignants.h"
#include "moteur/nombres.h"

namespace orvanel {

namespace {

using denombrement::DenombrementCouches;
using denombrement::DenombrementMemo;
using denombrement::Gabarit;
using denombrement::Mot;
using denombrement::Mots;

Comptes en_comptes(const Affectation& grp, const std::vector<std::string>& niveaux) {
    Comptes c;
    for (const std::string& niveau : niveaux) c.push_back(groupes_de(grp, niveau));
    return c;
}

// Atomic because searches may run on several threads. Each count reads it once at its start, so a
// change made meanwhile reaches only the counts that begin later.
std::atomic<FaconDeCompter> facon_forcee{FaconDeCompter::selon_la_taille};

// The search itself; no state when there is no solution.
std::shared_ptr<ListeSolutions::Contenu> chercher(const ContraintesUtilisateur& contraintes_utilisateur,
                                                  const NiveauxSouhaites& niveaux_souhaites,
                                                  const NbNiveauxMax& nb_niveaux_max,
                                                  const std::optional<std::vector<std::string>>& enseignants_liste,
                                                  ControleRecherche& controle) {
    std::optional<ListesEnseignants> listes = listes_de_la_recherche(contraintes_utilisateur, niveaux_souhaites,
                                                                     nb_niveaux_max, enseignants_liste, controle, true);
    // A null state becomes an empty list in rechercher_solutions.
    if (!listes) return nullptr;
    auto etat = std::make_shared<ListeSolutions::Contenu>();
    etat->niveaux = std::move(listes->niveaux);
    etat->heures = std::move(listes->heures);
    etat->effectifs = std::move(listes->effectifs);
    etat->enseignants = std::move(listes->enseignants);
    etat->affectations = std::move(listes->affectations);
    // Bound to the state's own vector, since the one in listes has just been moved from.
    const Comptes& effectifs = etat->effectifs;
    const std::int64_t total_groupes = listes->total_groupes;

    if (etat->enseignants.empty()) {
        // Without teachers the only candidate is the allocation that hands out nothing: it counts
        // as one solution when there is no group to place, else as none. The state is returned
        // without a denombrement.
        etat->total = denombrement::tous_les_groupes_distribues(total_groupes) ? 1 : 0;
        return etat;
    }
    // Counts of remaining groups are 64-bit; teachers that cannot take every
    // group together have no solution, however many groups there are.
    std::int64_t capacite = 0;
    // Adds up the most groups each teacher can take, stopping at INT64_MAX instead of wrapping
    // round. With maxima of 3, 4 and 5 the capacity is 12, so 13 groups end the search before any
    // table is built.
    for (const std::vector<Comptes>& siennes : etat->affectations)
        capacite = somme_saturee(capacite, etendue_de(siennes).groupes_max);
    if (capacite < total_groupes) return nullptr;
    // Past the test above, capacite is INT64_MAX as well here. A saturated sum may stand for any
    // larger number, so the comparison has proved nothing.
    if (total_groupes == INT64_MAX)
        throw std::runtime_error("Le nombre de groupes à répartir dépasse ce que la recherche sait compter");
    controle.avancer(PART_ENUMERATION);
    controle.definir_phase("");  // the count, within the limit itself
    denombrer(etat->denombrement, effectifs, etat->heures, etat->affectations, total_groupes, controle);
    // The optional can be dereferenced because each branch of denombrer fills it or throws.
    etat->total = std::visit([](const auto& d) { return d.total(); }, *etat->denombrement);
    etat->statistiques = std::visit([](const auto& d) { return d.statistiques(); }, *etat->denombrement);
    // Must follow the assignment of the whole structure above, which would overwrite the peak.
    etat->statistiques.octets_max = controle.pic();
    return etat;
}

}  // namespace

// Tries the layers first, then tables keyed by one word, then by several. A forced way that cannot
// hold the department falls through to the next: table_a_un_mot with two guard words ends in the
// Mots table, which has no condition of its own.
void denombrer(std::optional<Denombrements>& sortie, const Comptes& effectifs, const std::vector<double>& heures,
               const std::vector<std::vector<Comptes>>& affectations, std::int64_t total_groupes,
               ControleRecherche& controle) {
    const Gabarit gabarit(effectifs);
    const FaconDeCompter facon = facon_forcee.load();
    const bool un_mot = gabarit.gardes.size() <= 1;
    const bool couches = DenombrementCouches::convient(gabarit, effectifs);
    if (couches && (facon == FaconDeCompter::selon_la_taille || facon == FaconDeCompter::couches ||
                    facon == FaconDeCompter::couches_deux_fils)) {
        // Empty keeps every layer on one thread, 0 splits them all, and another value is the size
        // from which a layer is split. hardware_concurrency may return 0 when the number is
        // unknown, which also leaves one thread.
        std::optional<std::size_t> deux_fils;
        if (facon == FaconDeCompter::couches_deux_fils)
            deux_fils = 0;
        else if (facon == FaconDeCompter::selon_la_taille && std::thread::hardware_concurrency() >= 2)
            deux_fils = DenombrementCouches::SEUIL_DEUX_FILS;
        // Built in place; if the constructor throws, sortie is left without a value. The last
        // argument is true only when the way was not forced.
        sortie.emplace(std::in_place_type<DenombrementCouches>, gabarit, effectifs, heures, affectations, total_groupes,
                       controle, deux_fils, facon == FaconDeCompter::selon_la_taille);
    } else if (un_mot && facon != FaconDeCompter::table_a_plusieurs_mots)
        sortie.emplace(std::in_place_type<DenombrementMemo<Mot>>, gabarit, effectifs, heures, affectations,
                       total_groupes, controle);
    else
        sortie.emplace(std::in_place_type<DenombrementMemo<Mots>>, gabarit, effectifs, heures, affectations,
                       total_groupes, controle);
}

// Goes through the list of teachers, not through sol: a teacher absent from sol gets a zero for
// each level, and a name only in sol is ignored.
CleSolution solution_to_tuple(const Solution& sol, const std::optional<std::vector<std::string>>& enseignants_liste) {
    const JeuDeDonnees& jd = jeu();
    CleSolution cle;
    for (const std::string& nom : enseignants_liste ? *enseignants_liste : jd.enseignants) {
        auto it = sol.find(nom);
        cle.emplace_back(nom, it == sol.end() ? Comptes(jd.niveaux.size(), 0) : en_comptes(it->second, jd.niveaux));
    }
    // Makes the key independent of the order of enseignants_liste, so that equal solutions compare
    // equal.
    std::sort(cle.begin(), cle.end());
    return cle;
}

void forcer_facon_de_compter(FaconDeCompter facon) { facon_forcee.store(facon); }

ListeSolutions rechercher_solutions(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste,
                                    SuiviRecherche* suivi) {
    // Declared outside the try block so that the handler can still ask it for the message.
    ControleRecherche controle(suivi);
    const ControleRecherche::Actif actif(controle);
    try {
        auto etat = chercher(contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max, enseignants_liste, controle);
        controle.avancer(1.0);
        return etat ? liste_exacte(std::move(etat)) : ListeSolutions();
    } catch (const std::bad_alloc&) {
        throw MemoireInsuffisante(controle.message_memoire_epuisee());
    }
}

}  // namespace orvanel
