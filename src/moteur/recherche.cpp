#include "moteur/recherche.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <set>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "moteur/combinaisons.h"

namespace orvanel {

namespace {

using Mot = std::uint64_t;
using Mots = std::vector<Mot>;
using Comptes = std::vector<std::int64_t>;

static_assert(sizeof(unsigned long) == sizeof(std::uint64_t), "GMP's unsigned long must hold 64 bits");

// A count of completions: the value itself below 2^63, else the index of a
// multiprecision value. Most states have small counts; only those near the
// first teachers overflow.
using Compte = std::uint64_t;
constexpr Compte GRAND = Compte{1} << 63;

// The groups still to hand out, one bit field per level that has groups,
// each with a guard bit above it: one subtraction per word then both checks
// that an allocation fits (every guard survives) and takes it away.
struct Gabarit {
    std::vector<std::size_t> niveau, mot;
    std::vector<unsigned> decalage;
    Mots gardes;

    explicit Gabarit(const Comptes& effectifs) {
        unsigned libre = 0;
        for (std::size_t l = 0; l < effectifs.size(); ++l) {
            if (effectifs[l] == 0) continue;
            const unsigned largeur =
                static_cast<unsigned>(std::bit_width(static_cast<std::uint64_t>(effectifs[l]))) + 1;
            if (gardes.empty() || libre < largeur) {
                gardes.push_back(0);
                libre = 64;
            }
            niveau.push_back(l);
            mot.push_back(gardes.size() - 1);
            decalage.push_back(64 - libre);
            gardes.back() |= Mot{1} << (64 - libre + largeur - 1);
            libre -= largeur;
        }
    }

    // Only for vectors with 0 <= v[l] <= effectifs[l].
    Mots coder(const Comptes& v) const {
        Mots m(gardes.size(), 0);
        for (std::size_t f = 0; f < niveau.size(); ++f) m[mot[f]] |= static_cast<Mot>(v[niveau[f]]) << decalage[f];
        return m;
    }
};

bool soustraire(Mot a, Mot b, Mot gardes, Mot& difference) {
    const Mot d = (a | gardes) - b;
    difference = d & ~gardes;
    return (d & gardes) == gardes;
}

bool soustraire(const Mots& a, const Mots& b, const Mots& gardes, Mots& difference) {
    difference.resize(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!soustraire(a[i], b[i], gardes[i], difference[i])) return false;
    return true;
}

template <class Cle>
Cle en_cle(const Mots& m);
template <>
Mot en_cle<Mot>(const Mots& m) {
    return m.empty() ? 0 : m.front();
}
template <>
Mots en_cle<Mots>(const Mots& m) {
    return m;
}

struct Hachage {
    static std::size_t melanger(Mot x) {
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        x *= 0xc4ceb9fe1a85ec53ULL;
        return static_cast<std::size_t>(x ^ (x >> 33));
    }
    std::size_t operator()(Mot m) const { return melanger(m); }
    std::size_t operator()(const Mots& m) const {
        std::size_t h = 0;
        for (Mot x : m) h = melanger(h ^ x);
        return h;
    }
};

// The memo of one teacher for one-word keys: open addressing with linear
// probing, far lighter than a node-based map for millions of small entries.
// A key never has a guard bit set, so all ones marks an empty slot.
class TableMot {
public:
    const Compte* trouver(Mot cle) const {
        if (cases_.empty()) return nullptr;
        for (std::size_t i = Hachage::melanger(cle) & masque_;; i = (i + 1) & masque_) {
            if (cases_[i].cle == cle) return &cases_[i].valeur;
            if (cases_[i].cle == VIDE) return nullptr;
        }
    }

    void precharger(Mot cle) const {
        if (!cases_.empty()) __builtin_prefetch(&cases_[Hachage::melanger(cle) & masque_]);
    }

    void inserer(Mot cle, Compte valeur) {
        if (2 * (taille_ + 1) > cases_.size()) agrandir();
        std::size_t i = Hachage::melanger(cle) & masque_;
        while (cases_[i].cle != VIDE) i = (i + 1) & masque_;
        cases_[i] = {cle, valeur};
        ++taille_;
    }

private:
    static constexpr Mot VIDE = ~Mot{0};
    struct Case {
        Mot cle = VIDE;
        Compte valeur = 0;
    };

    void agrandir() {
        std::vector<Case> anciennes(std::max<std::size_t>(16, 2 * cases_.size()));
        std::swap(anciennes, cases_);
        masque_ = cases_.size() - 1;
        taille_ = 0;
        for (const Case& c : anciennes)
            if (c.cle != VIDE) inserer(c.cle, c.valeur);
    }

    std::vector<Case> cases_;
    std::size_t masque_ = 0, taille_ = 0;
};

// The same for keys of several words, which only very large tables need.
class TableMots {
public:
    const Compte* trouver(const Mots& cle) const {
        auto it = table_.find(cle);
        return it == table_.end() ? nullptr : &it->second;
    }
    void precharger(const Mots&) const {}
    void inserer(const Mots& cle, Compte valeur) { table_.emplace(cle, valeur); }

private:
    std::unordered_map<Mots, Compte, Hachage> table_;
};

// Counts, for teachers t.. in canonical order, the ways to hand out exactly
// the remaining groups, memoised per (t, remaining groups). Cle is one word
// when every level's field fits in 64 bits, else a vector of words.
template <class Cle>
class Denombrement {
public:
    Denombrement(const Gabarit& gabarit, const Comptes& effectifs,
                 const std::vector<std::vector<Comptes>>& affectations)
        : gardes_(en_cle<Cle>(gabarit.gardes)),
          racine_(en_cle<Cle>(gabarit.coder(effectifs))),
          memo_(affectations.size()),
          enfants_(affectations.size()) {
        const std::size_t nb = affectations.size();
        for (const std::int64_t e : effectifs) somme_racine_ += e;
        choix_.resize(nb);
        somme_min_.assign(nb + 1, 0);
        somme_max_.assign(nb + 1, 0);
        Comptes haut(effectifs.size(), 0), bas(effectifs.size(), 0);
        plafond_.resize(nb + 1, en_cle<Cle>(gabarit.coder(haut)));
        plancher_.resize(nb + 1, plafond_.back());
        for (std::size_t t = nb; t-- > 0;) {
            std::int64_t g_min = INT64_MAX, g_max = 0;
            Comptes a_min(effectifs.size(), INT64_MAX), a_max(effectifs.size(), 0);
            for (const Comptes& a : affectations[t]) {
                std::int64_t g = 0;
                for (std::size_t l = 0; l < a.size(); ++l) {
                    g += a[l];
                    a_min[l] = std::min(a_min[l], a[l]);
                    a_max[l] = std::max(a_max[l], a[l]);
                }
                g_min = std::min(g_min, g);
                g_max = std::max(g_max, g);
                choix_[t].push_back({en_cle<Cle>(gabarit.coder(a)), g});
            }
            somme_min_[t] = somme_min_[t + 1] + g_min;
            somme_max_[t] = somme_max_[t + 1] + g_max;
            // Bounds beyond the level's own count only weaken the cut, never change a count.
            for (std::size_t l = 0; l < effectifs.size(); ++l) {
                haut[l] = std::min(effectifs[l], haut[l] + a_max[l]);
                bas[l] = std::min(effectifs[l], bas[l] + a_min[l]);
            }
            plafond_[t] = en_cle<Cle>(gabarit.coder(haut));
            plancher_[t] = en_cle<Cle>(gabarit.coder(bas));
        }
        total_ = valeur(compter(0, racine_, somme_racine_));
    }

    const mpz_class& total() const { return total_; }

    // The allocation index of each teacher in solution i (i < total()).
    std::vector<std::size_t> solution(mpz_class i) const {
        std::vector<std::size_t> chemin;
        Cle reste = racine_, enfant;
        std::int64_t somme = somme_racine_;
        for (std::size_t t = 0; t < choix_.size(); ++t) {
            for (std::size_t j = 0;; ++j) {
                const Choix& a = choix_[t][j];
                if (a.groupes > somme || !soustraire(reste, a.code, gardes_, enfant)) continue;
                const Compte c = lire(t + 1, enfant, somme - a.groupes);
                if (c & GRAND ? i < grands_[c & ~GRAND] : i < static_cast<unsigned long>(c)) {
                    chemin.push_back(j);
                    reste = enfant;
                    somme -= a.groupes;
                    break;
                }
                i -= c & GRAND ? grands_[c & ~GRAND] : mpz_class(static_cast<unsigned long>(c));
            }
        }
        return chemin;
    }

    // Hands the first n solutions, in order, as allocation indices.
    void premieres(std::uint64_t n, const std::function<void(const std::vector<std::size_t>&)>& recevoir) const {
        std::vector<std::size_t> chemin;
        std::function<void(std::size_t, const Cle&, std::int64_t)> parcourir = [&](std::size_t t, const Cle& reste,
                                                                                   std::int64_t somme) {
            if (t == choix_.size()) {
                recevoir(chemin);
                --n;
                return;
            }
            Cle enfant;
            for (std::size_t j = 0; j < choix_[t].size() && n > 0; ++j) {
                const Choix& a = choix_[t][j];
                if (a.groupes > somme || !soustraire(reste, a.code, gardes_, enfant)) continue;
                if (lire(t + 1, enfant, somme - a.groupes) == 0) continue;
                chemin.push_back(j);
                parcourir(t + 1, enfant, somme - a.groupes);
                chemin.pop_back();
            }
        };
        if (n > 0 && total_ > 0) parcourir(0, racine_, somme_racine_);
    }

private:
    struct Choix {
        Cle code;
        std::int64_t groupes;
    };
    struct Enfant {
        Cle reste;
        std::int64_t somme;
    };

    // Whether no completion can exist, from the teachers' extreme allocations.
    bool exclu(std::size_t t, const Cle& reste, std::int64_t somme) const {
        Cle poubelle;
        return somme < somme_min_[t] || somme > somme_max_[t] || !soustraire(plafond_[t], reste, gardes_, poubelle) ||
               !soustraire(reste, plancher_[t], gardes_, poubelle);
    }

    Compte compter(std::size_t t, const Cle& reste, std::int64_t somme) {
        if (t == choix_.size()) return somme == 0 ? 1 : 0;
        if (exclu(t, reste, somme)) return 0;
        if (const Compte* connu = memo_[t].trouver(reste)) return *connu;
        // The children first, so that their memo entries are on their way
        // from memory while the others are worked out.
        std::vector<Enfant>& enfants = enfants_[t];
        enfants.clear();
        Cle enfant;
        for (const Choix& a : choix_[t]) {
            if (a.groupes > somme || !soustraire(reste, a.code, gardes_, enfant)) continue;
            enfants.push_back({enfant, somme - a.groupes});
            if (t + 1 < choix_.size()) memo_[t + 1].precharger(enfant);
        }
        Compte petit = 0;
        mpz_class grand;
        bool deborde = false;
        for (const Enfant& e : enfants) {
            const Compte c = compter(t + 1, e.reste, e.somme);
            if (!deborde && !(c & GRAND) && petit + c < GRAND) {
                petit += c;
                continue;
            }
            if (!deborde) {
                grand = static_cast<unsigned long>(petit);
                deborde = true;
            }
            grand += valeur(c);
        }
        Compte resultat = petit;
        if (deborde) {
            resultat = GRAND | grands_.size();
            grands_.push_back(std::move(grand));
        }
        memo_[t].inserer(reste, resultat);
        return resultat;
    }

    // Every state reached while counting is in the memo, unless excluded.
    Compte lire(std::size_t t, const Cle& reste, std::int64_t somme) const {
        if (t == choix_.size()) return somme == 0 ? 1 : 0;
        if (exclu(t, reste, somme)) return 0;
        const Compte* connu = memo_[t].trouver(reste);
        if (connu == nullptr) throw std::logic_error("état de dénombrement absent");
        return *connu;
    }

    mpz_class valeur(Compte c) const {
        return c & GRAND ? grands_[c & ~GRAND] : mpz_class(static_cast<unsigned long>(c));
    }

    Cle gardes_, racine_;
    std::int64_t somme_racine_ = 0;
    std::vector<std::vector<Choix>> choix_;
    std::vector<std::int64_t> somme_min_, somme_max_;
    std::vector<Cle> plafond_, plancher_;
    std::vector<std::conditional_t<std::is_same_v<Cle, Mot>, TableMot, TableMots>> memo_;
    std::vector<mpz_class> grands_;
    std::vector<std::vector<Enfant>> enfants_;  // one buffer per depth
    mpz_class total_;
};

Comptes en_comptes(const Affectation& grp, const std::vector<std::string>& niveaux) {
    Comptes c;
    for (const std::string& niveau : niveaux) c.push_back(groupes_de(grp, niveau));
    return c;
}

bool souhait_respecte(const std::optional<std::string>& souhait, const Affectation& grp) {
    return !souhait || groupes_de(grp, *souhait) >= 1;
}

// The admissible allocations of one teacher over all its possible counts,
// as count vectors in table order, in the order they are produced.
std::vector<Comptes> affectations_de(const std::string& nom, const std::vector<std::int64_t>& possibles,
                                     const ContraintesUtilisateur& cu, std::int64_t nb_max,
                                     const std::optional<std::string>& souhait) {
    const std::vector<std::string>& niveaux = jeu().niveaux;
    std::vector<Comptes> resultat;
    for (const std::int64_t g : possibles)
        generer_combinaisons_enseignant(nom, g, cu, nb_max, [&](const Affectation& grp) {
            if (souhait_respecte(souhait, grp)) resultat.push_back(en_comptes(grp, niveaux));
        });
    return resultat;
}

// The rough count of candidate combinations of a teacher: teachers with the
// fewest used to be placed first. Reads the request's max of every level.
mpz_class estimation(const std::string& nom, const std::vector<std::int64_t>& possibles,
                     const ContraintesUtilisateur& cu) {
    const JeuDeDonnees& jd = jeu();
    mpz_class total = 0;
    for (const std::int64_t g : possibles) {
        mpz_class produit = 1;
        bool autorise = false;
        for (const std::string& niveau : jd.niveaux) {
            const ContrainteNiveau& c = contrainte_niveau(cu, nom, niveau);
            if (c.max && *c.max <= 0) continue;
            autorise = true;
            auto it = jd.max_par_enseignant.find(niveau);
            std::int64_t borne = it == jd.max_par_enseignant.end() ? 3 : it->second;
            if (c.max) borne = std::min(borne, *c.max);
            produit *= static_cast<long>(std::min(g, borne) + 1);
        }
        if (autorise) total += produit;
    }
    return total;
}

// The search used to place the teachers one by one, fewest candidates first,
// and read a teacher's entries of nb_niveaux_max and niveaux_souhaites only
// once it got there. A missing entry fails exactly when that order would have
// read it; when it would not, that teacher is never placed and there is no
// solution.
void verifier_entrees_lues(const std::vector<std::string>& liste,
                           const std::vector<std::vector<std::int64_t>>& possibles, const ContraintesUtilisateur& cu,
                           const NiveauxSouhaites& ns, const NbNiveauxMax& nnm) {
    std::vector<mpz_class> estimations;
    for (std::size_t i = 0; i < liste.size(); ++i) estimations.push_back(estimation(liste[i], possibles[i], cu));
    std::vector<std::size_t> ordre(liste.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = i;
    std::stable_sort(ordre.begin(), ordre.end(),
                     [&](std::size_t a, std::size_t b) { return estimations[a] < estimations[b]; });

    std::size_t k = 0;
    while (k < ordre.size() && nnm.contains(liste[ordre[k]]) && ns.contains(liste[ordre[k]])) ++k;
    if (k == ordre.size()) return;

    const JeuDeDonnees& jd = jeu();
    std::vector<std::vector<Comptes>> avant;
    for (std::size_t p = 0; p < k; ++p) {
        const std::string& nom = liste[ordre[p]];
        avant.push_back(affectations_de(nom, possibles[ordre[p]], cu, nnm.at(nom), ns.at(nom)));
    }
    std::set<std::pair<std::size_t, Comptes>> impasses;
    std::function<bool(std::size_t, const Comptes&)> atteint = [&](std::size_t p, const Comptes& reste) {
        if (p == k) return true;
        if (impasses.contains({p, reste})) return false;
        for (const Comptes& a : avant[p]) {
            Comptes suite = reste;
            bool tient = true;
            for (std::size_t l = 0; l < a.size() && tient; ++l) tient = (suite[l] -= a[l]) >= 0;
            if (tient && atteint(p + 1, suite)) return true;
        }
        impasses.insert({p, reste});
        return false;
    };
    Comptes effectifs;
    for (const std::string& niveau : jd.niveaux) effectifs.push_back(jd.effectifs.at(niveau));
    const std::string& nom = liste[ordre[k]];
    const std::vector<std::int64_t>& siens = possibles[ordre[k]];
    if (siens.empty() || !atteint(0, effectifs)) return;
    auto nb_max = nnm.find(nom);
    if (nb_max == nnm.end())
        throw std::runtime_error("Nombre maximal de niveaux manquant pour l'enseignant « " + nom + " »");
    bool produit = false;
    for (const std::int64_t g : siens)
        generer_combinaisons_enseignant(nom, g, cu, nb_max->second, [&](const Affectation&) { produit = true; });
    if (produit) throw std::runtime_error("Niveau souhaité manquant pour l'enseignant « " + nom + " »");
}

using Denombrements = std::variant<Denombrement<Mot>, Denombrement<Mots>>;

}  // namespace

struct ListeSolutions::Etat {
    std::vector<std::string> niveaux;
    // In canonical order, each with its admissible allocations ascending.
    std::vector<std::string> enseignants;
    std::vector<std::vector<Comptes>> affectations;
    std::optional<Denombrements> denombrement;
    mpz_class total;

    Solution construire(const std::vector<std::size_t>& chemin) const {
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
};

namespace {
const std::shared_ptr<const ListeSolutions::Etat>& etat_vide() {
    static const auto vide = std::make_shared<const ListeSolutions::Etat>();
    return vide;
}
}  // namespace

ListeSolutions::ListeSolutions() : etat_(etat_vide()) {}
ListeSolutions::ListeSolutions(std::shared_ptr<const Etat> etat) : etat_(std::move(etat)) {}

const mpz_class& ListeSolutions::taille() const {
    return etat_->total;
}
bool ListeSolutions::vide() const {
    return etat_->total == 0;
}

std::optional<std::uint64_t> ListeSolutions::taille_64() const {
    if (!mpz_fits_ulong_p(etat_->total.get_mpz_t())) return std::nullopt;
    return etat_->total.get_ui();
}

Solution ListeSolutions::solution(const mpz_class& i) const {
    if (i < 0 || i >= etat_->total)
        throw std::out_of_range("Solution n°" + i.get_str() + " hors de la liste de " + etat_->total.get_str());
    if (!etat_->denombrement) return etat_->construire({});
    return std::visit([&](const auto& d) { return etat_->construire(d.solution(i)); }, *etat_->denombrement);
}

Solution ListeSolutions::operator[](std::uint64_t i) const {
    return solution(mpz_class(static_cast<unsigned long>(i)));
}

std::vector<Solution> ListeSolutions::premieres(std::uint64_t n) const {
    std::vector<Solution> resultat;
    if (vide() || n == 0) return resultat;
    if (!etat_->denombrement) return {etat_->construire({})};
    std::visit(
        [&](const auto& d) {
            d.premieres(n,
                        [&](const std::vector<std::size_t>& chemin) { resultat.push_back(etat_->construire(chemin)); });
        },
        *etat_->denombrement);
    return resultat;
}

CleSolution solution_to_tuple(const Solution& sol, const std::optional<std::vector<std::string>>& enseignants_liste) {
    const JeuDeDonnees& jd = jeu();
    CleSolution cle;
    for (const std::string& nom : enseignants_liste ? *enseignants_liste : jd.enseignants) {
        auto it = sol.find(nom);
        cle.emplace_back(nom, it == sol.end() ? Comptes(jd.niveaux.size(), 0) : en_comptes(it->second, jd.niveaux));
    }
    std::sort(cle.begin(), cle.end());
    return cle;
}

ListeSolutions rechercher_solutions(const ContraintesUtilisateur& contraintes_utilisateur,
                                    const NiveauxSouhaites& niveaux_souhaites, const NbNiveauxMax& nb_niveaux_max,
                                    const std::optional<std::vector<std::string>>& enseignants_liste) {
    const JeuDeDonnees& jd = jeu();
    const std::vector<std::string> liste = enseignants_liste ? *enseignants_liste : jd.enseignants;
    std::set<std::string> vus;
    for (const std::string& nom : liste)
        if (!vus.insert(nom).second)
            throw std::runtime_error("L'enseignant « " + nom + " » figure deux fois dans la liste des enseignants");

    std::vector<std::vector<std::int64_t>> possibles;
    for (const std::string& nom : liste) possibles.push_back(get_nb_groupes_possibles(nom));
    // Every teacher with a possible count needs its request entries for every level.
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (!possibles[i].empty())
            for (const std::string& niveau : jd.niveaux) contrainte_niveau(contraintes_utilisateur, liste[i], niveau);
    for (const std::string& nom : liste)
        if (!nb_niveaux_max.contains(nom) || !niveaux_souhaites.contains(nom)) {
            verifier_entrees_lues(liste, possibles, contraintes_utilisateur, niveaux_souhaites, nb_niveaux_max);
            return ListeSolutions();
        }

    auto etat = std::make_shared<ListeSolutions::Etat>();
    etat->niveaux = jd.niveaux;
    Comptes effectifs;
    for (const std::string& niveau : jd.niveaux) effectifs.push_back(jd.effectifs.at(niveau));
    if (std::any_of(effectifs.begin(), effectifs.end(), [](std::int64_t e) { return e < 0; })) return ListeSolutions();

    std::vector<std::size_t> canonique(liste.size());
    for (std::size_t i = 0; i < canonique.size(); ++i) canonique[i] = i;
    std::sort(canonique.begin(), canonique.end(), [&](std::size_t a, std::size_t b) { return liste[a] < liste[b]; });
    for (std::size_t i : canonique) {
        const std::string& nom = liste[i];
        std::vector<Comptes> siennes = affectations_de(nom, possibles[i], contraintes_utilisateur,
                                                       nb_niveaux_max.at(nom), niveaux_souhaites.at(nom));
        // Allocations that do not fit the level counts can never be part of a solution.
        std::erase_if(siennes, [&](const Comptes& a) {
            for (std::size_t l = 0; l < a.size(); ++l)
                if (a[l] > effectifs[l]) return true;
            return false;
        });
        std::sort(siennes.begin(), siennes.end());
        siennes.erase(std::unique(siennes.begin(), siennes.end()), siennes.end());
        if (siennes.empty()) return ListeSolutions();
        etat->enseignants.push_back(nom);
        etat->affectations.push_back(std::move(siennes));
    }

    if (etat->enseignants.empty()) {
        etat->total = std::all_of(effectifs.begin(), effectifs.end(), [](std::int64_t e) { return e == 0; }) ? 1 : 0;
    } else {
        const Gabarit gabarit(effectifs);
        if (gabarit.gardes.size() <= 1)
            etat->denombrement.emplace(std::in_place_type<Denombrement<Mot>>, gabarit, effectifs, etat->affectations);
        else
            etat->denombrement.emplace(std::in_place_type<Denombrement<Mots>>, gabarit, effectifs, etat->affectations);
        etat->total = std::visit([](const auto& d) { return d.total(); }, *etat->denombrement);
    }
    return ListeSolutions(std::move(etat));
}

}  // namespace orvanel
