// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/liste_solutions.h"
#include "moteur/entiers_gmp.h"

#include <algorithm>

#include "moteur/contenu_liste.h"

namespace orvanel {

// Hands out the solutions of a list from one of two stores: the counting tables held by etat_, or
// the solutions already found held by partielle_. Nearly every accessor looks at partielle_ first,
// since a fallback list also has an etat_, the shared empty one. For an exact list, a number is
// turned into a path, one allocation index per teacher, and construire reads the allocations along
// it. solution() checks the number against taille() before either store is read, and premieres()
// walks the first paths in one pass instead of looking up each number.
Solution ListeSolutions::Contenu::construire(const std::vector<std::size_t>& chemin) const {
    Solution sol;
    for (std::size_t t = 0; t < enseignants.size(); ++t) {
        // Teachers come in name order: each goes in at the end of the map.
        Affectation& grp = sol.emplace_hint(sol.end(), enseignants[t], Affectation{})->second;
        grp.reserve(niveaux.size());
        const Comptes& a = affectations[t][chemin[t]];
        for (std::size_t l = 0; l < niveaux.size(); ++l) grp.emplace_back(niveaux[l], a[l]);
    }
    return sol;
}

Solution ListeSolutions::Partielle::solution(std::size_t i) const {
    Solution sol;
    // The index is checked here, so a number past the solutions held throws std::out_of_range.
    const std::vector<Comptes>& comptes = trouvees.at(i);
    for (std::size_t t = 0; t < enseignants.size(); ++t) {
        Affectation& grp = sol.emplace_hint(sol.end(), enseignants[t], Affectation{})->second;
        for (std::size_t l = 0; l < niveaux.size(); ++l) grp.emplace_back(niveaux[l], comptes[t][l]);
    }
    return sol;
}

ListeSolutions liste_partielle(std::shared_ptr<const ListeSolutions::Partielle> partielle) {
    // The default constructor sets etat_ to the shared empty content, so statistiques() can still
    // read through it on a fallback list.
    ListeSolutions liste;
    liste.partielle_ = std::move(partielle);
    return liste;
}

std::shared_ptr<const ListeSolutions::Contenu> contenu_exact(const ListeSolutions& liste) {
    // Null for each list built by liste_partielle, even one whose exacte flag is set: callers must
    // test the pointer before reading tables.
    return liste.partielle_ ? nullptr : liste.etat_;
}

bool ListeSolutions::exacte() const { return !partielle_ || partielle_->exacte; }
bool ListeSolutions::premieres_en_ordre() const { return !partielle_ || partielle_->premieres; }
// Stricter than exacte(): a fallback list may be exact and still have no tables to work on.
bool ListeSolutions::synthese_disponible() const { return !partielle_; }

const std::optional<EstimationSolutions>& ListeSolutions::estimation() const {
    // The accessor returns a reference, so the empty value must outlive the call; the two
    // accessors below do the same.
    static const std::optional<EstimationSolutions> aucune;
    return partielle_ && !partielle_->exacte ? partielle_->estimation : aucune;
}

const std::optional<mpz_class>& ListeSolutions::compte_exact() const {
    static const std::optional<mpz_class> aucun;
    return partielle_ && !partielle_->exacte ? partielle_->compte_exact : aucun;
}

const std::string& ListeSolutions::raison_inexacte() const {
    static const std::string aucune;
    return partielle_ && !partielle_->exacte ? partielle_->raison : aucune;
}

ListeSolutions liste_exacte(std::shared_ptr<const ListeSolutions::Contenu> contenu) {
    // The content must not be null: taille() and statistiques() read it without a test.
    return ListeSolutions(std::move(contenu));
}

namespace {
const std::shared_ptr<const ListeSolutions::Contenu>& etat_vide() {
    // Built once and shared by the empty lists and the fallback lists, so making one allocates no
    // content.
    static const auto vide = std::make_shared<const ListeSolutions::Contenu>();
    return vide;
}
}  // namespace

ListeSolutions::ListeSolutions() : etat_(etat_vide()) {}
ListeSolutions::ListeSolutions(std::shared_ptr<const Contenu> etat) : etat_(std::move(etat)) {}

const mpz_class& ListeSolutions::taille() const { return partielle_ ? partielle_->nombre : etat_->total; }
bool ListeSolutions::vide() const { return taille() == 0; }
const StatistiquesComptage& ListeSolutions::statistiques() const { return etat_->statistiques; }

std::optional<std::uint64_t> ListeSolutions::taille_64() const { return u64_depuis_mpz(taille()); }

Solution ListeSolutions::solution(const mpz_class& i) const {
    if (i < 0 || i >= taille())
        throw std::out_of_range("Solution n°" + i.get_str() + " hors de la liste de " + taille().get_str());
    if (partielle_) return partielle_->solution(*u64_depuis_mpz(i));  // the fallback's answer
    // construire reads chemin[t] for each teacher, so the empty path suits only a list without
    // teachers, whose one solution is the empty map.
    if (!etat_->denombrement) return etat_->construire({});
    return std::visit([&](const auto& d) { return etat_->construire(denombrement::chemin_numero(d, i)); },
                      *etat_->denombrement);
}

Solution ListeSolutions::operator[](std::uint64_t i) const { return solution(mpz_depuis_u64(i)); }

std::vector<Solution> ListeSolutions::premieres(std::uint64_t n) const {
    std::vector<Solution> resultat;
    // Must come before the case without tables below, which returns one solution whatever n is.
    if (vide() || n == 0) return resultat;
    if (partielle_) {  // the fallback's answer
        for (std::uint64_t i = 0; i < n && i < partielle_->trouvees.size(); ++i)
            resultat.push_back(partielle_->solution(i));
        return resultat;
    }
    if (!etat_->denombrement) return {etat_->construire({})};
    // Reserved at once, growing would move every solution built so far; up
    // to a bound, since n may be far more than memory holds.
    const std::optional<std::uint64_t> taille = taille_64();
    const std::uint64_t attendues = taille ? std::min(n, *taille) : n;
    // With n = 200000 and a million solutions, attendues is 200000 and the reservation stops at
    // 65536; the vector grows by itself after that.
    resultat.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(attendues, std::uint64_t{1} << 16)));
    std::visit(
        [&](const auto& d) {
            denombrement::premiers_chemins(
                d, n, [&](const std::vector<std::size_t>& chemin) { resultat.push_back(etat_->construire(chemin)); });
        },
        *etat_->denombrement);
    return resultat;
}

}  // namespace orvanel
