// SPDX-FileCopyrightText: 2026 L'équipe Orvanel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "saisie/modele_contraintes.h"

#include <exception>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "moteur/nombres.h"
#include "moteur/suivi.h"
#include "preferences/fichier_preferences.h"

namespace orvanel {

namespace {

// A value read from the file as the entry shows it: a text as stored, a
// number in plain number form.
std::string texte_de(const nlohmann::ordered_json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_float()) return forme_simple(v.get<double>());
    // Tested before the signed case because nlohmann's is_number_integer is true for unsigned
    // values too; one above the int64 maximum would not survive the signed conversion.
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer()) return forme_simple(v.get<std::int64_t>());
    // Other kinds appear as their JSON text, so true shows as "true" and null as "null".
    return v.dump();
}

std::string texte_compte(std::size_t n) { return "(" + std::to_string(n) + " enseignants)"; }

}  // namespace

// The order matters: copie_ is filled first because the steps after it read it, then the table is
// built, and the reference is noted once the stored values are in the fields.
ModeleContraintes::ModeleContraintes(ModelePrincipal& principal, Dialogues& dialogues)
    : principal_(principal), dialogues_(dialogues) {
    fichier_preferences_ = principal_.fichier_preferences;
    recharger_donnees();
    var_etablissement.ecrire(principal_.etablissement);
    var_matiere.ecrire(principal_.matiere);
    var_nb_max_niveaux.ecrire(std::to_string(copie_.nb_niveaux_max_effectif));
    mettre_a_jour_label_fichier();
    mettre_a_jour_affichage_niveaux();
    // The removal lists start with nothing chosen; later refreshes choose the first name.
    niveau_a_supprimer.reset();
    texte_nb_enseignants_ = texte_compte(copie_.enseignants_liste.size());
    creer_tableau();
    mettre_a_jour_total_heures();
    verifier_compatibilite_globale();
    charger_valeurs_depuis_moteur();
    // What the fields hold now is what modifie() compares with later. Entries put back after this
    // point therefore count as changes.
    noter_reference();
    // The entries a search was run with come back, as unsaved work.
    if (principal_.saisies_recherche) appliquer_saisies(*principal_.saisies_recherche);
    // The establishment, subject and global maximum entries notify nothing
    // in the checks, but they are saved.
    for (Champ* champ : {&var_etablissement, &var_matiere, &var_nb_max_niveaux})
        champ->ecouter([this] { notifier_etat(); });
    // The callback captures this, so the subscription number is kept for the destructor.
    suivi_retenue_ = principal_.suivre_retenue(
        [this](const RepartitionRetenue& r, const std::optional<std::filesystem::path>& fichier, bool dans_fichier) {
            apprendre_retenue(r, fichier, dans_fichier);
        });
}

// Without this the main window could call back into a destroyed object.
ModeleContraintes::~ModeleContraintes() { principal_.ne_plus_suivre_retenue(suivi_retenue_); }

// The retained allocation is not the caller's to change: the current one is put into the new
// criteria, so an older one they carry cannot replace what apprendre_retenue has stored meanwhile.
// Comparing after that keeps an unchanged set from touching the status line.
void ModeleContraintes::definir_criteres(Criteres criteres) {
    criteres.retenue = copie_.criteres.retenue;
    if (criteres == copie_.criteres) return;
    copie_.criteres = std::move(criteres);
    definir_statut("✅ Vœux et critères modifiés : enregistrez pour les garder");
}

void ModeleContraintes::apprendre_retenue(const RepartitionRetenue& r,
                                          const std::optional<std::filesystem::path>& fichier, bool dans_fichier) {
    // An allocation retained for another preferences file does not concern this window; two absent
    // files count as the same.
    if (fichier != fichier_preferences_) return;
    copie_.criteres.retenue = r;
    // The member as this window's save writes it, in its place: the retained
    // allocation's member is the record's last.
    if (dans_fichier && reference_.is_object()) {
        // Criteria holding just the allocation are written to a scratch object with the same
        // function, so the member compares equal to the one a later save would build. Since the
        // file already holds it, updating the reference keeps the window from appearing modified
        // for that reason.
        Criteres seule;
        seule.retenue = r;
        Preferences membres = Preferences::object();
        ecrire_criteres(seule, copie_.enseignants_liste, copie_.niveaux_liste(), membres);
        reference_[CLE_RETENUE] = std::move(membres[CLE_RETENUE]);
    }
    notifier_etat();
}

// Goes from cheap to costly: the levels, then the members outside the rows, then the rows. Without
// a reference object there is nothing to compare with, and the window counts as modified.
bool ModeleContraintes::modifie() const {
    if (copie_.niveaux_data_liste != niveaux_reference_ || !reference_.is_object()) return true;
    // The members but the teachers' first, then the rows, most of them known already.
    const Preferences reste = construire(false, false);
    // The loop below advances two iterators but tests the end of one, so equal sizes are what
    // keeps b inside reference_.
    if (reste.size() != reference_.size()) return true;
    // Members are compared pairwise in their stored order, so the same members in another order
    // count as a change. The teachers' value is skipped, as construire left it incomplete here.
    for (auto a = reste.items().begin(), b = reference_.items().begin(); a != reste.items().end(); ++a, ++b)
        if (a.key() != b.key() || (a.key() != "enseignants" && a.value() != b.value())) return true;
    return enseignants_modifies();
}

std::string ModeleContraintes::titre() const {
    return modifie() ? "Saisie des contraintes *" : "Saisie des contraintes";
}

// True means the window may be left. After "enregistrer" the result of the save decides, so a save
// that reports failure keeps the window open; cancelling gives false.
bool ModeleContraintes::confirmer_abandon() {
    if (!modifie()) return true;
    switch (dialogues_.enregistrer_modifications("Modifications non enregistrées", "Enregistrer les modifications ?")) {
        case ReponseEnregistrement::enregistrer:
            return sauvegarder_preferences();
        case ReponseEnregistrement::ne_pas_enregistrer:
            return true;
        case ReponseEnregistrement::annuler:
            break;
    }
    return false;
}

// The pointer leads into marques_ and holds until afficher_compatibilite replaces the marks; null
// means the field has none.
const MarqueSaisie* ModeleContraintes::marque(const Champ& champ) const {
    const auto it = index_marques_.find(&champ);
    return it == index_marques_.end() ? nullptr : &marques_[it->second];
}

// Finds the row by the address of its second block; any other field gives null. The name belongs
// to vars, so it must not be kept across a rebuild of the table.
const std::string* ModeleContraintes::nom_du_bloc2(const Champ* champ) const {
    for (const auto& [nom, s] : vars)
        if (&s->bloc2 == champ) return &nom;
    return nullptr;
}

// While the active field is a second block, calculer_bloc2 and verifier_blocs leave that block
// alone, so it is not rewritten under the user's typing.
void ModeleContraintes::entrer_champ(const Champ* champ) { champ_actif_ = champ; }

void ModeleContraintes::quitter_champ() {
    // Runs while champ_actif_ still names the field being left; swapping the two lines would hide
    // that from it.
    completer_saisie();
    champ_actif_ = nullptr;
}

// Puts saved entries back over the current rows. Members of an unexpected type are passed over, as
// are teachers no longer in the copy; the lists of teachers and levels do not change.
void ModeleContraintes::appliquer_saisies(const Preferences& saisies) {
    if (!saisies.is_object()) return;
    const Regroupement regroupement(*this);
    if (auto e = saisies.find("enseignants"); e != saisies.end() && e->is_object()) {
        const auto entrees = index_membres(*e);
        for (const std::string& nom : copie_.enseignants_liste) {
            SaisieEnseignant* s = vars.trouver(nom);
            auto entree = entrees.find(nom);
            // true also restores the hours and blocks, which charger_valeurs_depuis_moteur takes
            // from the main data instead.
            if (s != nullptr && entree != entrees.end() && entree->second->is_object())
                remplir_ligne(*s, *entree->second, true);
        }
    }
    for (auto [cle, champ] : {std::pair{"etablissement", &var_etablissement}, std::pair{"matiere", &var_matiere}})
        if (auto v = saisies.find(cle); v != saisies.end() && v->is_string()) champ->ecrire(v->get<std::string>());
}

std::string ModeleContraintes::entete_max(const std::string& niveau) const {
    const Niveau* n = copie_.niveau(niveau);
    const std::int64_t m = n == nullptr ? MAX_PAR_ENSEIGNANT_DEFAUT : n->max_par_enseignant();
    return "(max " + std::to_string(m) + ")";
}

void ModeleContraintes::definir_statut(std::string texte) {
    statut_ = std::move(texte);
    notifier_etat();
}

void ModeleContraintes::notifier_etat() {
    // Within a grouping the request is just remembered, so a hundred changes lead to one refresh.
    if (regroupement_ > 0) {
        notification_due_ = true;
        return;
    }
    if (sur_etat) sur_etat();
}

// Groupings may be nested: going from 2 to 1 does nothing, and going from 1 to 0 runs what was
// postponed.
ModeleContraintes::Regroupement::~Regroupement() {
    if (--m_.regroupement_ > 0) return;
    // The flags are cleared before the calls because afficher_compatibilite opens a grouping of
    // its own; if this one were still set, the end of that grouping would start the check again,
    // without end.
    const bool verifier = std::exchange(m_.verification_due_, false);
    const bool notifier = std::exchange(m_.notification_due_, false);
    // The check notifies the view itself, so a separate notification is needed only when no check
    // was due.
    if (verifier)
        m_.afficher_compatibilite();
    else if (notifier)
        m_.notifier_etat();
}

void ModeleContraintes::recharger_donnees() { copie_ = CopieDeTravail::depuis(jeu()); }

// Replaces the whole working copy. Unlike rafraichir_apres_edition it puts nothing typed back: the
// rows start again from stored values.
void ModeleContraintes::definir_copie(CopieDeTravail copie) {
    copie_ = std::move(copie);
    mettre_a_jour_affichage_niveaux();
    mettre_a_jour_enseignants();
    creer_tableau();
}

void ModeleContraintes::mettre_a_jour_label_fichier() {
    texte_fichier_ =
        fichier_preferences_ ? "📁 " + fichier_preferences_->filename().string() : std::string("(aucun fichier chargé)");
    notifier_etat();
}

void ModeleContraintes::mettre_a_jour_affichage_niveaux() {
    if (copie_.niveaux_data_liste.empty()) {
        texte_niveaux_ = "(aucun niveau défini)";
        notifier_etat();
        return;
    }
    std::string ligne;
    for (const Niveau& n : copie_.niveaux_data_liste) {
        if (!ligne.empty()) ligne += " | ";
        ligne += n.nom() + " (" + forme_simple(n.heures()) + "h" + texte_ponderation(n) + ", " +
                 forme_simple(n.groupes()) + " groupes)";
    }
    texte_niveaux_ = std::move(ligne);
    niveau_a_supprimer = copie_.niveaux_data_liste.front().nom();
    notifier_etat();
}

void ModeleContraintes::mettre_a_jour_enseignants() {
    const std::vector<std::string>& liste = copie_.enseignants_liste;
    texte_nb_enseignants_ = texte_compte(liste.size());
    // Each call moves the removal choice back to the first name, so a selection does not survive
    // an edit of the list.
    enseignant_a_supprimer = liste.empty() ? std::nullopt : std::optional<std::string>(liste.front());
    notifier_etat();
}

void ModeleContraintes::creer_tableau() {
    // The members cleared from here on refer to fields or rows of the table. They have to go along
    // with vars, or they would point at destroyed fields.
    champ_actif_ = nullptr;
    champ_refuse_ = nullptr;
    pistes_.clear();
    ++version_pistes_;
    assouplis_.clear();
    lignes_comparees_.clear();
    index_grille_.reset();
    vars.clear();
    tableau_vide_ = copie_.niveaux_data_liste.empty();
    if (tableau_vide_) {
        if (sur_tableau) sur_tableau();
        return;
    }
    // The stored values are loaded at the end, when the listeners are already attached; the
    // grouping turns their many checks into one.
    const Regroupement regroupement(*this);
    const JeuDeDonnees& d = jeu();
    const std::vector<std::string> niveaux = copie_.niveaux_liste();
    for (const std::string& nom : copie_.enseignants_liste) {
        SaisieEnseignant& s = vars.ajouter(nom);
        const Enseignant* e = d.enseignant(nom);
        // A teacher present in the copy but not in the main data gets the default HP and no HSA.
        s.hp.ecrire(e ? forme_simple(e->horaire.hp) : forme_simple(static_cast<std::int64_t>(HP_DEFAUT)));
        s.hsa.ecrire(e ? forme_simple(e->horaire.hsa) : "0");
        if (e && e->contrainte_repartition) {
            const std::vector<Nombre>& blocs = *e->contrainte_repartition;
            if (!blocs.empty()) s.bloc1.ecrire(forme_simple(blocs[0]));
            if (blocs.size() > 1) s.bloc2.ecrire(forme_simple(blocs[1]));
        }
        for (const std::string& niveau : niveaux) s.niveaux.ajouter(niveau);
        s.nb_niveaux_max.ecrire(std::to_string(copie_.nb_niveaux_max_effectif));

        // Attached after the initial texts, so building the row checks nothing.
        // First of all: a listener that follows may ask modifie().
        auto revoir = [this, ligne = &s] { lignes_comparees_.erase(ligne); };
        for (Champ* champ : {&s.hp, &s.hsa, &s.bloc1, &s.bloc2, &s.nb_niveaux_max, &s.niveau_souhait})
            trace_var(*champ, revoir);
        for (const auto& [niveau, saisie] : s.niveaux) {
            trace_var(saisie->max, revoir);
            trace_var(saisie->fixe, revoir);
        }
        auto verifier = [this] { afficher_compatibilite(); };
        trace_var(s.hp, verifier);
        trace_var(s.hsa, verifier);
        // The listener keeps the name and looks the row up at each call. It is attached before the
        // general check on bloc1, so that the check can see the second block already recomputed.
        trace_var(s.bloc1, [this, nom] { calculer_bloc2(nom); });
        trace_var(s.bloc2, [this, nom] { verifier_blocs(nom); });
        for (const auto& [niveau, saisie] : s.niveaux) {
            trace_var(saisie->max, verifier);
            trace_var(saisie->fixe, verifier);
        }
        // Their marks and the status line follow them too.
        trace_var(s.bloc1, verifier);
        trace_var(s.bloc2, verifier);
        trace_var(s.nb_niveaux_max, verifier);
        // A new wish refreshes the view without running the hours check.
        trace_var(s.niveau_souhait, [this] { notifier_etat(); });
    }
    if (sur_tableau) sur_tableau();
    // Just marks the check as due; it runs when the grouping ends, after the next line has filled
    // in the stored values.
    afficher_compatibilite();
    charger_valeurs_depuis_moteur();
}

// Two sources fill the rows: hours and blocks come from the main data, the per-level cells, the
// cap and the wish from the preferences file. Without a usable file the first part still applies.
void ModeleContraintes::charger_valeurs_depuis_moteur() {
    if (vars.empty()) return;
    const Regroupement regroupement(*this);

    // The file only adds the per-level entries, the cap and the wish; one
    // that cannot be read adds nothing, silently.
    Preferences fichier;
    if (fichier_preferences_) {
        std::error_code ec;
        // This form of exists reports trouble through ec instead of throwing; a path that cannot
        // be examined is treated as absent.
        if (std::filesystem::exists(*fichier_preferences_, ec)) {
            try {
                fichier = lire_preferences(*fichier_preferences_);
            } catch (const RechercheAnnulee&) {
                throw;  // a load cancelled under a control, as the command line does
            } catch (const std::exception&) {
                fichier = Preferences();
            }
        }
    }
    // The index spares a search through all members for each teacher, as find on an ordered_json
    // object is linear. Its keys and pointers refer into fichier, so it must not outlive that
    // record.
    std::unordered_map<std::string_view, const Preferences*> entrees;
    if (fichier.is_object() && !fichier.empty()) {
        auto it = fichier.find("enseignants");
        if (it != fichier.end() && it->is_object()) entrees = index_membres(*it);
    }

    for (const std::string& nom : copie_.enseignants_liste) {
        SaisieEnseignant* s = vars.trouver(nom);
        if (s == nullptr) continue;

        if (const Enseignant* e = jeu().enseignant(nom)) {
            s->hp.ecrire(forme_simple(e->horaire.hp));
            s->hsa.ecrire(forme_simple(e->horaire.hsa));
            if (e->contrainte_repartition && !e->contrainte_repartition->empty()) {
                const std::vector<Nombre> blocs = *e->contrainte_repartition;
                // bloc1 first: its write recomputes bloc2, which the stored value then replaces and checks.
                s->bloc1.ecrire(forme_simple(blocs[0]));
                if (blocs.size() > 1) s->bloc2.ecrire(forme_simple(blocs[1]));
            }
        }

        auto it = entrees.find(nom);
        if (it == entrees.end() || !it->second->is_object()) continue;
        // false leaves the hours and blocks alone, since they were just written from the main
        // data.
        remplir_ligne(*s, *it->second, false);
    }
    // A large file may leave memory short: its record goes without allocating.
    entrees.clear();
    liberer_sans_allouer(fichier);
}

// A missing hour, block, cap or wish leaves its field as it is. A level's entry, on the contrary,
// replaces the whole cell: an empty object {} blanks the maximum and unticks the box.
void ModeleContraintes::remplir_ligne(SaisieEnseignant& s, const Preferences& entree, bool heures) {
    if (heures) {
        // bloc1 first: its write recomputes bloc2, which the stored text then replaces.
        for (auto [cle, champ] : {std::pair{"hp", &s.hp}, std::pair{"hsa", &s.hsa}, std::pair{"bloc1", &s.bloc1},
                                  std::pair{"bloc2", &s.bloc2}})
            if (auto v = entree.find(cle); v != entree.end() && v->is_string()) champ->ecrire(v->get<std::string>());
    }
    // Accepts text or a number: 3 and "3" both show as "3".
    if (auto v = entree.find("nb_niveaux_max"); v != entree.end()) s.nb_niveaux_max.ecrire(texte_de(*v));
    if (auto v = entree.find("niveau_souhait"); v != entree.end()) s.niveau_souhait.ecrire(texte_de(*v));
    auto niveaux = entree.find("niveaux");
    if (niveaux == entree.end() || !niveaux->is_object()) return;
    const auto stockes = index_membres(*niveaux);
    // Follows the levels of the working copy, so stored levels that no longer exist are ignored
    // and a level missing from the entry keeps its current cell.
    for (const std::string& niveau : copie_.niveaux_liste()) {
        auto trouve = stockes.find(niveau);
        SaisieNiveau* saisie = s.niveaux.trouver(niveau);
        if (trouve == stockes.end() || saisie == nullptr || !trouve->second->is_object()) continue;
        const Preferences* stocke = trouve->second;
        auto max = stocke->find("max");
        saisie->max.ecrire(max == stocke->end() ? std::string() : texte_de(*max));
        auto fixe = stocke->find("fixe");
        // The type is tested first because get<bool> throws on anything else; 1 or "true" leaves
        // the box unticked.
        saisie->fixe.ecrire(fixe != stocke->end() && fixe->is_boolean() && fixe->get<bool>());
    }
}

void ModeleContraintes::mettre_a_jour_total_heures() {
    BilanHeures bilan = bilan_total_heures(copie_, index_grille());
    texte_total_ = std::move(bilan.texte);
    // Before any search: a level the maxima cannot cover.
    if (const std::string alerte = alerte_groupes(copie_, index_grille()); !alerte.empty())
        texte_total_ += "   ⚠️ " + alerte;
    // A balance without a colour keeps the one shown before.
    if (bilan.couleur) couleur_total_ = *bilan.couleur;
    notifier_etat();
}

// One verdict drives two things: whether saving is enabled and whether preparer_recherche lets a
// search start.
void ModeleContraintes::verifier_compatibilite_globale() {
    compatible_globale_ = compatibilite_globale(copie_, index_grille());
    sauvegarde_active_ = compatible_globale_;
    notifier_etat();
}

// One index serves the marks, the summary, the totals and the verdict of a check; it is rebuilt
// when it no longer matches the copy. The reference returned holds only until the next rebuild or
// until creer_tableau resets it.
const IndexGrille& ModeleContraintes::index_grille() {
    if (!index_grille_ || !index_grille_->vaut_pour(copie_)) index_grille_.emplace(copie_, vars);
    return *index_grille_;
}

// The check behind the hour, block, cap and level cells: it refreshes the marks, the status line,
// the totals and the verdict. Within a grouping it is postponed to the end.
void ModeleContraintes::afficher_compatibilite() {
    if (regroupement_ > 0) {
        verification_due_ = true;
        return;
    }
    std::vector<MarqueSaisie> marques = marques_saisie(copie_, index_grille());
    // Identical marks keep their version number, so the view can tell that nothing about them
    // changed.
    if (marques != marques_) {
        marques_ = std::move(marques);
        index_marques_.clear();
        // The first mark of a field is the one shown.
        for (std::size_t i = 0; i < marques_.size(); ++i) index_marques_.try_emplace(marques_[i].champ, i);
        ++version_marques_;
    }
    // A refused cell first, then a replaced one, then the hours.
    const MarqueSaisie* montree = nullptr;
    // With a replaced cell followed by two refused ones, the first refused one wins: it takes over
    // from the replaced cell, and the second finds an error already chosen.
    for (const MarqueSaisie& m : marques_)
        if (montree == nullptr || (m.erreur && !montree->erreur)) montree = &m;
    // The view refreshes once for the three.
    const Regroupement regroupement(*this);
    definir_statut(montree != nullptr ? texte_marque(*montree) : resume_compatibilite(copie_, index_grille()));
    mettre_a_jour_total_heures();
    verifier_compatibilite_globale();
}

void ModeleContraintes::appliquer_nb_max_niveaux() {
    auto valeur = lire_entier(var_nb_max_niveaux.valeur());
    if (!valeur) {
        dialogues_.erreur("Erreur", "Veuillez entrer un nombre valide");
        return;
    }
    if (*valeur < 1) {
        dialogues_.erreur("Erreur", "Le nombre max de niveaux doit être >= 1");
        return;
    }
    // Set before the rows are written, so the check they cause already compares with the new
    // maximum.
    copie_.nb_niveaux_max_effectif = *valeur;
    {
        const Regroupement regroupement(*this);
        // Each row's cap is overwritten, including a lower one typed by hand: with a new maximum
        // of 4, a row set to 2 becomes 4. The inner block ends the grouping here, so the rows
        // cause one check.
        for (const auto& [nom, s] : vars) s->nb_niveaux_max.ecrire(std::to_string(*valeur));
    }
    definir_statut("✅ Nombre max de niveaux mis à jour : " + std::to_string(*valeur));
    afficher_compatibilite();
}

// Runs on each change of the first block. The second block is left alone while the user is in it,
// and when bloc2_calcule has no text to give.
void ModeleContraintes::calculer_bloc2(const std::string& enseignant) {
    SaisieEnseignant* s = vars.trouver(enseignant);
    if (s == nullptr || &s->bloc2 == champ_actif_) return;
    if (auto texte = bloc2_calcule(*s)) s->bloc2.ecrire(*texte);
}

// Runs on changes of the second block, including those calculer_bloc2 writes, and replaces its
// text when bloc2_marque gives another. The block being typed in is spared, so a half-typed number
// is not rewritten.
void ModeleContraintes::verifier_blocs(const std::string& enseignant) {
    SaisieEnseignant* s = vars.trouver(enseignant);
    if (s == nullptr || &s->bloc2 == champ_actif_) return;
    if (auto texte = bloc2_marque(*s)) s->bloc2.ecrire(*texte);
}

}  // namespace orvanel
