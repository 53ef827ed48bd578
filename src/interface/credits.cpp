#include "interface/credits.h"

namespace orvanel::credits {

std::string ligne_credits() { return std::string(AUTEUR) + " - " + ETABLISSEMENT + " (" + VILLE + ")"; }

std::string texte_a_propos(const std::string& premiere_ligne) {
    return premiere_ligne + "\n\nDéveloppé par " + AUTEUR + "\n" + ETABLISSEMENT + " - " + VILLE + "\n" + ANNEE +
           "\n\n" + TECHNIQUE;
}

}  // namespace orvanel::credits
