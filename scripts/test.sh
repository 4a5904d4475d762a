#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once plainly, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, the Qt-free parts
# built for Windows and run under wine, the Windows program under wine, then
# the fuzzer for about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test
jobs=$(nproc)

# Credits with quotes and backslashes, which About must show as typed.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPICTOCLIP_WERROR=ON \
    '-DPICTOCLIP_MAKER_NAME=The "PictoClip" team' '-DPICTOCLIP_MAKER_CITY=C:\new\town'
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$jobs"

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPICTOCLIP_WERROR=ON \
    -DPICTOCLIP_SANITIZE=ON
cmake --build build/sanitize
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# Everything Qt-free built for Windows, with the program's resources, run
# under wine in a prefix of its own.
cmake -S . -B build/windows-core -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Debug -DPICTOCLIP_WERROR=ON -DPICTOCLIP_UI=OFF \
    -DPICTOCLIP_GTEST_SOURCE=/usr/src/googletest
cmake --build build/windows-core
(
    export WINEPREFIX="$PWD/build/windows-core/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Windows file names are Unicode; wine stores them in the locale's
    # encoding, which must therefore be UTF-8 (C.UTF-8 is always there).
    export LC_ALL=C.UTF-8
    unset DISPLAY WAYLAND_DISPLAY
    trap 'wineserver --kill 2>/dev/null || true' EXIT
    # Sets the prefix up before the tests run in parallel. Its 32-bit half
    # fails without wine32, which 64-bit tests do not need.
    wineboot --init || true
    # The set-up's own processes end first: a program started while they end
    # can fail to start.
    wineserver --wait
    ctest --test-dir build/windows-core --output-on-failure -j "$jobs"
)

# The whole Windows program against Qt built from Debian's source (cached
# after its first build), packed, unzipped and run under wine.
bash scripts/deps.sh windows-test
bash scripts/windows.sh -DPICTOCLIP_TESTS=ON -DPICTOCLIP_WERROR=ON \
    -DPICTOCLIP_GTEST_SOURCE=/usr/src/googletest
ctest --test-dir build/windows --output-on-failure -L windows

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DPICTOCLIP_UI=OFF -DPICTOCLIP_FUZZ=ON
cmake --build build/fuzz --target profile_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
build/fuzz/tests/fuzz/profile_fuzz -max_total_time="${PICTOCLIP_FUZZ_SECONDS:-60}" -timeout=10 \
    -print_final_stats=1 "$corpus" tests/fuzz/corpus 2>&1 | tail -n 12
echo "fuzzing: clean"
