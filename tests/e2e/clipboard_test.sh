#!/usr/bin/env bash
# The copied snippet stays pasteable after PictoClip has closed: handed to a
# clipboard manager where one runs and confirms it, kept by PictoClip's own
# keeper process where none does or it refuses or stays silent, and in both
# cases given up when another program copies.
# usage: clipboard_test.sh PATH_TO_PictoClip PATH_TO_selection_owner PATH_TO_fake_manager
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"

app_dir="$e2e_work/Pictoclip folder"
mkdir -p "$app_dir"
cp "$1" "$(dirname "$1")/pictoclip-keeper" "$app_dir/"
selection_owner=$2
fake_manager=$3
start_x
x_server=${e2e_pids[0]}

clipboard() { xclip -o -selection clipboard 2>/dev/null; }
keepers() { pgrep -f -x -- "$app_dir/pictoclip-keeper"; }
no_keeper() { [[ -z $(keepers) ]]; }
manager_runs() { [[ $("$selection_owner" CLIPBOARD_MANAGER) != 0 ]]; }
expected="<font style='font-size:20pt;font-family:Wingdings'>A</font>"

# Starts PictoClip, copies the first tile and closes the window. The launch
# leaves descriptors open as a launcher may: a pipe on 5 and others on 10
# and 251; the pipe's reader writes "closed" to $e2e_work/pipe once every
# holder has let go.
copy_and_close() {
    rm -f "$e2e_work/pipe"
    exec 5> >(cat >/dev/null; echo closed >"$e2e_work/pipe") 10</dev/null 251</dev/null
    launch "$app_dir/PictoClip"
    exec 5>&- 10<&- 251<&-
    click_at $((8 + 16)) $((8 + 20))  # st1
    click_at $((152 + 45)) $((155 + 4 + 16))  # btnCopy
    check "$1: copied" "$expected" "$(clipboard)"
    close_request
    wait_for 20 exited
    check "$1: program ended" yes "$(yes_no exited)"
}

# Another program takes the clipboard, serving one request (the check's).
other_copies() {
    local before
    before=$("$selection_owner" CLIPBOARD)
    printf 'other text' | xclip -quiet -loops 1 -selection clipboard >/dev/null 2>&1 &
    e2e_pids+=($!)
    wait_for 10 eval '[[ $("$selection_owner" CLIPBOARD) != "$before" ]]'
}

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
    'timeout 10 "$keeper" < <(printf "pictoclip-keeper 1 1 4\nabcd"; sleep 3) | cat'
by_hand "with an argument" 'timeout 10 "$keeper" --pictoclip-keep-clipboard < <(printf x) | cat'

# The keeper itself, handed a text as PictoClip hands it: a large one in
# parts (INCR), and each as UTF8_STRING and, where it fits ISO 8859-1, STRING.
keep() {  # keep TEXT: a keeper for TEXT, once it owns the clipboard
    local LC_ALL=C  # the length in bytes
    rm -f "$e2e_work/ready"
    "$keeper" < <(printf 'pictoclip-keeper 1 %d %d\n%s' $$ "${#1}" "$1") \
        > >(head -c 1 >"$e2e_work/ready") &
    e2e_pids+=($!)
    wait_for 10 test -s "$e2e_work/ready"
}
digest() { md5sum | cut -d' ' -f1; }
large=$(head -c 1500000 /dev/zero | tr '\0' x)end
# "Größe 20°" and "★ 20" in UTF-8, spelled as bytes: bash's \u escapes follow
# the locale, and give the escape itself where the locale is not UTF-8.
latin1=$'Gr\xc3\xb6\xc3\x9fe 20\xc2\xb0'
star=$'\xe2\x98\x85 20'
keep "$large"
check "keeper serves a large text whole" "$(printf %s "$large" | digest)" "$(clipboard | digest)"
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

# Without a clipboard manager: our own keeper, detached, gone when replaced.
copy_and_close "without a manager"
check "without a manager: still pasteable after closing" "$expected" "$(clipboard)"
keeper=$(keepers)
check "one keeper process serves it" 1 "$(wc -w <<<"$keeper")"
if [[ -n $keeper ]]; then
    e2e_pids+=($keeper)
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

# ... and when the X session ends.
copy_and_close "session ending"
keeper=$(keepers)
check "a keeper serves the second copy" 1 "$(wc -w <<<"$keeper")"
kill "$x_server"
wait "$x_server" 2>/dev/null
wait_for 10 no_keeper
check "keeper ends with the X session" yes "$(yes_no no_keeper)"
unset DISPLAY
start_x

# A manager that is announced but refuses the hand-over, or never answers:
# the keeper takes over all the same.
for mode in refuse silent; do
    "$fake_manager" $mode >/dev/null &
    manager=$!
    e2e_pids+=($manager)
    wait_for 10 manager_runs
    copy_and_close "with a manager that does not save ($mode)"
    check "$mode manager: still pasteable after closing" "$expected" "$(clipboard)"
    check "$mode manager: one keeper serves it" 1 "$(keepers | wc -w)"
    e2e_pids+=($(keepers))
    other_copies
    wait_for 10 no_keeper
    kill "$manager"
    wait "$manager" 2>/dev/null
    wait_for 10 eval '! manager_runs'
done

# With a clipboard manager (xfsettingsd's, which takes SAVE_TARGETS): no keeper.
# It needs a session bus: one of our own, so that we stop what it starts.
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" NO_AT_BRIDGE=1
start_session_bus
xfsettingsd --no-daemon --disable-wm-check >"$e2e_work/manager.log" 2>&1 &
e2e_pids+=($!)
wait_for 30 manager_runs || { echo "clipboard manager did not start"; cat "$e2e_work/manager.log"; }
check "clipboard manager runs" yes "$(yes_no manager_runs)"
copy_and_close "with a manager"
check "with a manager: still pasteable after closing" "$expected" "$(clipboard)"
check "with a manager: no keeper started" yes "$(yes_no no_keeper)"
other_copies
check "with a manager: the other program's text is pasted" "other text" "$(clipboard)"

finish
