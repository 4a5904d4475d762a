# Sourced by the resolution tests, after tests/e2e/x11_session.sh: the
# scaling rule's checks of the windows on the screen, the window font at
# 13 px x dpi / 120, its text cell measured at that size, every design length
# times cell / 16.

# "yes" when DEVICE is within one pixel of DESIGN x CELL / 16. Qt sizes a
# window in whole logical pixels, so at a ratio of 1.25, 1.5 or 2 only every
# other device size can be had: one pixel off is the nearest there is.
fits_rule() {  # fits_rule DEVICE DESIGN CELL
    awk -v d="$1" -v n="$2" -v c="$3" 'BEGIN {
        want = int(n * c / 16 + 0.5); diff = d - want; if (diff < 0) diff = -diff
        print (diff <= 1 ? "yes" : "no (rule " want ")") }'
}

# The spinner on the screen, as "LEFT TOP WIDTH HEIGHT", from the main
# window's place and scale as launch read them.
spinner_rect() {
    local left top width height
    read -r left top width height <<<"${design[UpDownSize]}"
    echo "$(at "$left" "$top") $(awk -v r="$ratio" -v w="$width" -v h="$height" \
        'BEGIN { printf "%d %d", w * r + 0.5, h * r + 0.5 }')"
}

# Checks the client areas of the main window, as launch read it, and of
# About, which it opens from the main window and closes again, where
# About's frame first stands, and the spinner's arrows.
check_scaled_windows() {  # check_scaled_windows DESCRIPTION CELL
    local main_width=$WIDTH main_height=$HEIGHT
    check "$1 (cell $2): main width $main_width" yes "$(fits_rule "$main_width" "$(design_width fmMain)" "$2")"
    check "$1: main height $main_height" yes "$(fits_rule "$main_height" "$(design_height fmMain)" "$2")"
    check "$1: the spinner's arrows, the rule's size, up and down alike" yes \
        "$(spinner_arrows_fit $(spinner_rect))"
    click_on btnHelp
    wait_for 10 has_window 'About PictoClip' || { echo "About did not open"; exit 1; }
    read_geometry "$(window_named 'About PictoClip')"
    check "$1: About width $WIDTH" yes "$(fits_rule "$WIDTH" "$(design_width fmHelp)" "$2")"
    check "$1: About height $HEIGHT" yes "$(fits_rule "$HEIGHT" "$(design_height fmHelp)" "$2")"
    # Within two pixels: Qt places a window in its own whole pixels, one of
    # which is one and a half of the screen's at 144 dpi. (Under wine the X
    # window manager's frame is not the one Windows measures: the package
    # test checks the centre by Windows' own rectangle.)
    if [[ ${scaled_frames_are_x11:-yes} == yes ]]; then
        check "$1: About centred on the screen, its frame included" "yes yes" "$(frame_centred 2)"
    fi
    xdotool key Escape
    wait_for 10 no_window 'About PictoClip'
}

# Runs the window tests that measure the captions' room and the controls'
# own fonts on this screen: check_window_tests DESCRIPTION UI_TESTS_COMMAND...
check_window_tests() {
    local description=$1 test status
    shift
    for test in "the controls' own fonts scale with the window:MainWindowTest.OwnFontsScaleWithTheWindow" \
        "every caption stays inside its control:CaptionFitTest.*"; do
        "$@" --gtest_filter="${test##*:}" >"$e2e_work/window.log" 2>&1
        status=$?
        ((status == 0)) || grep -B1 -A8 "Failure" "$e2e_work/window.log"
        check "$description: ${test%:*}" 0 "$status"
    done
}
