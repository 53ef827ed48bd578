// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window without widgets: which solution is on show, the texts of
// the title, header and table, which navigation buttons are enabled, and the
// copy and export commands. The window mirrors it.
//
// The solution list stays lazy: only the solution on show is rebuilt, and
// any solution of the list can be shown, however many there are.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "export/proposition.h"
#include "moteur/bareme.h"
#include "moteur/jeu_de_donnees.h"
#include "moteur/meilleures.h"
#include "moteur/recherche.h"
#include "moteur/service.h"
#include "moteur/solveur.h"
#include "moteur/suivi.h"
#include "saisie/dialogues.h"

namespace orvanel {

// "Résultats", or "Résultats - {matiere} - {etablissement}" once there is an
// establishment (an empty subject then leaves two blanks between the dashes).
std::string titre_resultats(const std::string& etablissement, const std::string& matiere);
// "{etablissement} - {matiere} - {n} solution(s) trouvée(s)", the empty parts left out.
std::string texte_entete_resultats(const std::string& etablissement, const std::string& matiere,
                                   const mpz_class& nb_solutions);
// The same with the labelled count of the list ("au moins {n} solution(s)
// trouvée(s), environ ..." for a list that is not exact).
std::string texte_entete_resultats(const std::string& etablissement, const std::string& matiere,
                                   const ListeSolutions& solutions);
// A count as the windows write it: digits grouped by three with a narrow
// no-break space ("8 610 913 978"). The reports keep plain digits.
std::string nombre_lisible(const mpz_class& n);
// A count text of the engine (texte_solutions_trouvees, texte_estimation) as
// the windows write it: its numbers grouped as above, "× 10^22" as "× 10²²".
std::string texte_lisible(std::string_view texte);

// "✅" when the service (weighted when a weighting is set) fits the teacher's,
// "❌" when not, "❓" without a record. With HSA 0 it must equal HP; else
// HP <= service <= HP + HSA. Hours closer than EPSILON_HEURES count as equal.
std::string marque_horaire(const Enseignant* enseignant, double service);

// The buttons of the navigation row; "Aller" is always enabled.
struct EtatNavigation {
    bool premier = false;
    bool precedent = false;
    bool suivant = false;
    bool dernier = false;
    friend bool operator==(const EtatNavigation&, const EtatNavigation&) = default;
};

// « Ordre : Meilleures d'abord / Ordre de la recherche ».
enum class OrdreResultats { meilleures_d_abord, recherche };

// The most solutions « Synthèse des meilleures » lists one by one.
inline constexpr std::uint64_t PLAFOND_SYNTHESE_MEILLEURES = 5000;

enum class IssueAller { affichee, hors_limites, pas_un_nombre };

// csv_francais: the CSV report for a French spreadsheet (';', decimal comma).
enum class FormatExport { texte, csv, csv_francais };

class ModeleResultats {
public:
    // Takes the dataset's teachers, levels and teacher records as they are now.
    ModeleResultats(ListeSolutions solutions, ContraintesUtilisateur contraintes, NiveauxSouhaites niveaux_souhaites,
                    NbNiveauxMax nb_niveaux_max, std::string etablissement = "", std::string matiere = "");

    const ListeSolutions& solutions() const { return solutions_; }
    const mpz_class& nb_solutions() const { return solutions_.taille(); }
    // The number of solutions that can be browsed: all those of the list, or
    // best first those of the ranking's classes.
    const mpz_class& solutions_affichees() const {
        return ordre_ == OrdreResultats::meilleures_d_abord ? classement_->taille() : solutions_.taille();
    }
    const mpz_class& index_actuel() const { return index_actuel_; }
    // The text of the solution number entry.
    const std::string& texte_index() const { return texte_index_; }

    const std::vector<std::string>& enseignants() const { return enseignants_; }
    const std::vector<std::string>& niveaux() const { return niveaux_; }

    std::string titre() const;
    std::string entete() const;
    // For a list that is not exact: why, what it holds, and that the
    // Synthèse is unavailable; for an exact list without counting tables,
    // the last alone; else empty.
    std::string avertissement() const;
    // "/ {k}".
    std::string texte_nombre() const;
    // "Enseignant", the levels, "Total", "NbNiv".
    std::vector<std::string> colonnes() const;
    // One row per teacher for the solution on show: the name, each level's
    // count, "{total}h {marque}", the levels used. Empty without solutions.
    const std::vector<std::vector<std::string>>& lignes() const { return lignes_; }
    EtatNavigation navigation() const;

    // Shows solution p (from 0); false, with nothing changed, when p is not
    // below solutions_affichees().
    bool afficher_solution(const mpz_class& p);
    void aller_premier();
    void aller_dernier();
    void aller_suivant();
    void aller_precedent();
    // Reads the entry text as a solution number (from 1). Out of range or not
    // an integer: an "Attention" warning, the entry keeps the text, the
    // solution on show stays.
    IssueAller aller_index(std::string_view texte, Dialogues& dialogues);

    // The clipboard text of the solution on show; empty without solutions.
    // For a list that is not exact, a last line gives the labelled count.
    std::string texte_copie() const;
    // Hands the clipboard text to mettre_dans_presse_papiers, then says so
    // in a "Copié" box. Nothing happens without a solution on show.
    void copier(Dialogues& dialogues, const std::function<void(const std::string&)>& mettre_dans_presse_papiers) const;

    // Asks where to write the report and writes it with every solution; a
    // cancelled dialog does nothing, a failure shows an "Erreur" box.
    void exporter(FormatExport format, Dialogues& dialogues) const;
    // The same road for the proposal of the solution on show: a PDF name is
    // asked for, then ecrire writes the file (the drawing needs Qt, which
    // this model has not). Nothing happens without a solution on show.
    // The proposal of the solution on show, numbered in the order on show.
    Proposition proposition(const std::optional<Synthese>& synthese, const DateHeure& date) const;
    void exporter_proposition(Dialogues& dialogues,
                              const std::function<void(const std::filesystem::path&)>& ecrire) const;
    // The ranking of the list by the criteria, made beside the window (it
    // takes about as long as the count): the order becomes best first and
    // the first solution of that order is shown.
    void definir_classement(MeilleuresSolutions classement, const Criteres& criteres);
    bool classement_disponible() const { return classement_.has_value(); }
    OrdreResultats ordre() const { return ordre_; }
    // Shows the first solution of the order; best first needs a ranking.
    void choisir_ordre(OrdreResultats ordre);
    // The solutions of the best class, for « Synthèse des meilleures »; no
    // value without ranking or when the class holds more than plafond.
    std::optional<std::vector<Solution>> solutions_meilleures(std::uint64_t plafond) const;
    // "Synthèse des meilleures (12 répartitions)"; without ranking, no count.
    std::string texte_synthese_meilleures() const;
    // For a list that is not exact, the search of the best allocation by
    // the criteria (meilleure_trouvee for DUREE_MEILLEURE_TROUVEE), on
    // copies of the request, to run beside the window.
    std::function<MeilleureTrouvee(SuiviRecherche*)> calcul_meilleure_trouvee(const Criteres& criteres) const;
    void definir_meilleure_trouvee(MeilleureTrouvee m) { meilleure_trouvee_ = std::move(m); }
    // Whether the best allocation found can be shown, and showing it in
    // place of the list's solution: the copy, the proposal and « Retenir »
    // then take it; moving through the list leaves it.
    bool meilleure_trouvee_disponible() const { return meilleure_trouvee_ && meilleure_trouvee_->solution; }
    void afficher_meilleure_trouvee();
    bool meilleure_trouvee_affichee() const { return meilleure_affichee_; }
    // "Meilleur score 47 : 12 répartitions sur 642"; for a list that is not
    // exact, "Meilleure trouvée : score 40 (au plus 3 points sous
    // l'optimum)"; empty without either.
    std::string texte_classement() const;
    // "Score 47" for the solution on show, then per teacher with wishes the
    // wishes met (✔) and missed (✗); empty without ranking.
    std::string texte_score() const;
    // "Score 47" for the solution on show alone; empty without ranking.
    std::string score_affiche() const;
    // The teacher's wishes in the solution on show, met (✔) and missed (✗):
    // "✔ 6e, ✗ 3e"; empty without ranking or without wishes.
    std::string voeux_de(const std::string& enseignant) const;
    // The solution on show, as « ⭐ Retenir cette répartition » stores it.
    RepartitionRetenue repartition_affichee() const { return repartition_de(solution_actuelle_); }
    // The department's retained allocation (jeu()'s at opening, then the one
    // retained here); no value without one.
    const std::optional<RepartitionRetenue>& retenue() const { return retenue_; }
    // The solution on show is the retained allocation.
    bool retenue_affichee() const;
    // « ⭐ Retenir cette répartition »: the solution on show becomes the
    // department's retained allocation, in jeu() and in the preferences
    // file (written whole and atomically; its other members stay as they
    // are). Replacing another retained allocation is asked first. Without
    // a file it is kept for the session and the box says how to keep it.
    // True once retained.
    bool retenir(const std::optional<std::filesystem::path>& fichier, Dialogues& dialogues);
    // Told of each allocation retained, once jeu() has it: dans_fichier when
    // the file holds it too (ModelePrincipal::annoncer_retenue).
    std::function<void(const RepartitionRetenue&, bool dans_fichier)> sur_retenue;

    void exporter_txt(Dialogues& dialogues) const { exporter(FormatExport::texte, dialogues); }
    void exporter_csv(Dialogues& dialogues) const { exporter(FormatExport::csv, dialogues); }

private:
    void remplir_lignes();
    void ecrire_rapport(FormatExport format, const std::filesystem::path& chemin) const;

    ListeSolutions solutions_;
    ContraintesUtilisateur contraintes_;
    NiveauxSouhaites niveaux_souhaites_;
    NbNiveauxMax nb_niveaux_max_;
    std::string etablissement_;
    std::string matiere_;

    std::vector<std::string> enseignants_;
    std::vector<std::string> niveaux_;
    std::map<std::string, Enseignant> data_;
    RegleService regle_;

    std::optional<MeilleuresSolutions> classement_;
    std::optional<MeilleureTrouvee> meilleure_trouvee_;
    bool meilleure_affichee_ = false;
    std::optional<Bareme> bareme_;
    std::optional<RepartitionRetenue> retenue_;
    OrdreResultats ordre_ = OrdreResultats::recherche;

    mpz_class index_actuel_ = 0;
    std::string texte_index_ = "1";
    Solution solution_actuelle_;
    std::vector<std::vector<std::string>> lignes_;
};

}  // namespace orvanel
