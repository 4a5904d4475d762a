# What the benchmark scripts share: figures of samples, the start-up table,
# and writing a run's block into bench/RESULTS.md. Sourced, not run.

# min, median and max of FIELD for NAME, from lines "NAME FIELD=VALUE ..." in $samples
stats() {  # stats NAME FIELD
    grep "^$1 " "$samples" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
        awk '{ v[NR] = $1 } END {
            if (NR == 0) { print "- - -"; exit }
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            print v[1], m, v[NR] }'
}
median() { stats "$1" "$2" | awk '{ print $2 }'; }

# The start-up table of first_paint's samples, each program beside EMPTY;
# with CPU time where the samples have it.
launch_table() {  # launch_table FIRST_COLUMN EMPTY NAME...
    local heading=$1 empty=$2
    shift 2
    local cpu=no
    grep -q ' paint_cpu_ms=' "$samples" && cpu=yes
    if [[ $cpu == yes ]]; then
        echo "| $heading | launches | first paint, ms (min / median / max) | RSS, MiB (min / median / max) | anonymous, MiB (median) | CPU to the first paint, ms (min / median / max) | CPU in all, ms (median) | paint ÷ empty Qt | RSS ÷ empty Qt | CPU to the paint ÷ empty Qt | CPU in all ÷ empty Qt |"
        echo "|---|---|---|---|---|---|---|---|---|---|---|"
    else
        echo "| $heading | launches | first paint, ms (min / median / max) | RSS, MiB (min / median / max) | anonymous, MiB (median) | paint ÷ empty Qt | RSS ÷ empty Qt |"
        echo "|---|---|---|---|---|---|---|"
    fi
    local empty_paint empty_rss empty_pcpu empty_cpu name pmin pmed pmax rmin rmed rmax amed cmin cmed cmax call count
    empty_paint=$(median "$empty" paint_ms)
    empty_rss=$(median "$empty" rss_kb)
    empty_pcpu=$(median "$empty" paint_cpu_ms)
    empty_cpu=$(median "$empty" cpu_ms)
    for name in "$@"; do
        read -r pmin pmed pmax <<<"$(stats "$name" paint_ms)"
        read -r rmin rmed rmax <<<"$(stats "$name" rss_kb)"
        read -r cmin cmed cmax <<<"$(stats "$name" paint_cpu_ms)"
        call=$(median "$name" cpu_ms)
        amed=$(median "$name" anon_kb)
        count=$(grep -c "^$name " "$samples" || true)
        awk -v n="$name" -v c="$count" -v pmin="$pmin" -v pmed="$pmed" -v pmax="$pmax" \
            -v rmin="$rmin" -v rmed="$rmed" -v rmax="$rmax" -v amed="$amed" \
            -v cmin="$cmin" -v cmed="$cmed" -v cmax="$cmax" -v call="$call" -v cpu="$cpu" \
            -v ep="$empty_paint" -v er="$empty_rss" -v epc="$empty_pcpu" -v ec="$empty_cpu" 'BEGIN {
                if (pmed == "-") {
                    printf "| %s | 0 | - | - | - |%s - | - |%s\n", n, cpu == "yes" ? " - | - |" : "",
                        cpu == "yes" ? " - | - |" : ""
                    exit
                }
                printf "| %s | %d | %.1f / %.1f / %.1f | %.1f / %.1f / %.1f | %.1f |",
                    n, c, pmin, pmed, pmax, rmin / 1024, rmed / 1024, rmax / 1024, amed / 1024
                if (cpu == "yes") printf " %.1f / %.1f / %.1f | %.0f |", cmin, cmed, cmax, call
                printf " %.2f | %.2f |", pmed / ep, rmed / er
                if (cpu == "yes") printf " %.2f | %.2f |", cmed / epc, call / ec
                printf "\n" }'
    done
}

# Puts BLOCK_FILE (which begins with "<!-- MARK:begin" and ends with
# "<!-- MARK:end -->") in place of the file's block of that mark, or
# appends it under HEADING where there is none yet.
write_results() {  # write_results MARK BLOCK_FILE HEADING
    local results=bench/RESULTS.md
    if [[ -f $results ]] && grep -q "<!-- $1:begin" "$results"; then
        awk -v block="$2" -v mark="$1" '
            index($0, "<!-- " mark ":begin") { while ((getline line < block) > 0) print line; skip = 1; next }
            index($0, "<!-- " mark ":end") { skip = 0; next }
            !skip' "$results" >"$results.new"
        mv "$results.new" "$results"
    else
        { [[ -s $results ]] && echo; echo "# $3"; echo; cat "$2"; } >>"$results"
    fi
}
