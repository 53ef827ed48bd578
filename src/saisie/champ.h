// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Entry fields of the constraint grid and a small ordered map to hold them.
//
// Every write of a field notifies its listeners, also when the value does not
// change, and the listeners run inside the write, before it returns. A
// listener that writes a field nests a write: that is how the block cascade
// of the grid happens. A view mirrors a field by listening to it and reading
// valeur() when told, never the value it wrote itself, since nested writes
// may already have replaced it.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvanel {

template <typename T>
class ChampObserve {
public:
    using Ecouteur = std::function<void()>;

    // The initial value notifies nothing: listeners come later.
    explicit ChampObserve(T valeur = T{}) : valeur_(std::move(valeur)) {}
    // Listeners capture the field's address (views) or its owner's.
    ChampObserve(const ChampObserve&) = delete;
    ChampObserve& operator=(const ChampObserve&) = delete;

    const T& valeur() const { return valeur_; }

    void ecrire(T valeur) {
        valeur_ = std::move(valeur);
        // By id, so that a listener may attach or detach listeners meanwhile.
        std::vector<std::size_t> ids;
        ids.reserve(ecouteurs_.size());
        for (const auto& e : ecouteurs_) ids.push_back(e.first);
        for (std::size_t id : ids) {
            auto it = std::find_if(ecouteurs_.begin(), ecouteurs_.end(), [id](const auto& e) { return e.first == id; });
            if (it == ecouteurs_.end()) continue;
            Ecouteur appel = it->second;  // the vector may grow during the call
            appel();
        }
    }

    // Listeners run in the order they were attached. The id detaches one.
    std::size_t ecouter(Ecouteur ecouteur) {
        ecouteurs_.emplace_back(++dernier_id_, std::move(ecouteur));
        return dernier_id_;
    }
    void retirer(std::size_t id) {
        std::erase_if(ecouteurs_, [id](const auto& e) { return e.first == id; });
    }

private:
    T valeur_;
    std::vector<std::pair<std::size_t, Ecouteur>> ecouteurs_;
    std::size_t dernier_id_ = 0;
};

// A single-line entry, or the text value of a group of radio buttons.
using Champ = ChampObserve<std::string>;
// A check box.
using CaseACocher = ChampObserve<bool>;

// Name to value, in insertion order. Values stay at their address for their
// whole life, since views and listeners hold on to the fields inside.
template <typename V>
class CarteOrdonnee {
public:
    using Entree = std::pair<std::string, std::unique_ptr<V>>;

    // A new value under the name, at the end; an existing name keeps its
    // place and gets the new value.
    V& ajouter(const std::string& nom) {
        auto valeur = std::make_unique<V>();
        V& resultat = *valeur;
        if (Entree* e = chercher(nom)) {
            e->second = std::move(valeur);
        } else {
            index_.emplace(nom, entrees_.size());
            entrees_.emplace_back(nom, std::move(valeur));
        }
        return resultat;
    }

    V* trouver(const std::string& nom) {
        Entree* e = chercher(nom);
        return e ? e->second.get() : nullptr;
    }
    const V* trouver(const std::string& nom) const { return const_cast<CarteOrdonnee*>(this)->trouver(nom); }
    bool contient(const std::string& nom) const { return trouver(nom) != nullptr; }

    std::size_t size() const { return entrees_.size(); }
    bool empty() const { return entrees_.empty(); }
    void clear() {
        entrees_.clear();
        index_.clear();
    }

    auto begin() const { return entrees_.begin(); }
    auto end() const { return entrees_.end(); }

private:
    // By the index: a grid's checks look up every row, so a walk of the
    // entries here would make them quadratic in the number of teachers.
    Entree* chercher(const std::string& nom) {
        auto it = index_.find(nom);
        return it == index_.end() ? nullptr : &entrees_[it->second];
    }
    std::vector<Entree> entrees_;
    std::unordered_map<std::string, std::size_t> index_;  // name to place in entrees_
};

}  // namespace orvanel
