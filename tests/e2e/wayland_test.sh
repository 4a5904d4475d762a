#!/usr/bin/env bash
# Runs PictoClip in a Wayland session, through XWayland: weston with its
# X11 backend on the test's Xvfb (headless weston has no seat, and XWayland
# then crashes on input made up for it), so that input reaches weston as a
# user's does. weston's X window manager announces no frame extents
# (weston 10), or extents that count the frame's shadow while it puts the
# visible frame where asked (weston 14). The window must come back where it
# was over starts and closes, also after a drag by its title bar, and a
# copy must reach a Wayland client (wl-paste) after the window has closed.
# usage: wayland_test.sh PATH_TO_PictoClip PATH_TO_delete_window
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"
read_design

app_dir="$e2e_work/app"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip"
ini="$app_dir/pictoclip.ini"
delete_window=$2

start_xvfb
lock_xvfb_display
outer=$DISPLAY
export XDG_RUNTIME_DIR="$e2e_work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket="pictoclip-test-$$"
weston --backend=x11-backend.so --xwayland --width=1000 --height=700 --idle-time=0 \
    --socket="$socket" >"$e2e_work/weston.log" 2>&1 &
own $!
xwayland_display() { sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$e2e_work/weston.log"; }
weston_ready() { [[ -n $(xwayland_display) ]]; }
wait_for 20 weston_ready || { echo "weston did not start"; cat "$e2e_work/weston.log"; exit 1; }
# weston's output, a window on the Xvfb: where XWayland's screen shows.
output=$(sed -n 's/.*x11 output .* window id \([0-9]*\).*/\1/p' "$e2e_work/weston.log")
origin_x=$(DISPLAY=$outer xwininfo -id "$output" | awk '/Absolute upper-left X/ { print $NF }')
origin_y=$(DISPLAY=$outer xwininfo -id "$output" | awk '/Absolute upper-left Y/ { print $NF }')
export WAYLAND_DISPLAY=$socket DISPLAY=$(xwayland_display)
unset QT_QPA_PLATFORM

# Input goes to the Xvfb, where weston takes it as a user's. weston 10's
# X11 backend takes the pointer's place as it enters its window, not from a
# motion inside it, and weston 14 picks the window under the pointer at a
# motion: the pointer leaves, enters a pixel off, then moves where wanted.
pointer_to() {  # pointer_to X Y (on XWayland's screen)
    local x=$((origin_x + $1)) y=$((origin_y + $2))
    DISPLAY=$outer xdotool mousemove 1020 760 mousemove $((x + 1)) "$y" mousemove "$x" "$y"
    sleep 0.1
}
click_at() {  # click_at LEFT TOP (design coordinates in the main window)
    pointer_to $(at "$1" "$2")
    DISPLAY=$outer xdotool click 1
}
clipboard() { wl-paste --no-newline 2>/dev/null; }

# Starts PictoClip (with the environment app_env adds) and sets win,
# main_x, main_y (its client area on the screen) and ratio.
app_env=()
start() {
    local attempt
    main_x=unknown main_y=unknown
    for attempt in 1 2 3; do
        (cd / && exec env "${app_env[@]}" "$app_dir/PictoClip") >>"$e2e_work/app.log" 2>&1 &
        app_pid=$!
        own "$app_pid"
        wait_for 20 has_window PictoClip || { echo "no window"; cat "$e2e_work/app.log"; exit 1; }
        win=$(window_named PictoClip)
        # weston puts the window in place after it has mapped it, on a busy
        # machine well after: it is there once weston's screen shows it where
        # the X server has it, and it has stood there for a second.
        wait_for 20 placed_and_settled && return
        # Now and then weston 14 never shows a new X window at all: the X
        # server has it mapped in a frame at the screen's corner, and
        # weston's screen shows the desktop alone. Such a start is killed,
        # which stores nothing, and made again.
        echo "weston did not show the window (attempt $attempt):" \
            "the X server has it at $main_x,$main_y"
        signal -KILL "$app_pid"
        wait "$app_pid" 2>/dev/null
    done
    echo "weston did not show the window"
    exit 1
}
placed_and_settled() {
    placed_and_shown || return 1
    local seen="$main_x,$main_y"
    sleep 1
    placed_and_shown && [[ "$main_x,$main_y" == "$seen" ]]
}
# Reads the window's place (main_x, main_y, ratio) from the X server, and
# succeeds when weston's screen shows its black panel there.
placed_and_shown() {
    local info
    info=$(xwininfo -id "$win") || return 1
    main_x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
    main_y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
    ratio=$(awk -v w="$(awk '/Width:/ { print $NF }' <<<"$info")" -v d="$(design_width fmMain)" 'BEGIN { print w / d }')
    [[ $(shown_at $(palette_spot 4 4)) == "#000000" && $(shown_at $(palette_spot 160 4)) == "#000000" ]]
}
# The colour weston shows at a design point of the main window.
shown_at() {  # shown_at LEFT TOP
    local x y
    read -r x y <<<"$(at "$1" "$2")"
    DISPLAY=$outer pixel $((origin_x + x)) $((origin_y + y))
}
panel_gone() { [[ $(shown_at $(palette_spot 4 4)) != "#000000" ]]; }
stop() {
    "$delete_window" "$win"
    wait_for 10 exited || { echo "the window did not close"; exit 1; }
    # weston shows a closed window for a while yet, above a new one.
    wait_for 10 panel_gone || { echo "weston still shows the closed window"; exit 1; }
}
ini_at() {  # ini_at LEFT TOP: the settings file's bytes for that place, quoted
    printf '[Form]\r\nLeft=%d\r\nTop=%d\r\n[Font]\r\nSize=20\r\n' "$1" "$2" >"$e2e_work/expected"
    file_bytes "$e2e_work/expected"
}

# The frame is put at the stored place, and the client lands inside it.
ini_at 300 300 >/dev/null
cp "$e2e_work/expected" "$ini"
places=()
for cycle in 1 2 3 4; do
    start
    places+=("$main_x,$main_y")
    stop
done
check "four starts at (300, 300): the window stands still" \
    "$(printf -- "${places[0]} %.0s" 1 2 3 4)" "$(printf '%s ' "${places[@]}")"
check "the frame's place is stored, not the client's" "$(ini_at 300 300)" "$(file_bytes "$ini")"
check "the client stands right and below of the frame's place" yes \
    "$(yes_no eval '((${places[0]%,*} >= 300 && ${places[0]#*,} > 300))')"

# A session that asks Qt for Wayland (QT_QPA_PLATFORM=wayland) still gets
# the window on X, at its place, which native Wayland would not give it.
app_env=(QT_QPA_PLATFORM=wayland)
start
check "with QT_QPA_PLATFORM=wayland: an X window at its place" "${places[0]}" "$main_x,$main_y"
stop
app_env=()
check "with QT_QPA_PLATFORM=wayland: the place stays stored" "$(ini_at 300 300)" "$(file_bytes "$ini")"

# Closed as soon as it shows, before weston may have put it in place: the
# place the user never saw change stays stored.
(cd / && exec "$app_dir/PictoClip") >>"$e2e_work/app.log" 2>&1 &
app_pid=$!
own "$app_pid"
wait_for 20 has_window PictoClip || { echo "no window"; exit 1; }
"$delete_window" "$(window_named PictoClip)"
wait_for 10 exited || { echo "the window did not close"; exit 1; }
check "closed at once, the place stays stored" "$(ini_at 300 300)" "$(file_bytes "$ini")"
wait_for 10 panel_gone

# Dragged by its title bar, it is stored where the frame went, and comes back there.
start
before="$main_x,$main_y"
pointer_to $((main_x + 30)) $((main_y - 8))
DISPLAY=$outer xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
    DISPLAY=$outer xdotool mousemove_relative -- 10 5
    sleep 0.1
done
DISPLAY=$outer xdotool mouseup 1
client_moved() { [[ "$(xwininfo -id "$win" | awk '/Absolute upper-left [XY]/ { print $NF }' | paste -sd,)" != "$before" ]]; }
wait_for 10 client_moved
info=$(xwininfo -id "$win")
dragged="$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info"),$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")"
check "the title-bar drag moved the window" yes "$(yes_no test "$dragged" != "$before")"
main_x=${dragged%,*} main_y=${dragged#*,}

# A copy, then the close: the snippet stays on the clipboard for Wayland.
click_on st1
click_on btnCopy
snippet="<font style='font-size:20pt;font-family:Wingdings'>A</font>"
check_soon "the copy reaches a Wayland client" "$snippet" clipboard
stop
check "the copy outlives the window" "$snippet" "$(clipboard)"
read -r dx dy <<<"$(awk -F, -v a="$dragged" -v b="$before" 'BEGIN {
    split(a, p, ","); split(b, q, ","); print p[1] - q[1], p[2] - q[2] }')"
check "the dragged frame's place is stored" "$(ini_at $((300 + dx)) $((300 + dy)))" \
    "$(file_bytes "$ini")"
start
check "the window comes back where it was dragged" "$dragged" "$main_x,$main_y"
stop

finish
