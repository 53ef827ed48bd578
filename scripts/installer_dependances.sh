#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Orvanel need.
set -euo pipefail
paquets=(
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev libgl-dev
    nlohmann-json3-dev libgmp-dev libicu-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-translations-l10n desktop-file-utils man-db
    python3 librsvg2-bin lintian appstream file
    clang-14 libclang-rt-14-dev
    xvfb xauth fonts-noto-color-emoji
)
manquants=()
for p in "${paquets[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || manquants+=("$p")
done
if [ ${#manquants[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${manquants[@]}"
fi
