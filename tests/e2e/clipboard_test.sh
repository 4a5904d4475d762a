#!/usr/bin/env bash
# The copied snippet stays pasteable after PictoClip has closed: handed to a
# clipboard manager where one runs, kept by PictoClip's own keeper process
# where none does, and in both cases given up when another program copies.
# usage: clipboard_test.sh PATH_TO_PictoClip PATH_TO_selection_owner
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"

app_dir="$e2e_work/Pictoclip folder"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip"
selection_owner=$2
start_x
x_server=${e2e_pids[0]}

marker=--pictoclip-keep-clipboard
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
keepers() { pgrep -f -x -- "$app_dir/PictoClip $marker"; }
no_keeper() { [[ -z $(keepers) ]]; }
manager_runs() { [[ $("$selection_owner" CLIPBOARD_MANAGER) != 0 ]]; }
expected="<font style='font-size:20pt;font-family:Wingdings'>A</font>"

# Starts PictoClip, copies the first tile and closes the window.
copy_and_close() {
    launch "$app_dir/PictoClip"
    click_at $((8 + 16)) $((8 + 20))  # st1
    click_at $((152 + 45)) $((155 + 4 + 16))  # btnCopy
    check "$1: copied" "$expected" "$(clipboard)"
    close_request
    wait_for 20 exited
    check "$1: program ended" yes "$(yes_no exited)"
}

# Another program takes the clipboard, serving one request (the check's).
other_copies() {
    printf 'other text' | xclip -quiet -loops 1 -selection clipboard >/dev/null 2>&1 &
    e2e_pids+=($!)
    sleep 0.3
}

# Without a clipboard manager: our own keeper, detached, gone when replaced.
check "no clipboard manager at first" no "$(yes_no manager_runs)"
check "a keeper given nothing to keep ends at once, owning nothing" "1 0" \
    "$(timeout 10 "$app_dir/PictoClip" $marker </dev/null; echo "$? $("$selection_owner" CLIPBOARD)")"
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

# With a clipboard manager (xfsettingsd's, which takes SAVE_TARGETS): no keeper.
# It needs a session bus: one of our own, so that we stop what it starts.
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" NO_AT_BRIDGE=1
dbus-daemon --session --nofork --print-address=3 3>"$e2e_work/bus" 2>/dev/null &
e2e_pids+=($!)
wait_for 10 test -s "$e2e_work/bus" || { echo "no session bus"; exit 1; }
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$e2e_work/bus")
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
