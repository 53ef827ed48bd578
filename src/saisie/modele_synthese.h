// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The overview of the solutions of a search and its pins, without widgets:
// what every solution shares, the narrowed list once cells are pinned, and
// the request the reports receive. The "Synthèse" view mirrors it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "moteur/recherche.h"

namespace orvanel {

// One cell of the overview: a teacher and a level.
struct CelluleSynthese {
    std::string texte;  // "2 🔒", or "2–3 · 2 : 41 % · 3 : 59 %"
    bool forcee = false;
    // 0 when settled, towards 1 as the shares spread (ouverture_cellule).
    double ouverture = 0.0;
    bool epinglee = false;
    // The counts that some solution gives, which a click may pin; none once
    // the cell is forced.
    std::vector<std::int64_t> valeurs;
};

// What the overview shows for one set of pins: the narrowed list and what
// its solutions share.
struct CalculSynthese {
    std::vector<Epingle> epingles;
    ListeSolutions solutions;
    Synthese synthese;
};

// Narrows tout by the pins and works out the overview: about the time of a
// count, so the windows run it on a worker thread; tout is only read. Throws
// what ListeSolutions::epingler and synthese throw.
CalculSynthese calculer_synthese(const ListeSolutions& tout, std::vector<Epingle> epingles,
                                 SuiviRecherche* suivi = nullptr);

// What a few solutions listed one by one share (the best class of a
// ranking), counted as ListeSolutions::synthese counts a whole list; the
// teachers are those of the first solution.
Synthese synthese_des(const std::vector<Solution>& solutions, const std::vector<std::string>& niveaux);

class ModeleSynthese {
public:
    // solutions: the whole list of the search; contraintes: its request.
    // Works out the overview at once. Without counting tables
    // (ListeSolutions::synthese_disponible false) the overview stays empty
    // and disponible() is false.
    ModeleSynthese(ListeSolutions solutions, ContraintesUtilisateur contraintes);
    // With the overview of solutions without pins, worked out beforehand.
    ModeleSynthese(ListeSolutions solutions, ContraintesUtilisateur contraintes, CalculSynthese sans_epingle);

    // The whole list of the search.
    const ListeSolutions& tout() const { return tout_; }

    bool disponible() const { return tout_.synthese_disponible(); }

    // The list narrowed by the pins (the whole list without pin).
    const ListeSolutions& solutions() const { return solutions_; }
    const mpz_class& nb_total() const { return tout_.taille(); }
    const Synthese& synthese() const { return synthese_; }
    // What the cells show: the overview of the best when shown, else synthese().
    const Synthese& affichee() const { return meilleures_ ? *meilleures_ : synthese_; }
    const std::vector<Epingle>& epingles() const { return epingles_; }
    // The request with each pin as a fixed entry: what the reports receive.
    ContraintesUtilisateur contraintes() const;

    // "{etablissement} - {matiere} - {n} solution(s) sur {N}" once pinned,
    // else the results header, the empty parts left out.
    std::string entete(const std::string& etablissement, const std::string& matiere) const;

    CelluleSynthese cellule(const std::string& enseignant, std::size_t niveau) const;
    // The teacher's range of total hours ("17.0h–19.0h", "19.0h 🔒"), then
    // the service's when a weighting is set (texte_service).
    std::string heures(const std::string& enseignant) const;
    // The overtime no solution of the whole list avoids, pins aside:
    // lignes_hsa_inevitables of its overview, empty without a weighting.
    const std::string& hsa_inevitables() const { return hsa_inevitables_; }
    // "A : 5e = 1".
    static std::string texte_epingle(const Epingle& epingle);

    // The pins once k groups of the level are pinned to the teacher: no
    // value unless some solution of the narrowed list gives that count and
    // the cell is not forced yet.
    std::optional<std::vector<Epingle>> epingles_avec(const std::string& enseignant, std::size_t niveau,
                                                      std::int64_t k) const;
    // The pins without pin i; no value when there is no pin i.
    std::optional<std::vector<Epingle>> epingles_sans(std::size_t i) const;
    // Shows what calculer_synthese gave for some pins; the overview of the
    // best, made for other pins, goes.
    void installer(CalculSynthese calcul);
    // « Synthèse des meilleures »: the cells and hours show meilleures (the
    // best class of the narrowed list) until given no value; synthese()
    // stays that of the narrowed list.
    void montrer_meilleures(std::optional<Synthese> meilleures) { meilleures_ = std::move(meilleures); }
    bool meilleures_montrees() const { return meilleures_.has_value(); }

    // The same two steps at once, on the calling thread: pins when
    // epingles_avec allows it (false, with nothing changed, otherwise), and
    // removes pin i. Both throw what the narrowing throws
    // (MemoireInsuffisante) and then leave the model as it was.
    bool epingler(const std::string& enseignant, std::size_t niveau, std::int64_t k);
    void retirer(std::size_t i);

private:
    ListeSolutions tout_;
    ContraintesUtilisateur contraintes_;
    std::vector<Epingle> epingles_;
    ListeSolutions solutions_;
    Synthese synthese_;
    std::optional<Synthese> meilleures_;
    std::string hsa_inevitables_;
};

}  // namespace orvanel
