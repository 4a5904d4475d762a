#!/usr/bin/env bash
# Installs what is missing, builds Qt for Windows once (cached under
# ~/.cache/pictoclip), then PictoClip.exe, and packs the portable folder as
# build/windows/PictoClip-<version>-win64.zip. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh windows
sdk=$(bash scripts/qt-windows-sdk.sh)
bash scripts/qt-windows-sdk.sh --check >/dev/null

# The preset takes the SDK's folder from the environment.
export PICTOCLIP_QT_SDK="$sdk"
cmake --preset windows "$@"
cmake --build --preset windows
(cd build/windows && cpack -G ZIP)
ls -l build/windows/PictoClip-*-win64.zip
