#!/usr/bin/env bash
# Started where no display can be opened, the program says so in one line
# on stderr and exits with status 1, with no abort (no core dump, no
# status 134) and nothing on stdout.
# usage: no_display_test.sh PATH_TO_PictoClip
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/PictoClip"
expected="PictoClip needs a graphical session (X11, or Wayland with XWayland), and none could be opened."

failures=0
# Each case: a description, then the environment it starts with.
cases=(
    "no DISPLAY, no Wayland" ""
    "a DISPLAY with no server" "DISPLAY=:32000"
    "a Wayland session whose socket is gone" "WAYLAND_DISPLAY=pictoclip-gone XDG_SESSION_TYPE=wayland"
    "the platform asked for is missing" "QT_QPA_PLATFORM=pictoclip-no-such-platform DISPLAY=:32000"
    "Wayland asked for, with neither it nor X there" "QT_QPA_PLATFORM=wayland DISPLAY=:32000"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    description=${cases[i]}
    read -ra environment <<<"${cases[i + 1]}"
    (cd "$work" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR="$work" HOME="$work" "${environment[@]}" ./PictoClip) \
        >"$work/out" 2>"$work/err"
    status=$?
    if [[ $status == 1 && $(cat "$work/err") == "$expected" && ! -s $work/out ]]; then
        echo "ok: $description"
    else
        failures=$((failures + 1))
        echo "FAILED: $description: status $status, stderr:"
        cat "$work/err"
    fi
done
check_files=("$work"/core*)
[[ -e ${check_files[0]} ]] && { echo "FAILED: a core file was left"; failures=$((failures + 1)); }
((failures == 0))
