#include "interface/traduction_qt.h"

#include <QHash>

namespace orvanel {

namespace {

// By source text alone: the few contexts involved never give one text two meanings.
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> t = {
        {"OK", "OK"},
        {"&OK", "&OK"},
        {"Cancel", "Annuler"},
        {"&Cancel", "&Annuler"},
        {"&Yes", "&Oui"},
        {"&No", "&Non"},
        {"Yes", "Oui"},
        {"No", "Non"},
        {"Open", "Ouvrir"},
        {"&Open", "&Ouvrir"},
        {"Save", "Enregistrer"},
        {"&Save", "&Enregistrer"},
        {"Save As", "Enregistrer sous"},
        {"&Choose", "&Choisir"},
        {"Close", "Fermer"},
        {"Look in:", "Dossier :"},
        {"File &name:", "&Nom du fichier :"},
        {"Files of type:", "Type de fichier :"},
        {"Directory:", "Dossier :"},
        {"Back", "Précédent"},
        {"Forward", "Suivant"},
        {"Parent Directory", "Dossier parent"},
        {"Create New Folder", "Créer un dossier"},
        {"List View", "Liste"},
        {"Detail View", "Détails"},
        {"Sidebar", "Raccourcis"},
        {"Recent Places", "Emplacements récents"},
        {"&Rename", "&Renommer"},
        {"&Delete", "&Supprimer"},
        {"Show &hidden files", "Afficher les fichiers &cachés"},
        {"&New Folder", "&Nouveau dossier"},
        {"New Folder", "Nouveau dossier"},
        {"Name", "Nom"},
        {"Size", "Taille"},
        {"Type", "Type"},
        {"Kind", "Type"},
        {"Date Modified", "Modifié le"},
        {"My Computer", "Poste de travail"},
        {"Computer", "Ordinateur"},
        {"%1 already exists.\nDo you want to replace it?", "%1 existe déjà.\nVoulez-vous le remplacer ?"},
        {"%1\nFile not found.\nPlease verify the correct file name was given.",
         "%1\nFichier introuvable.\nVérifiez le nom du fichier."},
        {"%1\nDirectory not found.\nPlease verify the correct directory name was given.",
         "%1\nDossier introuvable.\nVérifiez le nom du dossier."},
        {"Are you sure you want to delete '%1'?", "Voulez-vous vraiment supprimer « %1 » ?"},
        {"'%1' is write protected.\nDo you want to delete it anyway?",
         "« %1 » est protégé en écriture.\nVoulez-vous le supprimer quand même ?"},
        {"&Undo", "&Annuler"},
        {"&Redo", "&Rétablir"},
        {"Cu&t", "Co&uper"},
        {"&Copy", "&Copier"},
        {"&Paste", "C&oller"},
        {"Delete", "Supprimer"},
        {"Select All", "Tout sélectionner"},
    };
    return t;
}

}  // namespace

QString TraductionQt::translate(const char*, const char* source, const char*, int) const {
    return table().value(QString::fromUtf8(source));
}

}  // namespace orvanel
