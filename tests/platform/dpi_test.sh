#!/usr/bin/env bash
# Starts PictoClip on a real X screen at several resolutions, set through
# Xft.dpi as desktops set it (and once through Qt's own scale factor), and
# checks the client areas in screen pixels against the scaling rule: the
# window font at 13 px x dpi / 120, its text cell measured at that size,
# every design length times cell / 16; and runs the window tests of the
# controls' own fonts and of the captions' room on the same screens.
# usage: dpi_test.sh PATH_TO_PictoClip PATH_TO_ui_tests
set -uo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"
source "$(dirname "$0")/scaled_windows.sh"

# The cells below are Liberation Sans's, the window font where neither "MS
# Sans Serif" nor "Microsoft Sans Serif" is installed as a scalable font.
if fc-list :scalable=true family | grep -qix -e "MS Sans Serif" -e "Microsoft Sans Serif"; then
    echo "skipped: a scalable MS Sans Serif is installed, the cells below are Liberation Sans's"
    exit 77
fi

app_dir="$e2e_work/app"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip"
start_x

# Near the top left, so that the window and About fit the screen at 192 dpi
# too; a place that each ratio (1.25, 1.5, 2) divides into whole pixels.
stored=$'[Form]\r\nLeft=30\r\nTop=30\r\n[Font]\r\nSize=20\r\n'
printf '%s' "$stored" >"$app_dir/pictoclip.ini"

# dpi, Qt's scale factor, window font in screen pixels, its cell height in
# screen pixels
while read -r dpi factor font_px cell; do
    echo "Xft.dpi: $dpi" | xrdb -override
    export QT_SCALE_FACTOR=$factor
    at="$dpi dpi"
    [[ $factor == 1 ]] || at="$at, scale factor $factor"
    launch "$app_dir/PictoClip"
    # The stored place is in the screen's pixels, whatever Qt's logical ones.
    check "$at: the frame stands at the stored place" "30 30" \
        "$((X - FRAME_LEFT)) $((Y - FRAME_TOP))"
    check_scaled_windows "$at, $font_px px font" "$cell"
    close_and_wait
    check "$at: the place is stored as it was read" "$(printf %q "$stored")" \
        "$(file_bytes "$app_dir/pictoclip.ini")"
    check_window_tests "$at" "$2"
done <<'TABLE'
96 1 10 11
120 1 13 15
144 1 16 17
192 1 21 23
96 1.5 16 17
TABLE
finish
