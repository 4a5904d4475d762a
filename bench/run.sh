#!/usr/bin/env bash
# Start-up benchmark. Installs what it needs, builds a release, and measures
# side by side, interleaved, on a private Xvfb with openbox: PictoClip, an
# empty Qt window of its size, gucharmap and kcharselect. Each launch gets a
# fresh HOME. Everything it starts runs on the cores BENCH_CORES names
# (taskset's list; by default the last two), so that other work on the
# machine moves it less. Writes the figures into bench/RESULTS.md, with the
# load average before and after.
# usage: [BENCH_CORES=LIST] bench/run.sh [RUNS]   (default 15, after one warm-up launch each)
# A release other than Debian 12 is recorded apart, built in a folder of its
# own: `bash scripts/debian13.sh --deps bench bash bench/run.sh` is the
# Debian 13 run on a Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
all_cores=$(nproc --all)
cores=${BENCH_CORES:-$((all_cores - 2)),$((all_cores - 1))}

release=$(. /etc/os-release && echo "${VERSION_ID:-}")
if [[ $release == 12 ]]; then
    bench_dir=build/bench mark=results heading="Start-up benchmark"
else
    bench_dir=build/bench-debian$release mark=results-debian$release
    heading="Start-up benchmark, Debian $release"
fi
bash scripts/deps.sh bench
cmake --preset bench -B "$bench_dir" >/dev/null
cmake --build "$bench_dir"

load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
# From here on, this shell and all it starts run on those cores.
taskset -cp "$cores" $$ >/dev/null

set +e
source tests/e2e/x11_session.sh
source bench/results.sh
set -e
start_x

# The same for every program: no session bus (so that none starts one that
# outlives it) and no accessibility bridge.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_work/no-bus" NO_AT_BRIDGE=1

names=(PictoClip empty-qt-window gucharmap)
commands=("$PWD/$bench_dir/app/PictoClip" "$PWD/$bench_dir/bench/empty_window" gucharmap)
if command -v kcharselect >/dev/null; then
    names+=(kcharselect)
    commands+=(kcharselect)
fi

samples="$e2e_work/samples"
: >"$samples"
# first_paint is run from / so that no program finds anything of ours in its
# working folder; its own path is made absolute here.
first_paint="$PWD/$bench_dir/bench/first_paint"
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

load_after=$(cut -d ' ' -f 1-3 /proc/loadavg)
table="$e2e_work/table.md"
launch_table program empty-qt-window "${names[@]}" >"$table"

cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
memory=$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
qt=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown)
fonts=$(fc-list | wc -l)
block="$e2e_work/block.md"
{
    echo "<!-- $mark:begin (written by bench/run.sh) -->"
    echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)."
    echo
    echo "- Machine: $cpu, $all_cores cores, $memory; $(uname -sr); Debian $(cat /etc/debian_version 2>/dev/null || echo '?')"
    echo "- Display: Xvfb 1024×768×24 with openbox; Qt $qt; $fonts fonts installed (fc-list)"
    echo "- $runs interleaved launches of each program after one warm-up launch each, every launch with a fresh, empty HOME, no session bus and no accessibility bridge; each program and its process group are stopped after each launch"
    echo "- Pinned to cores $cores (taskset), with the X server and window manager; load average (1, 5, 15 min) $load_before before, $load_after after"
    echo "- CPU: user and system time of the program's process, all its threads: to its first paint (the scheduler's count of the threads then alive, read as the paint is seen), and in all, from its start until it is stopped 1.5 s after that paint (the size field's cursor blinks meanwhile; the empty window has none)"
    echo
    cat "$table"
    echo
    echo "<!-- $mark:end -->"
} >"$block"

write_results "$mark" "$block" "$heading"
cat "$table"
