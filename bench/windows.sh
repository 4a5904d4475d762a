#!/usr/bin/env bash
# The Windows program's start-up under wine, beside an empty Qt window built
# the same way, measured as bench/run.sh measures on Linux (bench/first_paint
# on a private Xvfb with openbox), and the package's size. Writes the figures
# into bench/RESULTS.md.
# usage: bench/windows.sh [RUNS]   (default 15, after one warm-up launch each)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}

bash scripts/deps.sh bench
bash scripts/deps.sh windows-test
cmake --preset bench >/dev/null
cmake --build --preset bench --target first_paint
bash scripts/windows.sh -DPICTOCLIP_BENCH=ON >/dev/null
zip=$(ls "$PWD"/build/windows/PictoClip-*-win64.zip)
folder=$(basename "$zip" .zip)

set +e
source tests/e2e/x11_session.sh
source bench/results.sh
source tests/windows/wine_prefix.sh
set -e
start_x
export WINEPREFIX="$PWD/build/windows/wine/bench" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
trap 'wineserver --kill 2>/dev/null || true; e2e_cleanup' EXIT
init_wine_prefix
drive_c="$WINEPREFIX/drive_c"
rm -rf "${drive_c:?}/$folder"
(cd "$drive_c" && cmake -E tar xf "$zip")
cp build/windows/empty_window.exe "$drive_c/$folder/"
install_wine_fonts
# A server kept running, so that each launch is the program's start and not
# wine's.
wineserver --persistent

names=(PictoClip.exe empty_window.exe)
first_paint="$PWD/build/bench/bench/first_paint"
samples="$e2e_work/samples"
: >"$samples"
measure() {
    local line
    rm -f "$drive_c/$folder/pictoclip.ini"
    if line=$(cd / && "$first_paint" --timeout-ms 60000 -- \
                  wine "C:\\$folder\\$1" 2>>"$e2e_work/bench.log"); then
        echo "$1 $line"
    else
        echo "$1: no measurement" >&2
    fi
}
echo "warming up"
for name in "${names[@]}"; do measure "$name" >/dev/null || true; done
for ((round = 1; round <= runs; round++)); do
    echo "round $round of $runs"
    for name in "${names[@]}"; do measure "$name" >>"$samples" || true; done
done

table="$e2e_work/table.md"
launch_table "program, under wine" empty_window.exe "${names[@]}" >"$table"

zip_bytes=$(stat -c %s "$zip")
unpacked=$(du -sb "$drive_c/$folder" | awk '{ print $1 }')
unpacked=$((unpacked - $(stat -c %s "$drive_c/$folder/empty_window.exe")))
block="$e2e_work/block.md"
{
    echo "<!-- windows:begin (written by bench/windows.sh) -->"
    echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)."
    echo
    echo "- Machine: $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(nproc) cores; $(wine --version); Xvfb 1024×768×24 with openbox"
    echo "- $runs interleaved launches of each after one warm-up launch each, with wine's server kept running between them"
    echo "- Package: $(basename "$zip"), $(awk -v b="$zip_bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MiB zipped, $(awk -v b="$unpacked" 'BEGIN { printf "%.1f", b / 1048576 }') MiB unpacked"
    echo
    cat "$table"
    echo
    echo "<!-- windows:end -->"
} >"$block"

write_results windows "$block" "Windows start-up, under wine"
cat "$table"
