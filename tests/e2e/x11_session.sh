# Sourced by the desktop tests: a private Xvfb on a free display with a
# window manager (openbox, or the one $E2E_WM names: icewm, fluxbox, xfwm4,
# xfwm4-compositing, awesome, metacity; or mutter or kwin, GNOME's and KDE's
# Wayland compositors, on whose XWayland the program then runs),
# both stopped (by process id) when the test exits, and small helpers.
# CTest gives each test E2E_LAYOUT, the windows' layout table, and
# E2E_TIME_LIMIT; by hand, E2E_LAYOUT=build/test/tests/layout/layout.txt
# is enough.

e2e_work=$(mktemp -d)
export HOME="$e2e_work/home"
mkdir -p "$HOME"

# A process is known by its id and its start time. Ids wrap within a full
# test run, so an exited process's id may come to name another test's
# process (its X server, say), which must not be signalled in its stead.
declare -A e2e_started=()  # id -> start time, of each process the test owns
e2e_owned=()               # their ids, in the order they were started
started_at() {  # the start time of running process $1, or nothing
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    read -ra stat <<<"${stat##*) }"
    [[ ${stat[0]} == Z ]] || echo "${stat[19]}"
}
own() {  # own PID...: stopped when the test exits
    local pid
    for pid; do
        e2e_started[$pid]=$(started_at "$pid")
        e2e_owned+=("$pid")
    done
}
# Whether PID still runs as the process that own recorded under it.
alive() {
    local now
    now=$(started_at "$1")
    [[ -n $now && $now == "${e2e_started[$1]:-}" ]]
}
signal() {  # signal [-SIGNAL] PID: sent only while alive PID
    local pid=${*: -1}
    alive "$pid" && kill "$@" 2>/dev/null
    return 0
}

stop_owned() {  # stop_owned PID: its children first, such as the services a bus daemon started
    alive "$1" || return 0
    pkill -P "$1" 2>/dev/null
    kill "$1" 2>/dev/null
    return 0
}

e2e_locks=()  # display lock files the test wrote
e2e_cleanup() {
    local i pid
    for ((i = ${#e2e_owned[@]} - 1; i >= 0; i--)); do
        stop_owned "${e2e_owned[i]}"
    done
    for pid in "${e2e_owned[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -f "${e2e_locks[@]}"
    rm -rf "$e2e_work"
}
trap e2e_cleanup EXIT

# The processes below process $1, but for those below process $2.
descendants() {  # descendants PID EXCEPT
    ps -e -o pid=,ppid= | awk -v top="$1" -v except="$2" '
        { parent[$1] = $2 }
        END {
            for (p in parent) {
                q = p
                while (q != top && q != except && q in parent && q > 1) q = parent[q]
                if (q == top && p != top) print p
            }
        }'
}
# Killed at its time limit, a test would say nothing of where it stood and
# leave its X server and window manager running. So, E2E_TIME_LIMIT seconds
# after its start (set a little below ctest's limit), a test still running
# shows its processes and the logs of its session, and ends through its
# cleanup: what it waits on is killed, then the test itself.
e2e_watchdog() {
    local test_shell=$$ watchdog=$BASHPID processes
    { sleep "$E2E_TIME_LIMIT"; } 2>/dev/null || return  # (or stopped by the cleanup)
    processes=$(descendants "$test_shell" "$watchdog" | paste -sd,)
    echo "TIMED OUT: still running after $E2E_TIME_LIMIT s, with these processes:"
    [[ -z $processes ]] || ps -o pid,stat,etime,wchan:22,args -p "$processes"
    local log
    for log in "$e2e_work"/*.log; do
        [[ -s $log ]] || continue
        echo "--- the end of $(basename "$log"):"
        tail -n 20 "$log"
    done
    kill -TERM "$test_shell"
    # shellcheck disable=SC2046
    kill -KILL $(descendants "$test_shell" "$watchdog") 2>/dev/null
}
if [[ -n ${E2E_TIME_LIMIT:-} ]]; then
    trap 'exit 124' TERM
    e2e_watchdog &
    own $!
    unset E2E_TIME_LIMIT  # one watchdog, not one more in each test this one runs
fi

failures=0
passes=0
check() {  # check DESCRIPTION EXPECTED ACTUAL
    if [[ "$2" == "$3" ]]; then
        passes=$((passes + 1))
        echo "ok: $1"
    else
        failures=$((failures + 1))
        printf 'FAILED: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    fi
}
# Checks that COMMAND's output becomes EXPECTED: what an action changes is
# looked for until it shows (for at most 10 s), not after a fixed pause.
check_soon() {  # check_soon DESCRIPTION EXPECTED COMMAND [ARGUMENT...]
    local description=$1 expected=$2 actual
    shift 2
    local deadline=$((SECONDS + 10))
    until actual=$("$@"); [[ $actual == "$expected" ]] || ((SECONDS >= deadline)); do
        sleep 0.05
    done
    check "$description" "$expected" "$actual"
}
finish() {
    echo "$passes passed, $failures failed"
    [[ $failures -eq 0 ]]
}

# Polls COMMAND until it succeeds, for at most SECONDS.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# The window manager's name once it has announced itself (EWMH), or nothing.
wm_name() {
    local check
    check=$(xprop -root -notype 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '{ print $2 }')
    [[ $check == 0x* ]] || return 1
    xprop -id "$check" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}
wm_announced() { [[ -n $(wm_name) ]]; }

# A session bus of our own, so that we stop what it starts (such as xfconfd).
start_session_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$e2e_work/bus" 2>/dev/null &
    own $!
    wait_for 10 test -s "$e2e_work/bus" || { echo "no session bus"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$e2e_work/bus")
}

# The accessibility bus of our session bus, as a desktop starts it.
start_accessibility_bus() {
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$e2e_work/atspi.log" 2>&1 &
    own $!
    wait_for 10 eval '[[ -n $(a11y_bus) ]]' ||
        { echo "no accessibility bus"; cat "$e2e_work/atspi.log"; exit 1; }
}
# The accessibility bus's address, or nothing.
a11y_bus() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.a11y.Bus.GetAddress 2>/dev/null | sed -n "s/^('\(.*\)',)\$/\1/p"
}

# An Xvfb of 1024 x 768 on a free display, which DISPLAY then names.
start_xvfb() {
    rm -f "$e2e_work/display"  # from an earlier session
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$e2e_work/display" \
        >"$e2e_work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    own $xvfb_pid
    wait_for 20 test -s "$e2e_work/display" || { echo "Xvfb did not start"; exit 1; }
    export DISPLAY=":$(head -n 1 "$e2e_work/display")"
}

# Writes the X lock file of the Xvfb's display, which an Xvfb given a free
# display by -displayfd does not: weston 10 picks its XWayland display by
# lock files alone and, finding a display's socket taken, serves it all the
# same, so that its X programs would reach the Xvfb instead.
lock_xvfb_display() {
    local lock="/tmp/.X${DISPLAY#:}-lock"
    (set -o noclobber; printf '%10d\n' "$xvfb_pid" >"$lock") 2>/dev/null && e2e_locks+=("$lock")
}

# An Xvfb with a window manager. A session whose window manager did not come
# up is shown, then made again, twice at most.
start_x() {
    local attempt
    for attempt in 1 2 3; do
        start_session && return
        echo "${E2E_WM:-openbox} did not start (attempt $attempt); Xvfb on $DISPLAY" \
            "$(alive "$xvfb_pid" && echo runs || echo has ended):"
        cat "$e2e_work/xvfb.log" "$e2e_work/wm.log"
        # Who else listens on that display's sockets, whether another client
        # reaches it, and what the window manager was given.
        ss -xlp 2>/dev/null | grep -E "X11-unix/X${DISPLAY#:}( |$)"
        ls -la "/tmp/.X11-unix/X${DISPLAY#:}" "/tmp/.X${DISPLAY#:}-lock" 2>&1
        xdpyinfo >/dev/null && echo "xdpyinfo reaches $DISPLAY"
        env | grep -E '^(DISPLAY|XAUTHORITY|WAYLAND_DISPLAY|GDK_BACKEND|DBUS_SESSION_BUS_ADDRESS)='
        stop_owned "$wm_pid"
        stop_owned "$xvfb_pid"
        # Once seen in a full parallel run: xfwm4 could not open two fresh
        # displays running, where xdpyinfo reported no error. A moment may
        # pass it.
        sleep 1
    done
    exit 1
}
start_session() {
    rm -f "$e2e_work/wm-ready"  # from an earlier session
    start_xvfb
    e2e_screen=$DISPLAY
    local wm=${E2E_WM:-openbox}
    case $wm in
        mutter) start_mutter; return ;;
        kwin) start_kwin; return ;;
    esac
    case $wm in
        # openbox runs its startup command once it manages windows; its root
        # properties appear before that.
        openbox) openbox --startup "touch '$e2e_work/wm-ready'" ;;
        icewm) icewm ;;
        # With no background: its style's wallpaper is set by fbsetbg, which
        # here fails and says so in a window of its own, shown (on a busy
        # machine) well after fluxbox is up, where it takes the test's keys.
        fluxbox)
            mkdir -p "$HOME/.fluxbox"
            echo 'background: none' >"$HOME/.fluxbox/overlay"
            fluxbox
            ;;
        # Its settings come from xfconfd, over a session bus.
        xfwm4 | xfwm4-compositing)
            [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || start_session_bus
            local compositor=off
            [[ $wm == xfwm4-compositing ]] && compositor=on
            xfwm4 --compositor=$compositor --sm-client-disable
            ;;
        # With its own default configuration: a panel at the top, floating
        # windows.
        awesome) awesome ;;
        metacity) metacity ;;
        *) echo "unknown window manager $wm"; exit 1 ;;
    esac >"$e2e_work/wm.log" 2>&1 &
    wm_pid=$!
    own $wm_pid
    wait_for 20 eval 'wm_ready || ! alive $wm_pid'
    wm_ready
}
# mutter nested in a window that fills the Xvfb, which stays e2e_screen:
# what the screen shows, and where keys go that mutter itself takes. Its
# XWayland becomes DISPLAY, with the session's Wayland socket beside it.
start_mutter() {
    [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || start_session_bus
    export XDG_RUNTIME_DIR="$e2e_work/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    local socket="pictoclip-test-$$" display
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 \
        mutter --wayland --nested --wayland-display="$socket" >"$e2e_work/wm.log" 2>&1 &
    wm_pid=$!
    own $wm_pid
    xwayland_display() { sed -n 's/.*Using public X11 display \(:[0-9]*\),.*/\1/p' "$e2e_work/wm.log"; }
    wait_for 20 eval '[[ -n $(xwayland_display) ]] || ! alive $wm_pid'
    display=$(xwayland_display)
    [[ -n $display ]] || return 1
    export DISPLAY=$display WAYLAND_DISPLAY=$socket
    XAUTHORITY=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
    export XAUTHORITY
    wait_for 20 eval 'wm_announced || ! alive $wm_pid'
    wm_announced
}
# KWin nested as mutter is. Its XWayland display and authority are what it
# gives a program it starts. (The installed binary holds a file capability
# that a container may refuse to grant; a copy under the same name, which
# its platform plugin looks for, holds none.)
start_kwin() {
    [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] || start_session_bus
    export XDG_RUNTIME_DIR="$e2e_work/runtime"
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$e2e_work/kwin"
    cp /usr/bin/kwin_wayland "$e2e_work/kwin/"
    local socket="pictoclip-test-$$" started display authority
    rm -f "$e2e_work/kwin-env"
    "$e2e_work/kwin/kwin_wayland" --x11-display "$DISPLAY" --width 1024 --height 768 \
        --xwayland --socket "$socket" \
        "sh -c 'echo \"\$\$ \$DISPLAY \${XAUTHORITY:-}\" >\"$e2e_work/kwin-env\"; exec sleep infinity'" \
        >"$e2e_work/wm.log" 2>&1 &
    wm_pid=$!
    own $wm_pid
    wait_for 20 eval 'test -s "$e2e_work/kwin-env" || ! alive $wm_pid'
    # (KWin starts the command detached: it outlives KWin unless stopped.)
    read -r started display authority <"$e2e_work/kwin-env" 2>/dev/null
    [[ -z $started ]] || own "$started"
    [[ -n $display ]] || return 1
    export DISPLAY=$display WAYLAND_DISPLAY=$socket
    if [[ -n $authority ]]; then export XAUTHORITY=$authority; fi
    wait_for 20 eval 'wm_announced || ! alive $wm_pid'
    wm_announced
}
wm_ready() {
    if [[ ${E2E_WM:-openbox} == openbox ]]; then
        test -e "$e2e_work/wm-ready"
    else
        wm_announced
    fi
}

# The visible window titled exactly $1, or nothing. (xdotool's own match
# ignores case, which would take "PictoClip" for "Pictoclip".) A window of a
# single pixel does not count: under wine the Windows program's taskbar
# button has one, titled as its boxes are. Nor does a frame that mutter 48
# draws as a window of its own frames client, titled as the window it holds.
window_named() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        if [[ $(xdotool getwindowname "$id" 2>/dev/null) == "$1" ]] &&
            ! xwininfo -id "$id" 2>/dev/null | grep -q 'Width: 1$' &&
            ! xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"mutter-x11-frames"'; then
            echo "$id"
            return
        fi
    done
}

has_window() { [[ -n $(window_named "$1") ]]; }
no_window() { [[ -z $(window_named "$1") ]]; }
on_top() { [[ -n $1 ]] && xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
# "yes" when two numbers differ by at most one.
near() { (($1 - $2 <= 1 && $2 - $1 <= 1)) && echo yes || echo no; }
# "yes" or "no" for whether COMMAND succeeds.
yes_no() { "$@" && echo yes || echo no; }

# These take a window that was found, and fail on none: xwininfo given an
# empty id would wait for the user to click a window.
has_frame() { [[ -n $1 ]] && xprop -id "$1" _NET_FRAME_EXTENTS | grep -q =; }

# The child of the root window that holds window $1: the window manager's
# frame, or the window itself where it is not reparented.
top_level() {
    local window=$1 parent root
    [[ -n $window ]] || return 1
    root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
    while parent=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ { print $4 }') &&
        [[ -n $parent && $(($parent)) != $(($root)) ]]; do
        window=$parent
    done
    printf '%d\n' "$window"
}
# "yes" when the X server stacks window $1 above window $2 (xwininfo lists
# the root's children from the top).
stacked_above() {
    local upper lower
    upper=$(top_level "$1") && lower=$(top_level "$2") || { echo no; return; }
    xwininfo -root -children | awk '/^ +0x/ { print $1 }' | while read -r id; do
        case $(($id)) in
            "$upper") echo yes; break ;;
            "$lower") echo no; break ;;
        esac
    done
}
# The window that window $1 is transient for, or 0.
transient_for() {
    [[ -n $1 ]] || { echo 0; return; }
    xprop -id "$1" WM_TRANSIENT_FOR | awk '/window id/ { print $NF; f = 1 } END { if (!f) print 0 }' |
        xargs printf '%d\n'
}

# Sets X Y WIDTH HEIGHT (the client area on the screen) and FRAME_LEFT
# FRAME_RIGHT FRAME_TOP FRAME_BOTTOM, once the window manager has framed the
# window. (xdotool's
# getwindowgeometry counts the frame twice for a reparented window.)
read_geometry() {
    X= Y= WIDTH= HEIGHT= FRAME_LEFT= FRAME_RIGHT= FRAME_TOP= FRAME_BOTTOM=
    [[ -n $1 ]] || return 1
    wait_for 10 has_frame "$1"
    local info extents
    info=$(xwininfo -id "$1")
    X=$(awk '/Absolute upper-left X/ { print $NF }' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ { print $NF }' <<<"$info")
    WIDTH=$(awk '/Width:/ { print $NF }' <<<"$info")
    HEIGHT=$(awk '/Height:/ { print $NF }' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r FRAME_LEFT FRAME_RIGHT FRAME_TOP FRAME_BOTTOM <<<"$extents"
}

# "yes yes" when the window that read_geometry last read stands with its
# frame's centre within a pixel (or TOLERANCE pixels) of the 1024 x 768
# screen's.
frame_centred() {  # frame_centred [TOLERANCE]
    local tolerance=${1:-1}
    local twice_x=$((2 * (X - FRAME_LEFT) + WIDTH + FRAME_LEFT + FRAME_RIGHT))
    local twice_y=$((2 * (Y - FRAME_TOP) + HEIGHT + FRAME_TOP + FRAME_BOTTOM))
    local dx=$((twice_x - 1024)) dy=$((twice_y - 768))
    echo "$(yes_no test $((dx < 0 ? -dx : dx)) -le $((2 * tolerance))) $(yes_no test $((dy < 0 ? -dy : dy)) -le $((2 * tolerance)))"
}

# The spinner's two arrows as drawn in the screen rectangle LEFT TOP WIDTH
# HEIGHT (the spinner's): for its upper and its lower half, the dark
# pixels' width, height, count and the way the arrow points ("up" where its
# top row is its narrowest, "down" where its bottom row is).
spinner_arrows() {  # spinner_arrows LEFT TOP WIDTH HEIGHT
    DISPLAY=${e2e_screen:-$DISPLAY} import -window root -crop "$3x$4+$1+$2" -colorspace Gray -depth 8 txt:- 2>/dev/null |
        awk -F'[:(,]' -v w="$3" -v height="$4" -v half=$(($4 / 2)) '
            # Inside each half, clear of the button faces edges and of the
            # dark panel between and around them.
            function inside(x, y, m) {
                m = int(w / 7); if (m < 2) m = 2
                return x >= m && x < w - m &&
                    ((y >= m && y < half - m) || (y >= half + m && y < height - m))
            }
            NR > 1 && $4 + 0 < 80 && inside($1 + 0, $2 + 0) {
                h = ($2 + 0 < half) ? 1 : 2
                x = $1 + 0; y = $2 + 0
                if (!(h in count)) { left[h] = right[h] = x; top[h] = bottom[h] = y }
                count[h]++
                if (x < left[h]) left[h] = x; if (x > right[h]) right[h] = x
                if (y < top[h]) top[h] = y; if (y > bottom[h]) bottom[h] = y
                row[h, y]++
            }
            END {
                for (h = 1; h <= 2; h++) {
                    if (!(h in count)) { printf "0 0 0 none "; continue }
                    way = row[h, top[h]] < row[h, bottom[h]] ? "up" : \
                          row[h, top[h]] > row[h, bottom[h]] ? "down" : "none"
                    printf "%d %d %d %s ", right[h] - left[h] + 1, bottom[h] - top[h] + 1, count[h], way
                }
                print ""
            }'
}
# The arrow the rule draws in a spinner WIDTH x HEIGHT pixels (both halves):
# "BASE ROWS" (ui/widgets/up_down.cpp, up_down::arrowSize).
spinner_arrow_rule() {  # spinner_arrow_rule WIDTH HEIGHT
    awk -v w="$1" -v h="$(($2 / 2))" 'BEGIN {
        base = int(w * 0.4 + 0.5); if (base < 3) base = 3; if (base % 2 == 0) base--
        rows = (base + 1) / 2; room = h - 4; if (room < 2) room = 2
        if (rows > room) { rows = room; base = 2 * rows - 1 }
        print base, rows }'
}
# "yes" when the spinner's arrows (spinner_arrows) are the rule's size
# within a pixel, point up and down, and are as large as each other.
spinner_arrows_fit() {  # spinner_arrows_fit LEFT TOP WIDTH HEIGHT
    local ub ur uc uw db dr dc dw base rows
    read -r ub ur uc uw db dr dc dw <<<"$(spinner_arrows "$@")"
    read -r base rows <<<"$(spinner_arrow_rule "$3" "$4")"
    yes_no test "$uw $dw $uc" == "up down $dc" -a $((ub - base)) -ge -1 -a $((ub - base)) -le 1 \
        -a $((ur - rows)) -ge -1 -a $((ur - rows)) -le 1 -a "$ub $ur" == "$db $dr"
}

# A file's whole content, trailing line ends included, quoted for a check.
file_bytes() {
    local content
    content=$(cat "$1"; echo .)
    printf '%q' "${content%.}"
}

# The colour of one screen pixel, as #RRGGBB.
pixel() {
    DISPLAY=${e2e_screen:-$DISPLAY} import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}' | head -n 1
}

# The windows' design rectangles (tests/layout/layout_table.cpp), by their
# names: design[NAME] is "LEFT TOP WIDTH HEIGHT" in its window's client area,
# design_tiles the tiles' names in the palette's order. E2E_LAYOUT names the
# table, or a Windows build's program that prints it, run under wine.
declare -A design=()
design_tiles=()
read_design() {
    local kind name rect
    while read -r kind name rect; do
        design[$name]=$rect
        [[ $kind != tile ]] || design_tiles+=("$name")
    done < <(if [[ ${E2E_LAYOUT:-} == *.exe ]]; then
                 # (on drive C: a test's prefix may have no drive for the build)
                 cp "$E2E_LAYOUT" "${WINEPREFIX:-$HOME/.wine}/drive_c/layout_table.exe" &&
                     wine 'C:\layout_table.exe' | tr -d '\r'
             else
                 cat "${E2E_LAYOUT:-}"
             fi 2>/dev/null)
    [[ -n ${design[fmMain]:-} ]] || { echo "no layout table in E2E_LAYOUT (${E2E_LAYOUT:-unset})"; exit 1; }
}
# The design point at the centre of control NAME.
centre_of() {
    local left top width height
    read -r left top width height <<<"${design[$1]}"
    echo "$((left + width / 2)) $((top + height / 2))"
}
click_on() { click_at $(centre_of "$1"); }  # click_on NAME
# The design point LEFT TOP pixels into the palette panel: black where no
# tile is.
palette_spot() {  # palette_spot LEFT TOP
    local rect
    read -ra rect <<<"${design[Panel1]}"
    echo "$((rect[0] + $1)) $((rect[1] + $2))"
}
design_width() { local rect; read -ra rect <<<"${design[$1]}"; echo "${rect[2]}"; }
design_height() { local rect; read -ra rect <<<"${design[$1]}"; echo "${rect[3]}"; }

# Whether the session's X server and window manager still run; shown with
# their logs where not, since every wait after that would only run out.
session_running() {
    local server=${xvfb_pid:-} manager=${wm_pid:-}
    if [[ -n $server ]] && ! alive "$server"; then
        echo "the X server has ended; its log:"
        cat "$e2e_work/xvfb.log"
        return 1
    fi
    if [[ -n $manager ]] && ! alive "$manager"; then
        echo "the window manager (${E2E_WM:-openbox}) has ended; its log:"
        cat "$e2e_work/wm.log"
        return 1
    fi
}

# Starts PictoClip (COMMAND [ARGUMENT...], from /, its output in app.log) and
# waits until its window is framed (for at most e2e_launch_seconds, 20 by
# default). Sets app_pid, win, main_x, main_y, ratio
# (screen pixels per design pixel) and, through read_geometry, X Y WIDTH
# HEIGHT FRAME_LEFT FRAME_TOP; reads the windows' layout the first time.
launch() {
    session_running || exit 1
    ((${#design[@]})) || read_design
    (cd / && exec "$@") >>"$e2e_work/app.log" 2>&1 &
    app_pid=$!
    own "$app_pid"
    wait_for "${e2e_launch_seconds:-20}" has_window PictoClip || { echo "no window"; cat "$e2e_work/app.log"; exit 1; }
    win=$(window_named PictoClip)
    read_geometry "$win"
    main_x=$X main_y=$Y
    ratio=$(awk "BEGIN { print $WIDTH / $(design_width fmMain) }")
}
# Screen point of a design coordinate in the main window's client area.
at() {
    awk -v x="$1" -v y="$2" -v r="$ratio" -v X="$main_x" -v Y="$main_y" \
        'BEGIN { printf "%d %d", X + int(x * r + 0.5), Y + int(y * r + 0.5) }'
}
# The X server hands the program its input in order, so what follows a click
# (keys, another click) reaches it after; a check of its outcome waits for it.
click_at() {
    xdotool mousemove $(at "$1" "$2") click 1
}
exited() { ! alive "$app_pid"; }
# The window manager's key for closing the active window.
close_request() {
    # (--sync waits for as long as the window manager keeps it inactive.)
    timeout 5 xdotool windowactivate --sync "$win" 2>/dev/null
    case ${E2E_WM:-openbox} in
        awesome) xdotool key --clearmodifiers super+shift+c ;;
        mutter | kwin) DISPLAY=$e2e_screen xdotool key --clearmodifiers alt+F4 ;;
        *) xdotool key --clearmodifiers alt+F4 ;;
    esac
}
# Waits for the program to end after a close request, asking again (at most
# twice) while its window still shows: on a busy machine the window manager
# may not yet have given it the focus that the close key goes to.
await_end() {
    local try
    for try in 1 2 3; do
        wait_for 10 exited && return
        [[ $try == 3 ]] || ! has_window PictoClip || close_request
    done
}
close_and_wait() {
    close_request
    await_end
}
