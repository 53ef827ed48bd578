#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for the
# given number of seconds (60 by default). The working corpus of each target
# lives in build/fuzz/corpus/<target>, seeded from the test data; inputs that
# break a target are left in build/fuzz/crashes/<target>.
#   scripts/fuzz.sh [secondes] [cible...]
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"
duree="${1:-60}"
shift || true
cibles=("$@")
[ ${#cibles[@]} -eq 0 ] && cibles=(fuzz_lecture_preferences fuzz_recherche)

lanceur=()
command -v ccache > /dev/null && lanceur=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DORVANEL_FUZZ=ON -DORVANEL_SANITIZE=ON -DORVANEL_GUI=OFF -DORVANEL_TESTS=OFF -DORVANEL_BENCH=OFF \
    "${lanceur[@]}" > /dev/null
cmake --build build/fuzz --target "${cibles[@]}"

for cible in "${cibles[@]}"; do
    corpus="build/fuzz/corpus/$cible"
    crashes="build/fuzz/crashes/$cible"
    mkdir -p "$corpus" "$crashes"
    find tests data -name '*.json' -exec cp -n {} "$corpus/" \;
    echo "== $cible : $duree s"
    ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "build/fuzz/fuzz/$cible" "$corpus" -dict=fuzz/preferences.dict -max_total_time="$duree" \
        -max_len=8192 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$crashes/" -print_final_stats=1
done
