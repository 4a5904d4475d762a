#!/usr/bin/env bash
# Runs PictoClip in a real X window and checks it from outside, as a user's
# tools see it: clicks, the clipboard, window state, stacking, the settings
# file; under openbox, or the window manager E2E_WM names (x11_session.sh).
# usage: [E2E_WM=icewm] desktop_test.sh PATH_TO_PictoClip
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"

app_dir="$e2e_work/Pictoclip folder"
mkdir -p "$app_dir"
cp "$1" "$(dirname "$1")/pictoclip-keeper" "$app_dir/"
ini="$app_dir/pictoclip.ini"
start_x

tile_face() {  # tile_face NAME: the colour near the bottom-left inside the tile
    local left top width height
    read -r left top width height <<<"${design[$1]}"
    pixel $(at $((left + 4)) $((top + height - 4)))
}
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
first_tile_red() { yes_no test "$(tile_face st1)" == "#FF0000"; }
# Whether WINDOW's frame has left the place FRAME_X FRAME_Y; reads its geometry.
frame_moved() {  # frame_moved WINDOW FRAME_X FRAME_Y
    read_geometry "$1"
    [[ "$((X - FRAME_LEFT)) $((Y - FRAME_TOP))" != "$2 $3" ]]
}
wm=${E2E_WM:-openbox}
# The height of awesome's panel across the top of the screen.
panel_height() {
    xwininfo -root -tree | awk '/"Awesome drawin"/ {
        split($(NF - 1), g, "[x+]"); if (g[1] == 1024 && g[3] == 0 && g[4] == 0) { print g[2]; exit } }'
}
# Drags the window whose geometry read_geometry last read by its title bar,
# as a user does. (awesome's title bar holds its buttons from the middle on.)
drag_by_title_bar() {
    local grab_x=$((X + WIDTH / 2))
    [[ $wm == awesome ]] && grab_x=$((X + WIDTH / 4))
    # On the screen, as a user's pointer: mutter moves a window only for
    # its own input, not for the X input that XWayland is given, and takes
    # the pointer's place from a motion, which a first jump there may not be.
    local DISPLAY=$e2e_screen grab_y=$((Y - FRAME_TOP / 2))
    xdotool mousemove $((grab_x + 1)) "$grab_y" mousemove "$grab_x" "$grab_y"
    sleep 0.1
    xdotool mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove_relative -- 10 5
        sleep 0.05
    done
    xdotool mouseup 1
}

# A box of ours (titled with the application title) is transient for the
# main window, so that every window manager stacks it above that window.
check_box() {  # check_box DESCRIPTION
    local box
    wait_for 10 has_window Pictoclip
    box=$(window_named Pictoclip)
    check "$1 opens" yes "$(yes_no test -n "$box")"
    [[ -n $box ]] || return
    check "$1 transient for the main window" "$win" "$(transient_for "$box")"
    check "$1 stacked above the main window" yes "$(stacked_above "$box" "$win")"
    read_geometry "$box"
    check "$1 centred on the screen, its frame included" "yes yes" "$(frame_centred)"
}

# First start: defaults, on top, frame at (300, 300).
launch "$app_dir/PictoClip"
check "frame left at the default" 300 $((X - FRAME_LEFT))
check "frame top at the default" 300 $((Y - FRAME_TOP))
check "window is top-most" yes "$(yes_no on_top "$win")"

# Another program's window, clicked where it is not covered, is active and
# stays below.
active_window() {  # (xfwm4 adds a second id, of no window)
    xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p' | xargs printf '%d\n'
}
xmessage -geometry 300x200+350+350 -title "another program" "another program" &
other_pid=$!
own "$other_pid"
wait_for 10 has_window "another program"
other=$(window_named "another program")
# (mutter takes a click as the pointer's only a moment after the motion.)
click_other() {
    DISPLAY=$e2e_screen xdotool mousemove 601 501 mousemove 600 500
    sleep 0.2
    DISPLAY=$e2e_screen xdotool click 1
    [[ $(active_window) == "$other" ]]
}
wait_for 10 click_other
check "another program's window clicked is active" "$other" "$(active_window)"
check "window stays above it" yes "$(stacked_above "$win" "$other")"
signal "$other_pid"
wait_for 10 no_window "another program"

click_on btnCopy  # nothing selected
check_box "message box"
xdotool key Return
wait_for 10 no_window Pictoclip
check "Return closes the message box" yes "$(yes_no no_window Pictoclip)"

click_on st1
check_soon "clicked tile turns red" yes first_tile_red
click_on btnCopy
check_soon "snippet of st1 on the clipboard" \
    "<font style='font-size:20pt;font-family:Wingdings'>A</font>" clipboard

click_on StaticText15
check_soon "first tile back to face colour" no first_tile_red
click_on eFontSize
xdotool key ctrl+a
xdotool type --delay 30 "24"
click_on btnCopy
check_soon "snippet of the Symbol tile at the typed size" \
    "<font style='font-size:24pt;font-family:Symbol'>&#169;</font>" clipboard

click_on eFontSize
xdotool key ctrl+a ctrl+c
check_soon "Ctrl+C in the field copies its text" "24" clipboard

# About is modal and the main window steps back while it is open.
click_on btnHelp
wait_for 10 has_window 'About PictoClip'
check "About window opens" yes "$(yes_no has_window 'About PictoClip')"
about=$(window_named 'About PictoClip')
check "About stacked above the main window" yes "$(stacked_above "$about" "$win")"
# icewm keeps a window's layer whatever _NET_WM_STATE requests it gets.
if [[ $wm != icewm ]]; then
    check "main window not top-most under About" no "$(yes_no on_top "$win")"
fi
read_geometry "$about"
check "About centred on the screen, its frame included" "yes yes" "$(frame_centred)"
click_on st1  # blocked by the modal window
read_geometry "$about"
placed="$((X - FRAME_LEFT)) $((Y - FRAME_TOP))"
drag_by_title_bar
wait_for 10 frame_moved "$about" $placed
moved="$((X - FRAME_LEFT)) $((Y - FRAME_TOP))"
check "the title-bar drag moved About" yes "$(yes_no test "$moved" != "$placed")"
xdotool key Escape
wait_for 10 no_window 'About PictoClip'
check "Escape closes About" yes "$(yes_no no_window 'About PictoClip')"
check "click under About had no effect" no "$(first_tile_red)"
wait_for 5 on_top "$win"
check "main window top-most again" yes "$(yes_no on_top "$win")"

click_on btnHelp
wait_for 10 has_window 'About PictoClip'
read_geometry "$(window_named 'About PictoClip')"
check "About reopens where it was moved" "$moved" "$((X - FRAME_LEFT)) $((Y - FRAME_TOP))"
xdotool key Escape
wait_for 10 no_window 'About PictoClip'

# A bad size keeps the window open after the error box; fixing it closes.
click_on eFontSize
xdotool key ctrl+a
xdotool type --delay 30 "abc"
close_request
check_box "error box"
xdotool key Return
wait_for 10 no_window Pictoclip
check "window still open after a failed save" no "$(yes_no exited)"
check "position stored, size not" "$(printf %q $'[Form]\r\nLeft=300\r\nTop=300\r\n')" "$(file_bytes "$ini")"

click_on eFontSize
xdotool key ctrl+a
xdotool type --delay 30 "24"
close_and_wait
check "program ends after a clean close" yes "$(yes_no exited)"
check "settings written beside the executable" \
    "$(printf %q $'[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=24\r\n')" "$(file_bytes "$ini")"

# The snippet stays pasteable once the program has ended, for X programs and,
# in a Wayland session, for Wayland ones.
launch "$app_dir/PictoClip"
click_on st1
click_on btnCopy
snippet="<font style='font-size:24pt;font-family:Wingdings'>A</font>"
check_soon "snippet copied" "$snippet" clipboard
close_and_wait
check "the snippet outlives the window" "$snippet" "$(clipboard)"
if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
    check "the snippet outlives the window for Wayland programs" "$snippet" \
        "$(timeout 5 wl-paste --no-newline 2>/dev/null)"
fi

# The stored place is the one the window comes back to, exactly: over five
# starts and closes, at negative coordinates too, and after a drag by the
# title bar.
ini_at() {  # ini_at LEFT TOP: the settings file's bytes for that place, quoted
    printf '[Form]\r\nLeft=%d\r\nTop=%d\r\n[Font]\r\nSize=24\r\n' "$1" "$2" >"$e2e_work/expected"
    file_bytes "$e2e_work/expected"
}
frame_at() { echo "$((X - FRAME_LEFT)),$((Y - FRAME_TOP))"; }
for place in "300 300" "100 120" "-20 -10"; do
    read -r left top <<<"$place"
    expected="$left,$top"
    # These keep a window's frame on the screen, awesome's below its panel.
    if [[ $left -lt 0 && $wm =~ ^(fluxbox|xfwm4|xfwm4-compositing|metacity|mutter)$ ]]; then
        expected="0,0"
    elif [[ $left -lt 0 && $wm == awesome ]]; then
        expected="0,$(panel_height)"
    elif [[ $left -lt 0 && $wm == kwin ]]; then
        expected=  # where KWin puts it on the screen: its edge (5), its own choice (6)
    fi
    ini_at "$left" "$top" >/dev/null
    cp "$e2e_work/expected" "$ini"
    places=()
    for cycle in 1 2 3 4 5; do
        launch "$app_dir/PictoClip"
        places+=("$(frame_at)")
        [[ -n $expected ]] ||
            expected=$(awk -F, '{ print ($1 >= 0 && $2 >= 0 ? $0 : "off the screen") }' <<<"${places[0]}")
        close_and_wait
    done
    check "at ($left, $top): five starts stand at $expected" \
        "$(printf -- "$expected %.0s" 1 2 3 4 5)" "$(printf '%s ' "${places[@]}")"
    check "at ($left, $top): the place stored is where it stood" \
        "$(ini_at ${expected/,/ })" "$(file_bytes "$ini")"
done

ini_at 300 300 >/dev/null
cp "$e2e_work/expected" "$ini"
launch "$app_dir/PictoClip"
drag_by_title_bar
wait_for 10 frame_moved "$win" 300 300
dragged=$(frame_at)
# (How far depends on the window manager's drag threshold.)
check "the title-bar drag moved the window" yes "$(yes_no test "$dragged" != 300,300)"
close_and_wait
check "the dragged place is stored" "$(ini_at ${dragged/,/ })" "$(file_bytes "$ini")"
launch "$app_dir/PictoClip"
check "the window comes back where it was dragged" "$dragged" "$(frame_at)"
close_and_wait

# Natively on Wayland (no X display there) no program can tell where its
# window stands: the close keeps the stored place and stores the size.
if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
    printf '[Form]\r\nLeft=100\r\nTop=120\r\n' >"$ini"
    screen_digest() { DISPLAY=$e2e_screen import -window root rgb:- 2>/dev/null | md5sum; }
    before=$(screen_digest)
    (cd / && exec env -u DISPLAY QT_QPA_PLATFORM=wayland "$app_dir/PictoClip") \
        >>"$e2e_work/app.log" 2>&1 &
    app_pid=$!
    own "$app_pid"
    wait_for 20 eval '[[ $(screen_digest) != "$before" ]]'
    # Asked again while it runs: the compositor may not yet have given it
    # the focus that the close key goes to.
    for try in 1 2 3; do
        DISPLAY=$e2e_screen xdotool key --clearmodifiers alt+F4
        wait_for 5 exited && break
    done
    check "natively on Wayland: the program ends" yes "$(yes_no exited)"
    check "natively on Wayland: the place stays stored, the size is stored" \
        "$(printf %q $'[Form]\r\nLeft=100\r\nTop=120\r\n[Font]\r\nSize=20\r\n')" "$(file_bytes "$ini")"
fi

finish
