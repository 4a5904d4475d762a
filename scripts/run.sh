#!/usr/bin/env bash
# Installs what is missing, builds PictoClip and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh run
cmake --preset release
cmake --build --preset release
exec build/release/app/PictoClip "$@"
