#!/usr/bin/env bash
# Screenshots of the three windows on the screens teachers have: a small
# laptop (1024 x 700 at 100 %), a 1366 x 768 screen at 125 %, a 1600 x 1000
# screen at 200 %, and the constraint window under a dark Fusion palette.
# Each runs under its own virtual X server with openbox as window manager,
# a French desktop and an empty home, so that no remembered geometry plays.
#   scripts/captures_ecrans.sh [DOSSIER]     (default: build/captures)
# Needs the release build, Xvfb, openbox, xdotool and ImageMagick's import.
set -u
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build/release"
sortie="${1:-$racine/build/captures}"
mkdir -p "$sortie"
for outil in Xvfb openbox xdotool import; do
    command -v "$outil" >/dev/null || { echo "manque : $outil" >&2; exit 1; }
done

xv="" ob="" prog="" maison=""
arreter() {
    for p in $prog $ob $xv; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
    prog="" ob="" xv=""
    [ -n "$maison" ] && rm -rf "$maison"
    maison=""
}
trap arreter EXIT

# demarrer LARGEUR HAUTEUR ECHELLE PROGRAMME [ARGUMENTS...]
demarrer() {
    local largeur=$1 hauteur=$2 echelle=$3
    shift 3
    ecran=":$(((RANDOM % 500) + 200))"
    maison="$(mktemp -d)"
    Xvfb "$ecran" -screen 0 "${largeur}x${hauteur}x24" -nolisten tcp >/dev/null 2>&1 &
    xv=$!
    sleep 1
    DISPLAY=$ecran openbox >/dev/null 2>&1 &
    ob=$!
    sleep 1
    DISPLAY=$ecran HOME="$maison" XDG_CONFIG_HOME="$maison/.config" XDG_DATA_HOME="$maison/.local/share" \
        QT_SCALE_FACTOR="$echelle" LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 "$@" >/dev/null 2>&1 &
    prog=$!
    sleep 4
}

touches() { DISPLAY=$ecran xdotool "$@"; sleep 3; }
photo() { DISPLAY=$ecran import -window root "$sortie/$1.png" && echo "$sortie/$1.png"; }

for ecran_voulu in "1024 700 1 100" "1366 768 1.25 125" "1600 1000 2 200"; do
    read -r largeur hauteur echelle pourcent <<<"$ecran_voulu"
    nom="${largeur}x${hauteur}_${pourcent}"
    demarrer "$largeur" "$hauteur" "$echelle" "$construction/src/app/orvanel"
    photo "principale_$nom"
    # « 📝 Saisir les contraintes » by its mnemonic, then the search by its shortcut.
    touches key alt+s
    photo "contraintes_$nom"
    touches key ctrl+Return
    sleep 3
    # « Recherche terminée » answered; the constraint window closes; « 📊 Voir les résultats ».
    touches key Return
    touches key alt+v
    photo "resultats_$nom"
    arreter
done

demarrer 1366 768 1 "$construction/tests/interface/apercu_palette_sombre"
photo "contraintes_sombre_1366x768_100"
arreter
