#pragma once
// The overview of the solutions of a search and its pins, without widgets:
// what every solution shares, the narrowed list once cells are pinned, and
// the request the reports receive. The "Synthèse" view mirrors it.

#include <cstdint>
#include <string>
#include <vector>

#include "moteur/recherche.h"

namespace orvanel {

// One cell of the overview: a teacher and a level.
struct CelluleSynthese {
    std::string texte;  // "2 🔒", or "2–3 · 2 : 41 % · 3 : 59 %"
    bool forcee = false;
    bool epinglee = false;
    // The counts that some solution gives, which a click may pin; none once
    // the cell is forced.
    std::vector<std::int64_t> valeurs;
};

class ModeleSynthese {
public:
    // solutions: the whole list of the search; contraintes: its request.
    // Without counting tables (ListeSolutions::synthese_disponible false)
    // the overview stays empty and disponible() is false.
    ModeleSynthese(ListeSolutions solutions, ContraintesUtilisateur contraintes);

    bool disponible() const { return tout_.synthese_disponible(); }

    // The list narrowed by the pins (the whole list without pin).
    const ListeSolutions& solutions() const { return solutions_; }
    const mpz_class& nb_total() const { return tout_.taille(); }
    const Synthese& synthese() const { return synthese_; }
    const std::vector<Epingle>& epingles() const { return epingles_; }
    // The request with each pin as a fixed entry: what the reports receive.
    ContraintesUtilisateur contraintes() const;

    // "{etablissement} - {matiere} - {n} solution(s) sur {N}" once pinned,
    // else the results header, the empty parts left out.
    std::string entete(const std::string& etablissement, const std::string& matiere) const;

    CelluleSynthese cellule(const std::string& enseignant, std::size_t niveau) const;
    // The teacher's range of total hours ("17.0h–19.0h", "19.0h 🔒").
    std::string heures(const std::string& enseignant) const;
    // "A : 5e = 1".
    static std::string texte_epingle(const Epingle& epingle);

    // Pins k groups of the level to the teacher when some solution of the
    // narrowed list gives that count and the cell is not forced yet; false,
    // with nothing changed, otherwise.
    bool epingler(const std::string& enseignant, std::size_t niveau, std::int64_t k);
    // Both throw what the narrowing throws (MemoireInsuffisante) and then
    // leave the model as it was.
    // Removes pin i and narrows the whole list again by the others.
    void retirer(std::size_t i);

private:
    void recalculer();

    ListeSolutions tout_;
    ContraintesUtilisateur contraintes_;
    std::vector<Epingle> epingles_;
    ListeSolutions solutions_;
    Synthese synthese_;
};

}  // namespace orvanel
