// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "moteur/denombrement_couches.h"

#include <bit>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

namespace orvanel::denombrement {

namespace {

// Words needed for values up to the product of the given factors.
inline std::size_t largeur_produit(const std::vector<std::size_t>& facteurs, std::size_t debut, std::size_t fin) {
    std::size_t bits = 1;
    for (std::size_t u = debut; u < fin; ++u) bits += static_cast<std::size_t>(std::bit_width(facteurs[u]));
    return (bits + 63) / 64;
}

// d (nd words) += s (ns words, ns <= nd); the bound guarantees no overflow.
inline void ajouter_mots(Mot* d, std::size_t nd, const Mot* s, std::size_t ns) {
    if (nd == 1) {
        d[0] += s[0];
        return;
    }
    unsigned char retenue = 0;
    std::size_t i = 0;
    for (; i < ns; ++i) {
        const MotDouble x = static_cast<MotDouble>(d[i]) + s[i] + retenue;
        d[i] = static_cast<Mot>(x);
        retenue = static_cast<unsigned char>(x >> 64);
    }
    for (; retenue && i < nd; ++i) retenue = ++d[i] == 0;
}

// The same when si, else nothing, without a branch on si.
inline void ajouter_mots_si(Mot* d, std::size_t nd, const Mot* s, std::size_t ns, bool si) {
    const Mot masque = Mot{0} - static_cast<Mot>(si);
    if (nd == 1) {
        d[0] += s[0] & masque;
        return;
    }
    unsigned char retenue = 0;
    std::size_t i = 0;
    for (; i < ns; ++i) {
        const MotDouble x = static_cast<MotDouble>(d[i]) + (s[i] & masque) + retenue;
        d[i] = static_cast<Mot>(x);
        retenue = static_cast<unsigned char>(x >> 64);
    }
    for (; retenue && i < nd; ++i) retenue = ++d[i] == 0;
}

// The same for a destination of L words.
template <std::size_t L>
inline void ajouter_mots_si(Mot* d, const Mot* s, std::size_t ns, bool si) {
    const Mot masque = Mot{0} - static_cast<Mot>(si);
    if constexpr (L == 1) {
        d[0] += s[0] & masque;
    } else {
        unsigned char retenue = 0;
        for (std::size_t i = 0; i < L; ++i) {
            const Mot x = i < ns ? s[i] & masque : 0;
            const MotDouble somme = static_cast<MotDouble>(d[i]) + x + retenue;
            d[i] = static_cast<Mot>(somme);
            retenue = static_cast<unsigned char>(somme >> 64);
        }
    }
}

inline bool mots_nuls(const Mot* m, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (m[i] != 0) return false;
    return true;
}

// The rank of a child in the next layer, without branches: through the
// plain array of ranks plus one (DIRECT), or the bitmap and the count of
// bits before each of its words. Whether it is there (and ok) in trouve;
// the rank is 0 when not.
template <bool DIRECT>
inline std::size_t rang_sans_branche(const std::vector<Mot>& bits, const std::vector<std::uint32_t>& rangs,
                                     const std::vector<std::uint32_t>& directs, std::uint64_t enfant, bool ok,
                                     bool& trouve) {
    if constexpr (DIRECT) {
        const std::uint32_t r1 = directs[enfant];
        trouve = ok & (r1 != 0);
        return (r1 - 1) & (0 - static_cast<std::size_t>(trouve));
    } else {
        const Mot mot = bits[enfant / 64];
        const Mot bit = Mot{1} << (enfant % 64);
        trouve = ok & ((mot & bit) != 0);
        return (rangs[enfant / 64] + compter_bits(mot & (bit - 1))) & (0 - static_cast<std::size_t>(trouve));
    }
}

}  // namespace

struct DenombrementCouches::Marques {
    std::vector<Mot> bits;
    std::vector<Mot> bits_second;  // the second thread's marks, when it marks
    std::vector<std::uint32_t> rangs;

    Marques(std::size_t taille, ControleRecherche& controle, const char* quoi, bool second = false)
        : octets_((taille + 63) / 64 * (sizeof(Mot) * (second ? 2 : 1) + sizeof(std::uint32_t))), controle_(controle) {
        controle.reserver(octets_, quoi);
        bits.assign((taille + 63) / 64, 0);
        if (second) bits_second.assign(bits.size(), 0);
        rangs.assign(bits.size(), 0);
    }
    ~Marques() { controle_.liberer(octets_); }
    Marques(const Marques&) = delete;
    Marques& operator=(const Marques&) = delete;

    void marquer(std::uint64_t i) { bits[i / 64] |= Mot{1} << (i % 64); }
    void marquer(std::size_t fil, std::uint64_t i) { (fil == 0 ? bits : bits_second)[i / 64] |= Mot{1} << (i % 64); }
    // The rank of i in the layer, or none.
    bool trouver(std::uint64_t i, std::size_t& rang) const {
        const Mot mot = bits[i / 64];
        const Mot bit = Mot{1} << (i % 64);
        if (!(mot & bit)) return false;
        rang = rangs[i / 64] + compter_bits(mot & (bit - 1));
        return true;
    }
    void charger(const std::vector<std::uint32_t>& cles) {
        if (cles.empty()) return;
        for (const std::uint32_t c : cles) marquer(c);
        std::uint32_t n = 0;
        for (std::size_t w = cles.front() / 64; w <= cles.back() / 64; ++w) {
            rangs[w] = n;
            n += compter_bits(bits[w]);
        }
    }
    void effacer(const std::vector<std::uint32_t>& cles) {
        for (const std::uint32_t c : cles) bits[c / 64] = 0;
    }

private:
    std::size_t octets_;
    ControleRecherche& controle_;
};
// The table of contents: the fields of the compact index, the bounds on
// hours, the allocations as compact indices, then, unless the root has no
// completion, the layers going forward and their counts going back.
DenombrementCouches::DenombrementCouches(const Gabarit& gabarit, const Comptes& effectifs,
                                         const std::vector<double>& heures,
                                         const std::vector<std::vector<Comptes>>& affectations,
                                         std::int64_t total_groupes, ControleRecherche& controle,
                                         std::optional<std::size_t> deux_fils, bool rangs_directs)
    : coupes_(gabarit, effectifs, affectations),
      choix_(coder_choix<Mot>(gabarit, affectations, controle)),
      deux_fils_(deux_fils),
      rangs_directs_(rangs_directs) {
    poser_champs(gabarit, effectifs, heures);
    borner_heures(heures, affectations);
    compacter_choix(controle);
    racine_ = {en_cle<Mot>(gabarit.coder(effectifs)), total_groupes, 0};
    racine_.indice = compacter(racine_.reste);
    couches_.resize(choix_.size() + 1);
    if (racine_exclue()) return;
    Marques marques(taille_, controle, "la table des couches du dénombrement", deux_fils_.has_value());
    marquer_couches(marques, controle);
    compter_couches(marques, rangs_directs, controle);
    __mpz_struct vue;
    if (!couches_[0].cles.empty()) total_ = mpz_class(vue_mpz(vue, couches_[0].comptes.data(), couches_[0].largeur));
}

// Each level with groups as one digit of the compact index. Levels without
// groups have no field: every base is at least 2.
void DenombrementCouches::poser_champs(const Gabarit& gabarit, const Comptes& effectifs,
                                       const std::vector<double>& heures) {
    std::uint64_t pas = 1;
    for (std::size_t f = 0; f < gabarit.niveau.size(); ++f) {
        const auto effectif = static_cast<std::uint64_t>(effectifs[gabarit.niveau[f]]);
        const auto largeur = static_cast<unsigned>(std::bit_width(effectif));
        const auto base = static_cast<std::uint32_t>(effectif + 1);
        champs_.push_back({gabarit.decalage[f], (Mot{1} << largeur) - 1, pas, base, ~Mot{0} / base + 1});
        pas *= base;
    }
    taille_ = pas;
    for (std::size_t f = 0; f < gabarit.niveau.size(); ++f) heures_champ_.push_back(heures[gabarit.niveau[f]]);
}

// The hours of each allocation, and those the teachers from t on take at
// least and at most.
void DenombrementCouches::borner_heures(const std::vector<double>& heures,
                                        const std::vector<std::vector<Comptes>>& affectations) {
    const std::size_t nb = choix_.size();
    heures_min_.assign(nb + 1, 0.0);
    heures_max_.assign(nb + 1, 0.0);
    heures_choix_.resize(nb);
    for (std::size_t t = nb; t-- > 0;) {
        double bas = INFINITY, haut = -INFINITY;
        for (const Comptes& a : affectations[t]) {
            double h = 0.0;
            for (std::size_t l = 0; l < a.size(); ++l)
                if (a[l] != 0) h += heures[l] * static_cast<double>(a[l]);
            heures_choix_[t].push_back(h);
            bas = std::min(bas, h);
            haut = std::max(haut, h);
        }
        heures_min_[t] = heures_min_[t + 1] + bas - MARGE_HEURES;
        heures_max_[t] = heures_max_[t + 1] + haut + MARGE_HEURES;
    }
}

// The compact index of each allocation, and the last teacher's sorted by it.
void DenombrementCouches::compacter_choix(ControleRecherche& controle) {
    const std::size_t nb = choix_.size();
    for (std::size_t t = 0; t < nb; ++t) {
        controle.reserver(choix_[t].size() * sizeof(Mot), "la liste des répartitions codées");
        compacts_.emplace_back();
        for (const Choix<Mot>& a : choix_[t]) compacts_.back().push_back(compacter(a.code));
        nb_choix_.push_back(choix_[t].size());
    }
    if (nb > 0) {
        controle.reserver(choix_[nb - 1].size() * sizeof(std::pair<Mot, std::size_t>),
                          "la liste des répartitions codées");
        for (std::size_t j = 0; j < choix_[nb - 1].size(); ++j) derniers_.emplace_back(compacts_[nb - 1][j], j);
        std::sort(derniers_.begin(), derniers_.end());
    }
}

bool DenombrementCouches::racine_exclue() const {
    if (coupes_.exclu(0, racine_.reste, racine_.somme)) return true;
    std::int64_t somme;
    double h;
    deployer(racine_.indice, somme, h);
    return h < heures_min_[0] || h > heures_max_[0];
}

void DenombrementCouches::progresser(ControleRecherche& controle, double fraction) {
    controle.avancer(PART_ENUMERATION + (1 - PART_ENUMERATION) * fraction);
}

// Going forward: the children of each layer marked in the bitmap, then read
// in order and kept when the next teachers can finish them.
void DenombrementCouches::marquer_couches(Marques& marques, ControleRecherche& controle) {
    const std::size_t nb = choix_.size();
    std::vector<Mot>& bitmap = marques.bits;
    std::vector<Mot>& bitmap_second = marques.bits_second;
    couches_[0].cles.push_back(racine_.indice);
    for (std::size_t t = 0; t < nb && !couches_[t].cles.empty(); ++t) {
        progresser(controle, PART_MARQUAGE * static_cast<double>(t) / static_cast<double>(nb));
        repartir(t, controle, [&](std::size_t fil, std::size_t, std::uint64_t enfant, Convient c) {
            (fil == 0 ? bitmap : bitmap_second)[enfant / 64] |= static_cast<Mot>(c.ok) << (enfant % 64);
        });
        // Children lie below their parents, by at most the largest allocation.
        const std::vector<std::uint32_t>& cles = couches_[t].cles;
        const std::uint64_t plus_grand = *std::max_element(compacts_[t].begin(), compacts_[t].end());
        const std::uint64_t debut = cles.front() > plus_grand ? cles.front() - plus_grand : 0, fin = cles.back();
        Couche& suivante = couches_[t + 1];
        std::size_t n = 0;
        for (std::size_t w = debut / 64; w <= fin / 64; ++w) {
            if (!bitmap_second.empty()) {
                bitmap[w] |= bitmap_second[w];
                bitmap_second[w] = 0;
            }
            n += compter_bits(bitmap[w]);
        }
        controle.reserver(n * sizeof(std::uint32_t), "la table des couches du dénombrement");
        suivante.cles.reserve(n);
        if (n == 0) break;
        for (std::size_t w = debut / 64; w <= fin / 64; ++w) {
            for (Mot m = bitmap[w]; m != 0; m &= m - 1) {
                const std::uint64_t i = w * 64 + static_cast<std::uint64_t>(std::countr_zero(m));
                std::int64_t somme;
                double heures;
                const Mot reste = deployer(i, somme, heures);
                if (heures < heures_min_[t + 1] || heures > heures_max_[t + 1] || coupes_.exclu(t + 1, reste, somme))
                    continue;
                suivante.cles.push_back(static_cast<std::uint32_t>(i));
            }
            bitmap[w] = 0;
        }
        if (suivante.cles.empty()) break;
        statistiques_.etats += suivante.cles.size();
        prevoir(t + 1, controle);
    }
}

// Going back from the last teacher: the counts of each layer from the next.
void DenombrementCouches::compter_couches(Marques& marques, bool rangs_directs, ControleRecherche& controle) {
    const std::size_t nb = choix_.size();
    // For an index space small enough, the rank of each state of the next
    // layer (plus one, 0 for none) in a plain array: one load per child
    // instead of the bitmap, its rank and a bit count.
    std::vector<std::uint32_t> directs;
    if (rangs_directs && taille_ <= MAX_RANGS_DIRECTS) {
        controle.reserver(taille_ * sizeof(std::uint32_t), "la table des couches du dénombrement");
        directs.assign(taille_, 0);
    }
    // The end of the list: only the state with every group handed out.
    Couche& fin = couches_[nb];
    if (!fin.cles.empty()) fin.comptes.assign(fin.cles.size(), 1);
    for (std::size_t t = nb; t-- > 0;) {
        progresser(controle,
                   PART_MARQUAGE + (1 - PART_MARQUAGE) * static_cast<double>(nb - 1 - t) / static_cast<double>(nb));
        Couche& couche = couches_[t];
        const Couche& suivante = couches_[t + 1];
        if (couche.cles.empty()) continue;
        // A count is the sum of at most nb_choix_[t] counts of the next
        // layer: its width follows from their largest.
        couche.largeur = (bits_max(suivante) + static_cast<std::size_t>(std::bit_width(nb_choix_[t])) + 63) / 64;
        controle.reserver(couche.cles.size() * couche.largeur * sizeof(Mot), "la table des couches du dénombrement");
        couche.comptes.assign(couche.cles.size() * couche.largeur, 0);
        if (suivante.cles.empty()) {
            compacter_couche(couche);
            continue;
        }
        if (!directs.empty()) {
            for (std::size_t i = 0; i < suivante.cles.size(); ++i)
                directs[suivante.cles[i]] = static_cast<std::uint32_t>(i + 1);
            compter_couche<true>(t, marques, directs, controle);
            for (const std::uint32_t c : suivante.cles) directs[c] = 0;
        } else {
            marques.charger(suivante.cles);
            compter_couche<false>(t, marques, directs, controle);
            marques.effacer(suivante.cles);
        }
        compacter_couche(couche);
    }
    if (!directs.empty()) controle.liberer(directs.size() * sizeof(std::uint32_t));
}

// The widths of the counts of this layer and the next fixed at compile time
// for the usual ones, so that the additions unroll.
template <bool DIRECT>
void DenombrementCouches::compter_couche(std::size_t t, const Marques& marques,
                                         const std::vector<std::uint32_t>& directs, ControleRecherche& controle) {
    const std::size_t l = couches_[t].largeur, ls = couches_[t + 1].largeur;
    if (l == 1 && ls == 1)
        sommer_enfants<1, 1, DIRECT>(t, marques, directs, controle);
    else if (l == 2 && ls == 1)
        sommer_enfants<2, 1, DIRECT>(t, marques, directs, controle);
    else if (l == 2 && ls == 2)
        sommer_enfants<2, 2, DIRECT>(t, marques, directs, controle);
    else if (l == 3 && ls == 2)
        sommer_enfants<3, 2, DIRECT>(t, marques, directs, controle);
    else if (l == 3 && ls == 3)
        sommer_enfants<3, 3, DIRECT>(t, marques, directs, controle);
    else
        sommer_enfants<0, 0, DIRECT>(t, marques, directs, controle);
}

// Each state's count, the sum of its children's found by rank in the next
// layer, without branches; L and LS are the widths, 0 when not fixed.
template <std::size_t L, std::size_t LS, bool DIRECT>
void DenombrementCouches::sommer_enfants(std::size_t t, const Marques& marques,
                                         const std::vector<std::uint32_t>& directs, ControleRecherche& controle) {
    Couche& couche = couches_[t];
    const Couche& suivante = couches_[t + 1];
    const std::size_t l = couche.largeur, ls = suivante.largeur;
    const std::vector<Mot>& bits = marques.bits;
    const std::vector<std::uint32_t>& rangs = marques.rangs;
    repartir(t, controle, [&](std::size_t, std::size_t i, std::uint64_t enfant, Convient c) {
        bool trouve;
        const std::size_t r = rang_sans_branche<DIRECT>(bits, rangs, directs, enfant, c.ok, trouve);
        if constexpr (L == 0)
            ajouter_mots_si(&couche.comptes[i * l], l, &suivante.comptes[r * ls], ls, trouve);
        else
            ajouter_mots_si<L>(&couche.comptes[i * L], &suivante.comptes[r * LS], LS, trouve);
    });
}

// After the forward pass has reached layer t: the work left guessed from
// the pairs tried so far. The layers left are taken to shrink steadily
// from the last one to the end, as the bounds of the teachers left make
// them do; while layers still grow this guesses low, which errs on the
// side of counting on. Every pair is tried again going back.
void DenombrementCouches::prevoir(std::size_t t, ControleRecherche& controle) const {
    const std::size_t nb = choix_.size();
    const double taille = static_cast<double>(couches_[t].cles.size());
    double avant = 0.0;
    for (std::size_t u = t; u < nb; ++u)
        avant += taille * static_cast<double>(nb - u) / static_cast<double>(nb - t) * static_cast<double>(nb_choix_[u]);
    const auto fait = static_cast<double>(statistiques_.transitions);
    controle.prevoir(fait, avant + COUT_RETOUR * (fait + avant));
}

// bloc(fil, debut, fin, controle, arret, transitions) over [0, n), split
// in two halves on two threads (fil 0 and 1) from the size at which the
// count takes two: controle only on this thread, arret set when the other
// fails. The pairs tried on both.
template <class F>
std::uint64_t DenombrementCouches::en_deux_fils(std::size_t n, ControleRecherche& controle, F&& bloc) const {
    std::uint64_t transitions = 0;
    if (!deux_fils(n)) {
        bloc(0, 0, n, &controle, nullptr, transitions);
        return transitions;
    }
    const std::size_t milieu = n / 2;
    std::atomic<bool> arret{false};
    std::uint64_t transitions_second = 0;
    std::exception_ptr erreur_second;
    std::thread second;
    try {
        second = std::thread([&] {
            try {
                bloc(1, milieu, n, nullptr, &arret, transitions_second);
            } catch (...) {
                erreur_second = std::current_exception();
                arret.store(true, std::memory_order_relaxed);
            }
        });
    } catch (const std::system_error&) {
        bloc(0, 0, n, &controle, nullptr, transitions);
        return transitions;
    }
    try {
        bloc(0, 0, milieu, &controle, &arret, transitions);
    } catch (...) {
        arret.store(true, std::memory_order_relaxed);
        second.join();
        throw;
    }
    second.join();
    if (erreur_second) std::rethrow_exception(erreur_second);
    return transitions + transitions_second;
}

// parcourir_enfants over all of layer t, on two threads when the layer is
// large enough: recevoir(fil, i, child) with fil 0 or 1 for the thread.
// Each half gives the same results as alone.
template <class F>
void DenombrementCouches::repartir(std::size_t t, ControleRecherche& controle, F&& recevoir) {
    statistiques_.transitions += en_deux_fils(
        couches_[t].cles.size(), controle,
        [&](std::size_t, std::size_t debut, std::size_t fin, ControleRecherche* suivi, const std::atomic<bool>* arret,
            std::uint64_t& transitions) { parcourir_enfants(t, debut, fin, suivi, arret, transitions, recevoir); });
}

// Hands every child of states [premier, fin) of layer t that the
// teachers from t + 1 can finish, block of states by block, allocation
// by allocation: recevoir(fil, i, child) or recevoir(fil, i, child, j), i
// the state's rank in the layer. On the main thread (controle given) it
// checks cancellation; on the second it stops when arret is set.
template <class F>
void DenombrementCouches::parcourir_enfants(std::size_t t, std::size_t premier, std::size_t fin,
                                            ControleRecherche* controle, const std::atomic<bool>* arret,
                                            std::uint64_t& transitions, F&& recevoir) const {
#if ORVANEL_COPIE_POPCNT
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    if (popcnt) {
        parcourir_enfants_popcnt(t, premier, fin, controle, arret, transitions, std::forward<F>(recevoir));
        return;
    }
#endif
    parcourir_enfants_en_ligne(t, premier, fin, controle, arret, transitions, std::forward<F>(recevoir));
}

#if ORVANEL_COPIE_POPCNT
template <class F>
void DenombrementCouches::parcourir_enfants_popcnt(std::size_t t, std::size_t premier, std::size_t fin,
                                                   ControleRecherche* controle, const std::atomic<bool>* arret,
                                                   std::uint64_t& transitions, F&& recevoir) const {
    parcourir_enfants_en_ligne(t, premier, fin, controle, arret, transitions, std::forward<F>(recevoir));
}
#endif

template <class F>
void DenombrementCouches::parcourir_enfants_en_ligne(std::size_t t, std::size_t premier, std::size_t fin,
                                                     ControleRecherche* controle, const std::atomic<bool>* arret,
                                                     std::uint64_t& transitions, F&& recevoir) const {
    const std::vector<std::uint32_t>& cles = couches_[t].cles;
    const std::size_t fil = controle ? 0 : 1;
    const std::vector<Choix<Mot>>& choix = choix_[t];
    const std::vector<Mot>& compacts = compacts_[t];
    Mot restes[BLOC];
    std::int64_t sommes[BLOC];
    double heures[BLOC];
    const double heures_min = heures_min_[t + 1], heures_max = heures_max_[t + 1];
    const Mot plancher = coupes_.plancher[t + 1];
    const std::int64_t somme_min = coupes_.somme_min[t + 1], somme_max = coupes_.somme_max[t + 1];
    for (std::size_t debut = premier; debut < fin; debut += BLOC) {
        if (arret && arret->load(std::memory_order_relaxed)) return;
        const std::size_t n = std::min(BLOC, fin - debut);
        // The most of each level and the fewest groups in all that a state
        // of the block has left: an allocation that takes more than that,
        // or leaves less than the next teachers need, fits none of them.
        std::vector<Mot> hauts(champs_.size(), 0);
        std::int64_t somme_bas = INT64_MAX, somme_haut = 0;
        double heures_bas = INFINITY, heures_haut = -INFINITY;
        for (std::size_t k = 0; k < n; ++k) {
            restes[k] = deployer(cles[debut + k], sommes[k], heures[k]);
            heures_bas = std::min(heures_bas, heures[k]);
            heures_haut = std::max(heures_haut, heures[k]);
            for (std::size_t f = 0; f < champs_.size(); ++f)
                hauts[f] = std::max(hauts[f], (restes[k] >> champs_[f].decalage) & champs_[f].masque);
            somme_bas = std::min(somme_bas, sommes[k]);
            somme_haut = std::max(somme_haut, sommes[k]);
        }
        Mot haut = 0;
        for (std::size_t f = 0; f < champs_.size(); ++f) haut |= hauts[f] << champs_[f].decalage;
        for (std::size_t j = 0; j < choix.size(); ++j) {
            const Mot code = choix[j].code, compact = compacts[j];
            const std::int64_t groupes = choix[j].groupes;
            const double h = heures_choix_[t][j];
            Mot reste;
            if (somme_haut - groupes < somme_min || somme_bas - groupes > somme_max || heures_haut - h < heures_min ||
                heures_bas - h > heures_max || !soustraire(haut, code, coupes_.gardes, reste) ||
                !soustraire(reste, plancher, coupes_.gardes, reste))
                continue;
            if (controle) controle->point(n);
            transitions += n;
            if constexpr (std::is_invocable_v<F, std::size_t, std::size_t, std::uint64_t, Convient>) {
                // Without branches: whether a child fits is a coin toss
                // the processor cannot guess. Only the groups are checked
                // here; the bounds of the next teachers are checked once
                // per child, where the children are gathered. A child
                // that does not fit is handed as index 0 with ok false.
                const Mot gardes = coupes_.gardes;
                for (std::size_t k = 0; k < n; ++k) {
                    const bool ok = (((restes[k] | gardes) - code) & gardes) == gardes;
                    const Mot enfant = (cles[debut + k] - compact) & (Mot{0} - static_cast<Mot>(ok));
                    recevoir(fil, debut + k, enfant, Convient{ok});
                }
            } else if constexpr (std::is_invocable_v<F, std::size_t, std::size_t, std::uint64_t, Convient,
                                                     std::size_t>) {
                // The same with the allocation.
                const Mot gardes = coupes_.gardes;
                for (std::size_t k = 0; k < n; ++k) {
                    const bool ok = (((restes[k] | gardes) - code) & gardes) == gardes;
                    const Mot enfant = (cles[debut + k] - compact) & (Mot{0} - static_cast<Mot>(ok));
                    recevoir(fil, debut + k, enfant, Convient{ok}, j);
                }
            } else {
                for (std::size_t k = 0; k < n; ++k) {
                    if (!soustraire(restes[k], code, coupes_.gardes, reste) || heures[k] - h < heures_min ||
                        heures[k] - h > heures_max || coupes_.exclu(t + 1, reste, sommes[k] - groupes))
                        continue;
                    recevoir(fil, debut + k, cles[debut + k] - compact, j);
                }
            }
        }
    }
}

// The bits of the largest count of a layer.
std::size_t DenombrementCouches::bits_max(const Couche& couche) {
    const std::size_t l = couche.largeur;
    std::size_t bits = 0;
    for (std::size_t i = 0; i < couche.cles.size(); ++i)
        for (std::size_t w = l; w-- > 0;)
            if (couche.comptes[i * l + w] != 0) {
                bits = std::max(bits, 64 * w + static_cast<std::size_t>(std::bit_width(couche.comptes[i * l + w])));
                break;
            }
    return bits;
}

// Drops the states without completions.
void DenombrementCouches::compacter_couche(Couche& couche) {
    const std::size_t l = couche.largeur;
    std::size_t n = 0;
    for (std::size_t i = 0; i < couche.cles.size(); ++i) {
        if (mots_nuls(&couche.comptes[i * l], l)) continue;
        couche.cles[n] = couche.cles[i];
        std::copy_n(&couche.comptes[i * l], l, &couche.comptes[n * l]);
        ++n;
    }
    couche.cles.resize(n);
    couche.comptes.resize(n * l);
    couche.cles.shrink_to_fit();
    couche.comptes.shrink_to_fit();
    couche.echantillon.clear();
    for (std::size_t i = 0; i < n; i += ECHANTILLON) couche.echantillon.push_back(couche.cles[i]);
    couche.echantillon.shrink_to_fit();
}

namespace {
// Octets counted against the budget for as long as it lives.
struct Reserve {
    ControleRecherche& controle;
    std::size_t octets;
    Reserve(ControleRecherche& c, std::size_t n, const char* quoi) : controle(c), octets(n) { c.reserver(n, quoi); }
    ~Reserve() { controle.liberer(octets); }
    Reserve(const Reserve&) = delete;
    Reserve& operator=(const Reserve&) = delete;
};
constexpr const char* QUOI_CLASSEMENT = "les meilleures répartitions";
}  // namespace

void DenombrementCouches::remonter(Remontee& recepteur, ControleRecherche& controle) const {
    if (total_ == 0) return;
    const char* quoi = QUOI_CLASSEMENT;
    // The ranks of the next layer through the bitmap, even where the count
    // takes a plain array: as fast here, where merging dominates, and far
    // smaller, for a ranking that makes one pass per threshold.
    Marques marques(taille_, controle, quoi);
    const Reserve reserve_liens(controle, 2 * LOT_LIENS * sizeof(Lien), quoi);
    std::vector<Lien> tampon(2 * LOT_LIENS);
    const std::vector<Mot>& bits = marques.bits;
    const std::vector<std::uint32_t>& rangs = marques.rangs;
    // The blocks of [debut, fin) of layer t on thread fil.
    const auto blocs = [&](std::size_t fil, std::size_t t, std::size_t debut, std::size_t fin, ControleRecherche* suivi,
                           const std::atomic<bool>* arret, std::uint64_t& transitions) {
        Lien* const liens = tampon.data() + fil * LOT_LIENS;
        for (std::size_t premier = debut; premier < fin; premier += BLOC) {
            if (arret && arret->load(std::memory_order_relaxed)) return;
            const std::size_t dernier = std::min(fin, premier + BLOC);
            // Without branches, as the count sums its children: each pair
            // is written, and kept when its child is found.
            std::size_t nb_liens = 0;
            recepteur.ouvrir(fil, t, premier, dernier);
            parcourir_enfants(t, premier, dernier, suivi, nullptr, transitions,
                              [&](std::size_t, std::size_t i, std::uint64_t enfant, Convient c, std::size_t j) {
                                  const Mot mot = bits[enfant / 64];
                                  const Mot bit = Mot{1} << (enfant % 64);
                                  liens[nb_liens] = {static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j),
                                                     rangs[enfant / 64] + compter_bits(mot & (bit - 1))};
                                  nb_liens += c.ok & ((mot & bit) != 0);
                                  if (nb_liens == LOT_LIENS) [[unlikely]] {
                                      recepteur.recevoir(fil, t, liens, nb_liens);
                                      nb_liens = 0;
                                  }
                              });
            recepteur.recevoir(fil, t, liens, nb_liens);
            recepteur.fermer(fil, t);
        }
    };
    std::vector<std::uint32_t> cles_retenues;
    for (std::size_t t = choix_.size(); t-- > 0;) {
        const Couche& couche = couches_[t];
        const Couche& suivante = couches_[t + 1];
        if (couche.cles.empty() || suivante.cles.empty()) continue;
        // The keys of the children wanted, whose ranks among them the bitmap gives.
        const std::vector<std::uint32_t>* retenus = recepteur.enfants_retenus(t);
        std::optional<Reserve> reserve_retenues;
        if (retenus) {
            reserve_retenues.emplace(controle, retenus->size() * sizeof(std::uint32_t), quoi);
            cles_retenues.resize(retenus->size());
            for (std::size_t i = 0; i < retenus->size(); ++i) cles_retenues[i] = suivante.cles[(*retenus)[i]];
        }
        const std::vector<std::uint32_t>& enfants = retenus ? cles_retenues : suivante.cles;
        recepteur.commencer(t);
        if (enfants.empty()) {
        } else if (retenus && enfants.size() * RAPPORT_PARENTS < couche.cles.size()) {
            liens_des_enfants(t, enfants, marques, recepteur, controle);
        } else {
            marques.charger(enfants);
            en_deux_fils(couche.cles.size(), controle,
                         [&](std::size_t fil, std::size_t debut, std::size_t fin, ControleRecherche* suivi,
                             const std::atomic<bool>* arret,
                             std::uint64_t& tr) { blocs(fil, t, debut, fin, suivi, arret, tr); });
            marques.effacer(enfants);
        }
        recepteur.finir(t);
        std::vector<std::uint32_t>().swap(cles_retenues);
    }
}

// The pairs of layer t whose children are the given states of layer t + 1
// (keys ascending), found from the children: the parent by allocation j
// of a child has the child's index plus j's, when j fits in the groups
// handed out before the child. Then by blocks of BLOC parents ascending,
// those that have some, on the calling thread.
void DenombrementCouches::liens_des_enfants(std::size_t t, const std::vector<std::uint32_t>& enfants, Marques& marques,
                                            Remontee& recepteur, ControleRecherche& controle) const {
    const Couche& couche = couches_[t];
    const std::vector<Choix<Mot>>& choix = choix_[t];
    const std::vector<Mot>& compacts = compacts_[t];
    marques.charger(couche.cles);
    const std::size_t nb_blocs = (couche.cles.size() + BLOC - 1) / BLOC;
    const Reserve reserve_blocs(controle, (nb_blocs + 1) * sizeof(std::size_t), QUOI_CLASSEMENT);
    std::vector<std::size_t> debuts(nb_blocs + 1, 0);
    const auto parcourir = [&](auto&& recevoir) {
        for (std::size_t e = 0; e < enfants.size(); ++e) {
            controle.point(choix.size());
            std::int64_t somme;
            double heures;
            Mot donnes;
            soustraire(racine_.reste, deployer(enfants[e], somme, heures), coupes_.gardes, donnes);
            for (std::size_t j = 0; j < choix.size(); ++j) {
                Mot reste;
                std::size_t rang;
                if (soustraire(donnes, choix[j].code, coupes_.gardes, reste) &&
                    marques.trouver(enfants[e] + compacts[j], rang))
                    recevoir(Lien{static_cast<std::uint32_t>(rang), static_cast<std::uint32_t>(j),
                                  static_cast<std::uint32_t>(e)});
            }
        }
    };
    parcourir([&](const Lien& l) { ++debuts[l.etat / BLOC + 1]; });
    for (std::size_t b = 0; b < nb_blocs; ++b) debuts[b + 1] += debuts[b];
    const Reserve reserve_liens(controle, debuts[nb_blocs] * sizeof(Lien), QUOI_CLASSEMENT);
    std::vector<Lien> liens(debuts[nb_blocs]);
    parcourir([&](const Lien& l) { liens[debuts[l.etat / BLOC]++] = l; });
    marques.effacer(couche.cles);
    // debuts[b] is now where block b ends.
    for (std::size_t b = 0, debut = 0; b < nb_blocs; debut = debuts[b++]) {
        if (debuts[b] == debut) continue;
        recepteur.ouvrir(0, t, b * BLOC, std::min(couche.cles.size(), (b + 1) * BLOC));
        for (std::size_t l = debut; l < debuts[b]; l += LOT_LIENS)
            recepteur.recevoir(0, t, &liens[l], std::min(LOT_LIENS, debuts[b] - l));
        recepteur.fermer(0, t);
    }
}

void DenombrementCouches::plus_courts_chemins(const std::vector<std::vector<std::uint32_t>>& couts,
                                              const std::vector<std::vector<std::uint8_t>>* marquees,
                                              std::vector<std::vector<std::uint32_t>>& distances,
                                              std::vector<std::vector<std::uint32_t>>* par_marquees,
                                              ControleRecherche& controle, bool plus_grand) const {
    if (total_ == 0) return;
    const bool direct = rangs_directs_ && taille_ <= MAX_RANGS_DIRECTS;
    Marques marques(direct ? 0 : taille_, controle, QUOI_CLASSEMENT);
    const Reserve reserve_directs(controle, direct ? taille_ * sizeof(std::uint32_t) : 0, QUOI_CLASSEMENT);
    std::vector<std::uint32_t> directs(direct ? taille_ : 0, 0);
    for (std::size_t t = 0; t + 1 < couches_.size(); ++t) {
        const Couche& couche = couches_[t];
        const Couche& suivante = couches_[t + 1];
        if (couche.cles.empty() || suivante.cles.empty()) continue;
        // The second thread's distances of the next layer, joined after.
        const std::size_t n = suivante.cles.size() * (par_marquees ? 2 : 1);
        const Reserve reserve_second(controle, deux_fils(couche.cles.size()) ? n * sizeof(std::uint32_t) : 0,
                                     QUOI_CLASSEMENT);
        std::vector<std::uint32_t> second(reserve_second.octets / sizeof(std::uint32_t), AUCUN);
        if (direct)
            for (std::size_t i = 0; i < suivante.cles.size(); ++i)
                directs[suivante.cles[i]] = static_cast<std::uint32_t>(i + 1);
        else
            marques.charger(suivante.cles);
        en_deux_fils(
            couche.cles.size(), controle,
            [&](std::size_t fil, std::size_t debut, std::size_t fin, ControleRecherche* suivi,
                const std::atomic<bool>* arret, std::uint64_t& transitions) {
                std::uint32_t* vers = fil == 0 ? distances[t + 1].data() : second.data();
                std::uint32_t* vers_marquees = !par_marquees ? nullptr
                                               : fil == 0    ? (*par_marquees)[t + 1].data()
                                                             : second.data() + suivante.cles.size();
                const Etape etape{couts[t].data(),
                                  marquees ? (*marquees)[t].data() : nullptr,
                                  distances[t].data(),
                                  par_marquees ? (*par_marquees)[t].data() : nullptr,
                                  vers,
                                  vers_marquees};
                const auto etendre = [&](auto direct_, auto marquees_, auto plus_grand_) {
                    etendre_chemins<decltype(direct_)::value, decltype(marquees_)::value, decltype(plus_grand_)::value>(
                        t, debut, fin, suivi, arret, transitions, etape, marques, directs);
                };
                using Oui = std::true_type;
                using Non = std::false_type;
                if (plus_grand)
                    direct ? etendre(Oui{}, Non{}, Oui{}) : etendre(Non{}, Non{}, Oui{});
                else if (par_marquees)
                    direct ? etendre(Oui{}, Oui{}, Non{}) : etendre(Non{}, Oui{}, Non{});
                else
                    direct ? etendre(Oui{}, Non{}, Non{}) : etendre(Non{}, Non{}, Non{});
            });
        if (!second.empty()) {
            std::uint32_t* vers = distances[t + 1].data();
            for (std::size_t i = 0; i < suivante.cles.size(); ++i) vers[i] = std::min(vers[i], second[i]);
            if (par_marquees) {
                std::uint32_t* vers_marquees = (*par_marquees)[t + 1].data();
                for (std::size_t i = 0; i < suivante.cles.size(); ++i)
                    vers_marquees[i] = std::min(vers_marquees[i], second[suivante.cles.size() + i]);
            }
        }
        if (direct)
            for (const std::uint32_t c : suivante.cles) directs[c] = 0;
        else
            marques.effacer(suivante.cles);
    }
}

// One layer's step of plus_courts_chemins over states [premier, fin),
// without branches on the children: a child not found adds AUCUN at rank 0.
template <bool DIRECT, bool MARQUEES, bool PLUS_GRAND>
void DenombrementCouches::etendre_chemins(std::size_t t, std::size_t premier, std::size_t fin,
                                          ControleRecherche* controle, const std::atomic<bool>* arret,
                                          std::uint64_t& transitions, const Etape& e, const Marques& marques,
                                          const std::vector<std::uint32_t>& directs) const {
    const std::vector<Mot>& bits = marques.bits;
    const std::vector<std::uint32_t>& rangs = marques.rangs;
    const auto plus = [](std::uint32_t d, std::uint32_t cout) {
        if constexpr (PLUS_GRAND) {
            return d == AUCUN ? AUCUN : std::max(d, cout);
        } else {
            const std::uint64_t s = std::uint64_t{d} + cout;
            return d == AUCUN ? AUCUN : static_cast<std::uint32_t>(std::min<std::uint64_t>(s, SATURE));
        }
    };
    parcourir_enfants(t, premier, fin, controle, arret, transitions,
                      [&](std::size_t, std::size_t i, std::uint64_t enfant, Convient c, std::size_t j) {
                          const std::uint32_t cout = e.couts[j];
                          if (cout == AUCUN) return;
                          bool trouve;
                          const std::size_t r = rang_sans_branche<DIRECT>(bits, rangs, directs, enfant, c.ok, trouve);
                          const std::uint32_t absent = 0 - static_cast<std::uint32_t>(!trouve);
                          e.vers[r] = std::min(e.vers[r], plus(e.de[i], cout) | absent);
                          if constexpr (MARQUEES) {
                              const std::uint32_t d = e.marquees[j] ? e.de[i] : e.de_marquees[i];
                              e.vers_marquees[r] = std::min(e.vers_marquees[r], plus(d, cout) | absent);
                          }
                      });
}

// Layer by layer going forward: the ways to reach each child, and for each
// allocation the ways to its states times its children's completions. A
// large layer is split in two halves as the count is, the second thread
// summing into its own arrays, added to the first's after the layer: sums
// of integers, the same in any order.
std::vector<std::vector<mpz_class>> DenombrementCouches::solutions_par_choix(ControleRecherche& controle) const {
    const std::size_t nb = choix_.size();
    std::vector<std::vector<mpz_class>> resultat(nb);
    for (std::size_t t = 0; t < nb; ++t) resultat[t].resize(choix_[t].size());
    if (total_ == 0) return resultat;
    const char* quoi = "la synthèse";
    Marques marques(taille_, controle, quoi);
    const std::size_t largeur_somme = largeur_produit(nb_choix_, 0, nb) + 2;
    std::vector<Mot> chemins{1}, suivants;
    std::size_t largeur_chemins = 1;
    for (std::size_t t = 0; t < nb; ++t) {
        controle.avancer(static_cast<double>(t) / static_cast<double>(nb));
        const Couche& couche = couches_[t];
        const Couche& suivante = couches_[t + 1];
        const std::size_t ls = suivante.largeur;
        const std::size_t largeur_suivants = largeur_produit(nb_choix_, 0, t + 1);
        const std::size_t mots_suivants = t + 1 < nb ? suivante.cles.size() * largeur_suivants : 0;
        const std::size_t mots_sommes = choix_[t].size() * largeur_somme;
        controle.reserver((suivante.cles.size() * largeur_suivants + mots_sommes) * sizeof(Mot), quoi);
        suivants.assign(suivante.cles.size() * largeur_suivants, 0);
        std::vector<Mot> sommes(mots_sommes, 0);
        const Reserve reserve_second(
            controle, deux_fils(couche.cles.size()) ? (mots_suivants + mots_sommes) * sizeof(Mot) : 0, quoi);
        std::vector<Mot> second(reserve_second.octets / sizeof(Mot), 0);
        marques.charger(suivante.cles);
        en_deux_fils(
            couche.cles.size(), controle,
            [&](std::size_t fil, std::size_t debut, std::size_t fin, ControleRecherche* suivi,
                const std::atomic<bool>* arret, std::uint64_t& transitions) {
                Mot* const vers_sommes = fil == 0 ? sommes.data() : second.data();
                Mot* const vers_suivants = fil == 0 ? suivants.data() : second.data() + mots_sommes;
                std::vector<Mot> produit(largeur_somme);
                parcourir_enfants(
                    t, debut, fin, suivi, arret, transitions,
                    [&](std::size_t, std::size_t i, std::uint64_t enfant, std::size_t j) {
                        std::size_t r;
                        if (!marques.trouver(enfant, r)) return;
                        const Mot* a = &chemins[i * largeur_chemins];
                        const Mot* b = &suivante.comptes[r * ls];
                        Mot* somme = vers_sommes + j * largeur_somme;
                        if (largeur_chemins == 1 && ls == 1) {
                            const MotDouble p = static_cast<MotDouble>(a[0]) * b[0];
                            const Mot p2[2] = {static_cast<Mot>(p), static_cast<Mot>(p >> 64)};
                            ajouter_mots(somme, largeur_somme, p2, 2);
                        } else if (largeur_chemins >= ls) {
                            mpn_mul(reinterpret_cast<mp_limb_t*>(produit.data()), reinterpret_cast<const mp_limb_t*>(a),
                                    static_cast<mp_size_t>(largeur_chemins), reinterpret_cast<const mp_limb_t*>(b),
                                    static_cast<mp_size_t>(ls));
                            ajouter_mots(somme, largeur_somme, produit.data(), largeur_chemins + ls);
                        } else {
                            mpn_mul(reinterpret_cast<mp_limb_t*>(produit.data()), reinterpret_cast<const mp_limb_t*>(b),
                                    static_cast<mp_size_t>(ls), reinterpret_cast<const mp_limb_t*>(a),
                                    static_cast<mp_size_t>(largeur_chemins));
                            ajouter_mots(somme, largeur_somme, produit.data(), largeur_chemins + ls);
                        }
                        if (t + 1 < nb)
                            ajouter_mots(vers_suivants + r * largeur_suivants, largeur_suivants, a, largeur_chemins);
                    });
            });
        marques.effacer(suivante.cles);
        if (!second.empty()) {
            for (std::size_t k = 0; k < mots_sommes; k += largeur_somme)
                ajouter_mots(&sommes[k], largeur_somme, &second[k], largeur_somme);
            for (std::size_t k = 0; k < mots_suivants; k += largeur_suivants)
                ajouter_mots(&suivants[k], largeur_suivants, &second[mots_sommes + k], largeur_suivants);
        }
        __mpz_struct vue;
        for (std::size_t j = 0; j < choix_[t].size(); ++j)
            resultat[t][j] = mpz_class(vue_mpz(vue, &sommes[j * largeur_somme], largeur_somme));
        controle.liberer((chemins.size() + sommes.size()) * sizeof(Mot));
        std::swap(chemins, suivants);
        largeur_chemins = largeur_suivants;
    }
    controle.liberer(chemins.size() * sizeof(Mot));
    return resultat;
}

}  // namespace orvanel::denombrement
