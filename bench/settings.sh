#!/usr/bin/env bash
# Settings-file benchmark: load and save of a file at the size limit, time
# and peak memory, beside the floor of one write, flush and rename of a file
# that size, in a release build. Writes the figures into bench/RESULTS.md.
# usage: bench/settings.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

bash scripts/deps.sh run
cmake --preset bench >/dev/null
cmake --build --preset bench --target settings_file

work=$(mktemp -d "${TMPDIR:-/tmp}/pictoclip-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
table=$(build/bench/bench/settings_file "$work" "$runs")
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
echo "$table"

machine="$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(df -T "$work" | awk 'NR==2 {print $2}') at $work"
source bench/results.sh
printf '<!-- settings:begin (written by bench/settings.sh) -->\nRun of %s, commit %s, %s; load average %s before, %s after.\n\n%s\n<!-- settings:end -->\n' \
    "$(date -u '+%Y-%m-%d %H:%M UTC')" "$(git rev-parse --short HEAD)" "$machine" \
    "$load_before" "$load_after" "$table" >"$work/block.md"
write_results settings "$work/block.md" "Settings-file benchmark"
