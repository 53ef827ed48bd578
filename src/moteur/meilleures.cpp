// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/meilleures.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "moteur/bareme.h"
#include "moteur/contenu_liste.h"
#include "moteur/controle.h"
#include "moteur/entiers_gmp.h"

namespace orvanel {

namespace {

using denombrement::Hachage;

// The best scores of some completions, best first, each with its number.
using Scores = std::vector<std::pair<std::int64_t, mpz_class>>;

// Adds src shifted by decalage into dest, keeping the k best scores.
void fusionner(Scores& dest, const Scores& src, std::int64_t decalage, std::size_t k) {
    if (src.empty()) return;
    Scores r;
    r.reserve(std::min(k, dest.size() + src.size()));
    std::size_t a = 0, b = 0;
    while (r.size() < k && (a < dest.size() || b < src.size())) {
        const bool de_b = a == dest.size() || (b < src.size() && src[b].first + decalage > dest[a].first);
        if (de_b) {
            r.emplace_back(src[b].first + decalage, src[b].second);
            ++b;
        } else if (b < src.size() && src[b].first + decalage == dest[a].first) {
            r.emplace_back(dest[a].first, dest[a].second + src[b].second);
            ++a, ++b;
        } else {
            r.push_back(std::move(dest[a]));
            ++a;
        }
    }
    dest = std::move(r);
}

const mpz_class& nombre_de(const Scores& s, std::int64_t score) {
    static const mpz_class zero = 0;
    for (const auto& [v, n] : s)
        if (v == score) return n;
    return zero;
}

// The completions of a state: without a teacher at the threshold (or all,
// without the switch), and with one.
struct Completions {
    Scores sans, avec;
};

// What every class of one pass needs, for any way of counting.
class Passe {
public:
    virtual ~Passe() = default;
    // The root's classes: with a teacher at the threshold, or all without the switch.
    virtual const Scores& classes() const = 0;
    virtual std::vector<std::size_t> chemin(std::int64_t score, mpz_class k) const = 0;
};

template <class D>
auto cle_de(const typename D::Position& p) {
    if constexpr (requires { p.indice; })
        return p.indice;
    else
        return p.reste;
}

template <class D>
class PasseDe final : public Passe {
public:
    // seuil: with the switch, the smallest wish score the pass admits.
    PasseDe(const D& d, const std::vector<std::vector<NoteEnseignant>>& notes, std::optional<std::int64_t> seuil,
            std::size_t k, ControleRecherche& controle)
        : d_(d), notes_(notes), seuil_(seuil), k_(k), controle_(controle), tables_(d.nb_enseignants()) {
        fin_.sans.emplace_back(0, 1);
        racine_ = &calculer(0, d.racine());
    }

    const Scores& classes() const override { return seuil_ ? racine_->avec : racine_->sans; }

    std::vector<std::size_t> chemin(std::int64_t score, mpz_class k) const override {
        std::vector<std::size_t> chemin;
        typename D::Position etat = d_.racine(), enfant;
        bool atteint = false;
        for (std::size_t t = 0; t < d_.nb_enseignants(); ++t) {
            bool pris = false;
            for (std::size_t j = 0; !pris && d_.enfant_suivant(t, etat, j, enfant); ++j) {
                if (!admise(t, j)) continue;
                const Completions& c = trouver(t + 1, enfant);
                const std::int64_t reste = score - notes_[t][j].total;
                const bool a = atteint || au_seuil(t, j);
                mpz_class n = seuil_ ? nombre_de(c.avec, reste) : nombre_de(c.sans, reste);
                if (seuil_ && a) n += nombre_de(c.sans, reste);
                if (k < n) {
                    chemin.push_back(j);
                    etat = enfant;
                    score = reste;
                    atteint = a;
                    pris = true;
                } else
                    k -= n;
            }
            if (!pris) throw std::logic_error("rang hors de la classe");
        }
        return chemin;
    }

private:
    using Cle = decltype(cle_de<D>(std::declval<typename D::Position>()));

    bool admise(std::size_t t, std::size_t j) const { return !seuil_ || notes_[t][j].voeux >= *seuil_; }
    bool au_seuil(std::size_t t, std::size_t j) const { return seuil_ && notes_[t][j].voeux == *seuil_; }

    const Completions& trouver(std::size_t t, const typename D::Position& e) const {
        if (t == d_.nb_enseignants()) return fin_;
        return stock_[tables_[t].at(cle_de<D>(e))];
    }

    const Completions& calculer(std::size_t t, const typename D::Position& e) {
        if (t == d_.nb_enseignants()) return fin_;
        const Cle cle = cle_de<D>(e);
        if (auto it = tables_[t].find(cle); it != tables_[t].end()) return stock_[it->second];
        Completions r;
        typename D::Position enfant;
        for (std::size_t j = 0; d_.enfant_suivant(t, e, j, enfant); ++j) {
            controle_.point();
            if (!admise(t, j)) continue;
            const Completions& c = calculer(t + 1, enfant);
            const std::int64_t s = notes_[t][j].total;
            if (au_seuil(t, j)) {
                fusionner(r.avec, c.sans, s, k_);
                fusionner(r.avec, c.avec, s, k_);
            } else {
                fusionner(r.sans, c.sans, s, k_);
                fusionner(r.avec, c.avec, s, k_);
            }
        }
        const std::size_t octets = sizeof(Completions) + sizeof(Cle) + 48 +
                                   (r.sans.size() + r.avec.size()) * (sizeof(Scores::value_type) + 16);
        controle_.reserver(octets, "les meilleures répartitions");
        octets_ += octets;
        tables_[t].emplace(cle, stock_.size());
        stock_.push_back(std::move(r));
        return stock_.back();
    }

public:
    std::size_t octets_ = 0;

private:
    const D& d_;
    const std::vector<std::vector<NoteEnseignant>>& notes_;
    std::optional<std::int64_t> seuil_;
    std::size_t k_;
    ControleRecherche& controle_;
    std::vector<std::unordered_map<Cle, std::size_t, Hachage>> tables_;
    std::deque<Completions> stock_;  // references stay valid as it grows
    Completions fin_;
    const Completions* racine_ = nullptr;
};

}  // namespace

struct MeilleuresSolutions::Etat {
    std::shared_ptr<const ListeSolutions::Contenu> contenu;
    bool equite = false;
    std::vector<std::vector<NoteEnseignant>> notes;  // [t][j]
    std::vector<std::unique_ptr<Passe>> passes;
    std::vector<ClasseScore> classes;
    std::vector<std::size_t> passe_de_classe;
    std::vector<mpz_class> debuts;  // rank of each class's first solution
    mpz_class total, taille;
    std::size_t octets = 0;
};

MeilleuresSolutions::MeilleuresSolutions() : etat_(std::make_shared<const Etat>()) {}
MeilleuresSolutions::MeilleuresSolutions(std::shared_ptr<const Etat> etat) : etat_(std::move(etat)) {}

bool MeilleuresSolutions::moins_bien_servi_d_abord() const { return etat_->equite; }
const std::vector<ClasseScore>& MeilleuresSolutions::classes() const { return etat_->classes; }
const mpz_class& MeilleuresSolutions::total() const { return etat_->total; }
const mpz_class& MeilleuresSolutions::taille() const { return etat_->taille; }
std::size_t MeilleuresSolutions::octets() const { return etat_->octets; }

namespace {
std::size_t classe_du_rang(const MeilleuresSolutions::Etat& e, const mpz_class& k) {
    if (k < 0 || k >= e.taille)
        throw std::out_of_range("Solution n°" + k.get_str() + " hors des " + e.taille.get_str() +
                                " meilleures solutions");
    const auto it = std::upper_bound(e.debuts.begin(), e.debuts.end(), k);
    return static_cast<std::size_t>(it - e.debuts.begin()) - 1;
}
}  // namespace

const ClasseScore& MeilleuresSolutions::classe_de(const mpz_class& k) const {
    return etat_->classes[classe_du_rang(*etat_, k)];
}

Solution MeilleuresSolutions::solution(const mpz_class& k) const {
    const Etat& e = *etat_;
    const std::size_t c = classe_du_rang(e, k);
    if (e.passes.empty()) return e.contenu->construire({});
    return e.contenu->construire(e.passes[e.passe_de_classe[c]]->chemin(e.classes[c].score, k - e.debuts[c]));
}

std::vector<Solution> MeilleuresSolutions::premieres(std::uint64_t n) const {
    std::vector<Solution> r;
    for (mpz_class k = 0; k < etat_->taille && k < mpz_depuis_u64(n); ++k) r.push_back(solution(k));
    return r;
}

MeilleuresSolutions classer_solutions(const ListeSolutions& liste, const Criteres& criteres, std::size_t nb_classes,
                                      std::uint64_t au_moins, SuiviRecherche* suivi) {
    std::shared_ptr<const ListeSolutions::Contenu> contenu = contenu_exact(liste);
    if (!contenu)
        throw std::runtime_error(
            "Le classement demande les tables du dénombrement exact, qui n'a pas pu aboutir : il n'est pas "
            "disponible pour ces solutions.");
    ControleRecherche controle(suivi);
    const ControleRecherche::Actif actif(controle);
    try {
        nb_classes = std::max<std::size_t>(nb_classes, 1);
        for (;;) {
            auto etat = std::make_shared<MeilleuresSolutions::Etat>();
            etat->contenu = contenu;
            etat->equite = criteres.moins_bien_servi_d_abord;
            etat->total = contenu->total;
            const Bareme bareme(criteres, contenu->niveaux, contenu->heures);
            std::int64_t seuil_haut = std::numeric_limits<std::int64_t>::max();
            std::int64_t seuil_bas = seuil_haut;
            for (std::size_t t = 0; t < contenu->enseignants.size(); ++t) {
                const std::string& nom = contenu->enseignants[t];
                const double hp = hp_de(nom);
                std::vector<NoteEnseignant>& siennes = etat->notes.emplace_back();
                std::int64_t haut = std::numeric_limits<std::int64_t>::min(),
                             bas = std::numeric_limits<std::int64_t>::max();
                for (const Comptes& a : contenu->affectations[t]) {
                    siennes.push_back(bareme.noter(nom, hp, a));
                    haut = std::max(haut, siennes.back().voeux);
                    bas = std::min(bas, siennes.back().voeux);
                }
                seuil_haut = std::min(seuil_haut, haut);
                seuil_bas = std::min(seuil_bas, bas);
            }
            const auto ajouter = [&](std::int64_t score, std::int64_t moins, const mpz_class& n, std::size_t passe) {
                etat->debuts.push_back(etat->taille);
                etat->classes.push_back({score, moins, n});
                etat->passe_de_classe.push_back(passe);
                etat->taille += n;
            };
            if (contenu->total == 0) {
            } else if (!contenu->denombrement) {
                ajouter(0, 0, contenu->total, 0);  // no teacher: the one empty solution
            } else {
                std::visit(
                    [&](const auto& d) {
                        using D = std::decay_t<decltype(d)>;
                        if (!etat->equite) {
                            auto p = std::make_unique<PasseDe<D>>(d, etat->notes, std::nullopt, nb_classes, controle);
                            etat->octets += p->octets_;
                            for (const auto& [s, n] : p->classes()) ajouter(s, 0, n, 0);
                            etat->passes.push_back(std::move(p));
                            return;
                        }
                        for (std::int64_t m = seuil_haut; m >= seuil_bas && etat->classes.size() < nb_classes; --m) {
                            auto p = std::make_unique<PasseDe<D>>(d, etat->notes, m, nb_classes - etat->classes.size(),
                                                                  controle);
                            etat->octets += p->octets_;
                            if (p->classes().empty()) continue;
                            for (const auto& [s, n] : p->classes()) ajouter(s, m, n, etat->passes.size());
                            etat->passes.push_back(std::move(p));
                        }
                    },
                    *contenu->denombrement);
            }
            // Enough classes, or every score: the ranking is complete.
            if (etat->classes.size() < nb_classes || etat->taille >= mpz_depuis_u64(au_moins) ||
                etat->taille == etat->total)
                return MeilleuresSolutions(std::move(etat));
            nb_classes *= 2;
        }
    } catch (const std::bad_alloc&) {
        throw MemoireInsuffisante(controle.message_memoire_epuisee());
    }
}

}  // namespace orvanel
