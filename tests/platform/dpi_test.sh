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

# The cells below are Liberation Sans's, the window font where "MS Sans
# Serif" is missing.
if fc-list : family | grep -qix "MS Sans Serif"; then
    echo "skipped: MS Sans Serif is installed, the cells below are Liberation Sans's"
    exit 77
fi

app_dir="$e2e_work/app"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip"
start_x
# On X11 Qt talks to the session bus, and libdbus keeps a buffer to the end
# that a sanitized build's leak check would report as ours.
echo "leak:libdbus-1.so" >"$e2e_work/lsan.supp"
export LSAN_OPTIONS="suppressions=$e2e_work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Near the top left, so that the window and About fit the screen at 192 dpi
# too; a place that each ratio (1.25, 1.5, 2) divides into whole pixels.
stored=$'[Form]\r\nLeft=30\r\nTop=30\r\n[Font]\r\nSize=20\r\n'
printf '%s' "$stored" >"$app_dir/pictoclip.ini"

# "yes" when DEVICE is within one pixel of DESIGN x CELL / 16. Qt sizes a
# window in whole logical pixels, so at a ratio of 1.25, 1.5 or 2 only every
# other device size can be had: one pixel off is the nearest there is.
fits_rule() {  # fits_rule DEVICE DESIGN CELL
    awk -v d="$1" -v n="$2" -v c="$3" 'BEGIN {
        want = int(n * c / 16 + 0.5); diff = d - want; if (diff < 0) diff = -diff
        print (diff <= 1 ? "yes" : "no (rule " want ")") }'
}

# Runs window tests on this screen: check_window_tests DESCRIPTION ui_tests FILTER
check_window_tests() {
    "$2" --gtest_filter="$3" >"$e2e_work/window.log" 2>&1
    local status=$?
    ((status == 0)) || grep -B1 -A6 "Failure" "$e2e_work/window.log"
    check "$1" 0 "$status"
}

# dpi, Qt's scale factor, window font in screen pixels, its cell height in
# screen pixels
while read -r dpi factor font_px cell; do
    echo "Xft.dpi: $dpi" | xrdb -override
    export QT_SCALE_FACTOR=$factor
    at="$dpi dpi"
    [[ $factor == 1 ]] || at="$at, scale factor $factor"
    launch "$app_dir/PictoClip"
    check "$at ($font_px px font, cell $cell): main width $WIDTH" yes \
        "$(fits_rule "$WIDTH" 248 "$cell")"
    # The stored place is in the screen's pixels, whatever Qt's logical ones.
    check "$at: the frame stands at the stored place" "30 30" \
        "$((X - FRAME_LEFT)) $((Y - FRAME_TOP))"
    check "$at: main height $HEIGHT" yes "$(fits_rule "$HEIGHT" 195 "$cell")"

    click_at $((4 + 12)) $((155 + 4 + 16))  # btnHelp
    wait_for 10 has_window 'About PictoClip' || { echo "About did not open"; exit 1; }
    read_geometry "$(window_named 'About PictoClip')"
    check "$at: About width $WIDTH" yes "$(fits_rule "$WIDTH" 471 "$cell")"
    check "$at: About height $HEIGHT" yes "$(fits_rule "$HEIGHT" 315 "$cell")"

    xdotool key Escape
    wait_for 10 no_window 'About PictoClip'
    close_and_wait
    check "$at: the place is stored as it was read" "$(printf %q "$stored")" \
        "$(file_bytes "$app_dir/pictoclip.ini")"

    check_window_tests "$at: the controls' own fonts scale with the window" "$2" \
        MainWindowTest.OwnFontsScaleWithTheWindow
    check_window_tests "$at: every caption stays inside its control" "$2" 'CaptionFitTest.*'
done <<'TABLE'
96 1 10 11
120 1 13 15
144 1 16 17
192 1 21 23
96 1.5 16 17
TABLE
finish
