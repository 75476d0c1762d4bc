#!/usr/bin/env bash
# Installs what is missing, builds the engine, the game and its content (Release),
# then starts Mirelight with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target mirelight
exec build/mirelight "$@"
