#!/usr/bin/env bash
# The resolution test of tests/platform/dpi_test.sh, for the Windows program
# under wine: starts PictoClip.exe at 96, 120, 144 and 192 dpi (set as the
# display settings set it, HKCU\Control Panel\Desktop\LogPixels), checks its
# client areas in screen pixels against the scaling rule, and runs the
# window tests of the captions' room and the controls' own fonts on the same
# screens.
# usage: dpi_test.sh PictoClip.exe ui_tests.exe
# with PICTOCLIP_WINE_PATH naming the folders of Qt's and mingw's DLLs (Unix
# paths, ";" between), as under_x.sh takes it.
set -uo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"
source "$(dirname "$0")/../platform/scaled_windows.sh"
scaled_frames_are_x11=no
source "$(dirname "$0")/wine_prefix.sh"
# The window tests' prefix (under_x.sh), whose resolution they set again.
export WINEPREFIX=$(wine_prefix_path "$(dirname "$2")" window-tests) WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
trap 'wineserver --kill 2>/dev/null || true; e2e_cleanup' EXIT

app_dir="$e2e_work/app"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip.exe"
start_x
init_wine_prefix
install_wine_fonts
export_wine_path
ui_tests=$(wine winepath -w "$(realpath "$2")" 2>/dev/null | tr -d '\r')

# dpi, the window font in screen pixels, its cell in screen pixels: the
# cells are Liberation Sans's, the window font where the prefix has neither
# "Microsoft Sans Serif" nor a scalable "MS Sans Serif" (wine's is a raster
# font, as Windows' own is).
while read -r dpi font_px cell; do
    set_wine_resolution "$dpi"
    # Near the top left, so that the window and About fit the screen at 192 dpi.
    printf '[Form]\r\nLeft=30\r\nTop=30\r\n' >"$app_dir/pictoclip.ini"
    launch wine "$app_dir/PictoClip.exe"
    check_scaled_windows "$dpi dpi, $font_px px font" "$cell"
    close_and_wait
    check_window_tests "$dpi dpi" wine "$ui_tests"
done <<'TABLE'
96 10 11
120 13 15
144 16 17
192 21 23
TABLE
finish
