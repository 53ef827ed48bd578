#!/usr/bin/env bash
# Installs what is missing, builds Orvanel and starts the program.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"
bash scripts/installer_dependances.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target orvanel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Orvanel est construit, mais aucun affichage graphique n'est disponible (DISPLAY est vide)." >&2
    echo "Lancez-le sous un serveur X virtuel :  xvfb-run -a build/release/src/app/orvanel" >&2
    echo "ou sans fenêtre visible :              QT_QPA_PLATFORM=offscreen build/release/src/app/orvanel" >&2
    exit 1
fi
exec build/release/src/app/orvanel
