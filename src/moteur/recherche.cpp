#include "moteur/recherche.h"

#include <stdexcept>

namespace orvanel {

struct ListeSolutions::Etat {
    mpz_class total;
};

namespace {
const std::shared_ptr<const ListeSolutions::Etat>& etat_vide() {
    static const auto vide = std::make_shared<const ListeSolutions::Etat>();
    return vide;
}
}  // namespace

ListeSolutions::ListeSolutions() : etat_(etat_vide()) {}
ListeSolutions::ListeSolutions(std::shared_ptr<const Etat> etat) : etat_(std::move(etat)) {}

const mpz_class& ListeSolutions::taille() const { return etat_->total; }
bool ListeSolutions::vide() const { return etat_->total == 0; }

std::optional<std::uint64_t> ListeSolutions::taille_64() const {
    if (etat_->total > mpz_class(std::to_string(UINT64_MAX))) return std::nullopt;
    return std::stoull(etat_->total.get_str());
}

Solution ListeSolutions::solution(const mpz_class& i) const {
    if (i < 0 || i >= etat_->total) throw std::out_of_range("Solution n°" + i.get_str() + " hors de la liste");
    return {};
}

Solution ListeSolutions::operator[](std::uint64_t i) const { return solution(mpz_class(std::to_string(i))); }

std::vector<Solution> ListeSolutions::premieres(std::uint64_t n) const {
    std::vector<Solution> resultat;
    for (std::uint64_t i = 0; i < n && mpz_class(std::to_string(i)) < etat_->total; ++i) resultat.push_back((*this)[i]);
    return resultat;
}

}  // namespace orvanel
