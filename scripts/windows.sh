#!/usr/bin/env bash
# Installs what is missing, builds Qt for Windows once (cached under
# ~/.cache/pictoclip), then PictoClip.exe, and packs the portable folder as
# build/windows/PictoClip-<version>-win64.zip. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh windows
sdk=$(bash scripts/qt-windows-sdk.sh)
bash scripts/qt-windows-sdk.sh --check >/dev/null

cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$sdk" -DPICTOCLIP_QT_SDK="$sdk" \
    -DPICTOCLIP_TESTS=OFF "$@"
cmake --build build/windows
(cd build/windows && cpack -G ZIP)
ls -l build/windows/PictoClip-*-win64.zip
