#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once plainly, once
# under AddressSanitizer and UndefinedBehaviorSanitizer, the Qt-free parts
# built for Windows and run under wine, the Windows program under wine, then
# the fuzzer for about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test
jobs=$(nproc)

# The C++ sources are as .clang-format lays them out; this only checks.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "formatting: clean"

# The configurations are CMakePresets.json's. The test build's credits hold
# quotes and backslashes, which About must show as typed.
cmake --preset test
cmake --build --preset test
ctest --preset test -j "$jobs"

cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize -j "$jobs"

# Everything Qt-free built for Windows, with the program's resources, run
# under wine in a prefix of its own.
cmake --preset windows-core
cmake --build --preset windows-core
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
    ctest --preset windows-core -j "$jobs"
)

# The whole Windows program against Qt built from Debian's source (cached
# after its first build), packed, unzipped and run under wine.
bash scripts/deps.sh windows-test
bash scripts/windows.sh -DBUILD_TESTING=ON -DPICTOCLIP_WERROR=ON \
    -DPICTOCLIP_GTEST_SOURCE=/usr/src/googletest
ctest --preset windows

cmake --preset fuzz
cmake --build --preset fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
build/fuzz/tests/fuzz/profile_fuzz -max_total_time="${PICTOCLIP_FUZZ_SECONDS:-60}" -timeout=10 \
    -print_final_stats=1 "$corpus" tests/fuzz/corpus 2>&1 | tail -n 12
echo "fuzzing: clean"
