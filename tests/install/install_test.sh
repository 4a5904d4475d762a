#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop sees: the
# program, its link on the PATH, the desktop entry, the theme icons, the
# AppStream metainfo and the manual, each listed in the install's manifest; then
# starts the program as the menu would and closes it, which must leave the
# settings file beside the installed program, or, where its user cannot
# write there, in the user's own copy. Removing what the manifest lists
# leaves no file behind.
# usage: install_test.sh BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"

prefix="$e2e_work/my prefix"
cmake --install "$1" --prefix "$prefix" >"$e2e_work/install.log" 2>&1 ||
    { cat "$e2e_work/install.log"; exit 1; }
program="$prefix/lib/pictoclip/PictoClip"
entry="$prefix/share/applications/pictoclip.desktop"

check "program installed" yes "$(yes_no test -x "$program")"
check "clipboard keeper installed beside it" yes \
    "$(yes_no test -x "$prefix/lib/pictoclip/pictoclip-keeper")"
check "link on the PATH leads to it" "$program" "$(readlink -f "$prefix/bin/pictoclip")"
check "the link is relative, so the prefix may move" ../lib/pictoclip/PictoClip \
    "$(readlink "$prefix/bin/pictoclip")"
check "desktop entry is valid" "" "$(desktop-file-validate "$entry" 2>&1)"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
check "desktop entry starts the installed program" "\"$program\"" "$exec_line"
check "desktop entry names the theme icon" pictoclip "$(sed -n 's/^Icon=//p' "$entry")"
for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/pictoclip.png"
    check "${size}x${size} icon" "${size}x${size}" "$(identify -format %wx%h "$icon" 2>&1)"
done

metainfo="$prefix/share/metainfo/pictoclip.metainfo.xml"
# The warnings kept, named in the README: the id is the desktop entry's
# name, not a reverse domain name, and there is no homepage (appstreamcli
# 1.0 warns of that, 0.16 does not), for the project has neither yet.
check "AppStream metainfo validates, with only the known warnings" "" \
    "$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1 | grep -E '^[EW]: ' |
        grep -vE '^W: pictoclip:(4: cid-desktopapp-is-not-rdns|~: url-homepage-missing)')"
check "the metainfo launches the desktop entry" pictoclip.desktop \
    "$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
check "the manual reads without warnings" "" \
    "$(man --warnings -l "$prefix/share/man/man1/pictoclip.1" 2>&1 >/dev/null)"
check "the manual names the command" yes \
    "$(yes_no grep -q '^pictoclip \\- ' "$prefix/share/man/man1/pictoclip.1")"

# Every file installed is in the manifest: an uninstall by it leaves none.
manifest="$1/install_manifest.txt"
installed=$(cd "$prefix" && find . ! -type d | sed "s|^\.|$prefix|" | sort)
check "the manifest lists every installed file" "$installed" "$(sort "$manifest")"

start_x
eval "command=($exec_line)"  # the Exec key's quoting is the shell's here
launch "${command[@]}"
close_and_wait
defaults=$(printf %q $'[Form]\r\nLeft=300\r\nTop=300\r\n[Font]\r\nSize=20\r\n')
check "settings written beside the installed program" "$defaults" \
    "$(file_bytes "$prefix/lib/pictoclip/pictoclip.ini")"

# Installed where its user cannot write (the folder made read-only, and, for
# root, whom modes do not stop, run as "nobody"), a close keeps the user's
# own copy in $XDG_CONFIG_HOME and leaves the file beside the program alone.
config="$e2e_work/config"
mkdir -p "$config"
chmod a+x "$e2e_work"
chmod -R a-w "$prefix/lib/pictoclip"
as_user=()
if ((EUID == 0)); then
    chown 65534:65534 "$config"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
launch "${as_user[@]}" env HOME="$config" XDG_CONFIG_HOME="$config" "${command[@]}"
close_and_wait
check "a read-only install stores the user's own copy" "$defaults" \
    "$(file_bytes "$config/pictoclip/pictoclip.ini")"
check "and leaves the file beside the program as it was" "$defaults" \
    "$(file_bytes "$prefix/lib/pictoclip/pictoclip.ini")"
chmod -R u+w "$prefix/lib/pictoclip"

xargs -d '\n' rm -f <"$manifest"
rm -f "$prefix/lib/pictoclip/pictoclip.ini"  # the settings, the user's
check "an uninstall by the manifest leaves no file" "" "$(find "$prefix" ! -type d)"

finish
