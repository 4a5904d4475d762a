#!/usr/bin/env bash
# The Windows program's start-up under wine, beside an empty Qt window built
# the same way, measured as bench/run.sh measures on Linux (bench/first_paint
# on a private Xvfb with openbox), and the package's size. The one package is
# measured under this machine's wine and, off Debian 13, under Debian 13's
# wine 10 in a Debian 13 root (scripts/debian13.sh). Writes the figures into
# bench/RESULTS.md.
# usage: bench/windows.sh [RUNS]   (default 15, after one warm-up launch each)
#        bench/windows.sh --measure SAMPLES RUNS   (one wine's samples, appended)
set -euo pipefail
cd "$(dirname "$0")/.."

release=$(. /etc/os-release && echo "${VERSION_ID:-}")
bench_dir=build/bench-debian$release
[[ $release != 12 ]] || bench_dir=build/bench

# Launches each program RUNS times under this machine's wine and appends
# "PROGRAM (WINE) FIGURES" lines to SAMPLES.
measure_here() {
    local samples=$1 runs=$2
    bash scripts/deps.sh bench
    bash scripts/deps.sh windows-test
    cmake --preset bench -B "$bench_dir" >/dev/null
    cmake --build "$bench_dir" --target first_paint
    local zip folder
    zip=$(ls "$PWD"/build/windows/PictoClip-*-win64.zip)
    folder=$(basename "$zip" .zip)

    set +e
    source tests/e2e/x11_session.sh
    source tests/windows/wine_prefix.sh
    set -e
    start_x
    export WINEPREFIX=$(wine_prefix_path "$PWD/build/windows" bench) WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
    trap 'wineserver --kill 2>/dev/null || true; e2e_cleanup' EXIT
    init_wine_prefix
    local drive_c="$WINEPREFIX/drive_c"
    rm -rf "${drive_c:?}/$folder"
    (cd "$drive_c" && cmake -E tar xf "$zip")
    cp build/windows/empty_window.exe "$drive_c/$folder/"
    install_wine_fonts
    # A server kept running, so that each launch is the program's start and
    # not wine's.
    wineserver --persistent

    local wine names=(PictoClip.exe empty_window.exe) first_paint="$PWD/$bench_dir/bench/first_paint"
    wine=$(wine --version | cut -d' ' -f1)
    measure() {
        local line
        rm -f "$drive_c/$folder/pictoclip.ini"
        if line=$(cd / && "$first_paint" --timeout-ms 60000 -- \
                      wine "C:\\$folder\\$1" 2>>"$e2e_work/bench.log"); then
            echo "$1@$wine $line"
        else
            echo "$1: no measurement" >&2
        fi
    }
    echo "warming up under $wine"
    for name in "${names[@]}"; do measure "$name" >/dev/null || true; done
    for ((round = 1; round <= runs; round++)); do
        echo "round $round of $runs under $wine"
        for name in "${names[@]}"; do measure "$name" >>"$samples" || true; done
    done
    echo "$wine $(wine --version)" >>"$samples.wines"
}

if [[ ${1:-} == --measure ]]; then
    measure_here "$2" "$3"
    exit
fi
runs=${1:-15}

bash scripts/deps.sh windows
bash scripts/windows.sh -DPICTOCLIP_BENCH=ON >/dev/null
zip=$(ls "$PWD"/build/windows/PictoClip-*-win64.zip)
samples=$(mktemp)
trap 'rm -f "$samples" "$samples.wines"' EXIT
: >"$samples.wines"
if ! bash scripts/debian13.sh --native; then
    # The samples file is passed through the build folder, which the root sees.
    inside="$PWD/build/windows/bench-samples"
    : >"$inside"
    bash scripts/debian13.sh --deps bench bash bench/windows.sh --measure "$inside" "$runs"
    cat "$inside" >>"$samples"
    cat "$inside.wines" >>"$samples.wines"
    rm -f "$inside" "$inside.wines"
fi
(measure_here "$samples" "$runs")

source bench/results.sh
tables=$(mktemp)
trap 'rm -f "$samples" "$samples.wines" "$tables"' EXIT
while read -r wine description; do
    echo
    echo "Under $description:"
    echo
    sed -n "s/^\([^ ]*\)@$wine /\1 /p" "$samples" >"$samples.$wine"
    (samples="$samples.$wine" && launch_table "program, under $wine" empty_window.exe \
        PictoClip.exe empty_window.exe)
    rm -f "$samples.$wine"
done <"$samples.wines" >"$tables"

unpacked=$(mktemp -d)
(cd "$unpacked" && cmake -E tar xf "$zip")
zip_bytes=$(stat -c %s "$zip")
unpacked_bytes=$(du -sb "$unpacked" | awk '{ print $1 }')
rm -rf "$unpacked"
block=$(mktemp)
trap 'rm -f "$samples" "$samples.wines" "$tables" "$block"' EXIT
{
    echo "<!-- windows:begin (written by bench/windows.sh) -->"
    echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)."
    echo
    echo "- Machine: $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) cores; Xvfb 1024×768×24 with openbox"
    echo "- $runs interleaved launches of each after one warm-up launch each, with wine's server kept running between them"
    echo "- Package: $(basename "$zip"), $(awk -v b="$zip_bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MiB zipped, $(awk -v b="$unpacked_bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MiB unpacked"
    cat "$tables"
    echo
    echo "<!-- windows:end -->"
} >"$block"

write_results windows "$block" "Windows start-up, under wine"
cat "$tables"
