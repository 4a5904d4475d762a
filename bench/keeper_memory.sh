#!/usr/bin/env bash
# Memory of the clipboard keeper beside xclip: each in turn, alone on a
# private Xvfb, holds the same snippet on the CLIPBOARD and has served one
# paste; then its PSS and RSS are read from /proc/<pid>/smaps_rollup.
# Writes the figures into bench/RESULTS.md.
# usage: bench/keeper_memory.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

bash scripts/deps.sh bench
command -v xclip >/dev/null || bash scripts/deps.sh test
cmake --preset bench >/dev/null
cmake --build --preset bench --target pictoclip-keeper
keeper="$PWD/build/bench/app/pictoclip-keeper"

set +e
source tests/e2e/x11_session.sh
source bench/results.sh
set -e
start_x
# Tells the X server's time, which the keeper is handed as PictoClip hands it.
c++ -O2 -o "$e2e_work/selection_owner" tests/e2e/selection_owner.cpp $(pkg-config --cflags --libs xcb)

text="<font style='font-size:20pt;font-family:Wingdings'>A</font>"
samples="$e2e_work/samples"
: >"$samples"

# Starts one holder of $text; sets holder to its process id.
start_keeper() {
    rm -f "$e2e_work/ready"
    # As PictoClip hands it over: this shell is the keeper's parent.
    "$keeper" < <(printf 'pictoclip-keeper 2 %d %d %d\n%s' $$ "$("$e2e_work/selection_owner" --time)" \
                      "${#text}" "$text") \
        > >(head -c 1 >"$e2e_work/ready") &
    holder=$!
    wait_for 10 test -s "$e2e_work/ready"
}
start_xclip() {
    printf %s "$text" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    holder=$!
    wait_for 10 eval '[[ $(xclip -o -selection clipboard 2>/dev/null) == "$text" ]]'
}
measure() {  # measure NAME
    local pasted
    pasted=$(xclip -o -selection clipboard)
    [[ $pasted == "$text" ]] || { echo "$1 served the wrong text" >&2; exit 1; }
    sleep 0.5
    awk -v n="$1" '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print n, p, r }' \
        "/proc/$holder/smaps_rollup" >>"$samples"
    kill "$holder"
    wait "$holder" 2>/dev/null || true
}
for ((round = 1; round <= runs; round++)); do
    start_keeper
    measure pictoclip-keeper
    start_xclip
    measure "xclip -quiet"
done

# The median of the FIELDth figure (1 PSS, 2 RSS) of NAME's lines.
field_median() {  # field_median NAME FIELD
    grep "^$1 " "$samples" | awk -v f="$2" '{ print $(NF - 2 + f) }' | sort -g |
        awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
block="$e2e_work/block.md"
{
    echo "<!-- keeper:begin (written by bench/keeper_memory.sh) -->"
    echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown); $runs rounds, medians; xclip $(dpkg-query -W -f='${Version}' xclip 2>/dev/null)."
    echo
    echo "| holder of the snippet | PSS, MiB | RSS, MiB |"
    echo "|---|---|---|"
    for name in pictoclip-keeper "xclip -quiet"; do
        awk -v n="$name" -v p="$(field_median "$name" 1)" -v r="$(field_median "$name" 2)" \
            'BEGIN { printf "| `%s` | %.2f | %.2f |\n", n, p / 1024, r / 1024 }'
    done
    echo
    echo "<!-- keeper:end -->"
} >"$block"

write_results keeper "$block" "Clipboard keeper memory"
sed -n '/<!-- keeper:begin/,/<!-- keeper:end/p' bench/RESULTS.md
