#!/usr/bin/env bash
# Installs the Debian package with apt into a fresh Debian 12 and a fresh
# Debian 13 root (mmdebstrap), as a user would: there lintian checks it
# (no error, no warning but one named below), an ordinary user starts, copies and closes it
# (user_check.sh, under Xvfb), and `apt purge` must then leave nothing of
# the package's, nor anything the program wrote outside that user's home. Needs root's privileges and the network
# (a user who may sudo is asked once).
# usage: deb_test.sh PACKAGE.deb LAYOUT   (LAYOUT: the table tests/layout builds)
set -euo pipefail
package=$(realpath "$1")
layout=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
if ((EUID != 0)); then
    exec sudo bash "$0" "$package" "$layout"
fi

work=$(mktemp -d)
root=
leave() {
    if [[ -n $root ]]; then
        umount -R "$root/proc" "$root/sys" "$root/dev" 2>/dev/null || true
    fi
    grep -q " $work/" /proc/self/mounts || rm -rf --one-file-system "$work"
}
trap leave EXIT

# What the system holds: every path outside the places that change by
# themselves (apt's and dpkg's own records, logs, caches, homes, /tmp).
system_files() {
    chroot "$root" find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run \
        -o -path /tmp -o -path /home -o -path /root -o -path /var/lib/apt -o -path /var/lib/dpkg \
        -o -path /var/cache -o -path /var/log \) -prune -o -print | LC_ALL=C sort
}

failures=0
for suite in bookworm trixie; do
    echo "== $suite"
    root="$work/$suite"
    mmdebstrap --variant=apt \
        --include=ca-certificates,passwd,util-linux,procps,xvfb,openbox,xdotool,xclip,x11-utils,lintian \
        "$suite" "$root" >"$work/$suite.log" 2>&1 || { tail -n 40 "$work/$suite.log"; exit 1; }
    for fs in proc sys dev; do
        mount --rbind "/$fs" "$root/$fs"
        mount --make-rslave "$root/$fs"
    done
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    cp "$package" "$root/tmp/"
    name=$(basename "$package")

    # As an ordinary user, as lintian asks. One warning is known, and named
    # in the README: Debian 13's lintian passes on appstreamcli's warnings
    # that the metainfo has no reverse-domain id and no homepage, which the
    # project has yet to choose. Any other error or warning fails.
    chroot "$root" setpriv --reuid=65534 --regid=65534 --clear-groups \
        lintian "/tmp/$name" >"$work/lintian.txt" 2>&1 || true
    cat "$work/lintian.txt"
    unexpected=$(grep -E '^[EW]: ' "$work/lintian.txt" |
        grep -v '^W: pictoclip: appstream-metadata-validation-failed ' || true)
    # Lines that are no tag: lintian itself failed.
    unexpected+=$(grep -vE '^([EWIXPON]: |$)' "$work/lintian.txt" || true)
    if [[ -n $unexpected ]]; then
        echo "FAILED: lintian on $suite"
        failures=$((failures + 1))
    else
        echo "ok: lintian on $suite"
    fi

    chroot "$root" apt-get update -qq
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$name" \
        >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
    chroot "$root" useradd --create-home tester
    installed=$(system_files)
    package_files=$(chroot "$root" dpkg -L pictoclip | grep -v '^/\.$' | LC_ALL=C sort)
    mkdir "$root/tmp/check"
    cp "$here/user_check.sh" "$here/../e2e/x11_session.sh" "$layout" "$root/tmp/check/"
    chmod -R a+rX "$root/tmp/check"
    # Its own network namespace, so that its X server is the root's own.
    if ! unshare --net bash -c 'ip link set lo up && exec "$@"' - chroot "$root" \
            runuser -u tester -- env -i PATH=/usr/bin:/bin HOME=/home/tester \
            E2E_LAYOUT="/tmp/check/$(basename "$layout")" bash /tmp/check/user_check.sh; then
        echo "FAILED: the installed program on $suite"
        failures=$((failures + 1))
    fi

    # The purge removes the package's files; the packages it brought in stay,
    # as apt leaves them. Nothing else may have appeared since the install,
    # and nothing of the package's may be left but the folders others own.
    chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq pictoclip \
        >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; exit 1; }
    purged=$(system_files)
    left=$(LC_ALL=C comm -13 <(echo "$installed") <(echo "$purged"))
    while read -r path; do
        [[ -d $root$path ]] && chroot "$root" dpkg-query -S "$path" >/dev/null 2>&1 && continue
        left+=$'\n'"$path"
    done < <(LC_ALL=C comm -12 <(echo "$package_files") <(echo "$purged"))
    if [[ -n ${left//$'\n'/} ]]; then
        echo "FAILED: after apt purge on $suite, still there:$left"
        failures=$((failures + 1))
    else
        echo "ok: apt purge leaves nothing of the package's behind"
    fi
    umount -R "$root/proc" "$root/sys" "$root/dev"
    rm -rf --one-file-system "$root"
    root=
done
((failures == 0))
