#!/usr/bin/env bash
# PictoClip under the screen reader Orca, driven by keys alone, checked by
# what Orca says. Orca's speech server here is orca/speech_log.py, which speaks
# nothing (a real one would wait for a sound device) and writes down each
# utterance. Orca starts before the program, which reads at its start
# whether a screen reader runs.
# usage: orca_test.sh PATH_TO_PictoClip
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"

app_dir="$e2e_work/Pictoclip folder"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip"
start_x
start_session_bus
start_accessibility_bus

# No braille and no tutorial hints: what Orca says is the same on every
# machine.
prefs="$e2e_work/orca"
mkdir -p "$prefs"
cat >"$prefs/user-settings.conf" <<'SETTINGS'
{"general": {"speechServerFactory": "speech_log", "enableSpeech": true, "enableBraille": false,
             "enableTutorialMessages": false, "profile": ["Default", "default"],
             "activeProfile": ["Default", "default"], "startingProfile": ["Default", "default"]},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}}
SETTINGS
export PICTOCLIP_SPEECH_LOG="$e2e_work/said"
: >"$PICTOCLIP_SPEECH_LOG"
# orca/ holds the silent speech server, and the launcher that lets this
# Orca run beside any other; its compiled modules would litter the source tree.
orca_dir="$(cd "$(dirname "$0")" && pwd)/orca"
PYTHONPATH="$orca_dir" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$orca_dir/run_orca.py" -u "$prefs" \
    >"$e2e_work/orca.log" 2>&1 &
own $!

# What Orca has said so far, one utterance a line.
spoken() { cat "$PICTOCLIP_SPEECH_LOG"; }
heard=0
# Where, counted from what the last check heard, Orca first said TEXT.
said_at() { spoken | tail -n +$((heard + 1)) | grep -n -m 1 -F -- "$1" | cut -d: -f1; }
# Presses KEYS (xdotool key's arguments), then waits (at most 20 s) until
# Orca says TEXT, and sets last_said to what it said then; later checks
# look at what it said after that. A failure shows what it said.
check_said() {  # check_said DESCRIPTION TEXT [KEY...]
    local description=$1 text=$2 deadline=$((SECONDS + 20)) at
    shift 2
    (($# == 0)) || xdotool key --delay 120 "$@"
    until at=$(said_at "$text"); [[ -n $at ]] || ((SECONDS >= deadline)); do
        sleep 0.1
    done
    check "$description" yes "$(yes_no test -n "$at")"
    if [[ -n $at ]]; then
        heard=$((heard + at))
        last_said=$(spoken | sed -n "${heard}p")
    else
        printf '  Orca said:\n%s\n' "$(spoken | tail -n +$((heard + 1)) | sed 's/^/    /')"
        heard=$(spoken | wc -l)
    fi
}
# Presses KEY until Orca says TEXT, at most COUNT times.
press_until_said() {  # press_until_said COUNT TEXT KEY
    local count=$1 text=$2 key=$3 at
    for ((i = 0; i < count; i++)); do
        xdotool key "$key"
        if wait_for 3 eval 'at=$(said_at "$text"); [[ -n $at ]]'; then
            heard=$((heard + at))
            return 0
        fi
    done
    return 1
}
clipboard() { xclip -o -selection clipboard 2>/dev/null; }

# Its greeting, once it listens to the desktop.
wait_for 30 eval "spoken | grep -q ." ||
    { echo "Orca did not start"; cat "$e2e_work/orca.log"; exit 1; }
heard=$(spoken | wc -l)
launch "$app_dir/PictoClip"
check_said "the start says the window" "PictoClip"
check_said "and the focused size field" "Font size in points"
check "with its size" yes "$(yes_no grep -qw 20 <<<"$last_said")"

check_said "Up in the field says the new size" "21" Up
check_said "Down says it again" "20" Down
check_said "Tab says the copy button" "Ctrl+C, copy the HTML code" Tab
check_said "Tab says the help button" "About PictoClip" Tab
check_said "Tab comes back to the size field" "Font size in points" Tab
check_said "Shift+Tab says the help button" "About PictoClip" shift+Tab
check_said "a copy with nothing picked says the message" "Please, select a symbol to copy!" \
    shift+Tab space
check_said "closing the message says the copy button again" "Ctrl+C, copy the HTML code" Return

# Orca's flat review reads the window from its top line, where the first
# tiles stand; its left click on the current one picks it.
check_said "flat review reads the tiles" "Victory hand" Insert+KP_Home KP_Up
check_said "Orca's click picks the tile and says so" "Victory hand picked" KP_Divide
check "flat review moves on to the next symbol" yes \
    "$(yes_no press_until_said 4 "Thumbs up sign" KP_Right)"
check_said "a pick of another tile says that one" "Thumbs up sign picked" KP_Divide
xdotool key space
check_soon "the copy button, still focused, copies the picked tile" \
    "<font style='font-size:20pt;font-family:Wingdings'>C</font>" clipboard

check_said "Tab says the help button" "About PictoClip" Tab
check_said "its press opens About, which says its title" "About PictoClip" space
check_said "and its focused close button" "Close"
check_said "Tab into About's text says its name" "Usage notes" Tab
check_said "and its first line" "This very simple program was developed"
# Orca's say-all (keypad plus) reads on from the caret to the text's end.
check_said "say-all reads About's text to its end" "Good luck!" KP_Add
check_said "Tab leaves the text for the close button" "Close" Tab
check_said "Escape closes About; the help button has the focus again" "About PictoClip" Escape

xdotool key --delay 120 Tab BackSpace a b alt+F4
check_said "a close with letters in the field says the error" "'ab' is not a valid integer value."
check_said "closing the error box says the window again" "PictoClip" Return
xdotool key --delay 120 ctrl+a 2 4 alt+F4
wait_for 10 exited
check "the close after that ends the program" yes "$(yes_no exited)"
check "its size is stored" yes "$(yes_no grep -q '^Size=24' "$app_dir/pictoclip.ini")"

finish
