#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test, in stages, each
# named as it starts and timed as it ends:
#   deps          the Debian packages of `deps.sh test`, once, before anything
#   format        the C++ sources as .clang-format lays them out
#   test          every test (unit, ui, e2e, install)
#   tidy          the checks of .clang-tidy over every source file of that build
#   sanitize      every test again under AddressSanitizer and UBSan
#   windows-core  the Qt-free parts built for Windows, under this machine's wine
#   windows       the Windows program built against Debian 13's Qt, packed
#                 (twice, which must give one zip) and tested under wine 10:
#                 here on Debian 13, elsewhere in a Debian 13 root
#                 (scripts/debian13.sh)
#   windows-wine  off Debian 13, the same package's tests again under this
#                 machine's own wine (wine 8 on Debian 12); left out with windows
#   fuzz          the settings-file fuzzer for about a minute
#   deb           the Debian package built (scripts/deb.sh, on Debian 12),
#                 installed into fresh Debian 12 and 13 roots and tried there
#                 as an ordinary user, then purged (tests/deb/deb_test.sh);
#                 needs the network
# usage: test.sh [--skip STAGE,...]   (PICTOCLIP_JOBS sets the parallel jobs,
#                                      by default one per core)
set -euo pipefail
cd "$(dirname "$0")/.."

skip=,
if [[ ${1:-} == --skip ]]; then
    skip=",$2,"
    shift 2
fi
(($# == 0)) || { echo "usage: $0 [--skip STAGE,...]" >&2; exit 2; }
# windows-wine tests the package that the windows stage makes.
[[ $skip != *,windows,* ]] || skip+="windows-wine,"
jobs=${PICTOCLIP_JOBS:-$(nproc)}

timings=()
current=
started=0
report() {
    local status=$?
    [[ -z $current ]] || timings+=("$(printf '%-14s FAILED after %d s' "$current" $((SECONDS - started)))")
    echo "== stages:"
    printf '   %s\n' "${timings[@]}"
    exit $status
}
trap report EXIT
stage() {  # stage NAME: runs stage_NAME unless it is skipped
    if [[ $skip == *",$1,"* ]]; then
        timings+=("$(printf '%-14s left out' "$1")")
        return
    fi
    echo "== $1"
    current=$1
    started=$SECONDS
    "stage_${1//-/_}"
    timings+=("$(printf '%-14s %4d s' "$1" $((SECONDS - started)))")
    echo "== $1: $((SECONDS - started)) s"
    current=
}

stage_deps() { bash scripts/deps.sh test; }

stage_format() {
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
    echo "formatting: clean"
}

# The configurations are CMakePresets.json's. The test build's credits hold
# quotes and backslashes, which About must show as typed.
stage_test() {
    cmake --preset test
    cmake --build --preset test --parallel "$jobs"
    ctest --preset test -j "$jobs"
}

# Over the test build's compile commands, which clang-tidy reads as its own.
stage_tidy() {
    local log=build/test/clang-tidy.log
    if ! run-clang-tidy -p build/test -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
            "^$PWD/(app|core|keeper|process|settings|ui|tests|bench)/" >"$log" 2>&1; then
        grep -E 'warning:|error:' "$log" || cat "$log"
        return 1
    fi
    echo "clang-tidy: clean"
}

stage_sanitize() {
    cmake --preset sanitize
    cmake --build --preset sanitize --parallel "$jobs"
    ctest --preset sanitize -j "$jobs"
}

# Everything Qt-free built for Windows, with the program's resources, run
# under wine in a prefix of its own.
stage_windows_core() {
    cmake --preset windows-core
    cmake --build --preset windows-core --parallel "$jobs"
    (
        export WINEPREFIX="$PWD/build/windows-core/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        # Windows file names are Unicode; wine stores them in the locale's
        # encoding, which must therefore be UTF-8 (C.UTF-8 is always there).
        export LC_ALL=C.UTF-8
        # Debian 13's wine aborts whenever TMPDIR is set.
        unset DISPLAY WAYLAND_DISPLAY TMPDIR
        trap 'wineserver --kill 2>/dev/null || true' EXIT
        # Sets the prefix up before the tests run in parallel. Its 32-bit half
        # fails without wine32, which 64-bit tests do not need.
        wineboot --init || true
        # The set-up's own processes end first: a program started while they end
        # can fail to start.
        wineserver --wait
        ctest --preset windows-core -j "$jobs"
    )
}

# The whole Windows program against Qt built from Debian 13's source (cached
# after its first build), packed once; both wines test that one zip.
native=
bash scripts/debian13.sh --native && native=yes
in_debian13() {
    if [[ -n $native ]]; then "$@"; else bash scripts/debian13.sh "$@"; fi
}
package_zip() { ls "$PWD"/build/windows/PictoClip-*-win64.zip; }
windows_build=(-DBUILD_TESTING=ON -DPICTOCLIP_WERROR=ON -DPICTOCLIP_GTEST_SOURCE=/usr/src/googletest)
stage_windows() {
    bash scripts/windows.sh "${windows_build[@]}"
    # One commit builds to one zip: a second build, in a folder of its own
    # made afresh, packs the same bytes.
    rm -rf build/windows-again
    PICTOCLIP_WINDOWS_BUILD=build/windows-again bash scripts/windows.sh "${windows_build[@]}" >/dev/null
    cmp "$(package_zip)" build/windows-again/PictoClip-*-win64.zip ||
        { echo "two builds of one commit gave two zips"; return 1; }
    echo "a second build gave the same zip"
    PICTOCLIP_PACKAGE_ZIP=$(package_zip) in_debian13 ctest --preset windows
}
# Whether the Qt is the one its key names can only be asked on Debian 13.
stage_windows_wine() {
    echo "under $(wine --version)"
    PICTOCLIP_PACKAGE_ZIP=$(package_zip) ctest --preset windows -E '^Windows\.QtMatchesItsKey$'
}

# A fault's whole report is shown, and its input kept in build/fuzz.
stage_fuzz() {
    cmake --preset fuzz
    cmake --build --preset fuzz --parallel "$jobs"
    local corpus log=build/fuzz/fuzz.log
    corpus=$(mktemp -d)
    if ! build/fuzz/tests/fuzz/profile_fuzz -max_total_time="${PICTOCLIP_FUZZ_SECONDS:-60}" \
            -timeout=10 -print_final_stats=1 -artifact_prefix=build/fuzz/ \
            "$corpus" tests/fuzz/corpus >"$log" 2>&1; then
        rm -rf "$corpus"
        cat "$log"
        echo "the fuzzer found a fault; its input is in build/fuzz/ (crash-*, timeout-*, leak-*)"
        return 1
    fi
    rm -rf "$corpus"
    tail -n 12 "$log"
    echo "fuzzing: clean"
}

stage_deb() {
    bash scripts/deb.sh
    # The windows' layout, which the check of the installed program clicks by.
    cmake --preset test >/dev/null
    cmake --build --preset test --target layout_file
    bash tests/deb/deb_test.sh "$(ls "$PWD"/build/deb/pictoclip_*_amd64.deb)" \
        "$PWD/build/test/tests/layout/layout.txt"
}

stage deps
stage format
stage test
stage tidy
stage sanitize
stage windows-core
stage windows
[[ -n $native ]] || stage windows-wine
stage fuzz
stage deb
