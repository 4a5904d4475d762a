#!/usr/bin/env bash
# Installs what is missing, builds Qt for Windows once (cached under
# ~/.cache/pictoclip), then PictoClip.exe, and packs the portable folder as
# build/windows/PictoClip-<version>-win64.zip. Extra arguments go to CMake.
# Qt for Windows is Debian 13's: on another release all of this runs in a
# Debian 13 root (scripts/debian13.sh), the build folder being the same.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh windows
if ! bash scripts/debian13.sh --native; then
    exec bash scripts/debian13.sh --network bash scripts/windows.sh "$@"
fi
sdk=$(bash scripts/qt-windows-sdk.sh)
bash scripts/qt-windows-sdk.sh --check >/dev/null

# The preset takes the SDK's folder from the environment. A build folder that
# found another Qt keeps that Qt's paths in its cache, so it starts afresh.
export PICTOCLIP_QT_SDK="$sdk"
fresh=()
if [[ -f build/windows/CMakeCache.txt ]] &&
    ! grep -q -F -x "Qt6_DIR:PATH=$sdk/lib/cmake/Qt6" build/windows/CMakeCache.txt; then
    fresh=(--fresh)
fi
cmake --preset windows "${fresh[@]}" "$@"
cmake --build --preset windows --parallel "${PICTOCLIP_JOBS:-$(nproc)}"
rm -f build/windows/PictoClip-*-win64.zip
(cd build/windows && cpack -G ZIP)
ls -l build/windows/PictoClip-*-win64.zip
