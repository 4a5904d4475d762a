#!/usr/bin/env bash
# Starts the show-request probe through wine's `start`, as a user's launcher
# would, and checks what it was asked for. Usage: start_test.sh WINE PROBE.EXE
set -euo pipefail
wine=$1
probe=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Debian 13's wine aborts whenever TMPDIR is set.
unset TMPDIR

failures=0
check() {
    local option=$1 expected=$2
    rm -f "$out/request.txt"
    # shellcheck disable=SC2086  # no option at all for the plain start
    "$wine" start /wait $option /unix "$probe" "$("$wine" winepath -w "$out/request.txt" 2>/dev/null)"
    local got
    got=$(tr -d '\r' < "$out/request.txt" 2>/dev/null || echo "no output")
    if [[ $got == "$expected" ]]; then
        echo "ok: start ${option:-(plain)} -> $got"
    else
        echo "FAIL: start ${option:-(plain)}: expected '$expected', got '$got'"
        failures=$((failures + 1))
    fi
}

check "" "1 normal"
check /max "3 maximized"
# wine's /min asks SW_SHOWMINIMIZED, which activates the window; only the
# minimised start without activation (SW_SHOWMINNOACTIVE) is followed.
check /min "2 normal"
exit $((failures > 0))
