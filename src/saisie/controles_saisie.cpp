// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/controles_saisie.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "moteur/nombres.h"

namespace orvanel {

namespace {

// Empty text counts 0 in the totals.
std::optional<double> heures_ou_zero(const Champ& champ) {
    // Blank text is settled before lire_decimal sees it, so a missing value from here means text
    // that was typed but does not read as a number.
    if (vue_sans_blancs(champ.valeur()).empty()) return 0.0;
    return lire_decimal(champ.valeur());
}

}  // namespace

// Names are copied, but the entries are held as pointers into grille. The index must therefore not
// outlive the grid, nor be used after a row it points to is gone.
IndexGrille::IndexGrille(const CopieDeTravail& copie, const Grille& grille)
    : enseignants(copie.enseignants_liste), niveaux(copie.niveaux_liste()) {
    for (std::size_t e = 0; e < enseignants.size(); ++e) {
        const SaisieEnseignant* s = grille.trouver(enseignants[e]);
        if (s == nullptr) continue;
        // e is stored because teachers without a row are skipped, so places in lignes and
        // enseignants can differ: with A, B and C where B has no row, lignes[1].enseignant is 2.
        Ligne ligne{e, s, {}};
        ligne.niveaux.reserve(niveaux.size());
        // A level without an entry still pushes a null, which keeps niveaux[l] in step with place
        // l of the copy's level table.
        for (const std::string& niveau : niveaux) ligne.niveaux.push_back(s->niveaux.trouver(niveau));
        lignes.push_back(std::move(ligne));
    }
}

// Names and their order decide; hours, groups and typed entries may change without making the
// index stale. The grid is not examined, so a row added or removed there goes unnoticed here.
bool IndexGrille::vaut_pour(const CopieDeTravail& copie) const {
    if (copie.enseignants_liste != enseignants || copie.niveaux_data_liste.size() != niveaux.size()) return false;
    // The sizes were found equal above, which keeps l in range for both lists.
    for (std::size_t l = 0; l < niveaux.size(); ++l)
        if (copie.niveaux_data_liste[l].nom() != niveaux[l]) return false;
    return true;
}

double calculer_total_heures_niveaux(const CopieDeTravail& copie) {
    double total = 0.0;
    // Two levels of 4.5 h for 3 groups and 3 h for 2 groups give 13.5 + 6 = 19.5.
    for (const Niveau& n : copie.niveaux_data_liste) total += n.heures().valeur() * static_cast<double>(n.groupes());
    return total;
}

std::pair<double, double> calculer_total_hp_enseignants(const CopieDeTravail& copie, const Grille& grille) {
    // The Grille overloads index the grid for one call. A caller running several checks can build
    // one IndexGrille and pass it to each.
    return calculer_total_hp_enseignants(copie, IndexGrille(copie, grille));
}

// The copy goes unread, as index.lignes already holds just the rows of its teachers.
std::pair<double, double> calculer_total_hp_enseignants(const CopieDeTravail&, const IndexGrille& index) {
    double hp_total = 0.0;
    double hsa_total = 0.0;
    for (const IndexGrille::Ligne& ligne : index.lignes) {
        const SaisieEnseignant* s = ligne.saisie;
        auto hp = heures_ou_zero(s->hp);
        // Leaving here drops the whole row, whereas an unreadable HSA further down leaves the HP
        // already added. Rows 18/2, abc/3 and 15/x total 33 HP and 2 HSA.
        if (!hp) continue;
        hp_total += *hp;
        auto hsa = heures_ou_zero(s->hsa);
        if (!hsa) continue;
        hsa_total += *hsa;
    }
    return {hp_total, hsa_total};
}

std::pair<double, double> service_des_niveaux(const CopieDeTravail& copie) {
    const double t = calculer_total_heures_niveaux(copie);
    const RegleService regle(copie.niveaux_data_liste, copie.coefficient_rep_plus);
    // Without weighting the range shrinks to one point, so callers compare bas and haut the same
    // way in both cases.
    if (!regle.active()) return {t, t};
    double bas = 0.0, haut = 0.0;
    for (std::size_t l = 0; l < copie.niveaux_data_liste.size(); ++l) {
        const auto g = static_cast<double>(copie.niveaux_data_liste[l].groupes());
        // A level of 4 groups, each counting between 4.5 and 5 h, adds 18 to bas and 20 to haut.
        bas += g * regle.par_groupe_min(l);
        haut += g * regle.par_groupe_max(l);
    }
    return {bas, haut};
}

BilanHeures bilan_total_heures(const CopieDeTravail& copie, const Grille& grille) {
    return bilan_total_heures(copie, IndexGrille(copie, grille));
}

BilanHeures bilan_total_heures(const CopieDeTravail& copie, const IndexGrille& index) {
    const double t = calculer_total_heures_niveaux(copie);
    // The verdict compares two ranges: the service of the levels, bas to haut, and what the
    // teachers can give, from h (HP alone) to m (HP + HSA).
    const auto [bas, haut] = service_des_niveaux(copie);
    const auto [h, s] = calculer_total_hp_enseignants(copie, index);
    const double m = h + s;
    // Tested before anything is formatted or compared, since an infinite or NaN sum would give
    // neither usable figures nor a usable difference.
    if (!std::isfinite(t) || !std::isfinite(m))
        return {std::string("❌ Total heures : ") + TEXTE_TOTAL_INCALCULABLE, CouleurTotal::rouge};
    std::string pondere;
    // pondere stays empty without weighting; with it, one figure is enough when both bounds agree.
    if (RegleService(copie.niveaux_data_liste, copie.coefficient_rep_plus).active())
        pondere = heures_egales(bas, haut) ? " (" + une_decimale(haut) + "h pondérées)"
                                           : " (" + une_decimale(bas) + " à " + une_decimale(haut) + "h pondérées)";
    const std::string chiffres = "Total heures : " + une_decimale(t) + "h" + pondere + " (HP: " + une_decimale(h) +
                                 "h, max: " + une_decimale(m) + "h)";
    // m is tested as well as h, so a grid with only HSA entered is judged instead of shown as
    // waiting.
    if (heures_egales(h, 0.0) && heures_egales(m, 0.0)) return {"Total heures : en attente", std::nullopt};
    // Even the heaviest count of the levels does not fill the HP: with h = 36 and haut = 30, 6
    // hours are missing.
    if (!heures_au_plus(h, haut))
        return {"⚠️ " + chiffres + " → Manque " + une_decimale(h - haut) + "h", CouleurTotal::orange};
    // Even the lightest count passes HP + HSA: with bas = 45 and m = 40, the overrun is 5 hours.
    if (!heures_au_plus(bas, m))
        return {"❌ " + chiffres + " → Dépassement de " + une_decimale(bas - m) + "h", CouleurTotal::rouge};
    return {"✅ " + chiffres, CouleurTotal::vert};
}

bool compatibilite_globale(const CopieDeTravail& copie, const Grille& grille) {
    return compatibilite_globale(copie, IndexGrille(copie, grille));
}

bool compatibilite_globale(const CopieDeTravail& copie, const IndexGrille& index) {
    const auto [bas, haut] = service_des_niveaux(copie);
    const auto [h, s] = calculer_total_hp_enseignants(copie, index);
    const double m = h + s;
    // Without this test, a level table of 0 hours would pass against an empty grid, as 0 is at
    // most 0 on both sides.
    if (heures_egales(h, 0.0) && heures_egales(m, 0.0)) return false;
    // The ranges must meet. Levels worth 34 to 36 h fit HP 35 and HSA 3, because 35 is at most 36
    // and 34 is at most 38.
    return heures_au_plus(h, haut) && heures_au_plus(bas, m);
}

std::vector<std::pair<std::string, ResultatCompatibilite>> verifier_compatibilite_heures(const CopieDeTravail& copie,
                                                                                         const Grille& grille) {
    return verifier_compatibilite_heures(copie, IndexGrille(copie, grille));
}

std::vector<std::pair<std::string, ResultatCompatibilite>> verifier_compatibilite_heures(const CopieDeTravail& copie,
                                                                                         const IndexGrille& index) {
    std::vector<std::pair<std::string, ResultatCompatibilite>> resultats;
    const RegleService regle(copie.niveaux_data_liste, copie.coefficient_rep_plus);
    for (const IndexGrille::Ligne& ligne : index.lignes) {
        const SaisieEnseignant* s = ligne.saisie;
        const std::string& nom = index.enseignants[ligne.enseignant];
        // The service grows with every group, so the maxima give its largest
        // value; summed by level index, as RegleService::service does by name.
        RegleService::Cumul maxima;
        for (std::size_t l = 0; l < ligne.niveaux.size(); ++l) {
            const SaisieNiveau* saisie = ligne.niveaux[l];
            // An empty or unreadable maximum adds 0 groups here, since this check measures what
            // was entered. alerte_groupes instead counts such a cell as the level's own limit.
            const auto max = saisie == nullptr ? std::nullopt : lire_entier(saisie->max.valeur());
            maxima = regle.ajouter(maxima, l, max.value_or(0));
        }
        // The groups of every level are gathered first and turned into hours once, at the end.
        const double total = regle.heures(maxima);
        auto hp = lire_decimal(s->hp.valeur());
        auto hsa = lire_decimal(s->hsa.valeur());
        ResultatCompatibilite r;
        if (!hp || !hsa) {
            // Unreadable hours are not reported as an overrun: the row stays compatible with a
            // total of 0, which also makes resume_compatibilite pass over it. marques_saisie is
            // what points at the cell.
            r = {true, 0.0, 0.0, "Erreur de saisie"};
        } else {
            const double service = *hp + *hsa;
            // Zero is tested before the limit, otherwise a teacher without maxima would read "OK"
            // instead of "Non saisi". A total of 21 against 18 + 2 takes the last branch, with an
            // overrun of 1.
            if (heures_egales(total, 0.0))
                r = {true, 0.0, service, "Non saisi"};
            else if (heures_au_plus(total, service))
                r = {true, total, service, "OK"};
            else
                r = {false, total, service, "Dépassement de " + une_decimale(total - service) + "h"};
        }
        resultats.emplace_back(nom, std::move(r));
    }
    return resultats;
}

std::string resume_compatibilite(const CopieDeTravail& copie, const Grille& grille) {
    return resume_compatibilite(copie, IndexGrille(copie, grille));
}

std::string resume_compatibilite(const CopieDeTravail& copie, const IndexGrille& index) {
    std::string ligne;
    for (const auto& [nom, r] : verifier_compatibilite_heures(copie, index)) {
        const std::string heures = une_decimale(r.total) + "/" + une_decimale(r.max) + "h";
        std::string item;
        // An overrun is listed whatever its total; a compatible teacher is listed only with a
        // total above 0, which drops both "Non saisi" and "Erreur de saisie".
        if (!r.compatible)
            item = nom + ": ❌ " + heures + " (" + r.message + ")";
        else if (!heures_au_plus(r.total, 0.0))
            item = nom + ": ✅ " + heures;
        else
            continue;
        if (!ligne.empty()) ligne += " | ";
        ligne += item;
    }
    return ligne.empty() ? std::string("Prêt") : ligne;
}

std::optional<std::string> bloc2_calcule(const SaisieEnseignant& ligne) {
    auto hp = lire_decimal(ligne.hp.valeur());
    auto bloc1 = lire_decimal(ligne.bloc1.valeur());
    if (!hp || !bloc1) return std::nullopt;
    const double bloc2 = *hp - *bloc1;
    // With HP 18, a first block of 10 gives 8, while 18 or 20 gives empty text, never a negative
    // block. Empty text means nothing is left, no value means nothing could be computed.
    return heures_au_plus(bloc2, 0.0) ? std::string() : une_decimale(bloc2);
}

std::optional<std::string> bloc2_marque(const SaisieEnseignant& ligne) {
    auto hp = lire_decimal(ligne.hp.valeur());
    auto bloc1 = lire_decimal(ligne.bloc1.valeur());
    auto bloc2 = lire_decimal(ligne.bloc2.valeur());
    // HP 18 with blocks 10 and 7 gets the mark after the 7; 10 and 8 do not. The comparison has a
    // tolerance because displayed blocks are rounded to one decimal.
    if (!hp || !bloc1 || !bloc2 || heures_proches(*bloc1 + *bloc2, *hp)) return std::nullopt;
    // The mark makes the text unparsable, which ends the cascade it starts.
    return une_decimale(*bloc2) + MARQUE_BLOCS;
}

namespace {

// Sign, digits, point, comma, exponent: a number too large to read, not letters.
bool ecrit_en_chiffres(std::string_view texte, bool entier) {
    const std::string_view permis = entier ? "+-0123456789" : "+-0123456789.,eE";
    // This tests characters, not grammar: "1-2" passes and "-" fails for want of a digit.
    // raison_decimal therefore parses the text again before calling it out of range.
    return texte.find_first_not_of(permis) == std::string_view::npos &&
           texte.find_first_of("0123456789") != std::string_view::npos;
}

std::string entre_guillemets(std::string_view texte) { return "« " + std::string(texte) + " »"; }

std::optional<std::string> raison_decimal(std::string_view brut) {
    const std::string_view texte = vue_sans_blancs(brut);
    if (texte.empty()) return std::nullopt;
    if (const auto v = lire_decimal(texte)) {
        if (*v < 0) return std::string("le nombre doit être positif ou nul");
        return std::nullopt;
    }
    if (ecrit_en_chiffres(texte, false)) {
        // from_chars, not strtod: the reading must not follow the locale.
        std::string point(texte);
        std::replace(point.begin(), point.end(), ',', '.');
        // std::from_chars does not accept a leading plus sign, so it is stepped over. texte is not
        // empty here, which front() needs.
        const char* debut = point.c_str() + (point.front() == '+' ? 1 : 0);
        double v = 0.0;
        const auto [fin, ec] = std::from_chars(debut, point.c_str() + point.size(), v);
        // The whole text must have been consumed. "1e999" is out of range, but "1,2,3" stops after
        // 1.2 and falls through to the message below.
        if (ec == std::errc::result_out_of_range && fin == point.c_str() + point.size())
            return entre_guillemets(texte) + " est hors de portée";
    }
    return entre_guillemets(texte) + " n'est pas un nombre";
}

std::optional<std::string> raison_maximum(std::string_view brut) {
    const std::string_view texte = vue_sans_blancs(brut);
    if (texte.empty()) return std::nullopt;
    if (const auto v = lire_entier(texte)) {
        if (*v < 0) return std::string("le maximum doit être positif ou nul");
        return std::nullopt;
    }
    // Digits and signs alone that lire_entier refuses are reported as too large. "12,5" holds a
    // comma, which the integer set leaves out, so it gets the other message.
    if (ecrit_en_chiffres(texte, true)) return entre_guillemets(texte) + " est trop grand";
    return entre_guillemets(texte) + " n'est pas un nombre entier";
}

// The search takes a cap from 2 to the global maximum, and the global
// maximum for anything else.
std::optional<std::string> raison_nb_niveaux_max(std::string_view brut, std::int64_t global) {
    const std::string_view texte = vue_sans_blancs(brut);
    if (texte.empty()) return std::nullopt;
    const auto v = lire_entier(texte);
    // With a global maximum of 4, caps 2 to 4 pass while 1 and 5 are marked. The second test
    // accepts a cap equal to a global maximum below 2, where the range is empty.
    if (v && ((*v >= 2 && *v <= global) || *v == global)) return std::nullopt;
    const std::string remplace = "le maximum global (" + std::to_string(global) + ") sera utilisé pour cet enseignant";
    if (!v) return entre_guillemets(texte) + " n'est pas un nombre entier : " + remplace;
    // Below 2 there is no range to quote, so only the replacement is announced.
    if (global < 2) return remplace;
    return std::to_string(*v) + " n'est pas entre 2 et " + std::to_string(global) + " : " + remplace;
}

}  // namespace

std::string alerte_groupes(const CopieDeTravail& copie, const Grille& grille) {
    return alerte_groupes(copie, IndexGrille(copie, grille));
}

std::string alerte_groupes(const CopieDeTravail& copie, const IndexGrille& index) {
    std::string alerte;
    for (std::size_t l = 0; l < copie.niveaux_data_liste.size(); ++l) {
        const Niveau& n = copie.niveaux_data_liste[l];
        const std::int64_t groupes = n.groupes();
        if (groupes <= 0) continue;
        std::int64_t possibles = 0;
        for (const IndexGrille::Ligne& ligne : index.lignes) {
            // l walks the copy's table but also indexes the row, so the index must still match the
            // copy (vaut_pour), or l could run past the row's entries.
            const SaisieNiveau* saisie = ligne.niveaux[l];
            const auto max = saisie == nullptr ? std::nullopt : lire_entier(saisie->max.valeur());
            // An entry can lower the level's limit but not raise it. With a limit of 3, entries 2,
            // empty and 5 allow 2 + 3 + 3 = 8 groups, so 9 groups raise the alert. A typed 0
            // counts as 0, a negative number like an empty cell.
            possibles += max && *max >= 0 ? std::min(*max, n.max_par_enseignant()) : n.max_par_enseignant();
        }
        if (groupes > possibles)
            alerte += (alerte.empty() ? "" : " | ") + n.nom() + " : " + std::to_string(groupes) + " groupes, " +
                      std::to_string(possibles) + " possibles";
    }
    return alerte;
}

std::vector<MarqueSaisie> marques_saisie(const CopieDeTravail& copie, const Grille& grille) {
    return marques_saisie(copie, IndexGrille(copie, grille));
}

std::vector<MarqueSaisie> marques_saisie(const CopieDeTravail& copie, const IndexGrille& index) {
    std::vector<MarqueSaisie> marques;
    for (const IndexGrille::Ligne& ligne : index.lignes) {
        const SaisieEnseignant* s = ligne.saisie;
        const std::string& nom = index.enseignants[ligne.enseignant];
        auto marquer = [&](const Champ& champ, std::string colonne, std::optional<std::string> raison, bool erreur) {
            // The mark keeps the address of the cell in the grid, not in the index. It stays
            // usable after a temporary index is gone, but only while the grid's entry remains in
            // place.
            if (raison) marques.push_back({&champ, nom, std::move(colonne), std::move(*raison), erreur});
        };
        marquer(s->hp, "HP", raison_decimal(s->hp.valeur()), true);
        marquer(s->hsa, "HSA", raison_decimal(s->hsa.valeur()), true);
        marquer(s->bloc1, "1er bloc", raison_decimal(s->bloc1.valeur()), true);
        // The mark makes the text unreadable as a number, so without this test the assistance's
        // own text would be reported as a typing error.
        if (!s->bloc2.valeur().ends_with(MARQUE_BLOCS))
            marquer(s->bloc2, "2nd bloc", raison_decimal(s->bloc2.valeur()), true);
        for (std::size_t l = 0; l < ligne.niveaux.size(); ++l)
            if (const SaisieNiveau* saisie = ligne.niveaux[l]) {
                // The column's name only for a cell that has a mark.
                if (auto raison = raison_maximum(saisie->max.valeur()))
                    marquer(saisie->max, "max " + index.niveaux[l], std::move(raison), true);
            }
        // The cap comes from the copy, not the index, so a changed global maximum takes effect
        // without a new index.
        marquer(s->nb_niveaux_max, "Nb niveaux max",
                raison_nb_niveaux_max(s->nb_niveaux_max.valeur(), copie.nb_niveaux_max_effectif), false);
    }
    return marques;
}

std::string texte_marque(const MarqueSaisie& marque) {
    // marque.champ is not read, so the line can be built even after the cell is gone.
    return std::string(marque.erreur ? "❌ " : "⚠️ ") + marque.enseignant + ", " + marque.colonne + " : " +
           marque.raison;
}

}  // namespace orvanel
