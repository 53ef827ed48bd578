// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layered count, for departments whose levels fit one word and whose
// index space is small enough for a bitmap. Engine-internal.

#include <gmpxx.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "moteur/denombrement.h"

namespace orvanel::denombrement {

// Fixed-width counts: a number of 64-bit words fixed before each layer is
// counted from an upper bound of its values, least significant word first,
// stored inline in flat arrays. No heap arithmetic in the loops; GMP only at
// the edges.

__extension__ typedef unsigned __int128 MotDouble;

// The set bits of x. Without the popcnt instruction (the baseline x86-64
// build) std::popcount is a library call; this stays inline.
inline unsigned compter_bits(Mot x) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<unsigned>((x * 0x0101010101010101ULL) >> 56);
#else
    return static_cast<unsigned>(std::popcount(x));
#endif
}

// The loops that find children's ranks in a bitmap count bits for each
// pair. The baseline x86-64 build gets a second copy of them for processors
// with the popcnt instruction, chosen at run time: the compiler turns
// compter_bits into that one instruction there, and the pass going back
// takes a third less time. Not through target_clones: with GCC 12, an
// exception that leaves such a clone (a ranking's overflow) crashed the
// caller's clean-up.
#if defined(__x86_64__) && !defined(__POPCNT__) && defined(__GNUC__) && !defined(__clang__)
#define ORVANEL_COPIE_POPCNT 1
#else
#define ORVANEL_COPIE_POPCNT 0
#endif

// A read-only GMP view of n words, without allocation.
inline mpz_srcptr vue_mpz(__mpz_struct& vue, const Mot* m, std::size_t n) {
    while (n > 0 && m[n - 1] == 0) --n;
    return mpz_roinit_n(&vue, reinterpret_cast<const mp_limb_t*>(m), static_cast<mp_size_t>(n));
}

// Counts layer by layer over the teachers, with the states of each layer in a
// sorted array of compact indices (the remaining groups of each level as one
// digit of a mixed-radix number, level l in base groups_l + 1: no index is
// wasted, and the index stays linear, so that a child's index is its parent's
// minus its allocation's whenever no level runs short). Going forward, the
// children of a block of states are marked in one bitmap of the index space,
// allocation by allocation: the children of sorted states by one allocation
// are sorted too, so the marks go forward through memory; the marked bits,
// read in order and kept when the next teachers can finish them (groups of
// each level, groups in all and hours, both ways), are the next layer. Going
// back from the last teacher, the completions of each state are the sum of
// its children's, found by rank in the next layer (a plain array of ranks, or
// the bitmap and a count of bits before each word), again block by block and
// allocation by allocation, without branches in the inner loops. Each layer's
// counts take the words that its next layer's largest count times its number
// of allocations needs. States without completions are then dropped. Only for
// departments whose levels fit one word and whose index space is small enough
// for a bitmap.
class DenombrementCouches {
public:
    struct Position {
        Mot reste;
        std::int64_t somme;
        std::uint64_t indice;
    };

    // The number of compact indices, or MAX_INDICES + 1 when there are more.
    static std::uint64_t taille_indices(const Comptes& effectifs) {
        std::uint64_t taille = 1;
        for (const std::int64_t e : effectifs) {
            const std::uint64_t base = static_cast<std::uint64_t>(std::max<std::int64_t>(e, 0)) + 1;
            if (base > MAX_INDICES) return MAX_INDICES + 1;
            taille *= base;  // both factors at most 2^30: no overflow
            if (taille > MAX_INDICES) return MAX_INDICES + 1;
        }
        return taille;
    }
    // Below this many states a layer takes less time than starting a thread.
    static constexpr std::size_t SEUIL_DEUX_FILS = 16384;

    static bool convient(const Gabarit& gabarit, const Comptes& effectifs) {
        return gabarit.gardes.size() <= 1 && taille_indices(effectifs) <= MAX_INDICES;
    }

    // deux_fils: from which layer size the work of a layer is split between
    // two threads (never when no value). rangs_directs: whether a small
    // enough index space finds the next layer's states in a plain array
    // rather than through the bitmap.
    DenombrementCouches(const Gabarit& gabarit, const Comptes& effectifs, const std::vector<double>& heures,
                        const std::vector<std::vector<Comptes>>& affectations, std::int64_t total_groupes,
                        ControleRecherche& controle, std::optional<std::size_t> deux_fils = std::nullopt,
                        bool rangs_directs = true);

    const mpz_class& total() const { return total_; }
    std::size_t nb_enseignants() const { return choix_.size(); }
    std::size_t nb_choix(std::size_t t) const { return choix_[t].size(); }
    const Position& racine() const { return racine_; }
    const StatistiquesComptage& statistiques() const { return statistiques_; }

    bool enfant(std::size_t t, const Position& e, std::size_t j, Position& sortie) const {
        const Choix<Mot>& a = choix_[t][j];
        sortie.somme = e.somme - a.groupes;
        sortie.indice = e.indice - compacts_[t][j];
        return soustraire(e.reste, a.code, coupes_.gardes, sortie.reste);
    }

    bool a_des_completions(std::size_t t, const Position& e) const { return comptes_de(t, e) != nullptr; }
    // The last teacher's only children with completions take every group
    // left: those whose compact index is the state's, looked up instead of
    // trying every allocation.
    bool enfant_suivant(std::size_t t, const Position& e, std::size_t& j, Position& sortie) const {
        if (t + 1 != choix_.size()) return enfant_suivant_par_defaut(*this, t, e, j, sortie);
        auto it = std::lower_bound(derniers_.begin(), derniers_.end(), std::pair<Mot, std::size_t>{e.indice, j});
        for (; it != derniers_.end() && it->first == e.indice; ++it)
            if (enfant(t, e, it->second, sortie) && a_des_completions(t + 1, sortie)) {
                j = it->second;
                return true;
            }
        j = choix_[t].size();
        return false;
    }
    bool choisir(std::size_t t, const Position& e, mpz_class& i) const {
        const Mot* c = comptes_de(t, e);
        if (c == nullptr) return false;
        __mpz_struct vue;
        const mpz_srcptr n = vue_mpz(vue, c, couches_[t].largeur);
        if (mpz_cmp(i.get_mpz_t(), n) < 0) return true;
        mpz_sub(i.get_mpz_t(), i.get_mpz_t(), n);
        return false;
    }

    // The states of layer t that have completions, and the rank of state e
    // among them (none when it has no completion); layer nb_enseignants()
    // holds at most the end of the list.
    std::size_t nb_etats(std::size_t t) const { return couches_[t].cles.size(); }
    // The bits of the largest count of layer t, which bound any part of it.
    std::size_t bits(std::size_t t) const { return bits_max(couches_[t]); }
    std::optional<std::size_t> rang(std::size_t t, const Position& e) const {
        if (t < choix_.size()) return rang_dans_couche(t, e);
        const std::vector<std::uint32_t>& cles = couches_[t].cles;
        const auto it = std::lower_bound(cles.begin(), cles.end(), static_cast<std::uint32_t>(e.indice));
        if (!tous_les_groupes_distribues(e.somme) || e.reste != 0 || it == cles.end() || *it != e.indice)
            return std::nullopt;
        return static_cast<std::size_t>(it - cles.begin());
    }

    // A state of layer t with its allocation j and the rank of its child
    // among the states of layer t + 1 (or among those retained).
    struct Lien {
        std::uint32_t etat, choix, enfant;
    };
    // Receives the pairs of states [premier, fin) of layer t whose children
    // have completions (and are retained): ouvrir, then recevoir in lots of
    // at most LOT_LIENS in no set order, then fermer, each block on one
    // thread (fil 0 or 1). commencer and finir come on the calling thread
    // before and after the blocks of a layer; fil 1's blocks, when a layer
    // is split in two, are all after fil 0's.
    class Remontee {
    public:
        virtual ~Remontee() = default;
        virtual void commencer(std::size_t t) = 0;
        virtual void ouvrir(std::size_t fil, std::size_t t, std::size_t premier, std::size_t fin) = 0;
        virtual void recevoir(std::size_t fil, std::size_t t, const Lien* liens, std::size_t nb) = 0;
        virtual void fermer(std::size_t fil, std::size_t t) = 0;
        virtual void finir(std::size_t t) = 0;
        // The states of layer t + 1 whose pairs are wanted, by rank
        // ascending, asked before commencer(t): the children's ranks are
        // then among them. None: all of them.
        virtual const std::vector<std::uint32_t>* enfants_retenus(std::size_t) { return nullptr; }
    };
    // Small enough for the second cache, and beside the tables of a small
    // department: 12 Ko a thread.
    static constexpr std::size_t LOT_LIENS = 1024;
    // Every such pair, from the last layer to the first, each layer after
    // the next one and block of states by block ascending: a pass going back
    // over the same states as the count, for what adds up like it, on two
    // threads from the size at which the count takes two. When r retains
    // few enough children of a layer, their parents are found from them
    // instead, and only the blocks of states that have some pair are
    // handed, on the calling thread.
    void remonter(Remontee& r, ControleRecherche& controle) const;

    // Going forward from the root, for each state of each layer the least
    // sum of couts[t][j] over the ways to it, j the allocation of teacher t
    // on each way (AUCUN: never taken): AUCUN when there is no way, SATURE
    // for that much or more. With marquees, par_marquees gets the same over
    // the ways through at least one allocation marked (marquees[t][j] != 0).
    // Each layer t of distances (and par_marquees) comes with nb_etats(t)
    // values, AUCUN but the root's. On two threads as the count.
    // plus_grand (without marquees): the least over the ways of the
    // largest cout on each instead of their sum.
    static constexpr std::uint32_t AUCUN = UINT32_MAX, SATURE = UINT32_MAX - 1;
    void plus_courts_chemins(const std::vector<std::vector<std::uint32_t>>& couts,
                             const std::vector<std::vector<std::uint8_t>>* marquees,
                             std::vector<std::vector<std::uint32_t>>& distances,
                             std::vector<std::vector<std::uint32_t>>* par_marquees, ControleRecherche& controle,
                             bool plus_grand = false) const;

    // The solutions through each allocation of each teacher: the ways to
    // reach each state, spread forward layer by layer in fixed-width words,
    // times the completions of each child.
    std::vector<std::vector<mpz_class>> solutions_par_choix(ControleRecherche& controle) const;

private:
    // A bitmap of 2^30 bits takes 128 Mo (twice with two threads), and its
    // ranks 64 Mo more; the keys of 32 bits hold every index.
    static constexpr std::uint64_t MAX_INDICES = std::uint64_t{1} << 30;
    // States expanded at once: their children by every allocation are worked
    // out before the next block, so the block stays in the first cache.
    static constexpr std::size_t BLOC = 1024;
    static constexpr std::size_t ECHANTILLON = 32;
    // 2^20 ranks of 4 octets: 4 Mo, which the caches still hold; a larger
    // array is slower than the far denser bitmap.
    static constexpr std::uint64_t MAX_RANGS_DIRECTS = std::uint64_t{1} << 20;
    // Hours are summed in floating point: the bounds on them keep this
    // margin, so that rounding never cuts a state with completions.
    static constexpr double MARGE_HEURES = 1e-6;

    // A pair costs this much more going back than going forward: a rank and
    // an addition of counts against one bit set. Measured from 1.5 to 2;
    // the lower end, so that a count that would end in time is not stopped.
    static constexpr double COUT_RETOUR = 1.5;

    // The share of the counting's progress that the forward pass stands for.
    static constexpr double PART_MARQUAGE = 0.4;

    // Going back, the parents of a layer are found from the children
    // retained when the layer has this many times as many states: a child
    // tries every allocation at a random place, a parent at the next one.
    static constexpr std::size_t RAPPORT_PARENTS = 8;

    // Whether the child handed to a callback without branches fits.
    struct Convient {
        bool ok;
    };
    // A level's field in the wide key (decalage, masque) and its digit in
    // the compact index: pas = the product of the bases before it, and
    // inverse = 2^64 / base rounded up, which divides any 32-bit index by
    // base exactly with one multiplication.
    struct Champ {
        unsigned decalage;
        Mot masque, pas;
        std::uint32_t base;
        Mot inverse;
    };
    // The bitmap of one layer over the index space, with the number of
    // states before each of its words.
    struct Marques;
    struct Couche {
        std::vector<std::uint32_t> cles;  // compact indices, ascending
        std::vector<Mot> comptes;         // largeur words per state
        std::size_t largeur = 1;
        std::vector<std::uint32_t> echantillon;  // every ECHANTILLON-th key, to find a key quickly
    };

    // The steps of the constructor.
    void poser_champs(const Gabarit& gabarit, const Comptes& effectifs, const std::vector<double>& heures);
    void borner_heures(const std::vector<double>& heures, const std::vector<std::vector<Comptes>>& affectations);
    void compacter_choix(ControleRecherche& controle);
    bool racine_exclue() const;
    void marquer_couches(Marques& marques, ControleRecherche& controle);
    void compter_couches(Marques& marques, bool rangs_directs, ControleRecherche& controle);
    template <bool DIRECT>
    void compter_couche(std::size_t t, const Marques& marques, const std::vector<std::uint32_t>& directs,
                        ControleRecherche& controle);
    template <std::size_t L, std::size_t LS, bool DIRECT>
    void sommer_enfants(std::size_t t, const Marques& marques, const std::vector<std::uint32_t>& directs,
                        ControleRecherche& controle);
    void prevoir(std::size_t t, ControleRecherche& controle) const;
    static void progresser(ControleRecherche& controle, double fraction);

    Mot compacter(Mot reste) const {
        Mot c = 0;
        for (const Champ& f : champs_) c += ((reste >> f.decalage) & f.masque) * f.pas;
        return c;
    }
    // Digit by digit from the lowest, each a division by a multiplication.
    Mot deployer(Mot compact, std::int64_t& somme, double& heures) const {
        Mot r = 0;
        somme = 0;
        heures = 0.0;
        auto c = static_cast<std::uint32_t>(compact);
        for (std::size_t i = 0; i < champs_.size(); ++i) {
            const Champ& f = champs_[i];
            const auto q = static_cast<std::uint32_t>((static_cast<MotDouble>(f.inverse) * c) >> 64);
            const Mot v = c - q * f.base;
            c = q;
            r |= v << f.decalage;
            somme += static_cast<std::int64_t>(v);
            heures += heures_champ_[i] * static_cast<double>(v);
        }
        return r;
    }

    template <class F>
    void repartir(std::size_t t, ControleRecherche& controle, F&& recevoir);
    template <class F>
    void parcourir_enfants(std::size_t t, std::size_t premier, std::size_t fin, ControleRecherche* controle,
                           const std::atomic<bool>* arret, std::uint64_t& transitions, F&& recevoir) const;
    template <class F>
    [[gnu::always_inline]] inline void parcourir_enfants_en_ligne(std::size_t t, std::size_t premier, std::size_t fin,
                                                                  ControleRecherche* controle,
                                                                  const std::atomic<bool>* arret,
                                                                  std::uint64_t& transitions, F&& recevoir) const;
#if ORVANEL_COPIE_POPCNT
    template <class F>
    [[gnu::target("popcnt")]] void parcourir_enfants_popcnt(std::size_t t, std::size_t premier, std::size_t fin,
                                                            ControleRecherche* controle, const std::atomic<bool>* arret,
                                                            std::uint64_t& transitions, F&& recevoir) const;
#endif
    template <class F>
    std::uint64_t en_deux_fils(std::size_t n, ControleRecherche& controle, F&& bloc) const;
    bool deux_fils(std::size_t n) const { return deux_fils_ && n >= std::max<std::size_t>(2, *deux_fils_); }
    void liens_des_enfants(std::size_t t, const std::vector<std::uint32_t>& enfants, Marques& marques, Remontee& r,
                           ControleRecherche& controle) const;
    // What one layer's step of plus_courts_chemins reads and writes.
    struct Etape {
        const std::uint32_t* couts;
        const std::uint8_t* marquees;
        const std::uint32_t* de;
        const std::uint32_t* de_marquees;
        std::uint32_t* vers;
        std::uint32_t* vers_marquees;
    };
    template <bool DIRECT, bool MARQUEES, bool PLUS_GRAND>
    void etendre_chemins(std::size_t t, std::size_t premier, std::size_t fin, ControleRecherche* controle,
                         const std::atomic<bool>* arret, std::uint64_t& transitions, const Etape& e,
                         const Marques& marques, const std::vector<std::uint32_t>& directs) const;
    static std::size_t bits_max(const Couche& couche);
    static void compacter_couche(Couche& couche);

    const Mot* comptes_de(std::size_t t, const Position& e) const {
        if (t == choix_.size()) return tous_les_groupes_distribues(e.somme) && e.reste == 0 ? &UN : nullptr;
        const std::optional<std::size_t> r = rang_dans_couche(t, e);
        return r ? &couches_[t].comptes[*r * couches_[t].largeur] : nullptr;
    }
    std::optional<std::size_t> rang_dans_couche(std::size_t t, const Position& e) const {
        if (coupes_.exclu(t, e.reste, e.somme)) return std::nullopt;
        std::int64_t somme;
        double heures;
        deployer(e.indice, somme, heures);
        if (heures < heures_min_[t] || heures > heures_max_[t]) return std::nullopt;
        // The sample first, which the caches hold, then one stretch of keys.
        const Couche& couche = couches_[t];
        const std::vector<std::uint32_t>& cles = couche.cles;
        const auto cle = static_cast<std::uint32_t>(e.indice);
        const auto apres = std::upper_bound(couche.echantillon.begin(), couche.echantillon.end(), cle);
        if (apres == couche.echantillon.begin()) return std::nullopt;
        const std::size_t debut = static_cast<std::size_t>(apres - couche.echantillon.begin() - 1) * ECHANTILLON;
        const auto fin = cles.begin() + static_cast<std::ptrdiff_t>(std::min(cles.size(), debut + ECHANTILLON));
        const auto it = std::lower_bound(cles.begin() + static_cast<std::ptrdiff_t>(debut), fin, cle);
        if (it == fin || *it != cle) return std::nullopt;
        return static_cast<std::size_t>(it - cles.begin());
    }

    static constexpr Mot UN = 1;

    CoupesCodees<Mot> coupes_;
    std::vector<std::vector<Choix<Mot>>> choix_;
    std::vector<std::vector<Mot>> compacts_;  // compact index of each allocation
    // The last teacher's allocations by compact index, then allocation.
    std::vector<std::pair<Mot, std::size_t>> derniers_;
    std::vector<std::size_t> nb_choix_;
    std::vector<Champ> champs_;
    std::vector<double> heures_champ_;               // hours of one group of each field's level
    std::vector<std::vector<double>> heures_choix_;  // hours of each allocation
    std::vector<double> heures_min_, heures_max_;
    std::uint64_t taille_ = 1;  // of the compact index space
    Position racine_{};
    std::vector<Couche> couches_;
    std::optional<std::size_t> deux_fils_;
    bool rangs_directs_;
    StatistiquesComptage statistiques_;
    mpz_class total_;
};

static_assert(Denombrement<DenombrementCouches>);

}  // namespace orvanel::denombrement
