#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: its files,
# its dependencies, its desktop entry and its manual page.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
paquet="$(bash "$racine/scripts/paquet.sh" | tail -n 1)"
echo "Paquet : $paquet"

echec() { echo "Paquet incorrect : $*" >&2; exit 1; }

contenu="$(dpkg-deb -c "$paquet")"
for fichier in ./usr/bin/orvanel ./usr/bin/orvanel-recherche ./usr/share/orvanel/preferences_defaut.json \
    ./usr/share/applications/orvanel.desktop ./usr/share/icons/hicolor/scalable/apps/orvanel.svg \
    ./usr/share/man/man1/orvanel-recherche.1.gz; do
    grep -q " $fichier\$" <<<"$contenu" || echec "il manque $fichier"
done

[ "$(dpkg-deb -f "$paquet" Package)" = orvanel ] || echec "nom du paquet"
dependances="$(dpkg-deb -f "$paquet" Depends)"
for dependance in libqt6widgets6 libqt6gui6 libgmp10 libicu72 qt6-translations-l10n; do
    grep -q "$dependance" <<<"$dependances" || echec "dépendance $dependance absente de : $dependances"
done

extrait="$(mktemp -d)"
trap 'rm -rf "$extrait"' EXIT
dpkg-deb -x "$paquet" "$extrait"
desktop-file-validate "$extrait/usr/share/applications/orvanel.desktop"
manuel="$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$extrait/usr/share/man/man1/orvanel-recherche.1.gz" 2>&1)"
grep -q -- "--afficher" <<<"$manuel" || echec "page de manuel illisible : $manuel"
if grep -q "warning" <<<"$manuel"; then echec "avertissements de man : $manuel"; fi
"$extrait/usr/bin/orvanel-recherche" --version | grep -q "^orvanel-recherche " || echec "--version"
echo "Paquet vérifié : fichiers, dépendances, entrée de menu et page de manuel."
