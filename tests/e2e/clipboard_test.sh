#!/usr/bin/env bash
# The copied snippet stays pasteable after PictoClip has closed: handed to a
# clipboard manager where one runs and confirms it, kept by PictoClip's own
# keeper process where none does or it refuses or stays silent, and in both
# cases given up when another program copies. A copy that another program
# makes while PictoClip closes is newer, and is what stays.
# usage: clipboard_test.sh PATH_TO_PictoClip PATH_TO_selection_owner PATH_TO_fake_manager
#        PATH_TO_two_transfers
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"
# A process stopped to stand for a busy one goes on before everything stops.
stopped=
trap '[[ -z $stopped ]] || signal -CONT "$stopped"; e2e_cleanup' EXIT

app_dir="$e2e_work/Pictoclip folder"
mkdir -p "$app_dir"
cp "$1" "$(dirname "$1")/pictoclip-keeper" "$app_dir/"
# A keeper that starts as on a busy machine, half a second late.
slow_dir="$e2e_work/Slow folder"
mkdir -p "$slow_dir"
cp "$1" "$slow_dir/"
cp "$(dirname "$1")/pictoclip-keeper" "$slow_dir/pictoclip-keeper.real"
printf '#!/bin/sh\nsleep 0.5\nexec "$0.real"\n' >"$slow_dir/pictoclip-keeper"
chmod +x "$slow_dir/pictoclip-keeper"
selection_owner=$2
fake_manager=$3
two_transfers=$4
start_x
x_server=$xvfb_pid

clipboard() { xclip -o -selection clipboard 2>/dev/null; }
keepers() { pgrep -f -x -- "$e2e_work/[^/]+/pictoclip-keeper(\.real)?"; }
no_keeper() { [[ -z $(keepers) ]]; }
manager_runs() { [[ $("$selection_owner" CLIPBOARD_MANAGER) != 0 ]]; }
# Starts a clipboard manager (COMMAND...) and waits until it has announced
# itself; sets manager to its process id. stop_manager ends it.
start_manager() {  # start_manager NAME COMMAND...
    "${@:2}" >"$e2e_work/$1.log" 2>&1 &
    manager=$!
    own "$manager"
    wait_for 30 manager_runs || { echo "$1 did not start"; cat "$e2e_work/$1.log"; }
    check "$1 runs" yes "$(yes_no manager_runs)"
}
stop_manager() {
    signal "$manager"
    wait "$manager" 2>/dev/null
    wait_for 10 eval '! manager_runs'
}
expected="<font style='font-size:20pt;font-family:Wingdings'>A</font>"

# Starts PictoClip (COMMAND...) and copies the first tile, once its window is
# on the screen: on a busy machine a click can come while the window manager
# still frames it.
open_and_copy() {  # open_and_copy DESCRIPTION COMMAND...
    launch "${@:2}"
    wait_for 10 eval 'xwininfo -id "$win" | grep -q IsViewable'
    click_on st1
    click_on btnCopy
    check_soon "$1: copied" "$expected" clipboard
}

# Starts PictoClip (or COMMAND), copies the first tile and closes the
# window. The launch leaves descriptors open as a launcher may: a pipe on 5
# and others on 10 and 251; the pipe's reader writes "closed" to
# $e2e_work/pipe once every holder has let go.
copy_and_close() {  # copy_and_close DESCRIPTION [COMMAND...]
    local description=$1
    shift
    rm -f "$e2e_work/pipe"
    exec 5> >(cat >/dev/null; echo closed >"$e2e_work/pipe") 10</dev/null 251</dev/null
    open_and_copy "$description" "${@:-$app_dir/PictoClip}"
    exec 5>&- 10<&- 251<&-
    close_and_wait
    check "$description: program ended" yes "$(yes_no exited)"
}

# Another program takes the clipboard, serving one request (the check's).
other_copies() {
    local before
    before=$("$selection_owner" CLIPBOARD)
    printf 'other text' | xclip -quiet -loops 1 -selection clipboard >/dev/null 2>&1 &
    own $!
    wait_for 10 eval '[[ $("$selection_owner" CLIPBOARD) != "$before" ]]'
}

# Another program copies DELAY seconds after PictoClip was asked to close,
# and goes on serving its text until it loses the clipboard: once PictoClip
# has ended, whatever its hand-over did meanwhile, that newer copy is what
# is pasted, and no keeper serves the older snippet. PROGRAM is the PictoClip
# to start; a BUSY process (a clipboard manager) is stopped from the close
# until the copy has landed, as one that is slow to answer.
newer_copy_survives() {  # newer_copy_survives DESCRIPTION DELAY [PROGRAM [BUSY]]
    local case="$1, another copy ${2}s after the close" busy=${4:-} copier
    open_and_copy "$case" "${3:-$app_dir/PictoClip}"
    stopped=$busy
    [[ -z $busy ]] || signal -STOP "$busy"
    close_request
    sleep "$2"
    printf 'newer text' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    copier=$!
    own "$copier"
    if [[ -n $busy ]]; then
        wait_for 10 eval '[[ $(clipboard) == "newer text" ]]'
        signal -CONT "$busy"
        stopped=
    fi
    await_end
    check "$case: program ended" yes "$(yes_no exited)"
    wait_for 10 no_keeper
    check "$case: no keeper left" yes "$(yes_no no_keeper)"
    check "$case: the newer copy is pasted" "newer text" "$(clipboard)"
    signal "$copier"
    wait "$copier" 2>/dev/null
}
race_delays=(0 0.03 0.2)

# A keeper's open descriptors, by what they lead to (the X connection as "socket").
keeper_fds() {
    local fd
    for fd in /proc/"$1"/fd/*; do readlink "$fd"; done | sed 's/^socket:.*/socket/' | sort | xargs
}

# Started other than by PictoClip, the keeper refuses at once (status 2,
# not the timeout's 124) and takes nothing.
check "no clipboard manager at first" no "$(yes_no manager_runs)"
export keeper="$app_dir/pictoclip-keeper"
by_hand() {  # by_hand DESCRIPTION COMMAND
    check "keeper started $1: refused, owning nothing" "2 0" \
        "$(eval "$2" >/dev/null 2>&1; echo "$? $("$selection_owner" CLIPBOARD)")"
}
by_hand "at a terminal" "script -qec 'timeout 10 \"\$keeper\"' /dev/null"
by_hand "with nothing to read" 'timeout 10 "$keeper" </dev/null | cat'
by_hand "from a pipe that stays open" 'timeout 10 "$keeper" < <(sleep 3) | cat'
by_hand "with a hand-made header" \
    'timeout 10 "$keeper" < <(printf "pictoclip-keeper 2 1 1 4\nabcd"; sleep 3) | cat'
by_hand "with an argument" 'timeout 10 "$keeper" --pictoclip-keep-clipboard < <(printf x) | cat'

# The keeper itself, handed a text as PictoClip hands it: a large one in
# parts (INCR), and each as UTF8_STRING and, where it fits ISO 8859-1, STRING.
# It takes the clipboard as of the time it is handed; a program that copied
# after that time keeps it.
server_time() { "$selection_owner" --time; }
keep() {  # keep TEXT [TIME]: a keeper for TEXT, once it owns the clipboard or has ended
    local LC_ALL=C  # the length in bytes
    local before time=${2:-$(server_time)}
    before=$("$selection_owner" CLIPBOARD)
    rm -f "$e2e_work/ready"
    "$keeper" < <(printf 'pictoclip-keeper 2 %d %d %d\n%s' $$ "$time" "${#1}" "$1") \
        > >(head -c 1 >"$e2e_work/ready") &
    kept=$!
    own "$kept"
    wait_for 10 eval 'test -s "$e2e_work/ready" || ! alive $kept'
    # Read from the new owner only, not from the one it replaced.
    [[ ! -s $e2e_work/ready ]] ||
        wait_for 10 eval '[[ $("$selection_owner" CLIPBOARD) != "$before" ]]'
}
digest() { md5sum | cut -d' ' -f1; }
large=$(head -c 1500000 /dev/zero | tr '\0' x)end
# Written as bytes, so that they are the same texts in every locale.
latin1=$'Gr\xc3\xb6\xc3\x9fe 20\xc2\xb0'
star=$'\xe2\x98\x85 20'
keep "$large"
check "keeper serves a large text whole" "$(printf %s "$large" | digest)" "$(clipboard | digest)"
# The end of one transfer in parts leaves another to the same window going.
check "keeper ends two transfers in parts to one window" "${#large} ${#large}" "$("$two_transfers")"
other_copies
keep "$latin1"
check "keeper serves UTF-8 as UTF8_STRING" "$latin1" "$(clipboard)"
check "keeper serves ISO 8859-1 as STRING" "$(printf %s "$latin1" | iconv -f UTF-8 -t ISO-8859-1 | digest)" \
    "$(xclip -o -selection clipboard -t STRING | digest)"
other_copies
keep "$star"
check "keeper serves text beyond ISO 8859-1 as UTF8_STRING" "$star" "$(clipboard)"
check "keeper offers no STRING for it" \
    "TARGETS TIMESTAMP UTF8_STRING text/plain;charset=utf-8" \
    "$(xclip -o -selection clipboard -t TARGETS | xargs)"
other_copies
wait_for 10 no_keeper
# Handed a time from before another program's copy, it takes nothing.
before_copy=$(server_time)
printf 'newer text' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
copier=$!
own "$copier"
wait_for 10 eval '[[ $(clipboard) == "newer text" ]]'
keep "$star" "$before_copy"
wait "$kept"
check "keeper handed an older time than the clipboard's: ends, owning nothing" "1 " \
    "$? $(cat "$e2e_work/ready")"
check "the newer copy is pasted" "newer text" "$(clipboard)"
signal "$copier"
wait "$copier" 2>/dev/null

# Without a clipboard manager: our own keeper, detached, gone when replaced.
copy_and_close "without a manager"
check "without a manager: still pasteable after closing" "$expected" "$(clipboard)"
keeper=$(keepers)
check "one keeper process serves it" 1 "$(wc -w <<<"$keeper")"
if [[ -n $keeper ]]; then
    own "$keeper"
    check "keeper runs in a session of its own" yes \
        "$(yes_no test "$(ps -o sid= -p "$keeper")" != "$(ps -o sid= -p $$)")"
    check "keeper holds no folder busy" / "$(readlink "/proc/$keeper/cwd")"
    check "keeper shows no window" "" "$(xdotool search --onlyvisible --pid "$keeper" 2>/dev/null)"
    check "keeper holds only /dev/null and its X connection" \
        "/dev/null /dev/null /dev/null socket" "$(keeper_fds "$keeper")"
    wait_for 5 test -s "$e2e_work/pipe"
    check "the launcher's pipe ends with the program" closed "$(cat "$e2e_work/pipe" 2>/dev/null)"
    check "keeper maps no Qt" "" "$(grep -o 'libQt6[A-Za-z]*' "/proc/$keeper/maps" | sort -u)"
fi
other_copies
wait_for 10 no_keeper
check "keeper ends when another program copies" yes "$(yes_no no_keeper)"
check "the other program's text is pasted" "other text" "$(clipboard)"
for delay in "${race_delays[@]}"; do
    newer_copy_survives "without a manager" "$delay"
    newer_copy_survives "without a manager, a slow keeper" "$delay" "$slow_dir/PictoClip"
done

# ... and when the X session ends.
copy_and_close "session ending"
keeper=$(keepers)
check "a keeper serves the second copy" 1 "$(wc -w <<<"$keeper")"
signal "$x_server"
wait "$x_server" 2>/dev/null
wait_for 10 no_keeper
check "keeper ends with the X session" yes "$(yes_no no_keeper)"
unset DISPLAY
start_x

# Told by -display to use another display than $DISPLAY names, the program
# hands its snippet over on the display it runs on.
named_display=$DISPLAY
start_x
copy_and_close "on the display -display names" \
    env DISPLAY="$named_display" "$app_dir/PictoClip" -display "$DISPLAY"
check "on the display -display names: still pasteable after closing" "$expected" "$(clipboard)"
check "on the display \$DISPLAY names: nothing taken" 0 \
    "$(DISPLAY=$named_display "$selection_owner" CLIPBOARD)"
own $(keepers)
other_copies
wait_for 10 no_keeper
for stray in $(keepers); do kill "$stray"; done  # one left on the other display

# A manager that is announced but refuses the hand-over, never answers, or
# confirms it without asking for the text: the keeper takes over all the same.
for mode in refuse silent careless; do
    start_manager "$mode manager" "$fake_manager" $mode
    copy_and_close "with a manager that does not save ($mode)"
    check "$mode manager: still pasteable after closing" "$expected" "$(clipboard)"
    check "$mode manager: one keeper serves it" 1 "$(keepers | wc -w)"
    own $(keepers)
    other_copies
    wait_for 10 no_keeper
    if [[ $mode == silent ]]; then
        for delay in "${race_delays[@]}"; do newer_copy_survives "$mode manager" "$delay"; done
    fi
    stop_manager
done

# Real clipboard managers need a session bus: one of our own, so that we stop
# what it starts.
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" NO_AT_BRIDGE=1
start_session_bus

# xfce4-clipman takes CLIPBOARD_MANAGER but never answers a hand-over.
start_manager xfce4-clipman xfce4-clipman
copy_and_close "with xfce4-clipman"
check "with xfce4-clipman: still pasteable after closing" "$expected" "$(clipboard)"
own $(keepers)
other_copies
wait_for 10 no_keeper
for delay in "${race_delays[@]}"; do newer_copy_survives "with xfce4-clipman" "$delay"; done
stop_manager

# With a clipboard manager that saves (xfsettingsd's, which takes
# SAVE_TARGETS): no keeper.
start_manager xfsettingsd xfsettingsd --no-daemon --disable-wm-check
copy_and_close "with a manager"
check "with a manager: still pasteable after closing" "$expected" "$(clipboard)"
check "with a manager: no keeper started" yes "$(yes_no no_keeper)"
other_copies
check "with a manager: the other program's text is pasted" "other text" "$(clipboard)"
for delay in "${race_delays[@]}"; do
    newer_copy_survives "with xfsettingsd" "$delay"
    newer_copy_survives "with xfsettingsd, busy at the close" "$delay" "" "$manager"
done

finish
