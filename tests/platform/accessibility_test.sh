#!/usr/bin/env bash
# Runs PictoClip on a real X screen with an accessibility bus and a screen
# reader announced, drives it through AT-SPI alone (atspi_client.py), and
# checks that it still closes normally and stores its settings afterwards.
# usage: accessibility_test.sh PATH_TO_PictoClip
set -uo pipefail
here=$(dirname "$0")
source "$here/../e2e/x11_session.sh"
source "$here/atspi_session.sh"

app_dir="$e2e_work/app"
mkdir -p "$app_dir"
cp "$1" "$app_dir/PictoClip"
start_x
start_atspi

launch "$app_dir/PictoClip"
/usr/bin/python3 "$here/atspi_client.py"
check "the AT-SPI client's checks pass" 0 $?

check "the program is still running" yes "$(yes_no kill -0 "$app_pid")"
close_request
wait_for 10 exited
check "it closes on request" yes "$(yes_no exited)"
check "and stores its settings" yes "$(yes_no test -s "$app_dir/pictoclip.ini")"
finish
