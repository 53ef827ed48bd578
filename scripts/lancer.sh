#!/usr/bin/env bash
# Installs what is missing, builds Orvanel and starts the program from the
# directory this script is called from (start-up also looks for preferences there).
set -euo pipefail
appel="$PWD"
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"
bash scripts/installer_dependances.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target orvanel
programme="$racine/build/release/src/app/orvanel"
conseils() {
    echo "Lancez-le sous un serveur X virtuel :  xvfb-run -a bash $racine/scripts/lancer.sh" >&2
    echo "ou sans fenêtre visible :              QT_QPA_PLATFORM=offscreen $programme" >&2
}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Orvanel est construit, mais aucun affichage graphique n'est disponible (DISPLAY est vide)." >&2
    conseils
    exit 1
fi
cd "$appel"
code=0
"$programme" || code=$?
# Qt aborts (SIGABRT, 128 + 6) when it cannot reach the display it was given.
if [ "$code" -eq 134 ]; then
    echo "Orvanel n'a pas pu s'ouvrir : l'affichage graphique" \
        "(DISPLAY=${DISPLAY:-}${WAYLAND_DISPLAY:+, WAYLAND_DISPLAY=$WAYLAND_DISPLAY}) n'est pas accessible." >&2
    conseils
fi
exit "$code"
