#!/usr/bin/env bash
# The resolution test of tests/platform/dpi_test.sh, for the Windows program
# under wine: starts PictoClip.exe at 96, 120, 144 and 192 dpi (set as the
# display settings set it, HKCU\Control Panel\Desktop\LogPixels), checks its
# client areas in screen pixels against the scaling rule (the window font at
# 13 px x dpi / 120, its text cell measured at that size, every design length
# times cell / 16), and runs the window tests of the captions' room and the
# controls' own fonts on the same screens.
# usage: dpi_test.sh PictoClip.exe ui_tests.exe
# with PICTOCLIP_WINE_PATH naming the folders of Qt's and mingw's DLLs (Unix
# paths, ";" between), as under_x.sh takes it.
set -uo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"
source "$(dirname "$0")/wine_prefix.sh"
export WINEPREFIX=$(wine_prefix_path "$(dirname "$2")" dpi-tests) WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
trap 'wineserver --kill 2>/dev/null || true; e2e_cleanup' EXIT

app_dir="$e2e_work/app"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip.exe"
start_x
init_wine_prefix
install_wine_fonts
path=()
IFS=';' read -ra folders <<<"${PICTOCLIP_WINE_PATH:-}"
for folder in "${folders[@]}"; do
    path+=("$(wine winepath -w "$folder" 2>/dev/null | tr -d '\r')")
done
export WINEPATH=$(IFS=';'; echo "${path[*]}")

# Near the top left, so that the window and About fit the screen at 192 dpi.
stored=$'[Form]\r\nLeft=30\r\nTop=30\r\n[Font]\r\nSize=20\r\n'

# "yes" when DEVICE is within one pixel of DESIGN x CELL / 16: at 192 dpi
# Qt sizes a window in whole logical pixels of two screen pixels.
fits_rule() {  # fits_rule DEVICE DESIGN CELL
    awk -v d="$1" -v n="$2" -v c="$3" 'BEGIN {
        want = int(n * c / 16 + 0.5); diff = d - want; if (diff < 0) diff = -diff
        print (diff <= 1 ? "yes" : "no (rule " want ")") }'
}

check_window_tests() {  # check_window_tests DESCRIPTION FILTER
    wine "$ui_tests" --gtest_filter="$2" >"$e2e_work/window.log" 2>&1
    local status=$?
    ((status == 0)) || grep -B1 -A8 "Failure" "$e2e_work/window.log"
    check "$1" 0 "$status"
}
ui_tests=$(wine winepath -w "$(realpath "$2")" 2>/dev/null | tr -d '\r')

# dpi, the window font in screen pixels, its cell in screen pixels: the
# cells are Liberation Sans's, the window font where the prefix has neither
# "Microsoft Sans Serif" nor a scalable "MS Sans Serif" (wine's is a raster
# font, as Windows' own is).
while read -r dpi font_px cell; do
    set_wine_resolution "$dpi"
    at="$dpi dpi"
    printf '%s' "$stored" >"$app_dir/pictoclip.ini"
    launch wine "$app_dir/PictoClip.exe"
    check "$at ($font_px px font, cell $cell): main width $WIDTH" yes \
        "$(fits_rule "$WIDTH" 248 "$cell")"
    check "$at: main height $HEIGHT" yes "$(fits_rule "$HEIGHT" 195 "$cell")"

    click_at $((4 + 12)) $((155 + 4 + 16))  # btnHelp
    wait_for 10 has_window 'About PictoClip' || { echo "About did not open"; exit 1; }
    read_geometry "$(window_named 'About PictoClip')"
    check "$at: About width $WIDTH" yes "$(fits_rule "$WIDTH" 471 "$cell")"
    check "$at: About height $HEIGHT" yes "$(fits_rule "$HEIGHT" 315 "$cell")"
    xdotool key Escape
    wait_for 10 no_window 'About PictoClip'
    close_and_wait

    check_window_tests "$at: the controls' own fonts scale with the window" \
        MainWindowTest.OwnFontsScaleWithTheWindow
    check_window_tests "$at: every caption stays inside its control" 'CaptionFitTest.*'
done <<'TABLE'
96 10 11
120 13 15
144 16 17
192 21 23
TABLE
finish
