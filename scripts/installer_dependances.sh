#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Orvanel need.
set -euo pipefail
paquets=(
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev libgl-dev
    nlohmann-json3-dev libgmp-dev coinor-libcbc-dev libicu-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-translations-l10n desktop-file-utils man-db
    python3 librsvg2-bin lintian appstream file
    clang-14 libclang-rt-14-dev
    xvfb xauth fonts-noto-color-emoji fonts-dejavu-core locales
    poppler-utils
    openbox xdotool imagemagick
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

# The tests run under the French, German and American locales too: the program must write the same
# bytes whatever the desktop's language.
locales_voulues=(fr_FR.UTF-8 de_DE.UTF-8 en_US.UTF-8)
locales_manquantes=()
for l in "${locales_voulues[@]}"; do
    locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || locales_manquantes+=("$l")
done
if [ ${#locales_manquantes[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    for l in "${locales_manquantes[@]}"; do
        $sudo_cmd sed -i "s/^# *\(${l} UTF-8\)/\1/" /etc/locale.gen
        grep -q "^${l} UTF-8" /etc/locale.gen || echo "${l} UTF-8" | $sudo_cmd tee -a /etc/locale.gen >/dev/null
    done
    $sudo_cmd locale-gen
fi
