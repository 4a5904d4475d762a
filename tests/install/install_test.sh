#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop sees: the
# program, its link on the PATH, the desktop entry and the theme icons; then
# starts the program as the menu would and closes it, which must leave the
# settings file beside the installed program.
# usage: install_test.sh BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"

prefix="$e2e_work/my prefix"
cmake --install "$1" --prefix "$prefix" >"$e2e_work/install.log" 2>&1 ||
    { cat "$e2e_work/install.log"; exit 1; }
program="$prefix/lib/pictoclip/PictoClip"
entry="$prefix/share/applications/pictoclip.desktop"

check "program installed" yes "$(yes_no test -x "$program")"
check "link on the PATH leads to it" "$program" "$(readlink -f "$prefix/bin/PictoClip")"
check "desktop entry is valid" "" "$(desktop-file-validate "$entry" 2>&1)"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
check "desktop entry starts the installed program" "\"$program\"" "$exec_line"
check "desktop entry names the theme icon" pictoclip "$(sed -n 's/^Icon=//p' "$entry")"
for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/pictoclip.png"
    check "${size}x${size} icon" "${size}x${size}" "$(identify -format %wx%h "$icon" 2>&1)"
done

start_x
(cd / && eval "exec $exec_line") >"$e2e_work/app.log" 2>&1 &
pid=$!
e2e_pids+=("$pid")
wait_for 20 has_window PictoClip || { echo "no window"; cat "$e2e_work/app.log"; exit 1; }
win=$(window_named PictoClip)
wait_for 10 has_frame "$win"  # the window manager closes only what it manages
exited() { ! kill -0 "$pid" 2>/dev/null; }
for attempt in 1 2 3; do
    xdotool windowactivate --sync "$win" 2>/dev/null
    xdotool key --clearmodifiers alt+F4
    wait_for 5 exited && break
done
check "settings written beside the installed program" \
    "$(printf %q $'[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=20\r\n')" \
    "$(file_bytes "$prefix/lib/pictoclip/pictoclip.ini")"

finish
