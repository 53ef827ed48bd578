// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/modele_resultats.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "export/export.h"
#include "export/meilleures.h"
#include "export/presse_papiers.h"
#include "moteur/entiers_gmp.h"
#include "moteur/nombres.h"
#include "moteur/secours.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {

namespace {

// Sign and digits only: an integer, however large.
bool forme_entiere(std::string_view texte) {
    // At most one sign is dropped and at least one digit must remain: "-7" and "+12" pass, "+",
    // "--3" and "1.5" do not. aller_index needs this check before it builds an mpz_class, whose
    // constructor throws on text it cannot parse.
    std::string_view s = vue_sans_blancs(texte);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the save dialog needs for one kind of file: extension has no dot and goes into the proposed
// file name, extension_defaut has its dot and goes to the dialog.
struct FormeExport {
    const char* extension;
    const char* titre;
    FiltreFichier filtre;
    const char* extension_defaut;
};

// Both CSV forms share extension and filter and differ in the title alone, so the choice of
// separator has to travel by the FormatExport value, not by the path.
FormeExport forme(FormatExport format) {
    if (format == FormatExport::texte) return {"txt", "Exporter en TXT", {"Fichiers texte", "*.txt"}, ".txt"};
    if (format == FormatExport::csv_francais)
        return {"csv", "Exporter en CSV (tableur français)", {"Fichiers CSV", "*.csv"}, ".csv"};
    return {"csv", "Exporter en CSV", {"Fichiers CSV", "*.csv"}, ".csv"};
}

// Asks where to write, then writes: a cancelled dialog does nothing, the
// end or the failure is told.
void exporter_vers(const FormeExport& f, const std::string& matiere, Dialogues& dialogues,
                   const std::function<void(const std::filesystem::path&)>& ecrire) {
    // The subject serves for the proposed file name and nothing else here; an empty optional is
    // the cancelled dialog.
    const auto chemin =
        dialogues.fichier_a_enregistrer(f.titre, {f.filtre, {"Tous les fichiers", "*.*"}}, f.extension_defaut,
                                        get_nom_fichier_defaut(f.extension, matiere));
    if (!chemin) return;
    // The writers report failure by throwing. What derives from std::exception becomes an error
    // box here, so the callers of exporter_vers need no handler for it; the success box is reached
    // once ecrire has returned.
    try {
        ecrire(*chemin);
        dialogues.information("Export terminé", "Export terminé : " + chemin->filename().string());
    } catch (const std::exception& e) {
        dialogues.erreur("Erreur", std::string("Erreur lors de l'export : ") + e.what());
    }
}

}  // namespace

std::string titre_resultats(const std::string& etablissement, const std::string& matiere) {
    // The establishment alone decides: with a subject but no establishment the title is still the
    // bare word, unlike the header below, which tests the two parts separately.
    if (etablissement.empty()) return "Résultats";
    return "Résultats - " + matiere + " - " + etablissement;
}

std::string texte_entete_resultats(const std::string& etablissement, const std::string& matiere,
                                   const mpz_class& nb_solutions) {
    std::string texte;
    if (!etablissement.empty()) texte += etablissement + " - ";
    if (!matiere.empty()) texte += matiere + " - ";
    return texte + nombre_lisible(nb_solutions) + " solution(s) trouvée(s)";
}

std::string texte_entete_resultats(const std::string& etablissement, const std::string& matiere,
                                   const ListeSolutions& solutions) {
    // An exact list has a plain number and takes the overload above. Otherwise the engine's text
    // mixes words, bounds and powers of ten, which is why it goes through texte_lisible whole
    // instead of through nombre_lisible.
    if (solutions.exacte()) return texte_entete_resultats(etablissement, matiere, solutions.taille());
    std::string texte;
    if (!etablissement.empty()) texte += etablissement + " - ";
    if (!matiere.empty()) texte += matiere + " - ";
    return texte + texte_lisible(texte_solutions_trouvees(solutions));
}

std::string nombre_lisible(const mpz_class& n) { return texte_lisible(n.get_str()); }

// One pass from left to right with three cases: a power of ten, a byte that is not a digit, a run
// of digits. Bytes of accented letters or of "×" fall in the second case and are copied one by
// one, which keeps the UTF-8 intact.
std::string texte_lisible(std::string_view texte) {
    static const char* const exposants[] = {"⁰", "¹", "²", "³", "⁴", "⁵", "⁶", "⁷", "⁸", "⁹"};
    std::string resultat;
    std::size_t i = 0;
    while (i < texte.size()) {
        // Tested before the digit run, which would otherwise take the "10" and leave "^22" as it
        // is. "10^22" becomes "10²²" and "10^-3" becomes "10⁻³"; the exponent's digits are used up
        // here, so they are not grouped.
        if (texte.substr(i, 4) == "10^-" || texte.substr(i, 3) == "10^") {
            resultat += "10";
            i += 3;
            if (texte[i] == '-') {
                resultat += "⁻";
                ++i;
            }
            for (; i < texte.size() && texte[i] >= '0' && texte[i] <= '9'; ++i) resultat += exposants[texte[i] - '0'];
            continue;
        }
        if (texte[i] < '0' || texte[i] > '9') {
            resultat += texte[i++];
            continue;
        }
        // A run of digits; the digits after a decimal comma or point stay as they are.
        std::size_t fin = i;
        while (fin < texte.size() && texte[fin] >= '0' && texte[fin] <= '9') ++fin;
        // i is the start of the run, so the byte before it tells whether these are decimals: in
        // "3,14159" the run "14159" follows a comma and gets no separator.
        const bool decimales = i > 0 && (texte[i - 1] == ',' || texte[i - 1] == '.');
        const std::string_view chiffres = texte.substr(i, fin - i);
        for (std::size_t k = 0; k < chiffres.size(); ++k) {
            // A separator goes before digit k when the digits left, k included, are a multiple of
            // three. For "8610913978", ten digits, that is at k = 1, 4 and 7, giving 8 610 913
            // 978. Runs of up to four digits stay whole: "1234" is unchanged, "12345" is split.
            if (!decimales && k > 0 && (chiffres.size() - k) % 3 == 0 && chiffres.size() > 4) resultat += "\u202F";
            resultat += chiffres[k];
        }
        i = fin;
    }
    return resultat;
}

std::string marque_horaire(const Enseignant* enseignant, double service) {
    // Tested first because the next line reads the record. remplir_lignes passes null for a
    // teacher missing from data_.
    if (enseignant == nullptr) return "❓";
    return service_admis(enseignant->horaire, service) ? "✅" : "❌";
}

ModeleResultats::ModeleResultats(ListeSolutions solutions, ContraintesUtilisateur contraintes,
                                 NiveauxSouhaites niveaux_souhaites, NbNiveauxMax nb_niveaux_max,
                                 std::string etablissement, std::string matiere)
    : solutions_(std::move(solutions)),
      contraintes_(std::move(contraintes)),
      niveaux_souhaites_(std::move(niveaux_souhaites)),
      nb_niveaux_max_(std::move(nb_niveaux_max)),
      etablissement_(std::move(etablissement)),
      matiere_(std::move(matiere)),
      regle_(jeu()) {
    // Teachers, levels and records are copied, so the rows keep their shape if jeu() changes while
    // the results are open. Teachers without a record are left out of data_, and a failed lookup
    // there is what later means "no record".
    const JeuDeDonnees& d = jeu();
    enseignants_ = d.enseignants;
    niveaux_ = d.niveaux;
    for (const auto& [nom, enseignant] : d.data)
        if (enseignant) data_.emplace(nom, *enseignant);
    retenue_ = d.criteres.retenue;
    // Comes last because filling the rows reads enseignants_, niveaux_ and data_. With an empty
    // list the call is refused and the rows stay empty.
    afficher_solution(0);
}

std::string ModeleResultats::titre() const { return titre_resultats(etablissement_, matiere_); }

std::string ModeleResultats::entete() const { return texte_entete_resultats(etablissement_, matiere_, solutions_); }

std::string ModeleResultats::avertissement() const {
    // A walk that saw every solution counts them exactly, without tables.
    if (solutions_.exacte()) return solutions_.synthese_disponible() ? "" : TEXTE_SYNTHESE_INDISPONIBLE;
    return texte_avertissement_inexacte(solutions_) + "\n" + TEXTE_SYNTHESE_INDISPONIBLE;
}

std::string ModeleResultats::texte_nombre() const {
    std::string texte = "/ " + nombre_lisible(solutions_affichees());
    // Best first browses only the kept classes: say so, or the user takes them for every solution.
    if (ordre_ == OrdreResultats::meilleures_d_abord && classement_->taille() < solutions_.taille()) {
        // Counts score classes, not solutions: 12 solutions kept in one class give "/ 12 (le
        // meilleur score)", the same 12 spread over three classes give "/ 12 (les 3 meilleurs
        // scores)".
        const std::size_t n = classement_->classes().size();
        texte += n == 1 ? " (le meilleur score)" : " (les " + std::to_string(n) + " meilleurs scores)";
    }
    return texte;
}

// The order and number of columns must match the rows built by remplir_lignes: the name, one cell
// per level, then two more.
std::vector<std::string> ModeleResultats::colonnes() const {
    std::vector<std::string> colonnes{"Enseignant"};
    colonnes.insert(colonnes.end(), niveaux_.begin(), niveaux_.end());
    colonnes.emplace_back("Total");
    colonnes.emplace_back("NbNiv");
    return colonnes;
}

EtatNavigation ModeleResultats::navigation() const {
    const bool debut = index_actuel_ <= 0;
    // With no solution the index is 0 and the bound is -1, so both flags are true and the four
    // buttons are off. While the best allocation found is on show the index still holds the last
    // list position, and the buttons follow that.
    const bool fin = index_actuel_ >= solutions_affichees() - 1;
    return {!debut, !debut, !fin, !fin};
}

bool ModeleResultats::afficher_solution(const mpz_class& p) {
    // This check is the one guard for every move: the aller_ methods pass -1 or one past the end
    // without testing, and the refusal leaves the state as it was.
    if (p < 0 || p >= solutions_affichees()) return false;
    // Rebuilt before the index and the entry text change, so an exception thrown here leaves them
    // on the former solution. Reading classement_ needs no test, since choisir_ordre refuses best
    // first without a ranking.
    solution_actuelle_ =
        ordre_ == OrdreResultats::meilleures_d_abord ? classement_->solution(p) : solutions_.solution(p);
    index_actuel_ = p;
    // Ranks count from 0 and the entry from 1. The digits are left ungrouped because aller_index
    // reads this text back and forme_entiere refuses separators. The sum is a lazy gmpxx
    // expression, hence the mpz_class around it before get_str.
    texte_index_ = mpz_class(p + 1).get_str();
    meilleure_affichee_ = false;
    remplir_lignes();
    return true;
}

void ModeleResultats::afficher_meilleure_trouvee() {
    // Past this test meilleure_trouvee_ and its solution both exist; score_affiche, texte_copie
    // and proposition rely on that when they read it on the strength of meilleure_affichee_.
    if (!meilleure_trouvee_disponible()) return;
    // index_actuel_ is left alone, so moving on resumes from the list position: from index 4,
    // aller_suivant then shows index 5, and afficher_solution clears the flag.
    solution_actuelle_ = meilleure_trouvee_->en_solution();
    meilleure_affichee_ = true;
    // It has no rank in the list: the entry must not name the solution it replaces.
    texte_index_.clear();
    remplir_lignes();
}

// Rebuilds the whole table from solution_actuelle_, and so must run after each change to it. Rows
// follow enseignants_, not the solution's own order, and a teacher the solution does not name gets
// a row of zeros.
void ModeleResultats::remplir_lignes() {
    // A lasting empty allocation lets grp be a reference in both branches below; a temporary there
    // would force a copy of the found one.
    static const Affectation aucune;
    lignes_.clear();
    for (const std::string& nom : enseignants_) {
        const auto it = solution_actuelle_.find(nom);
        const Affectation& grp = it == solution_actuelle_.end() ? aucune : it->second;
        const auto fiche = data_.find(nom);
        std::vector<std::string> ligne{nom};
        for (const std::string& niveau : niveaux_) ligne.push_back(std::to_string(groupes_de(grp, niveau)));
        // The text and the mark both use regle_, so the service printed and the service judged
        // come from the same weighting.
        ligne.push_back(texte_heures_et_service(regle_, grp) + " " +
                        marque_horaire(fiche == data_.end() ? nullptr : &fiche->second, service_pondere(regle_, grp)));
        ligne.push_back(std::to_string(nb_niveaux_utilises(grp)));
        lignes_.push_back(std::move(ligne));
    }
}

void ModeleResultats::definir_classement(MeilleuresSolutions classement, const Criteres& criteres) {
    std::vector<double> heures;
    // The hours follow the order of niveaux_, which is also the order of the counts score_affiche
    // hands to the scale; the two must stay aligned or a level would be scored with another's
    // hours.
    for (const std::string& n : niveaux_) heures.push_back(jeu().horaire_volume.at(n));
    bareme_.emplace(criteres, niveaux_, heures);
    classement_ = std::move(classement);
    // Last, because choisir_ordre needs classement_ in place. bareme_ is set in this method alone,
    // so wherever classement_ has a value bareme_ has one too.
    choisir_ordre(OrdreResultats::meilleures_d_abord);
}

void ModeleResultats::choisir_ordre(OrdreResultats ordre) {
    // Keeps the invariant that best first implies a ranking; solutions_affichees reads classement_
    // without a test on the strength of it.
    if (ordre == OrdreResultats::meilleures_d_abord && !classement_) return;
    ordre_ = ordre;
    // The same rank names different solutions in the two orders, and best first may hold fewer of
    // them, so the position restarts at the first.
    afficher_solution(0);
}

std::optional<std::vector<Solution>> ModeleResultats::solutions_meilleures(std::uint64_t plafond) const {
    if (!classement_ || classement_->classes().empty()) return std::nullopt;
    const mpz_class& n = classement_->classes().front().nombre;
    // Checked before get_ui, which keeps just the low bits of a number too large for it. With a
    // plafond of 5000, a class of 5000 is listed and one of 5001 gives no value.
    if (n > plafond) return std::nullopt;
    // Best first, the class's solutions come before all others.
    return classement_->premieres(n.get_ui());
}

std::string ModeleResultats::texte_synthese_meilleures() const {
    if (!classement_ || classement_->classes().empty()) return "Synthèse des meilleures";
    // The first class alone, the one solutions_meilleures returns, not the whole ranking: classes
    // of 12 and 30 solutions give "(12 répartitions)".
    const mpz_class& n = classement_->classes().front().nombre;
    return "Synthèse des meilleures (" + nombre_lisible(n) + (n == 1 ? " répartition)" : " répartitions)");
}

std::function<MeilleureTrouvee(SuiviRecherche*)> ModeleResultats::calcul_meilleure_trouvee(
    const Criteres& criteres) const {
    // Everything is captured by copy and this is not, so the function may run on another thread
    // and outlive the model or later changes to it.
    return [contraintes = contraintes_, souhaits = niveaux_souhaites_, nb_max = nb_niveaux_max_,
            enseignants = enseignants_, criteres](SuiviRecherche* suivi) {
        // The deadline is taken when the search starts, not when the function is made, so a wait
        // before it runs costs no search time.
        return meilleure_trouvee(contraintes, souhaits, nb_max, enseignants, criteres, suivi,
                                 std::chrono::steady_clock::now() + DUREE_MEILLEURE_TROUVEE);
    };
}

std::string ModeleResultats::texte_classement() const {
    // The ranking wins when both exist.
    if (classement_) return texte_entete_meilleures(*classement_);
    return meilleure_trouvee_ ? texte_meilleure_trouvee(*meilleure_trouvee_) : "";
}

std::string ModeleResultats::score_affiche() const {
    if (meilleure_affichee_) {
        // This score was stored by the search, so it needs neither ranking nor scale. Hence the
        // test comes before the one on classement_, which would return an empty text.
        const MeilleureTrouvee& m = *meilleure_trouvee_;
        return "Score " + orvanel::texte_score({m.score, m.moins_bien_servi, 0}, m.moins_bien_servi_d_abord) +
               " · meilleure trouvée";
    }
    if (!classement_ || solutions_affichees() == 0) return "";
    std::int64_t total = 0, moins = 0;
    bool premier = true;
    // Scores the solution afresh: the total is the sum over its teachers, moins the lowest wish
    // note among them. A teacher without a record is scored with HP_DEFAUT.
    for (const auto& [nom, grp] : solution_actuelle_) {
        std::vector<std::int64_t> comptes;
        for (const std::string& n : niveaux_) comptes.push_back(groupes_de(grp, n));
        const auto fiche = data_.find(nom);
        const NoteEnseignant note =
            bareme_->noter(nom, fiche == data_.end() ? HP_DEFAUT : fiche->second.horaire.hp, comptes);
        total += note.total;
        // The first note is taken as it is; starting the minimum from 0 would hide positive notes,
        // since 5 then 3 would give 0 instead of 3.
        moins = premier ? note.voeux : std::min(moins, note.voeux);
        premier = false;
    }
    const ClasseScore classe{total, moins, 0};
    // The member texte_score hides the free function of the same name, so the namespace has to be
    // written out.
    return "Score " + orvanel::texte_score(classe, classement_->moins_bien_servi_d_abord());
}

std::string ModeleResultats::texte_score() const {
    // The scale read below exists only with a ranking. The best allocation found, shown without
    // one, therefore has a score_affiche but no wish details here.
    if (!classement_ || solutions_affichees() == 0) return "";
    return score_affiche() + "\n" + texte_voeux_solution(solution_actuelle_, bareme_->criteres());
}

std::string ModeleResultats::voeux_de(const std::string& enseignant) const {
    if (!classement_ || solutions_affichees() == 0) return "";
    const auto it = solution_actuelle_.find(enseignant);
    if (it == solution_actuelle_.end()) return "";
    return texte_voeux_enseignant(enseignant, it->second, bareme_->criteres());
}

bool ModeleResultats::retenue_affichee() const {
    if (!retenue_ || solutions_affichees() == 0) return false;
    static const std::map<std::string, std::int64_t> aucun;
    const RepartitionRetenue affichee = repartition_affichee();
    // Compares one way: each entry of a must have the same count in b, an absent teacher or level
    // counting as 0. An explicit 0 thus equals no entry at all.
    auto meme = [](const RepartitionRetenue& a, const RepartitionRetenue& b) {
        for (const auto& [enseignant, siens] : a) {
            const auto it = b.find(enseignant);
            const auto& autres = it == b.end() ? aucun : it->second;
            for (const auto& [niveau, g] : siens) {
                const auto k = autres.find(niveau);
                if (g != (k == autres.end() ? 0 : k->second)) return false;
            }
        }
        return true;
    };
    // Both directions are needed: {6e: 2} matches {6e: 2, 3e: 1} when read from the first, and the
    // extra 3e shows up when read from the second.
    return meme(affichee, *retenue_) && meme(*retenue_, affichee);
}

bool ModeleResultats::retenir(const std::optional<std::filesystem::path>& fichier, Dialogues& dialogues) {
    if (solutions_affichees() == 0) return false;
    if (retenue_affichee()) {
        dialogues.information("Répartition retenue", "Cette répartition est déjà la répartition retenue.");
        return false;
    }
    // Asked only when another allocation would be lost, as the identical one has already returned
    // above.
    if (retenue_ && !dialogues.question("Confirmation",
                                        "Remplacer la répartition retenue jusqu'ici par celle-ci ?\n"
                                        "Elle servira de référence au critère « Continuité »."))
        return false;
    RepartitionRetenue r = repartition_affichee();
    const bool dans_fichier = fichier.has_value();
    if (dans_fichier) {
        try {
            // The present file is read first and p is written back whole, so what else it holds
            // goes along. This block precedes any change in memory: if it throws, jeu() and
            // retenue_ keep the former allocation.
            Preferences p = lire_preferences(*fichier);
            Criteres seule;
            seule.retenue = r;
            ecrire_criteres(seule, enseignants_, niveaux_, p);
            ecrire_preferences(*fichier, p);
        } catch (const std::exception& e) {
            dialogues.erreur("Erreur", std::string("Erreur lors de la sauvegarde : ") + e.what());
            return false;
        }
    }
    jeu().criteres.retenue = r;
    // An empty std::function throws when called, hence the test. r is moved into retenue_ after
    // this call because the callback receives it by reference.
    if (sur_retenue) sur_retenue(r, dans_fichier);
    retenue_ = std::move(r);
    dialogues.information("Répartition retenue",
                          dans_fichier ? "⭐ Répartition retenue, enregistrée dans :\n" + fichier->string()
                                       : std::string("⭐ Répartition retenue pour cette session.\nEnregistrez les "
                                                     "préférences depuis la saisie des contraintes pour la garder."));
    return true;
}

void ModeleResultats::aller_premier() { afficher_solution(0); }
// With nothing to browse this passes -1, which afficher_solution refuses.
void ModeleResultats::aller_dernier() { afficher_solution(solutions_affichees() - 1); }
void ModeleResultats::aller_suivant() { afficher_solution(index_actuel_ + 1); }
void ModeleResultats::aller_precedent() { afficher_solution(index_actuel_ - 1); }

IssueAller ModeleResultats::aller_index(std::string_view texte, Dialogues& dialogues) {
    // Stored before the checks so that a refused text stays in the entry. On success
    // afficher_solution rewrites it in plain form: "+007" becomes "7".
    texte_index_ = std::string(texte);
    if (!forme_entiere(texte)) {
        dialogues.avertissement("Attention", "Veuillez entrer un nombre valide.");
        return IssueAller::pas_un_nombre;
    }
    std::string_view chiffres = vue_sans_blancs(texte);
    // GMP accepts a leading minus but not a plus. The minus is kept, so "-3" is reported as out of
    // range rather than as not a number.
    if (chiffres.front() == '+') chiffres.remove_prefix(1);
    // Base 10 is given because the default base reads a leading 0 as octal: "010" would be 8. The
    // number has no size limit, so a very long entry cannot overflow into a valid rank.
    const mpz_class numero(std::string(chiffres), 10);
    if (numero < 1 || numero > solutions_affichees()) {
        dialogues.avertissement("Attention",
                                "Numéro de solution invalide (1 à " + nombre_lisible(solutions_affichees()) + ")");
        return IssueAller::hors_limites;
    }
    afficher_solution(numero - 1);
    return IssueAller::affichee;
}

std::string ModeleResultats::texte_copie() const {
    if (solutions_.vide()) return "";
    std::string texte = texte_presse_papiers(solution_actuelle_, enseignants_, niveaux_, etablissement_, matiere_);
    // The best allocation found has no rank, so its own description replaces the "Solution n"
    // line. An exact list gets no extra line unless that allocation is on show.
    if (meilleure_affichee_)
        texte += "\n" + texte_meilleure_trouvee(*meilleure_trouvee_) +
                 " ; nombre de solutions : " + texte_nombre_solutions(solutions_) + "\n";
    else if (!solutions_.exacte())
        texte += "\nSolution " + mpz_class(index_actuel_ + 1).get_str() +
                 (solutions_.premieres_en_ordre() ? " parmi les premières en ordre canonique ; "
                                                  : " parmi celles trouvées ; ") +
                 "nombre de solutions : " + texte_nombre_solutions(solutions_) + "\n";
    return texte;
}

void ModeleResultats::copier(Dialogues& dialogues,
                             const std::function<void(const std::string&)>& mettre_dans_presse_papiers) const {
    // Without this test an empty text would replace the clipboard's content and the box would
    // still announce a copy.
    if (solutions_.vide()) return;
    mettre_dans_presse_papiers(texte_copie());
    dialogues.information("Copié", "La solution a été copiée dans le presse-papiers.");
}

void ModeleResultats::exporter(FormatExport format, Dialogues& dialogues) const {
    // Capturing by reference is enough, since exporter_vers calls the function before it returns.
    exporter_vers(forme(format), matiere_, dialogues,
                  [&](const std::filesystem::path& chemin) { ecrire_rapport(format, chemin); });
}

Proposition ModeleResultats::proposition(const std::optional<Synthese>& synthese, const DateHeure& date) const {
    // Throws where the other commands return quietly: there is no empty Proposition to give back,
    // so callers must check for a solution first.
    if (solutions_affichees() == 0) throw std::out_of_range("Aucune solution à proposer");
    // Best first, the rank on show is not the list's: the allocation on show is printed, under its own rank.
    const std::string libelle =
        meilleure_affichee_ ? "Meilleure répartition trouvée (score " + std::to_string(meilleure_trouvee_->score) +
                                  (meilleure_trouvee_->moins_bien_servi_d_abord
                                       ? ", moins bien servi : " + std::to_string(meilleure_trouvee_->moins_bien_servi)
                                       : std::string()) +
                                  ") sur " + texte_nombre_solutions(solutions_)
                            : "Solution " + mpz_class(index_actuel_ + 1).get_str() +
                                  (ordre_ == OrdreResultats::meilleures_d_abord ? " (meilleures d'abord)" : "") +
                                  " sur " + texte_nombre_solutions(solutions_);
    // The label's total is that of the whole list, even best first where fewer can be browsed.
    // solution_actuelle_ is passed itself because its rank would not find it again in solutions_.
    return construire_proposition(solutions_, synthese, solution_actuelle_, libelle, etablissement_, matiere_, date);
}

void ModeleResultats::exporter_proposition(Dialogues& dialogues,
                                           const std::function<void(const std::filesystem::path&)>& ecrire) const {
    if (solutions_.vide()) return;
    exporter_vers({"pdf", "Enregistrer la proposition en PDF", {"Fichiers PDF", "*.pdf"}, ".pdf"}, matiere_, dialogues,
                  ecrire);
}

// Lets the writers' exceptions through to exporter_vers, which shows them. The French CSV takes
// neither the wished levels nor the level limits.
void ModeleResultats::ecrire_rapport(FormatExport format, const std::filesystem::path& chemin) const {
    if (format == FormatExport::texte)
        sauvegarder_texte(solutions_, contraintes_, niveaux_souhaites_, nb_niveaux_max_, chemin, etablissement_,
                          matiere_);
    else if (format == FormatExport::csv_francais)
        sauvegarder_csv_fr(solutions_, contraintes_, chemin, etablissement_, matiere_);
    else
        sauvegarder_csv(solutions_, contraintes_, niveaux_souhaites_, nb_niveaux_max_, chemin, etablissement_,
                        matiere_);
}

}  // namespace orvanel
