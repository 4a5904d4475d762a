#!/usr/bin/env bash
# Start-up benchmark. Installs what it needs, builds a release, and measures
# side by side, interleaved, on a private Xvfb with openbox: PictoClip, an
# empty Qt window of its size, gucharmap and kcharselect. Each launch gets a
# fresh HOME. Writes the figures into bench/RESULTS.md.
# usage: bench/run.sh [RUNS]   (default 15, after one warm-up launch each)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}

bash scripts/deps.sh bench
cmake --preset bench >/dev/null
cmake --build --preset bench

set +e
source tests/e2e/x11_session.sh
set -e
start_x

# The same for every program: no session bus (so that none starts one that
# outlives it) and no accessibility bridge.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_work/no-bus" NO_AT_BRIDGE=1

names=(PictoClip empty-qt-window gucharmap)
commands=("$PWD/build/bench/app/PictoClip" "$PWD/build/bench/bench/empty_window" gucharmap)
if command -v kcharselect >/dev/null; then
    names+=(kcharselect)
    commands+=(kcharselect)
fi

samples="$e2e_work/samples"
: >"$samples"
# first_paint is run from / so that no program finds anything of ours in its
# working folder; its own path is made absolute here.
first_paint="$PWD/build/bench/bench/first_paint"
measure() {
    local home line
    home=$(mktemp -d "$e2e_work/home.XXXXXX")
    if ! line=$(cd / && HOME=$home "$first_paint" -- "${commands[$1]}" 2>>"$e2e_work/bench.log"); then
        echo "${names[$1]}: no measurement" >&2
        tail -n 3 "$e2e_work/bench.log" >&2
        line=""
    fi
    rm -rf "$home"
    [[ -n $line ]] && echo "${names[$1]} $line"
}

echo "warming up"
for i in "${!names[@]}"; do measure "$i" >/dev/null || true; done
for ((round = 1; round <= runs; round++)); do
    echo "round $round of $runs"
    for i in "${!names[@]}"; do measure "$i" >>"$samples" || true; done
done

# min, median and max of one field for one program
stats() {  # stats NAME FIELD
    grep "^$1 " "$samples" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
        awk '{ v[NR] = $1 } END {
            if (NR == 0) { print "- - -"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            print v[1], m, v[NR] }'
}
median() { stats "$1" "$2" | awk '{ print $2 }'; }

table="$e2e_work/table.md"
{
    echo "| program | launches | first paint, ms (min / median / max) | RSS, MiB (min / median / max) | anonymous, MiB (median) | paint ÷ empty Qt | RSS ÷ empty Qt |"
    echo "|---|---|---|---|---|---|---|"
    empty_paint=$(median empty-qt-window paint_ms)
    empty_rss=$(median empty-qt-window rss_kb)
    for name in "${names[@]}"; do
        read -r pmin pmed pmax <<<"$(stats "$name" paint_ms)"
        read -r rmin rmed rmax <<<"$(stats "$name" rss_kb)"
        amed=$(median "$name" anon_kb)
        count=$(grep -c "^$name " "$samples" || true)
        awk -v n="$name" -v c="$count" -v pmin="$pmin" -v pmed="$pmed" -v pmax="$pmax" \
            -v rmin="$rmin" -v rmed="$rmed" -v rmax="$rmax" -v amed="$amed" \
            -v ep="$empty_paint" -v er="$empty_rss" 'BEGIN {
                if (pmed == "-") { printf "| %s | 0 | - | - | - | - | - |\n", n; exit }
                printf "| %s | %d | %.1f / %.1f / %.1f | %.1f / %.1f / %.1f | %.1f | %.2f | %.2f |\n",
                    n, c, pmin, pmed, pmax, rmin / 1024, rmed / 1024, rmax / 1024, amed / 1024,
                    pmed / ep, rmed / er }'
    done
} >"$table"

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
memory=$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
qt=$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)
fonts=$(fc-list | wc -l)
block="$e2e_work/block.md"
{
    echo "<!-- results:begin (written by bench/run.sh) -->"
    echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)."
    echo
    echo "- Machine: $cpu, $(nproc) cores, $memory; $(uname -sr); Debian $(cat /etc/debian_version 2>/dev/null || echo '?')"
    echo "- Display: Xvfb 1024×768×24 with openbox; Qt $qt; $fonts fonts installed (fc-list)"
    echo "- $runs interleaved launches of each program after one warm-up launch each, every launch with a fresh, empty HOME, no session bus and no accessibility bridge; each program and its process group are stopped after each launch"
    echo
    cat "$table"
    echo
    echo "<!-- results:end -->"
} >"$block"

results=bench/RESULTS.md
if [[ -f $results ]] && grep -q '<!-- results:begin' "$results"; then
    awk -v block="$block" '
        /<!-- results:begin/ { while ((getline line < block) > 0) print line; skip = 1; next }
        /<!-- results:end/ { skip = 0; next }
        !skip' "$results" >"$results.new"
    mv "$results.new" "$results"
else
    { echo "# Start-up benchmark"; echo; cat "$block"; } >"$results"
fi
cat "$table"
