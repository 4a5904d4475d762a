#!/usr/bin/env bash
# Runs PictoClip under Qt's GTK platform theme with GTK's dark Adwaita, as a
# dark GNOME desktop gives it: the tiles take the theme's dark button face,
# and the size field's digits stay dark on its white face.
# usage: dark_theme_test.sh PATH_TO_PictoClip
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"

app_dir="$e2e_work/app"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip"
start_x

# Dark and light pixels in a design rectangle of the main window's client
# area, as "DARK LIGHT" (grey below 128, above 224).
tones() {  # tones LEFT TOP WIDTH HEIGHT
    local x y size
    read -r x y <<<"$(at "$1" "$2")"
    size=$(awk -v r="$ratio" -v w="$3" -v h="$4" 'BEGIN { printf "%dx%d", w * r, h * r }')
    import -window root -crop "$size+$x+$y" -colorspace Gray -depth 8 txt:- 2>/dev/null |
        awk -F'(' 'NR > 1 { v = $2 + 0; if (v < 128) d++; else if (v > 224) l++ }
                       END { printf "%d %d\n", d, l }'
}

launch env QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark "$app_dir/PictoClip"
click_on eFontSize
xdotool key ctrl+a
xdotool type --delay 30 "88"
click_on st1  # takes the focus: no caret, no selection
read -r left top width height <<<"${design[st2]}"  # a strip of its face below its glyph
read -r face_dark face_light <<<"$(tones $((left + 4)) $((top + height - 5)) $((width - 9)) 2)"
read -r left top width height <<<"${design[eFontSize]}"  # inside its frame
read -r digits_dark digits_light <<<"$(tones $((left + 3)) $((top + 3)) $((width - 6)) $((height - 6)))"
check "the tiles take the theme's dark face" yes "$(yes_no test "$face_light" -eq 0 -a "$face_dark" -gt 0)"
check "the size field's digits are dark" yes "$(yes_no test "$digits_dark" -gt 10)"
check "on the field's white face" yes "$(yes_no test "$digits_light" -gt "$digits_dark")"
close_and_wait
finish
