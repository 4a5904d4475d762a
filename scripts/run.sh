#!/usr/bin/env bash
# Installs what is missing, builds PictoClip and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICTOCLIP_TESTS=OFF
cmake --build build/release
exec build/release/app/PictoClip "$@"
