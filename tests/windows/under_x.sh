#!/usr/bin/env bash
# Runs a Windows program under wine on a private Xvfb with openbox, with the
# folders of PICTOCLIP_WINE_PATH (Unix paths, ";" between) on wine's path.
# usage: under_x.sh PROGRAM.EXE [ARGUMENT...]
set -uo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"
source "$(dirname "$0")/wine_prefix.sh"
export WINEPREFIX="$(wine_prefixes "$(cd "$(dirname "$1")" && pwd)")/window-tests" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
trap 'wineserver --kill 2>/dev/null || true; e2e_cleanup' EXIT
start_x
init_wine_prefix
install_wine_fonts
path=()
IFS=';' read -ra folders <<<"${PICTOCLIP_WINE_PATH:-}"
for folder in "${folders[@]}"; do
    path+=("$(wine winepath -w "$folder" 2>/dev/null | tr -d '\r')")
done
WINEPATH=$(IFS=';'; echo "${path[*]}") wine "$@"
