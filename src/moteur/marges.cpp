// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
// The overview's marginals: what the solutions of a list share, teacher by
// teacher, from the counting tables.

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "moteur/contenu_liste.h"
#include "moteur/controle.h"
#include "moteur/entiers_gmp.h"
#include "moteur/liste_solutions.h"
#include "moteur/nombres.h"

namespace orvanel {

// The synthesis: for each allocation j of teacher t, the solutions through
// it are, summed over the states s of t reached from the root, the ways to
// reach s times the completions of s's child by j. The ways to reach are
// spread forward layer by layer, over the states with completions only.

namespace {

using namespace denombrement;

// A count kept in 64 bits for as long as it fits.
class Poids {
public:
    bool nul() const { return !deborde_ && petit_ == 0; }

    void ajouter(std::uint64_t p) {
        // The builtin stores the wrapped sum even when it reports an overflow, which the code
        // below relies on.
        if (!deborde_ && !__builtin_add_overflow(petit_, p, &petit_)) return;
        if (!deborde_) {
            // petit_ holds the wrapped sum: the true one is 2^64 more.
            grand_ = mpz_depuis_u64(petit_);
            // Adding 2 to 2^64 - 1 leaves 1 in petit_, so grand_ becomes 1 + 2^64, the true sum.
            // basculer() would not do here, as it takes petit_ for the exact value.
            grand_ += mpz_class(1) << 64;
            deborde_ = true;
            return;
        }
        grand_ += mpz_depuis_u64(p);
    }
    void ajouter(const Poids& p) {
        if (!p.deborde_) return ajouter(p.petit_);
        // The other count is already large, so this one must move to grand_ before the sum.
        basculer();
        grand_ += p.grand_;
    }
    // Adds p times c.
    void ajouter_produit(const Poids& p, NbCompletions c, const GrandsNombres& grands) {
        std::uint64_t produit = 0;
        // The short path needs a 64-bit p, a c without the GRAND flag and a product that fits. The
        // sum may still overflow, which ajouter handles.
        if (!p.deborde_ && !(c & GRAND) && !__builtin_mul_overflow(p.petit_, c, &produit)) return ajouter(produit);
        basculer();
        // A flagged c is not itself the number, so it must be read through grands; p.valeur()
        // covers both forms of p.
        grand_ += p.valeur() * grands.valeur(c);
    }

    mpz_class valeur() const { return deborde_ ? grand_ : mpz_depuis_u64(petit_); }

private:
    // Moves to the large form once and for good. petit_ keeps its old value but is no longer read.
    void basculer() {
        if (deborde_) return;
        grand_ = mpz_depuis_u64(petit_);
        deborde_ = true;
    }

    std::uint64_t petit_ = 0;
    mpz_class grand_;
    bool deborde_ = false;
};

template <class D>
auto cle_position(const typename D::Position& e) {
    // Positions of one layer with the same reste share one entry, which keeps the first position
    // seen. Anything else in a position must therefore follow from reste and the layer.
    return e.reste;
}

// The states of one layer with the ways to reach them: open addressing over
// indices into flat arrays, which are then walked in order.
template <class Cle, class Valeur>
class TableAtteints {
public:
    // The entry of cle, made by creer() when it is new.
    template <class Creer>
    Valeur& obtenir(const Cle& cle, Creer&& creer, ControleRecherche& controle) {
        // Keeps at least half of the slots free, so the probe below always meets a free one and
        // ends. With 64 slots, the 33rd entry makes the table grow. An empty table grows here too,
        // before its mask is used.
        if (2 * (valeurs_.size() + 1) > cases_.size()) agrandir(controle);
        std::size_t i = Hachage{}(cle)&masque_;
        for (;; i = (i + 1) & masque_) {
            const std::uint32_t c = cases_[i];
            if (c == 0) break;
            if (cles_[c - 1] == cle) return valeurs_[c - 1];
        }
        cles_.push_back(cle);
        valeurs_.push_back(creer());
        // The size after the insertion is the index plus one, which leaves 0 to mean a free slot.
        cases_[i] = static_cast<std::uint32_t>(valeurs_.size());
        return valeurs_.back();
    }

    const std::vector<Valeur>& valeurs() const { return valeurs_; }
    bool vide() const { return valeurs_.empty(); }

    void vider(ControleRecherche& controle) {
        controle.liberer(reserve_);
        reserve_ = 0;
        // Without slots, the next obtenir has to call agrandir, which sets the mask again.
        cases_.clear();
        cases_.shrink_to_fit();
        cles_.clear();
        valeurs_.clear();
        masque_ = 0;
    }

private:
    void agrandir(ControleRecherche& controle) {
        // Starting at 64 and doubling keeps the size a power of two, as masking the hash requires.
        const std::size_t nouvelle = std::max<std::size_t>(64, 2 * cases_.size());
        // At most half of 2^32 slots are ever filled, so an index plus one fits in the 32 bits of
        // a slot.
        if (nouvelle > std::size_t{1} << 32) throw std::length_error("table de la synthèse");
        // Only the increase is requested: the cost of the new size less what reserve_ already
        // holds.
        const std::size_t octets =
            nouvelle * sizeof(std::uint32_t) + nouvelle / 2 * (sizeof(Cle) + sizeof(Valeur)) - reserve_;
        // Asked for before anything is allocated; if it throws, reserve_ still matches what was
        // granted.
        controle.reserver(octets, "la synthèse");
        reserve_ += octets;
        cases_.assign(nouvelle, 0);
        masque_ = nouvelle - 1;
        // Room for as many entries as the load limit allows, so references returned by obtenir
        // hold until the next growth.
        cles_.reserve(nouvelle / 2);
        valeurs_.reserve(nouvelle / 2);
        for (std::size_t k = 0; k < cles_.size(); ++k) {
            controle.point();
            // The stored keys are all different, so placing them again needs a free slot but no
            // comparison.
            std::size_t i = Hachage{}(cles_[k]) & masque_;
            while (cases_[i] != 0) i = (i + 1) & masque_;
            cases_[i] = static_cast<std::uint32_t>(k + 1);
        }
    }

    std::vector<std::uint32_t> cases_;  // index + 1 of the entry, 0 when free
    std::vector<Cle> cles_;
    std::vector<Valeur> valeurs_;
    std::size_t masque_ = 0, reserve_ = 0;
};

// The solutions through each allocation of each teacher.
template <Denombrement D>
std::vector<std::vector<mpz_class>> solutions_par_choix(const D& d, ControleRecherche& controle) {
    using Position = typename D::Position;
    using Cle = decltype(cle_position<D>(std::declval<const Position&>()));
    struct Atteint {
        Position position;
        Poids chemins;
    };
    const std::size_t nb = d.nb_enseignants();
    std::vector<std::vector<Poids>> par_choix(nb);
    for (std::size_t t = 0; t < nb; ++t) {
        // Charged teacher by teacher before the weights are allocated, so that an exhausted budget
        // shows up early.
        controle.reserver(d.nb_choix(t) * sizeof(Poids), "la synthèse");
        par_choix[t].resize(d.nb_choix(t));
    }
    TableAtteints<Cle, Atteint> couche, suivante;
    // Without solutions the first layer stays empty, the main loop does not run and each weight
    // remains 0.
    if (d.total() > 0) {
        Poids un;
        un.ajouter(1);
        // The root is reached in exactly one way, the unit from which the other path counts grow.
        couche.obtenir(
            cle_position<D>(d.racine()),
            [&] {
                return Atteint{d.racine(), un};
            },
            controle);
    }
    Position enfant{};
    for (std::size_t t = 0; t < nb && !couche.vide(); ++t) {
        controle.avancer(static_cast<double>(t) / static_cast<double>(nb));
        const bool dernier = t + 1 == nb;
        std::vector<Poids>& siens = par_choix[t];
        for (const Atteint& atteint : couche.valeurs()) {
            for (std::size_t j = 0; j < siens.size(); ++j) {
                controle.point();
                if (!d.enfant(t, atteint.position, j, enfant)) continue;
                const NbCompletions c = d.completions(t + 1, enfant);
                // A child without completions would add zero here and in later layers; leaving it
                // out keeps the next layer small.
                if (c == 0) continue;
                // A state reached in 3 ways whose child has 4 completions adds 12 solutions to
                // choice j.
                siens[j].ajouter_produit(atteint.chemins, c, d.grands());
                // After the last teacher there is no layer left to fill.
                if (dernier) continue;
                // A new child starts at zero ways and an old one keeps its sum: states reached in
                // 2 and 3 ways that lead to the same child give it 5.
                suivante
                    .obtenir(
                        cle_position<D>(enfant),
                        [&] {
                            return Atteint{enfant, Poids{}};
                        },
                        controle)
                    .chemins.ajouter(atteint.chemins);
            }
        }
        // Emptied before the swap, so that suivante starts the next round with no entries.
        couche.vider(controle);
        std::swap(couche, suivante);
    }
    // With no teachers the loop never runs and the root is still held here, so its memory has to
    // be given back.
    couche.vider(controle);
    std::vector<std::vector<mpz_class>> resultat(nb);
    for (std::size_t t = 0; t < nb; ++t)
        for (const Poids& p : par_choix[t]) resultat[t].push_back(p.valeur());
    return resultat;
}

// Adds n to v[i], growing v as needed.
void ajouter_a(std::vector<mpz_class>& v, std::size_t i, const mpz_class& n) {
    // The slots added are zero, so counts that no solution gives read as 0.
    if (v.size() <= i) v.resize(i + 1);
    v[i] += n;
}

}  // namespace

Synthese ListeSolutions::synthese(SuiviRecherche* suivi) const {
    // Must precede any use of etat_, which for a fallback list is the empty content and would give
    // an empty synthesis.
    if (partielle_) throw std::runtime_error(TEXTE_SYNTHESE_INDISPONIBLE);  // the fallback's answer
    ControleRecherche controle(suivi);
    const ControleRecherche::Actif actif(controle);
    controle.verifier_annulation();
    try {
        const Contenu& e = *etat_;
        Synthese s;
        s.total = e.total;
        s.niveaux = e.niveaux;
        if (e.total == 0) return s;
        std::vector<std::vector<mpz_class>> par_choix;
        // Without tables par_choix stays empty, which is sound only because such a list has no
        // teachers for the loop below to visit.
        if (e.denombrement)
            par_choix = std::visit(
                [&](const auto& d) {
                    // A counting type that offers its own solutions_par_choix is asked directly;
                    // the others go through the layered walk above.
                    if constexpr (requires { d.solutions_par_choix(controle); })
                        return d.solutions_par_choix(controle);
                    else
                        return solutions_par_choix(d, controle);
                },
                *e.denombrement);
        for (std::size_t t = 0; t < e.enseignants.size(); ++t) {
            MargesEnseignant m;
            m.nom = e.enseignants[t];
            m.par_niveau.resize(e.niveaux.size());
            std::vector<std::pair<double, mpz_class>> heures;
            for (std::size_t j = 0; j < e.affectations[t].size(); ++j) {
                controle.point();
                const mpz_class& n = par_choix[t][j];
                // Allocations that occur in no solution must leave no trace, or par_niveau would
                // extend past the largest count really given. The rest keep their ascending order
                // in par_affectation.
                if (n == 0) continue;
                const Comptes& a = e.affectations[t][j];
                m.par_affectation.emplace_back(a, n);
                double total = 0.0;
                std::size_t utilises = 0;
                for (std::size_t l = 0; l < a.size(); ++l) {
                    // For the allocation {2,0} with n = 5, par_niveau[0][2] and par_niveau[1][0]
                    // gain 5, and so does par_nb_niveaux[1], as one level is used.
                    ajouter_a(m.par_niveau[l], static_cast<std::size_t>(a[l]), n);
                    total += e.heures[l] * static_cast<double>(a[l]);
                    utilises += a[l] > 0;
                }
                ajouter_a(m.par_nb_niveaux, utilises, n);
                heures.emplace_back(total, n);
            }
            // Different allocations can give the same hours; sorting puts them side by side, so
            // the loop below need only look at the last total kept.
            std::sort(heures.begin(), heures.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [h, n] : heures) {
                // Sums of doubles may differ slightly for the same hours, hence heures_egales and
                // not ==. The comparison is with the first total of the group, which a merge does
                // not change.
                if (!m.par_heures.empty() && heures_egales(m.par_heures.back().first, h))
                    m.par_heures.back().second += n;
                else
                    m.par_heures.emplace_back(h, std::move(n));
            }
            s.enseignants.push_back(std::move(m));
        }
        controle.avancer(1.0);
        return s;
    } catch (const std::bad_alloc&) {
        // An allocation that fails outside the budget's own accounting is reported as the same
        // exception type as a memory stop of the search.
        throw MemoireInsuffisante(controle.message_memoire_epuisee());
    }
}

std::optional<std::int64_t> MargesEnseignant::valeur_forcee(std::size_t l) const {
    const auto e = etendue(l);
    // No value covers both a level outside the table and a list without solutions.
    if (!e || e->first != e->second) return std::nullopt;
    return e->first;
}

std::optional<std::pair<std::int64_t, std::int64_t>> MargesEnseignant::etendue(std::size_t l) const {
    if (l >= par_niveau.size()) return std::nullopt;
    const std::vector<mpz_class>& v = par_niveau[l];
    std::optional<std::pair<std::int64_t, std::int64_t>> e;
    // Counts in ascending order: the first non-zero entry sets both ends, later ones move only the
    // upper. {0,5,0,7} gives 1 and 3.
    for (std::size_t k = 0; k < v.size(); ++k)
        if (v[k] != 0) {
            const auto kk = static_cast<std::int64_t>(k);
            e = e ? std::pair{e->first, kk} : std::pair{kk, kk};
        }
    return e;
}

const MargesEnseignant* Synthese::enseignant(const std::string& nom) const {
    // The pointer returned leads into this Synthese and is valid only while its enseignants vector
    // lives unchanged; an unknown name gives null.
    for (const MargesEnseignant& m : enseignants)
        if (m.nom == nom) return &m;
    return nullptr;
}

}  // namespace orvanel
