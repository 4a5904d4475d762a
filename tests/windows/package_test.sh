#!/usr/bin/env bash
# Packs the portable folder, unzips it into a wine prefix that sees nothing of
# this machine (no drive for its root, nothing on the PATH), and runs the
# program from there on a private X server, checking it as Windows reports it.
# usage: package_test.sh BUILD_DIR WIN_PROBE.EXE [ZIP]
# With ZIP, that package is tested (one packed where another wine runs)
# rather than one packed from BUILD_DIR.
set -uo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"
source "$(dirname "$0")/wine_prefix.sh"
source "$(dirname "$0")/package.sh"
build_dir=$1
probe_exe=$2
zip=${3:+$(realpath "$3")}

export WINEPREFIX=$(wine_prefix_path "$build_dir" package) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
unset WINEPATH
stop_wine() { wineserver --kill 2>/dev/null || true; }
trap 'stop_wine; e2e_cleanup' EXIT

if [[ -z $zip ]]; then
    zip=$(package_zip "$build_dir" "$e2e_work/package") || exit 1
fi
folder=$(basename "$zip" .zip)

start_x
init_wine_prefix
# A prefix has its Z: drive on /; taken away, the program can reach nothing
# but what the zip brought.
rm -f "$WINEPREFIX/dosdevices/z:"
drive_c="$WINEPREFIX/drive_c"
rm -rf "$drive_c/$folder" "$drive_c/probe"
(cd "$drive_c" && cmake -E tar xf "$zip") || { echo "cannot unzip"; exit 1; }
mkdir -p "$drive_c/probe"
cp "$probe_exe" "$drive_c/probe/win_probe.exe"
install_wine_fonts
set_wine_resolution 96

e2e_launch_seconds=60
app_dir="$drive_c/$folder"
exe="C:\\$folder\\PictoClip.exe"
ini="$app_dir/pictoclip.ini"
probe() { wine 'C:\probe\win_probe.exe' "$@" 2>/dev/null | tr -d '\r'; }

# (LICENSES/ has the licence test of its own.)
check "folder holds the program, Qt and the runtime" \
    "PictoClip.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll README.txt libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll platforms/qwindows.dll styles/qmodernwindowsstyle.dll" \
    "$(cd "$app_dir" && find . -type f ! -path './LICENSES/*' | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"

check "README.txt ends every line with CRLF" 0 "$(awk '!/\r$/' "$app_dir/README.txt" | wc -l)"
# Beside Qt's source, where the program's own is, with the scripts that
# build the folder.
check "README.txt says where the program's source is" yes \
    "$(tr -d '\r' <"$app_dir/README.txt" | tr '\n' ' ' |
        grep -q -E 'its source, with the scripts that build this folder \(scripts/windows\.sh, .*\), (is published at|is the source tree of PictoClip) ' &&
        echo yes || echo no)"

# Wine empties the clipboard when its last process ends (Windows keeps it),
# so one waits throughout to keep the session.
(wine 'C:\probe\win_probe.exe' wait 'C:\probe\end' >/dev/null 2>&1) &
own $!
finish_session() {
    touch "$drive_c/probe/"{end,release,iconless-end,glance-end}
}

# The titles of the X windows that a taskbar would list.
x_taskbar() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST | sed 's/.*# //; s/,//g'); do
        xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
            xdotool getwindowname "$id"
    done
}
top_most() { (($((16#$(probe exstyle "$1"))) & 0x8)) && echo yes || echo no; }
# The icon the window titled $1 shows on the X side. Wine gives a window
# without any icon its own logo there, where Windows draws none: the same as
# a window of a class without an icon shows.
x_icon() { xprop -id "$(window_named "$1")" _NET_WM_ICON 2>/dev/null | md5sum; }
shows_no_icon() { [[ $(x_icon "$1") == "$iconless" ]] && echo yes || echo no; }
# What the user sees is the X window manager's stacking, which follows the
# X window's above state: while the window titled $1 is open over the main
# window, another program's window clicked meanwhile comes above the main
# window. The window titled $1 has the focus again afterwards.
# (Wine 8 leaves the main window top-most while its owner, the taskbar
# button's window, stands right below it in Windows' order of windows; here
# the window without an icon, opened since, stands between the two.)
steps_back_under() {  # steps_back_under TITLE NAME
    check "X window not above under $2" no "$(yes_no on_top "$win")"
    xmessage -geometry 300x200+0+0 -title "another program" "another program" &
    local other other_pid=$!
    own "$other_pid"
    wait_for 10 has_window "another program"
    other=$(window_named "another program")
    xdotool mousemove 150 150 click 1
    wait_for 5 eval '[[ $(stacked_above "$other" "$win") == yes ]]'
    check "another program's window, clicked while $2 is open, comes above the main window" yes \
        "$(stacked_above "$other" "$win")"
    signal "$other_pid"
    wait_for 10 no_window "another program"
    xdotool windowactivate "$(window_named "$1")" 2>/dev/null
}
click_tile_st1() { click_on st1; }
click_copy() { click_on btnCopy; }
click_help() { click_on btnHelp; }
type_size() {
    click_on eFontSize
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
}

# Each tile's name, its count of dark pixels and a digest of its face's
# picture.
tile_faces() {
    local shot="$e2e_work/palette.png" size name left top width height x y
    import -window root "$shot"
    for name in "${design_tiles[@]}"; do
        read -r left top width height <<<"${design[$name]}"
        size=$(awk -v r="$ratio" -v w=$((width - 6)) -v h=$((height - 6)) 'BEGIN { printf "%dx%d", w * r, h * r }')
        read -r x y <<<"$(at $((left + 3)) $((top + 3)))"
        echo "$name $(convert "$shot" -crop "$size+$x+$y" -colorspace Gray -threshold 80% -negate \
            -format '%[fx:int(mean * w * h + 0.5)] %#' info:)"
    done
}
# The main window's client area as drawn, the size field (whose caret
# blinks) left out.
client_picture() {
    local field
    field=$(awk -v r="$ratio" -v rect="${design[eFontSize]}" 'BEGIN {
        split(rect, f, " "); printf "%d,%d %d,%d", f[1] * r, f[2] * r, (f[1] + f[3]) * r, (f[2] + f[4]) * r }')
    import -window "$win" png:- | convert - -fill black -draw "rectangle $field" "$1"
}
# "yes" when the window titled $1 stands with its outer rectangle's centre
# within a pixel of the 1024 x 768 screen's.
rect_centred() {
    local left top right bottom
    read -r left top right bottom <<<"$(probe rect "$1")"
    local dx=$((left + right - 1024)) dy=$((top + bottom - 768))
    yes_no test $((dx < 0 ? -dx : dx)) -le 2 -a $((dy < 0 ? -dy : dy)) -le 2
}

xdotool mousemove 0 0  # over no control
launch wine "$exe"
check "main window shown" yes "$(yes_no has_window PictoClip)"
check "palette painted black" "#000000" "$(pixel $(at $(palette_spot 2 150)))"
check "outer rectangle at the default place" "300 300" "$(probe rect PictoClip | cut -d' ' -f1,2)"
style=$((16#$(probe style PictoClip)))
check "no sizing border, no minimise or maximise box" 0 $((style & 0x00070000))
check "a single border and a title bar" $((0x00C00000)) $((style & 0x00C00000))
check "main window top-most" yes "$(top_most PictoClip)"
# Qt's own call, which nothing in the manifest overrides.
check "main window follows the resolution per monitor" per-monitor "$(probe awareness PictoClip)"
check "one taskbar button, titled as the application" "Pictoclip normal" "$(probe taskbar PictoClip)"
check "main window owned by the button's window" Pictoclip "$(probe owner PictoClip)"
check "X taskbar shows the same button" Pictoclip "$(x_taskbar)"
# Wine's Wingdings and Webdings lack these glyphs, and its Symbol has only
# the heart: each tile draws its own glyph or the fallback, never nothing, and
# never the empty box a font draws for a glyph it lacks, alike on every tile.
faces=$(tile_faces)
check "every tile measured" 18 "$(grep -c . <<<"$faces")"
check "every tile draws its symbol" "" "$(awk '$2 < 20 { printf "%s ", $1 }' <<<"$faces")"
check "no two tiles look alike" "" "$(awk 'seen[$3]++ { printf "%s ", $1 }' <<<"$faces")"
client_picture "$e2e_work/windows10.png"

(wine 'C:\probe\win_probe.exe' iconless 'C:\probe\iconless-end' >/dev/null 2>&1) &
own $!
wait_for 20 has_window 'no icon' || { echo "no window without an icon"; exit 1; }
iconless=$(x_icon 'no icon')

# A copy while another program holds the clipboard open.
click_tile_st1
click_copy
snippet="<font style='font-size:20pt;font-family:Wingdings'>A</font>"
check "snippet of st1 on the clipboard" "$snippet" "$(probe text)"
# CF_TEXT alone, and what Windows derives from it: locale, OEM and Unicode text.
check "only plain text offered" "1 7 13 16" "$(probe formats | tr ' ' '\n' | grep . | sort -n | xargs)"
(wine 'C:\probe\win_probe.exe' hold 'C:\probe\release' >"$e2e_work/hold.log" 2>&1) &
hold_pid=$!
own "$hold_pid"
wait_for 20 grep -q held "$e2e_work/hold.log" || { echo "the clipboard was not held"; exit 1; }
click_on StaticText15
click_copy
wait_for 10 has_window Pictoclip
check "error box when the clipboard is held" yes "$(yes_no has_window Pictoclip)"
check "error box centred on the screen, its frame included" yes "$(rect_centred Pictoclip)"
check "error box owned by the main window" PictoClip "$(probe owner Pictoclip)"
check "error box without an icon" yes "$(shows_no_icon Pictoclip)"
check "main window not top-most under the error box" no "$(top_most PictoClip)"
steps_back_under Pictoclip "the error box"
xdotool key Return
wait_for 10 no_window Pictoclip
touch "$drive_c/probe/release"
wait_for 20 eval "! alive $hold_pid"
check "clipboard keeps its old content" "$snippet" "$(probe text)"
check "main window top-most after the box" yes "$(top_most PictoClip)"

# Clipboard history, the cloud clipboard and Remote Desktop open the
# clipboard for a moment after every change; copies in quick succession wait
# that out. Had one failed, its error box would keep the last copy from
# reaching the clipboard.
(wine 'C:\probe\win_probe.exe' glance 'C:\probe\glance-end' >"$e2e_work/glance.log" 2>&1) &
own $!
wait_for 20 grep -q glancing "$e2e_work/glance.log" || { echo "nothing glances at the clipboard"; exit 1; }
click_tile_st1
xdotool mousemove $(at $(centre_of btnCopy)) click --repeat 5 --delay 20 1
click_on StaticText15
click_copy
snippet="<font style='font-size:20pt;font-family:Symbol'>&#169;</font>"
check_soon "quick copies, each after the clipboard was glanced at" "$snippet" probe text
check "no error box for a glance at the clipboard" no "$(yes_no has_window Pictoclip)"
touch "$drive_c/probe/glance-end"

click_help
wait_for 10 has_window 'About PictoClip'
check "About window owned by the main window" PictoClip "$(probe owner 'About PictoClip')"
check "About centred on the screen, its frame included" yes "$(rect_centred 'About PictoClip')"
check "About without an icon" yes "$(shows_no_icon 'About PictoClip')"
check "main window not top-most under About" no "$(top_most PictoClip)"
steps_back_under 'About PictoClip' About
xdotool windowmove "$(window_named 'About PictoClip')" 40 50
sleep 0.3
moved=$(probe rect 'About PictoClip')
xdotool key Escape
wait_for 10 no_window 'About PictoClip'
check "main window top-most after About" yes "$(top_most PictoClip)"
click_help
wait_for 10 has_window 'About PictoClip'
check "About reopens where it was moved" "$moved" "$(probe rect 'About PictoClip')"
xdotool key Escape
wait_for 10 no_window 'About PictoClip'
touch "$drive_c/probe/iconless-end"

# A bad size keeps the window open after the error box; fixing it closes.
type_size abc
close_request
wait_for 10 has_window Pictoclip
check "error box for a bad size" yes "$(yes_no has_window Pictoclip)"
xdotool key Return
wait_for 10 no_window Pictoclip
check "window still open after a failed save" no "$(yes_no exited)"
check "position stored, size not" "$(printf %q $'[Form]\r\nLeft=300\r\nTop=300\r\n')" "$(file_bytes "$ini")"
type_size 24
close_request
wait_for 20 exited
check "program ends on close" yes "$(yes_no exited)"
check "settings written beside the program" \
    "$(printf %q $'[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=24\r\n')" "$(file_bytes "$ini")"
check "snippet outlives the program" "$snippet" "$(probe text)"

# The launcher's show request (3 = SW_SHOWMAXIMIZED, 7 = SW_SHOWMINNOACTIVE).
# Windows maximises a window without a maximise box. Wine 8's X driver then
# drops the state again, since openbox will not maximise a fixed-size window,
# but the window stays where maximising put it, in the screen's corner rather
# than at its stored place; wine 10 keeps the state.
launch wine 'C:\probe\win_probe.exe' start 3 "$exe"
read -r left top _ <<<"$(probe rect PictoClip)"
check "maximised when the launcher asks" yes \
    "$(yes_no test "$(probe state PictoClip)" = maximized -o $((left <= 0 && top <= 0)) = 1)"
close_request
wait_for 20 exited
(wine 'C:\probe\win_probe.exe' start 7 "$exe" >/dev/null 2>&1) &
app_pid=$!
own "$app_pid"
wait_for 60 bash -c "wine 'C:\\probe\\win_probe.exe' taskbar Pictoclip 2>/dev/null | grep -q minimized"
check "minimised to its taskbar button when the launcher asks so without activation" \
    "Pictoclip minimized" "$(probe taskbar Pictoclip)"
check "main window hidden while minimised" "error: no such window" "$(probe state PictoClip)"
# As a click on the button would: the program is restored, its main window
# shown and activated. The button's X window is unmapped while minimised, and
# xdotool's own match ignores case.
button=
for id in $(xdotool search --name '^Pictoclip$' 2>/dev/null); do
    [[ $(xdotool getwindowname "$id" 2>/dev/null) == Pictoclip ]] && button=$id && break
done
check "the button's X window found" yes "$(yes_no test -n "$button")"
xdotool windowactivate "$button" 2>/dev/null
wait_for 20 has_window PictoClip
check "restored from its taskbar button" "Pictoclip normal" "$(probe taskbar PictoClip)"
# Windows' own foreground window: the window manager may still be handing
# the X focus round.
wait_for 10 bash -c "wine 'C:\\probe\\win_probe.exe' foreground 2>/dev/null | tr -d '\r' | grep -qx PictoClip"
check "main window active after the restore" PictoClip "$(probe foreground)"
win=$(window_named PictoClip)
close_request
wait_for 20 exited
check "restored program closes" yes "$(yes_no exited)"

finish_session

# A stored place is the outer rectangle's, and an unmoved window writes it
# back, at every resolution: at 125 % and 150 % Qt's whole logical pixels
# miss some screen pixels.
ini_of() { printf '[Form]\r\nLeft=%d\r\nTop=%d\r\n[Font]\r\nSize=%d\r\n' "$1" "$2" "${3:-24}"; }
for dpi in 96 120 144 192; do
    set_wine_resolution "$dpi"
    rm -f "$ini"
    launch wine "$exe"
    check "$dpi dpi: the window at $dpi dpi" "$dpi" "$(probe dpi PictoClip)"
    check "$dpi dpi: first start at the default place" "300 300" "$(probe rect PictoClip | cut -d' ' -f1,2)"
    if ((dpi == 144)); then
        click_help
        wait_for 10 has_window 'About PictoClip'
        check "$dpi dpi: About centred on the screen, its frame included" yes \
            "$(rect_centred 'About PictoClip')"
        xdotool key Escape
        wait_for 10 no_window 'About PictoClip'
    fi
    close_request
    wait_for 20 exited
    check "$dpi dpi: the default place stored" "$(ini_of 300 300 20 | file_bytes /dev/stdin)" "$(file_bytes "$ini")"
    for place in "0 0" "2 2" "101 57"; do
        read -r left top <<<"$place"
        ini_of "$left" "$top" >"$ini"
        launch wine "$exe"
        check "$dpi dpi: stored place $left,$top restored" "$left $top" \
            "$(probe rect PictoClip | cut -d' ' -f1,2)"
        close_request
        wait_for 20 exited
        check "$dpi dpi: unmoved window stores $left,$top again" \
            "$(ini_of "$left" "$top" | file_bytes /dev/stdin)" "$(file_bytes "$ini")"
    done
done

# Unzipped into Program Files, or into a folder its user cannot write, the
# program keeps its settings where Windows keeps the files of a program
# without a manifest there, %LOCALAPPDATA%\VirtualStore\<the folder without
# its drive>, and writes nothing beside itself. Root, whom wine's file modes
# do not stop, gets a read-only mount.
set_wine_resolution 96
local_app_data=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
virtual_store="$(wine winepath -u "$local_app_data" 2>/dev/null | tr -d '\r')/VirtualStore"
defaults=$(ini_of 300 300 20 | file_bytes /dev/stdin)
protected=("Program Files/$folder" "read-only/$folder")
mkdir -p "$drive_c/Program Files" "$drive_c/read-only"
chmod -R u+w "$drive_c/read-only"  # as a failed run may have left it
for place in "${protected[@]}"; do
    rm -rf "${drive_c:?}/$place"
    cp -a "$app_dir" "$drive_c/$place"
    rm -f "$drive_c/$place/pictoclip.ini"
done
if ((EUID == 0)); then
    mount --bind -o ro "$drive_c/read-only" "$drive_c/read-only"
    mounted="$drive_c/read-only"
    # The program first, which holds files there.
    trap 'stop_wine; umount "$mounted"; e2e_cleanup' EXIT
else
    chmod -R a-w "$drive_c/read-only"
fi
# The wine server may hold the folder open from before the mount, and a
# file made through that would land beneath it.
stop_wine
wineserver --wait
rm -rf "$virtual_store"
for place in "${protected[@]}"; do
    launch wine "$(wine winepath -w "$drive_c/$place/PictoClip.exe" 2>/dev/null | tr -d '\r')"
    close_request
    wait_for 20 exited
    check "in C:/$place: the settings in the VirtualStore" "$defaults" \
        "$(file_bytes "$virtual_store/$place/pictoclip.ini" 2>/dev/null)"
    check "in C:/$place: nothing written beside the program" no \
        "$(yes_no test -e "$drive_c/$place/pictoclip.ini")"
done
if ((EUID == 0)); then
    stop_wine
    umount "$mounted"
    trap 'stop_wine; e2e_cleanup' EXIT
else
    chmod -R u+w "$drive_c/read-only"
fi

# On Windows 11 the program looks as on Windows 10: the style Qt would pick
# there paints frames, buttons and faces in colours of its own. (Wine 8
# cannot pass for Windows 11.)
set_wine_resolution 96
set_wine_windows win11
if (($(wine_windows_build) >= 22000)); then
    xdotool mousemove 0 0
    launch wine "$exe"
    client_picture "$e2e_work/windows11.png"
    check "drawn on Windows 11 as on Windows 10" 0 \
        "$(compare -metric AE "$e2e_work/windows10.png" "$e2e_work/windows11.png" null: 2>&1)"
    close_request
    wait_for 20 exited
else
    echo "skipped: this wine cannot pass for Windows 11"
fi
set_wine_windows win10
finish
