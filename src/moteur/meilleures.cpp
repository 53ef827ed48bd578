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

// Counts of completions in 128 bits while they fit, which is far faster
// than GMP; a pass that would overflow them starts again with GMP.
__extension__ typedef unsigned __int128 Nombre128;
struct Depassement {};

inline void ajouter(Nombre128& a, const Nombre128& b) {
    if (__builtin_add_overflow(a, b, &a)) throw Depassement{};
}
inline void ajouter(mpz_class& a, const mpz_class& b) { a += b; }

inline mpz_class en_mpz(const Nombre128& n) {
    mpz_class r = mpz_depuis_u64(static_cast<std::uint64_t>(n >> 64));
    r <<= 64;
    return r + mpz_depuis_u64(static_cast<std::uint64_t>(n));
}
inline mpz_class en_mpz(const mpz_class& n) { return n; }

// A score of some completions and their number.
template <class N>
struct Entree {
    std::int64_t score;
    N nombre;
};

// The best scores of some completions, best first.
template <class N>
struct Vue {
    const Entree<N>* debut = nullptr;
    std::size_t taille = 0;
    std::int64_t score(std::size_t i) const { return debut[i].score; }
    const N& nombre(std::size_t i) const { return debut[i].nombre; }
};

// Adds src (a view as above) shifted by decalage into dest, keeping the k
// best scores; tampon is scratch space.
// The scores below plancher are left out.
template <class N, class V>
void fusionner_en_general(std::vector<Entree<N>>& dest, V src, std::int64_t decalage, std::size_t k,
                          std::vector<Entree<N>>& tampon, std::int64_t plancher);

// Inline for the quickest cases, which most children are: none, or a best
// score below all the kept ones or below plancher.
template <class N, class V>
[[gnu::always_inline]] inline void fusionner(std::vector<Entree<N>>& dest, const V& src, std::int64_t decalage,
                                             std::size_t k, std::vector<Entree<N>>& tampon,
                                             std::int64_t plancher = std::numeric_limits<std::int64_t>::min()) {
    if (src.taille == 0) return;
    const std::int64_t meilleur = src.score(0) + decalage;
    if (meilleur < plancher || (dest.size() == k && meilleur < dest.back().score)) return;
    fusionner_en_general(dest, src, decalage, k, tampon, plancher);
}

template <class N, class V>
[[gnu::noinline]] void fusionner_en_general(std::vector<Entree<N>>& dest, V src, std::int64_t decalage, std::size_t k,
                                            std::vector<Entree<N>>& tampon, std::int64_t plancher) {
    while (src.score(src.taille - 1) + decalage < plancher) --src.taille;
    // A first child.
    if (dest.empty()) {
        for (std::size_t b = 0; b < src.taille && b < k; ++b) dest.push_back({src.score(b) + decalage, src.nombre(b)});
        return;
    }
    // One score, as the last teachers' states mostly have: in place.
    if (src.taille == 1) {
        const std::int64_t score = src.score(0) + decalage;
        std::size_t a = 0;
        while (a < dest.size() && dest[a].score > score) ++a;
        if (a < dest.size() && dest[a].score == score)
            ajouter(dest[a].nombre, src.nombre(0));
        else if (a < k) {
            if (dest.size() == k) dest.pop_back();
            dest.insert(dest.begin() + static_cast<std::ptrdiff_t>(a), {score, src.nombre(0)});
        }
        return;
    }
    tampon.resize(std::min(k, dest.size() + src.taille));
    std::size_t a = 0, b = 0, m = 0;
    for (; m < tampon.size() && a < dest.size() && b < src.taille; ++m) {
        const std::int64_t score = src.score(b) + decalage;
        if (score > dest[a].score)
            tampon[m] = {score, src.nombre(b++)};
        else if (score < dest[a].score)
            tampon[m] = dest[a++];
        else {
            tampon[m] = dest[a++];
            ajouter(tampon[m].nombre, src.nombre(b++));
        }
    }
    for (; m < tampon.size() && a < dest.size(); ++m) tampon[m] = dest[a++];
    for (; m < tampon.size() && b < src.taille; ++m, ++b) tampon[m] = {src.score(b) + decalage, src.nombre(b)};
    tampon.resize(m);
    dest.swap(tampon);
}

template <class V>
auto nombre_de(const V& v, std::int64_t score) -> std::decay_t<decltype(v.nombre(0))> {
    for (std::size_t i = 0; i < v.taille; ++i)
        if (v.score(i) == score) return v.nombre(i);
    return 0;
}

inline constexpr const char* QUOI_CLASSEMENT = "les meilleures répartitions";

// What every class of one pass needs, for any way of counting.
class Passe {
public:
    virtual ~Passe() = default;
    // The root's classes: with a teacher at the threshold, or all without the switch.
    virtual std::vector<std::pair<std::int64_t, mpz_class>> classes() const = 0;
    virtual std::vector<std::size_t> chemin(std::int64_t score, mpz_class k) const = 0;
    virtual std::size_t octets() const = 0;
};

template <class D>
auto cle_de(const typename D::Position& p) {
    if constexpr (requires { p.indice; })
        return p.indice;
    else
        return p.reste;
}

// The completions of a state, in the pass's pool: first those without a
// teacher at the threshold (all of them without the switch), then those
// with one.
struct Resume {
    std::uint64_t debut = 0;
    std::uint32_t sans = 0, avec = 0;
};

template <class D, class N>
class PasseDe final : public Passe {
public:
    // seuil: with the switch, the smallest wish score the pass admits.
    PasseDe(const D& d, const std::vector<std::vector<NoteEnseignant>>& notes, std::optional<std::int64_t> seuil,
            std::size_t k, ControleRecherche& controle)
        : d_(d),
          notes_(notes),
          seuil_(seuil),
          k_(k),
          controle_(controle),
          tables_(d.nb_enseignants()),
          sans_(d.nb_enseignants()),
          avec_(d.nb_enseignants()),
          tampons_(d.nb_enseignants()) {
        pool_.push_back({0, N(1)});
        fin_ = {0, 1, 0};
        try {
            racine_ = calculer(0, d.racine());
        } catch (const Depassement&) {
            controle_.liberer(octets_);
            throw;
        }
    }

    std::vector<std::pair<std::int64_t, mpz_class>> classes() const override {
        std::vector<std::pair<std::int64_t, mpz_class>> r;
        const Vue<N> v = seuil_ ? avec(racine_) : sans(racine_);
        for (std::size_t i = 0; i < v.taille; ++i) r.emplace_back(v.debut[i].score, en_mpz(v.debut[i].nombre));
        return r;
    }

    std::vector<std::size_t> chemin(std::int64_t score, mpz_class k) const override {
        std::vector<std::size_t> chemin;
        typename D::Position etat = d_.racine(), enfant;
        bool atteint = false;
        for (std::size_t t = 0; t < d_.nb_enseignants(); ++t) {
            bool pris = false;
            for (std::size_t j = 0; !pris && d_.enfant_suivant(t, etat, j, enfant); ++j) {
                if (!admise(t, j)) continue;
                const Resume c = trouver(t + 1, enfant);
                const std::int64_t reste = score - notes_[t][j].total;
                const bool a = atteint || au_seuil(t, j);
                mpz_class n = en_mpz(seuil_ ? nombre_de(avec(c), reste) : nombre_de(sans(c), reste));
                if (seuil_ && a) n += en_mpz(nombre_de(sans(c), reste));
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

    std::size_t octets() const override { return octets_; }

private:
    using Cle = decltype(cle_de<D>(std::declval<typename D::Position>()));

    bool admise(std::size_t t, std::size_t j) const { return !seuil_ || notes_[t][j].voeux >= *seuil_; }
    bool au_seuil(std::size_t t, std::size_t j) const { return seuil_ && notes_[t][j].voeux == *seuil_; }
    Vue<N> sans(const Resume& r) const { return {pool_.data() + r.debut, r.sans}; }
    Vue<N> avec(const Resume& r) const { return {pool_.data() + r.debut + r.sans, r.avec}; }

    Resume trouver(std::size_t t, const typename D::Position& e) const {
        if (t == d_.nb_enseignants()) return fin_;
        return tables_[t].at(cle_de<D>(e));
    }

    Resume calculer(std::size_t t, const typename D::Position& e) {
        if (t == d_.nb_enseignants()) return fin_;
        const Cle cle = cle_de<D>(e);
        if (auto it = tables_[t].find(cle); it != tables_[t].end()) return it->second;
        // Scratch lists of this depth: the children's own calls use deeper ones.
        std::vector<Entree<N>>& s = sans_[t];
        std::vector<Entree<N>>& a = avec_[t];
        s.clear();
        a.clear();
        typename D::Position enfant;
        for (std::size_t j = 0; d_.enfant_suivant(t, e, j, enfant); ++j) {
            controle_.point();
            if (!admise(t, j)) continue;
            const Resume c = calculer(t + 1, enfant);
            const std::int64_t note = notes_[t][j].total;
            if (au_seuil(t, j)) {
                fusionner(a, sans(c), note, k_, tampons_[t]);
                fusionner(a, avec(c), note, k_, tampons_[t]);
            } else {
                fusionner(s, sans(c), note, k_, tampons_[t]);
                fusionner(a, avec(c), note, k_, tampons_[t]);
            }
        }
        const Resume r{pool_.size(), static_cast<std::uint32_t>(s.size()), static_cast<std::uint32_t>(a.size())};
        const std::size_t octets = sizeof(Cle) + sizeof(Resume) + 16 + (s.size() + a.size()) * sizeof(Entree<N>);
        controle_.reserver(octets, QUOI_CLASSEMENT);
        octets_ += octets;
        pool_.insert(pool_.end(), s.begin(), s.end());
        pool_.insert(pool_.end(), a.begin(), a.end());
        tables_[t].emplace(cle, r);
        return r;
    }

    const D& d_;
    const std::vector<std::vector<NoteEnseignant>>& notes_;
    std::optional<std::int64_t> seuil_;
    std::size_t k_;
    ControleRecherche& controle_;
    std::vector<std::unordered_map<Cle, Resume, Hachage>> tables_;
    std::vector<Entree<N>> pool_;
    std::vector<std::vector<Entree<N>>> sans_, avec_, tampons_;
    Resume fin_, racine_;
    std::size_t octets_ = 0;
};

// The same over the layered count, inside its own pass going back: the
// classes of the states of a layer in flat arrays, each block of states
// merged from its children's in the layer after, so that nothing is hashed.
// A forward pass first bounds the score of the ways from the root to each
// state; going back, the scores of solutions met on the way set a bar
// under which no class of the pass can be, and a state keeps only the
// completions that its bound lets reach it. Most states then keep none:
// they are left out of the arrays, and a layer's few states left find
// their parents themselves rather than every parent trying its children.
template <class N>
class PasseCouches final : public Passe, private denombrement::DenombrementCouches::Remontee {
public:
    using D = denombrement::DenombrementCouches;

    PasseCouches(const D& d, const std::vector<std::vector<NoteEnseignant>>& notes, std::optional<std::int64_t> seuil,
                 std::size_t k, ControleRecherche& controle)
        : d_(d), notes_(notes), seuil_(seuil), k_(k), controle_(controle), couches_(d.nb_enseignants() + 1) {
        try {
            // The lowest and highest scores of completions from each layer.
            planchers_.assign(d.nb_enseignants() + 1, 0);
            plafonds_.assign(d.nb_enseignants() + 1, 0);
            for (std::size_t t = d.nb_enseignants(); t-- > 0;) {
                std::int64_t bas = std::numeric_limits<std::int64_t>::max(),
                             haut = std::numeric_limits<std::int64_t>::min();
                for (const NoteEnseignant& n : notes[t]) {
                    bas = std::min(bas, n.total);
                    haut = std::max(haut, n.total);
                }
                planchers_[t] = planchers_[t + 1] + bas;
                plafonds_[t] = plafonds_[t + 1] + haut;
            }
            Couche& fin = couches_.back();
            preparer(d.nb_enseignants(), 1);
            const std::vector<Entree<N>> une{{0, N(1)}};
            fin.debuts.push_back(0);
            for (std::size_t i = 0; i < d.nb_etats(d.nb_enseignants()); ++i) {
                fin.etats.push_back(static_cast<std::uint32_t>(i));
                if (seuil_) fin.sans.push_back(1);
                ranger(fin, une);
                fin.debuts.push_back(static_cast<std::uint32_t>(i + 1));
            }
            for (std::size_t t = 0; t < d.nb_enseignants(); ++t) couches_[t].debuts.push_back(0);
            // Without a way to the end, the pass has no class.
            if (borner_en_avant()) d.remonter(*this, controle);
            liberer_ecarts();
        } catch (...) {
            controle_.liberer(octets_ + octets_ecarts_);
            throw;
        }
    }

    std::vector<std::pair<std::int64_t, mpz_class>> classes() const override {
        std::vector<std::pair<std::int64_t, mpz_class>> r;
        if (couches_[0].etats.empty()) return r;
        const VueCouche v = seuil_ ? avec(0, 0) : sans(0, 0);
        for (std::size_t i = 0; i < v.taille; ++i) r.emplace_back(v.score(i), en_mpz(v.nombre(i)));
        return r;
    }

    std::vector<std::size_t> chemin(std::int64_t score, mpz_class k) const override {
        std::vector<std::size_t> chemin;
        D::Position etat = d_.racine(), enfant;
        bool atteint = false;
        for (std::size_t t = 0; t < d_.nb_enseignants(); ++t) {
            bool pris = false;
            for (std::size_t j = 0; !pris && d_.enfant_suivant(t, etat, j, enfant); ++j) {
                if (!admise(t, j)) continue;
                // A child without classes finishes no solution of the classes.
                const std::vector<std::uint32_t>& etats = couches_[t + 1].etats;
                const std::size_t rang = d_.rang(t + 1, enfant).value();
                const auto it = std::lower_bound(etats.begin(), etats.end(), rang);
                if (it == etats.end() || *it != rang) continue;
                const auto r = static_cast<std::size_t>(it - etats.begin());
                const std::int64_t reste = score - notes_[t][j].total;
                const bool a = atteint || au_seuil(t, j);
                mpz_class n = en_mpz(seuil_ ? nombre_de(avec(t + 1, r), reste) : nombre_de(sans(t + 1, r), reste));
                if (seuil_ && a) n += en_mpz(nombre_de(sans(t + 1, r), reste));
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

    std::size_t octets() const override { return octets_; }

private:
    // The states of a layer with classes are etats (ranks in the layer,
    // ascending); the classes of the i-th are entries [debuts[i],
    // debuts[i + 1]): sans[i] of them without a teacher at the threshold,
    // then the others; without the switch all of them, and no sans.
    // Scores and counts in separate arrays, as narrow as the layer allows:
    // a score as its distance above the lowest a completion from the layer
    // can get, in 32 bits when the spread fits; a count in the 32-bit words
    // that the layer's largest count of completions takes.
    struct Couche {
        std::vector<std::uint32_t> etats;
        std::vector<std::uint32_t> debuts;
        std::vector<std::uint32_t> sans;
        std::int64_t plancher = 0;
        bool scores_larges = false;
        std::vector<std::uint32_t> scores;
        std::vector<std::int64_t> scores_64;
        std::size_t mots = 1;
        std::vector<std::uint32_t> nombres;
        std::vector<mpz_class> grands;  // the counts with GMP
        std::size_t taille() const { return scores_larges ? scores_64.size() : scores.size(); }
    };
    struct VueCouche {
        const Couche* c;
        std::size_t debut, taille;
        std::int64_t score(std::size_t i) const {
            return c->scores_larges ? c->scores_64[debut + i] : c->plancher + c->scores[debut + i];
        }
        N nombre(std::size_t i) const {
            if constexpr (std::is_same_v<N, mpz_class>)
                return c->grands[debut + i];
            else {
                const std::uint32_t* m = &c->nombres[(debut + i) * c->mots];
                N n = m[0];
                for (std::size_t w = 1; w < c->mots; ++w) n |= N(m[w]) << (32 * w);
                return n;
            }
        }
    };

    // Lays out layer t for counts of up to bits bits.
    void preparer(std::size_t t, std::size_t bits) {
        Couche& c = couches_[t];
        c.plancher = planchers_[t];
        c.scores_larges = plafonds_[t] - planchers_[t] > std::int64_t{UINT32_MAX};
        c.mots = std::clamp<std::size_t>((bits + 31) / 32, 1, 4);
    }
    // Room for plus more elements, counted against the budget before it is
    // taken: the memory held is what the arrays hold, not what they use.
    // The second thread's part of a layer is counted when it joins the
    // first's, on the thread that owns the budget.
    template <class T>
    void agrandir(std::vector<T>& v, std::size_t plus, std::size_t octets_par_element, bool compter = true) {
        if (v.size() + plus <= v.capacity()) return;
        const std::size_t capacite = std::max(v.size() + plus, v.capacity() + v.capacity() / 4);
        if (compter) {
            const std::size_t octets = (capacite - v.capacity()) * octets_par_element;
            controle_.reserver(octets, QUOI_CLASSEMENT);
            octets_ += octets;
        }
        v.reserve(capacite);
    }
    // Room for entrees more entries in c.
    void agrandir_entrees(Couche& c, std::size_t entrees, bool compter) {
        // Past 2^32 entries a layer would take far more than any budget.
        if (c.taille() + entrees > UINT32_MAX) throw MemoireInsuffisante(controle_.message_memoire(QUOI_CLASSEMENT));
        if (c.scores_larges)
            agrandir(c.scores_64, entrees, sizeof(std::int64_t), compter);
        else
            agrandir(c.scores, entrees, sizeof(std::uint32_t), compter);
        if constexpr (std::is_same_v<N, mpz_class>)
            agrandir(c.grands, entrees, sizeof(mpz_class) + 16, compter);
        else
            agrandir(c.nombres, entrees * c.mots, sizeof(std::uint32_t), compter);
    }
    void ranger(Couche& c, const std::vector<Entree<N>>& entrees) {
        for (const Entree<N>& e : entrees) {
            if (c.scores_larges)
                c.scores_64.push_back(e.score);
            else
                c.scores.push_back(static_cast<std::uint32_t>(e.score - c.plancher));
            if constexpr (std::is_same_v<N, mpz_class>)
                c.grands.push_back(e.nombre);
            else
                for (std::size_t w = 0; w < c.mots; ++w)
                    c.nombres.push_back(static_cast<std::uint32_t>(e.nombre >> (32 * w)));
        }
    }

    bool admise(std::size_t t, std::size_t j) const { return !seuil_ || notes_[t][j].voeux >= *seuil_; }
    bool au_seuil(std::size_t t, std::size_t j) const { return seuil_ && notes_[t][j].voeux == *seuil_; }
    VueCouche sans(std::size_t t, std::size_t i) const {
        const Couche& c = couches_[t];
        return {&c, c.debuts[i], seuil_ ? c.sans[i] : c.debuts[i + 1] - c.debuts[i]};
    }
    VueCouche avec(std::size_t t, std::size_t i) const {
        const Couche& c = couches_[t];
        return {&c, c.debuts[i] + c.sans[i], c.debuts[i + 1] - c.debuts[i] - c.sans[i]};
    }

    // What each thread merges: the classes of its block of states, and
    // for the second its part of the layer.
    struct Fil {
        std::vector<std::vector<Entree<N>>> sans, avec;
        std::vector<Entree<N>> tampon;
        std::size_t premier = 0, fin = 0;
        Couche suite;
        // The lowest score kept for each list of the block, and the
        // solutions' scores this thread knows.
        std::vector<std::int64_t> coupes_sans, coupes_avec;
        std::vector<std::int64_t> meilleurs;
    };
    // The forward bound. A solution through state i of layer t scores at
    // most hauts_[t] - ecarts_[t][i] plus its completion's score:
    // hauts_[t] is the sum of the highest scores of the teachers before t,
    // and ecarts_[t][i] how far below it the best of them on a way from
    // the root to the state lies, found layer by layer going forward. With
    // the switch, the ways take only allocations at or above the threshold,
    // and ecarts_avec_ those of them where some teacher is at it. SATURE
    // stands for itself or more, which overstates the bound and keeps it
    // sound; below it the bound is the score of a way. AUCUN: no way.
    static constexpr std::uint32_t SATURE = D::SATURE, AUCUN = D::AUCUN;

    // Whether some solution of the pass reaches the end.
    bool borner_en_avant() {
        const std::size_t nb = d_.nb_enseignants();
        hauts_.assign(nb + 1, 0);
        std::vector<std::vector<std::uint32_t>> retraits(nb);
        std::vector<std::vector<std::uint8_t>> marquees(seuil_ ? nb : 0);
        for (std::size_t t = 0; t < nb; ++t) {
            std::int64_t haut = std::numeric_limits<std::int64_t>::min();
            for (const NoteEnseignant& n : notes_[t]) haut = std::max(haut, n.total);
            hauts_[t + 1] = hauts_[t] + haut;
            for (std::size_t j = 0; j < notes_[t].size(); ++j) {
                retraits[t].push_back(
                    admise(t, j) ? static_cast<std::uint32_t>(std::min<std::int64_t>(haut - notes_[t][j].total, SATURE))
                                 : AUCUN);
                if (seuil_) marquees[t].push_back(au_seuil(t, j));
            }
        }
        ecarts_.assign(nb + 1, {});
        if (seuil_) ecarts_avec_.assign(nb + 1, {});
        for (std::size_t t = 0; t <= nb; ++t) allouer_ecarts(t);
        ecarts_[0][0] = 0;
        d_.plus_courts_chemins(retraits, seuil_ ? &marquees : nullptr, ecarts_, seuil_ ? &ecarts_avec_ : nullptr,
                               controle_);
        // The best solutions through the end: a first bar for the classes.
        const std::vector<std::uint32_t>& fin = seuil_ ? ecarts_avec_[nb] : ecarts_[nb];
        bool atteinte = false;
        for (const std::uint32_t e : fin) {
            if (e < SATURE) retenir(fils_[0].meilleurs, hauts_[nb] - e);
            atteinte = atteinte || e != AUCUN;
        }
        liberer_ecarts(nb);
        return atteinte;
    }

    void allouer_ecarts(std::size_t t) {
        const std::size_t n = d_.nb_etats(t);
        const std::size_t octets = n * sizeof(std::uint32_t) * (seuil_ ? 2 : 1);
        controle_.reserver(octets, QUOI_CLASSEMENT);
        octets_ecarts_ += octets;
        ecarts_[t].assign(n, AUCUN);
        if (seuil_) ecarts_avec_[t].assign(n, AUCUN);
    }
    void liberer_ecarts(std::size_t t) {
        if (ecarts_[t].empty()) return;
        const std::size_t octets = ecarts_[t].size() * sizeof(std::uint32_t) * (seuil_ ? 2 : 1);
        controle_.liberer(octets);
        octets_ecarts_ -= octets;
        std::vector<std::uint32_t>().swap(ecarts_[t]);
        if (seuil_) std::vector<std::uint32_t>().swap(ecarts_avec_[t]);
    }
    void liberer_ecarts() {
        for (std::size_t t = 0; t < ecarts_.size(); ++t) liberer_ecarts(t);
    }

    // The scores of solutions found so far, the k_ best distinct, best
    // first: a class of the pass scores at least the last of them once
    // there are k_, so that a state's completion that cannot reach it with
    // the state's bound is left out. The solutions: a way to a state
    // at its bound, then one of its completions.
    void retenir(std::vector<std::int64_t>& m, std::int64_t score) const {
        if (m.size() == k_ && score <= m.back()) return;
        const auto it = std::lower_bound(m.begin(), m.end(), score, std::greater<>());
        if (it != m.end() && *it == score) return;
        if (m.size() == k_) m.pop_back();
        m.insert(it, score);
    }
    std::int64_t seuil_des_classes(const Fil& f) const {
        return f.meilleurs.size() == k_ ? f.meilleurs.back() : std::numeric_limits<std::int64_t>::min();
    }
    // The lowest completion score worth keeping for a state whose bound
    // lies ecart below hauts_[t].
    std::int64_t coupe(std::int64_t seuil, std::size_t t, std::uint32_t ecart) const {
        if (ecart == AUCUN) return std::numeric_limits<std::int64_t>::max();
        if (seuil == std::numeric_limits<std::int64_t>::min()) return seuil;
        return seuil - (hauts_[t] - ecart);
    }
    // The bounds of the completions without (all of them without the
    // switch) and with a teacher at the threshold.
    std::uint32_t ecart_sans(std::size_t t, std::size_t i) const { return seuil_ ? ecarts_avec_[t][i] : ecarts_[t][i]; }
    std::uint32_t ecart_avec(std::size_t t, std::size_t i) const { return ecarts_[t][i]; }
    void poser_coupes(Fil& f, std::size_t t) const {
        const std::int64_t seuil = seuil_des_classes(f);
        for (std::size_t i = f.premier; i < f.fin; ++i) {
            f.coupes_sans[i - f.premier] = coupe(seuil, t, ecart_sans(t, i));
            if (seuil_) f.coupes_avec[i - f.premier] = coupe(seuil, t, ecart_avec(t, i));
        }
    }
    void retenir_completions(Fil& f, std::size_t t, std::uint32_t ecart, const std::vector<Entree<N>>& entrees) const {
        if (ecart >= SATURE) return;
        for (const Entree<N>& e : entrees) {
            const std::int64_t score = hauts_[t] - ecart + e.score;
            if (f.meilleurs.size() == k_ && score <= f.meilleurs.back()) return;
            retenir(f.meilleurs, score);
        }
    }
    static void couper(std::vector<Entree<N>>& entrees, std::int64_t coupe) {
        while (!entrees.empty() && entrees.back().score < coupe) entrees.pop_back();
    }

    const std::vector<std::uint32_t>* enfants_retenus(std::size_t t) override { return &couches_[t + 1].etats; }

    void commencer(std::size_t t) override {
        fils_[1].meilleurs = fils_[0].meilleurs;
        if (couches_[t].debuts.size() == 1) preparer(t, d_.bits(t));
        const Couche& c = couches_[t];
        Couche& suite = fils_[1].suite;
        suite = Couche{};
        suite.debuts.push_back(0);
        suite.plancher = c.plancher;
        suite.scores_larges = c.scores_larges;
        suite.mots = c.mots;
    }

    void ouvrir(std::size_t fil, std::size_t t, std::size_t premier, std::size_t fin) override {
        Fil& f = fils_[fil];
        f.premier = premier;
        f.fin = fin;
        const std::size_t n = fin - premier;
        if (f.sans.size() < n) {
            f.sans.resize(n);
            f.avec.resize(n);
        }
        for (std::size_t i = 0; i < n; ++i) {
            f.sans[i].clear();
            f.avec[i].clear();
        }
        if (f.coupes_sans.size() < n) {
            f.coupes_sans.resize(n);
            f.coupes_avec.resize(n);
        }
        poser_coupes(f, t);
    }

    void recevoir(std::size_t fil, std::size_t t, const D::Lien* liens, std::size_t nb) override {
        Fil& f = fils_[fil];
        const std::vector<NoteEnseignant>& notes = notes_[t];
        if (!seuil_)
            for (std::size_t e = 0; e < nb; ++e) {
                const D::Lien& l = liens[e];
                fusionner(f.sans[l.etat - f.premier], sans(t + 1, l.enfant), notes[l.choix].total, k_, f.tampon,
                          f.coupes_sans[l.etat - f.premier]);
            }
        else
            for (std::size_t e = 0; e < nb; ++e) {
                const D::Lien& l = liens[e];
                if (!admise(t, l.choix)) continue;
                const std::size_t i = l.etat - f.premier;
                std::vector<Entree<N>>& s = f.sans[i];
                std::vector<Entree<N>>& a = f.avec[i];
                const std::int64_t note = notes[l.choix].total;
                if (au_seuil(t, l.choix))
                    fusionner(a, sans(t + 1, l.enfant), note, k_, f.tampon, f.coupes_avec[i]);
                else
                    fusionner(s, sans(t + 1, l.enfant), note, k_, f.tampon, f.coupes_sans[i]);
                fusionner(a, avec(t + 1, l.enfant), note, k_, f.tampon, f.coupes_avec[i]);
            }
    }

    void fermer(std::size_t fil, std::size_t t) override {
        Fil& f = fils_[fil];
        const std::size_t n = f.fin - f.premier;
        Couche& c = fil == 0 ? couches_[t] : f.suite;
        // The block's solutions may raise the bar: what falls under it now
        // is left out too.
        for (std::size_t i = 0; i < n; ++i) {
            retenir_completions(f, t, ecart_sans(t, f.premier + i), f.sans[i]);
            retenir_completions(f, t, ecart_avec(t, f.premier + i), f.avec[i]);
        }
        poser_coupes(f, t);
        std::size_t entrees = 0, etats = 0;
        for (std::size_t i = 0; i < n; ++i) {
            couper(f.sans[i], f.coupes_sans[i]);
            if (seuil_) couper(f.avec[i], f.coupes_avec[i]);
            entrees += f.sans[i].size() + f.avec[i].size();
            etats += !f.sans[i].empty() || !f.avec[i].empty();
        }
        agrandir_entrees(c, entrees, fil == 0);
        agrandir(c.etats, etats, sizeof(std::uint32_t), fil == 0);
        agrandir(c.debuts, etats, sizeof(std::uint32_t), fil == 0);
        if (seuil_) agrandir(c.sans, etats, sizeof(std::uint32_t), fil == 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (f.sans[i].empty() && f.avec[i].empty()) continue;
            c.etats.push_back(static_cast<std::uint32_t>(f.premier + i));
            if (seuil_) c.sans.push_back(static_cast<std::uint32_t>(f.sans[i].size()));
            ranger(c, f.sans[i]);
            ranger(c, f.avec[i]);
            c.debuts.push_back(static_cast<std::uint32_t>(c.taille()));
        }
    }

    // The second thread's part after the first's.
    void finir(std::size_t t) override {
        Couche& c = couches_[t];
        Couche& suite = fils_[1].suite;
        if (suite.debuts.size() > 1) {
            const std::uint32_t decalage = static_cast<std::uint32_t>(c.taille());
            agrandir_entrees(c, suite.taille(), true);
            agrandir(c.etats, suite.etats.size(), sizeof(std::uint32_t));
            agrandir(c.debuts, suite.etats.size(), sizeof(std::uint32_t));
            if (seuil_) agrandir(c.sans, suite.etats.size(), sizeof(std::uint32_t));
            c.etats.insert(c.etats.end(), suite.etats.begin(), suite.etats.end());
            for (std::size_t i = 1; i < suite.debuts.size(); ++i) c.debuts.push_back(decalage + suite.debuts[i]);
            c.sans.insert(c.sans.end(), suite.sans.begin(), suite.sans.end());
            c.scores.insert(c.scores.end(), suite.scores.begin(), suite.scores.end());
            c.scores_64.insert(c.scores_64.end(), suite.scores_64.begin(), suite.scores_64.end());
            c.nombres.insert(c.nombres.end(), suite.nombres.begin(), suite.nombres.end());
            c.grands.insert(c.grands.end(), suite.grands.begin(), suite.grands.end());
        }
        suite = Couche{};
        for (const std::int64_t score : fils_[1].meilleurs) retenir(fils_[0].meilleurs, score);
        liberer_ecarts(t);
    }

    const D& d_;
    const std::vector<std::vector<NoteEnseignant>>& notes_;
    std::optional<std::int64_t> seuil_;
    std::size_t k_;
    ControleRecherche& controle_;
    std::vector<Couche> couches_;
    Fil fils_[2];
    std::vector<std::int64_t> hauts_;
    std::vector<std::vector<std::uint32_t>> ecarts_, ecarts_avec_;
    std::size_t octets_ecarts_ = 0;
    std::vector<std::int64_t> planchers_, plafonds_;
    std::size_t octets_ = 0;
};

// A pass in 128 bits, or with GMP when its counts do not fit.
template <class D>
std::unique_ptr<Passe> passe(const D& d, const std::vector<std::vector<NoteEnseignant>>& notes,
                             std::optional<std::int64_t> seuil, std::size_t k, ControleRecherche& controle) {
    try {
        if constexpr (std::is_same_v<D, denombrement::DenombrementCouches>)
            return std::make_unique<PasseCouches<Nombre128>>(d, notes, seuil, k, controle);
        else
            return std::make_unique<PasseDe<D, Nombre128>>(d, notes, seuil, k, controle);
    } catch (const Depassement&) {
        if constexpr (std::is_same_v<D, denombrement::DenombrementCouches>)
            return std::make_unique<PasseCouches<mpz_class>>(d, notes, seuil, k, controle);
        else
            return std::make_unique<PasseDe<D, mpz_class>>(d, notes, seuil, k, controle);
    }
}

// The best smallest wish score of the solutions, when it is at most
// haut: haut less the least over the ways to the end of the largest
// shortfall below haut on each. haut when that overflows.
std::int64_t meilleur_moins_bien_servi(const denombrement::DenombrementCouches& d,
                                       const std::vector<std::vector<NoteEnseignant>>& notes, std::int64_t haut,
                                       ControleRecherche& controle) {
    using D = denombrement::DenombrementCouches;
    const std::size_t nb = d.nb_enseignants();
    std::vector<std::vector<std::uint32_t>> manques(nb), distances(nb + 1);
    for (std::size_t t = 0; t < nb; ++t)
        for (const NoteEnseignant& n : notes[t])
            manques[t].push_back(static_cast<std::uint32_t>(std::clamp<std::int64_t>(haut - n.voeux, 0, D::SATURE)));
    std::size_t octets = 0;
    for (std::size_t t = 0; t <= nb; ++t) octets += d.nb_etats(t) * sizeof(std::uint32_t);
    controle.reserver(octets, QUOI_CLASSEMENT);
    std::uint32_t manque = D::AUCUN;
    try {
        for (std::size_t t = 0; t <= nb; ++t) distances[t].assign(d.nb_etats(t), D::AUCUN);
        if (!distances[0].empty()) distances[0][0] = 0;
        d.plus_courts_chemins(manques, nullptr, distances, nullptr, controle, true);
        for (const std::uint32_t e : distances[nb]) manque = std::min(manque, e);
    } catch (...) {
        controle.liberer(octets);
        throw;
    }
    controle.liberer(octets);
    return manque >= D::SATURE ? haut : haut - manque;
}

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
                        if (!etat->equite) {
                            auto p = passe(d, etat->notes, std::nullopt, nb_classes, controle);
                            etat->octets += p->octets();
                            for (const auto& [s, n] : p->classes()) ajouter(s, 0, n, 0);
                            etat->passes.push_back(std::move(p));
                            return;
                        }
                        bool au_mieux = false;
                        for (std::int64_t m = seuil_haut; m >= seuil_bas && etat->classes.size() < nb_classes; --m) {
                            auto p = passe(d, etat->notes, m, nb_classes - etat->classes.size(), controle);
                            etat->octets += p->octets();
                            // No class above the best smallest wish score: on to it.
                            if constexpr (std::is_same_v<std::decay_t<decltype(d)>, denombrement::DenombrementCouches>)
                                if (p->classes().empty() && etat->classes.empty() && !au_mieux) {
                                    au_mieux = true;
                                    m = std::min(m, meilleur_moins_bien_servi(d, etat->notes, m, controle) + 1);
                                }
                            if (p->classes().empty()) continue;
                            for (const auto& [s, n] : p->classes()) ajouter(s, m, n, etat->passes.size());
                            etat->passes.push_back(std::move(p));
                        }
                    },
                    *contenu->denombrement);
            }
            // Enough classes, or every score: the ranking is complete. Its
            // memory is the most it held at once, passes and scratch alike.
            if (etat->classes.size() < nb_classes || etat->taille >= mpz_depuis_u64(au_moins) ||
                etat->taille == etat->total) {
                etat->octets = std::max(etat->octets, controle.pic());
                return MeilleuresSolutions(std::move(etat));
            }
            // This ranking gives way to one with more classes.
            controle.liberer(etat->octets);
            nb_classes *= 2;
        }
    } catch (const std::bad_alloc&) {
        throw MemoireInsuffisante(controle.message_memoire_epuisee());
    }
}

}  // namespace orvanel
