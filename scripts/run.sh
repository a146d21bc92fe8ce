#!/usr/bin/env bash
# Installs what is missing, builds Gladwick into build/ and starts it from its
# staged installation folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLADWICK_BUILD_TESTS=OFF -DGLADWICK_BUILD_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build/stage
exec ./Gladwick
