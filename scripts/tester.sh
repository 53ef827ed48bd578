#!/usr/bin/env bash
# Installs what is missing, checks the format, builds Orvanel and runs every test twice: in a
# release build, then in a build with AddressSanitizer and UndefinedBehaviorSanitizer;
# then runs each fuzz target for 60 seconds (scripts/fuzz.sh runs them longer).
set -euo pipefail
racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$racine"
bash scripts/installer_dependances.sh

# The sources follow .clang-format.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
# Every C++ source and CMake file carries the licence header.
bash scripts/entetes_spdx.sh --verifier

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANEL_WERROR=ON
cmake --build build/release
ctest --test-dir build/release --output-on-failure --timeout 600
bash scripts/verifier_paquet.sh

cmake -S . -B build/sanitizers -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANEL_SANITIZE=ON -DORVANEL_BENCH=OFF -DORVANEL_WERROR=ON
cmake --build build/sanitizers
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
LSAN_OPTIONS="suppressions=$racine/scripts/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build/sanitizers --output-on-failure --timeout 1200
bash scripts/fuzz.sh 60
echo "Tous les tests sont passés (version optimisée, version avec sanitizers, fuzzing de 60 s par cible)."
