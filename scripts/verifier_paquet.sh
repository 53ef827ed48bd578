#!/usr/bin/env bash
# Builds the Debian package and checks it without installing it: its files,
# its dependencies, its desktop entry, icons and AppStream data, its manual
# pages, then lintian, which must report neither error nor warning (the
# French words its English spelling checks flag are overridden in
# data/lintian-overrides, each with its reason).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
paquet="$(bash "$racine/scripts/paquet.sh" | tail -n 1)"
echo "Paquet : $paquet"

echec() { echo "Paquet incorrect : $*" >&2; exit 1; }

contenu="$(dpkg-deb -c "$paquet")"
for fichier in ./usr/bin/orvanel ./usr/bin/orvanel-recherche ./usr/share/orvanel/preferences_defaut.json \
    ./usr/share/applications/orvanel.desktop ./usr/share/icons/hicolor/scalable/apps/orvanel.svg \
    ./usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/orvanel.png \
    ./usr/share/metainfo/org.example.orvanel.metainfo.xml \
    ./usr/share/man/man1/orvanel.1.gz ./usr/share/man/man1/orvanel-recherche.1.gz \
    ./usr/share/doc/orvanel/copyright ./usr/share/doc/orvanel/changelog.gz \
    ./usr/share/lintian/overrides/orvanel; do
    grep -q " $fichier\$" <<<"$contenu" || echec "il manque $fichier"
done

[ "$(dpkg-deb -f "$paquet" Package)" = orvanel ] || echec "nom du paquet"
dependances="$(dpkg-deb -f "$paquet" Depends)"
for dependance in libqt6widgets6 libqt6gui6 libgmp10 coinor-libcbc3 libicu72 qt6-translations-l10n; do
    grep -q "$dependance" <<<"$dependances" || echec "dépendance $dependance absente de : $dependances"
done

extrait="$(mktemp -d)"
trap 'rm -rf "$extrait"' EXIT
dpkg-deb -x "$paquet" "$extrait"
desktop-file-validate "$extrait/usr/share/applications/orvanel.desktop"
for taille in 48 64 128 256; do
    icone="$extrait/usr/share/icons/hicolor/${taille}x${taille}/apps/orvanel.png"
    file "$icone" | grep -q "PNG image data, $taille x $taille" || echec "icône $taille px : $(file "$icone")"
done
# --no-net: the homepage and screenshot addresses are not fetched, so that
# the check gives the same answer offline.
appstreamcli validate --no-net "$extrait/usr/share/metainfo/org.example.orvanel.metainfo.xml"

for page in orvanel:FICHIERS orvanel-recherche:--afficher; do
    manuel="$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$extrait/usr/share/man/man1/${page%%:*}.1.gz" 2>&1)"
    grep -q -- "${page#*:}" <<<"$manuel" || echec "page de manuel ${page%%:*} illisible : $manuel"
    if grep -q "warning" <<<"$manuel"; then echec "avertissements de man : $manuel"; fi
done
"$extrait/usr/bin/orvanel-recherche" --version | grep -q "^orvanel-recherche " || echec "--version"

# Informational tags are shown but do not fail.
lintian --display-info --fail-on error,warning --tag-display-limit 0 "$paquet" ||
    echec "lintian signale des erreurs ou des avertissements"
echo "Paquet vérifié : fichiers, dépendances, entrée de menu, icônes, AppStream, pages de manuel, lintian."
