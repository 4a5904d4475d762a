#!/usr/bin/env bash
# Runs PictoClip under sway, nested on the test's Xvfb, on sway's XWayland.
# sway's X window manager holds the clipboard manager's selection and
# confirms a hand-over without ever asking for the text: the snippet must
# stay pasteable after the close all the same, for X and Wayland programs.
# sway refuses to run as root: run by root, the test runs sway as nobody and
# lets root onto its XWayland.
# usage: sway_test.sh PATH_TO_PictoClip PATH_TO_selection_owner PATH_TO_delete_window
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"

app_dir="$e2e_work/app"
mkdir -p "$app_dir"
cp "$1" "$(dirname "$1")/pictoclip-keeper" "$app_dir/"
selection_owner=$2
delete_window=$3

start_xvfb
e2e_screen=$DISPLAY
as_user=()
export XDG_RUNTIME_DIR="$e2e_work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
if [[ $(id -u) -eq 0 ]]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown nobody:nogroup "$XDG_RUNTIME_DIR"
    chmod 711 "$e2e_work"
fi
session="$XDG_RUNTIME_DIR/session"
printf 'xwayland enable\nexec sh -c %s\n' "'echo \"\$DISPLAY \$WAYLAND_DISPLAY\" >\"$session\"'" \
    >"$XDG_RUNTIME_DIR/config"
HOME=$XDG_RUNTIME_DIR WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman \
    "${as_user[@]}" sway -c "$XDG_RUNTIME_DIR/config" >"$e2e_work/sway.log" 2>&1 &
sway_pid=$!
own $sway_pid
wait_for 20 eval 'test -s "$session" || ! alive $sway_pid'
read -r display socket <"$session" 2>/dev/null ||
    { echo "sway did not start"; cat "$e2e_work/sway.log"; exit 1; }
export DISPLAY=$display WAYLAND_DISPLAY=$socket
[[ ${#as_user[@]} -eq 0 ]] || "${as_user[@]}" xhost +si:localuser:root >/dev/null

manager_runs() { [[ $("$selection_owner" CLIPBOARD_MANAGER) != 0 ]]; }
wait_for 10 manager_runs
check "sway's window manager holds the clipboard manager's selection" yes "$(yes_no manager_runs)"

# sway puts the window where it likes, announcing no frame: the place is
# read from the client alone.
(cd / && exec "$app_dir/PictoClip") >>"$e2e_work/app.log" 2>&1 &
app_pid=$!
own "$app_pid"
wait_for 20 has_window PictoClip || { echo "no window"; cat "$e2e_work/app.log"; exit 1; }
win=$(window_named PictoClip)
info=$(xwininfo -id "$win")
main_x=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
main_y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
read_design
ratio=$(awk -v w="$(awk '/Width:/ { print $NF }' <<<"$info")" -v d="$(design_width fmMain)" 'BEGIN { print w / d }')

x_clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
wayland_clipboard() { timeout 5 wl-paste --no-newline 2>/dev/null; }
click_on st1
click_on btnCopy
snippet="<font style='font-size:20pt;font-family:Wingdings'>A</font>"
check_soon "the copy reaches X programs" "$snippet" x_clipboard
check_soon "the copy reaches Wayland programs" "$snippet" wayland_clipboard
"$delete_window" "$win"
wait_for 10 exited
check "the program ends" yes "$(yes_no exited)"
check "after the close, X programs paste the snippet" "$snippet" "$(x_clipboard)"
check "after the close, Wayland programs paste it" "$snippet" "$(wayland_clipboard)"

finish
