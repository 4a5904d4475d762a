#!/usr/bin/env bash
# PictoClip through the accessibility bus alone, as a screen reader drives
# it (AT-SPI, with pyatspi): the tiles are radio buttons that a press picks,
# the copy button is named by its caption, and a client's GetAll, which
# kills a program on Qt 6.4's bridge, is answered and harms nothing.
# usage: accessibility_test.sh PATH_TO_PictoClip
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"

app_dir="$e2e_work/Pictoclip folder"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip"
client=("$(dirname "$0")/atspi_client.py")
start_x
start_session_bus
start_accessibility_bus
# What a screen reader does as it starts.
gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null
atspi() { timeout 30 /usr/bin/python3 "${client[@]}" "$@" 2>>"$e2e_work/client.log"; }
clipboard() { xclip -o -selection clipboard 2>/dev/null; }

launch "$app_dir/PictoClip"
wait_for 20 eval 'atspi names "radio button" >/dev/null' || { cat "$e2e_work/client.log"; exit 1; }
check "18 tiles are radio buttons" 18 "$(atspi names "radio button" | wc -l)"
check "no tile is checked at first" "not checked" "$(atspi state "radio button" "Victory hand")"
atspi press "radio button" "Victory hand"
check "a press checks the tile" checked "$(atspi state "radio button" "Victory hand")"
atspi press "radio button" "Black heart suit"
check "a press on another tile moves the check" "not checked checked" \
    "$(atspi state "radio button" "Victory hand") $(atspi state "radio button" "Black heart suit")"
copy=$(atspi names "push button" | grep -F "Ctrl+C")
check "the copy button's name holds its caption" 1 "$(grep -c . <<<"$copy")"
atspi press "push button" "$copy"
check_soon "its press copies the checked tile's snippet" \
    "<font style='font-size:20pt;font-family:Symbol'>&#169;</font>" clipboard

read -r bus window panel tile <<<"$(atspi objects)"
for object in "$window" "$panel"; do
    answer=$(timeout 10 gdbus call --address "$(a11y_bus)" --dest "$bus" --object-path "$object" \
        --method org.freedesktop.DBus.Properties.GetAll org.a11y.atspi.Accessible 2>&1)
    check "GetAll on ${object##*/} is answered" yes \
        "$(yes_no grep -q 'org.freedesktop.DBus.Error.NotSupported' <<<"$answer")"
done
# Other calls with fewer arguments than Qt reads (6.4 and 6.8 alike), each
# of which killed the program: refused with an error, to the application too.
while read -r what method arguments; do
    for object in "$window" "$panel" "$tile" /org/a11y/atspi/accessible/root; do
        # shellcheck disable=SC2086  # the arguments are words
        answer=$(timeout 10 gdbus call --address "$(a11y_bus)" --dest "$bus" --object-path "$object" \
            --method "$method" $arguments 2>&1)
        check "${what//_/ } to ${object##*/} is refused" yes \
            "$(yes_no grep -qE 'Error\.(InvalidArgs|NotSupported)' <<<"$answer")"
    done
done <<'CALLS'
DoAction_without_an_index org.a11y.atspi.Action.DoAction
GetChildAtIndex_without_an_index org.a11y.atspi.Accessible.GetChildAtIndex
Get_without_a_property org.freedesktop.DBus.Properties.Get org.a11y.atspi.Accessible
Get_naming_a_method org.freedesktop.DBus.Properties.Get org.a11y.atspi.Component AccessibleAtPoint
Set_without_a_value org.freedesktop.DBus.Properties.Set org.a11y.atspi.Accessible Name
GetTextAtOffset_without_a_boundary org.a11y.atspi.Text.GetTextAtOffset 2
CALLS
# Text calls at every kind of offset, as a screen reader sends them with the
# caret at the end: each once hung the program for good.
text_answers() {  # text_answers ROLE NAME
    local answers
    answers=$(timeout 120 /usr/bin/python3 "${client[@]}" text "$1" "$2" 2>>"$e2e_work/client.log")
    grep -m 20 FAILED <<<"$answers"
    tail -n 1 <<<"$answers"
}
check "the size field answers every text call rightly" "0 wrong answers" \
    "$(text_answers "spin button" "Font size in points" | tee /dev/stderr | tail -n 1)"
click_on btnHelp
wait_for 20 eval 'atspi names text | grep -qx "Usage notes"' || { cat "$e2e_work/client.log"; exit 1; }
check "About's text answers every text call rightly" "0 wrong answers" \
    "$(text_answers text "Usage notes" | tee /dev/stderr | tail -n 1)"
xdotool key Escape
wait_for 10 no_window "About PictoClip"
# A round trip after the calls: had one killed the program, this finds it gone.
check "the program still answers" checked "$(atspi state "radio button" "Black heart suit")"
check "and lives on" no "$(yes_no exited)"
close_and_wait
check "its settings are stored at the close" yes "$(yes_no test -s "$app_dir/pictoclip.ini")"

finish
