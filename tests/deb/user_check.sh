#!/usr/bin/env bash
# Run as an ordinary user in a root where the package is installed: starts
# the command under Xvfb, picks a symbol, sets a size and copies (the exact
# snippet read back), closes, and checks that the settings went to the
# user's own copy and came back at the next start, with nothing written
# under /usr.
# usage: E2E_LAYOUT=LAYOUT user_check.sh   (beside x11_session.sh)
set -uo pipefail
source "$(dirname "$0")/x11_session.sh"
export XDG_CONFIG_HOME="$HOME/.config"
user_copy="$XDG_CONFIG_HOME/pictoclip/pictoclip.ini"

check "the command is on the PATH" /usr/bin/pictoclip "$(command -v pictoclip)"
start_x
launch pictoclip
click_on st1
click_on eFontSize
xdotool key ctrl+a
xdotool type --delay 30 "36"
click_on btnCopy
snippet="<font style='font-size:36pt;font-family:Wingdings'>A</font>"
check_soon "the copy puts the snippet on the clipboard" "$snippet" xclip -selection clipboard -o
close_and_wait
check "the close stores the user's own copy" \
    "$(printf %q $'[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=36\r\n')" "$(file_bytes "$user_copy")"
check "nothing is written beside the installed program" "" \
    "$(find /usr -name pictoclip.ini 2>/dev/null)"

# The next start reads the size back: a copy without touching the field,
# after another program has taken the clipboard from the keeper.
printf other | xclip -selection clipboard
check_soon "another program's copy takes the clipboard" other xclip -selection clipboard -o
launch pictoclip
click_on st1
click_on btnCopy
check_soon "the next start has the stored size" "$snippet" xclip -selection clipboard -o
close_and_wait
finish
