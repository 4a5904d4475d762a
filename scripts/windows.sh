#!/usr/bin/env bash
# Installs what is missing, builds Qt for Windows once (cached under
# ~/.cache/pictoclip), then PictoClip.exe, and packs the portable folder as
# build/windows/PictoClip-<version>-win64.zip (in PICTOCLIP_WINDOWS_BUILD,
# where that names another build folder). Extra arguments go to CMake.
# The files' times and the programs' own timestamps are the commit's
# (SOURCE_DATE_EPOCH, unless set), so that one commit builds to one zip.
# Qt for Windows is Debian 13's: on another release all of this runs in a
# Debian 13 root (scripts/debian13.sh), the build folder being the same.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh windows
if [[ -z ${SOURCE_DATE_EPOCH:-} ]] && epoch=$(git log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH=$epoch
fi
if ! bash scripts/debian13.sh --native; then
    exec bash scripts/debian13.sh --network bash scripts/windows.sh "$@"
fi
sdk=$(bash scripts/qt-windows-sdk.sh)
bash scripts/qt-windows-sdk.sh --check >/dev/null

# The preset takes the SDK's folder from the environment. A build folder that
# found another Qt keeps that Qt's paths in its cache, so it starts afresh.
export PICTOCLIP_QT_SDK="$sdk"
build=${PICTOCLIP_WINDOWS_BUILD:-build/windows}
fresh=()
if [[ -f $build/CMakeCache.txt ]] &&
    ! grep -q -F -x "Qt6_DIR:PATH=$sdk/lib/cmake/Qt6" "$build/CMakeCache.txt"; then
    fresh=(--fresh)
fi
cmake --preset windows -B "$build" "${fresh[@]}" "$@"
cmake --build "$build" --parallel "${PICTOCLIP_JOBS:-$(nproc)}"
rm -f "$build"/PictoClip-*-win64.zip
(cd "$build" && cpack -G ZIP)
ls -l "$build"/PictoClip-*-win64.zip
