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
check "clipboard keeper installed beside it" yes \
    "$(yes_no test -x "$prefix/lib/pictoclip/pictoclip-keeper")"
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
eval "command=($exec_line)"  # the Exec key's quoting is the shell's here
launch "${command[@]}"
close_and_wait
check "settings written beside the installed program" \
    "$(printf %q $'[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=20\r\n')" \
    "$(file_bytes "$prefix/lib/pictoclip/pictoclip.ini")"

finish
