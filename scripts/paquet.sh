#!/usr/bin/env bash
# Builds the release and the Debian package orvanel_<version>_amd64.deb in
# build/release; prints the package's path.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"
bash scripts/installer_dependances.sh >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build/release >&2
(cd build/release && cpack -G DEB >&2)
ls "$racine"/build/release/orvanel_*.deb
