#!/usr/bin/env bash
# Puts the licence header at the top of every tracked C++ source and CMake
# file that lacks it:
#   // SPDX-FileCopyrightText: 2026 L'équipe Orvanel
#   // SPDX-License-Identifier: GPL-3.0-or-later
# ("#" instead of "//" in CMake files). Rerun it after adding files; with
# --verifier it changes nothing, lists the files without the header and
# fails if there is any.
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"

verifier=0
[ "${1:-}" = "--verifier" ] && verifier=1

manquants=0
while IFS= read -r -d '' fichier; do
    # The header counts only at the top of the file.
    head -n 3 "$fichier" | grep -q "SPDX-License-Identifier: GPL-3.0-or-later" && continue
    if [ "$verifier" -eq 1 ]; then
        echo "Sans en-tête de licence : $fichier" >&2
        manquants=$((manquants + 1))
        continue
    fi
    case "$fichier" in
        *.cpp | *.h) marque="//" ;;
        *) marque="#" ;;
    esac
    temporaire="$(mktemp "$fichier.XXXXXX")"
    {
        printf '%s SPDX-FileCopyrightText: 2026 L'\''équipe Orvanel\n' "$marque"
        printf '%s SPDX-License-Identifier: GPL-3.0-or-later\n' "$marque"
        cat "$fichier"
    } >"$temporaire"
    chmod --reference="$fichier" "$temporaire"
    mv "$temporaire" "$fichier"
done < <(git ls-files -z -- '*.cpp' '*.h' '*CMakeLists.txt' '*.cmake')

if [ "$manquants" -gt 0 ]; then
    echo "$manquants fichier(s) sans en-tête : bash scripts/entetes_spdx.sh les complète." >&2
    exit 1
fi
