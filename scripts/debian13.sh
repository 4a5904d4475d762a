#!/usr/bin/env bash
# A Debian 13 root, for what must run on Debian 13 on a machine of another
# release: the Windows build (its Qt is Debian 13's, built with Debian 13's
# tools) and its tests under wine 10, and CI's second test run.
#
# The root is made with mmdebstrap and then `deps.sh test` inside it, as on a
# fresh Debian 13 machine, and cached under ~/.cache/pictoclip-debian13
# ($XDG_CACHE_HOME/pictoclip-debian13 where that is set), keyed by this recipe
# and deps.sh; a root made more than a week ago is made anew, so that it
# follows Debian's updates. Each use runs on a fresh writable layer over it,
# which is thrown away afterwards, so the cached root never changes.
#
#   debian13.sh [--deps PROFILE] [--clone] [--network] COMMAND [ARGUMENT...]
#       runs COMMAND in the root as the caller, in the caller's folder: the
#       repository and the Qt cache (~/.cache/pictoclip) are at the same paths
#       there. --deps first installs deps.sh's PROFILE into the layer;
#       --clone runs COMMAND in a fresh clone of the repository's HEAD instead.
#       COMMAND runs in a network namespace of its own, with only a loopback,
#       so that the X and D-Bus servers it starts or finds (abstract sockets
#       are the namespace's) are the root's own, never the host's; --network
#       leaves it on the host's network, for a build that downloads.
#   debian13.sh --check    exit 0 only if the cached root matches its key, its
#                          packages and their files (prints the root's folder)
#   debian13.sh --native   exit 0 if this machine is Debian 13 itself
# Root's privileges are needed (mmdebstrap, mount, chroot): a user who may
# sudo is asked once.
set -euo pipefail

if [[ ${1:-} == --native ]]; then
    [[ $(. /etc/os-release && echo "${VERSION_CODENAME:-}") == trixie ]]
    exit
fi

script_dir=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$script_dir/.." && pwd)

# What the command inside may see of the caller's environment.
passed_env() {
    local name
    for name in CI TERM XDG_CACHE_HOME CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL SOURCE_DATE_EPOCH \
            "${!PICTOCLIP_@}"; do
        [[ $name == PICTOCLIP_ROOT_AS || -z ${!name+x} ]] || printf '%s=%s\0' "$name" "${!name}"
    done
}

if ((EUID != 0)); then
    # The caller's own cache folders are the caller's.
    mkdir -p "${XDG_CACHE_HOME:-$HOME/.cache}/pictoclip"
    mapfile -d '' environment < <(passed_env)
    exec sudo env "${environment[@]}" \
        "PICTOCLIP_ROOT_AS=$(id -u):$(id -g):$(id -un):$(id -gn):$HOME" bash "$0" "$@"
fi

# The caller: uid, gid, user and group names, home.
IFS=: read -r uid gid user group home <<<"${PICTOCLIP_ROOT_AS:-0:0:root:root:$HOME}"
cache="${XDG_CACHE_HOME:-$home/.cache}"
store="$cache/pictoclip-debian13"
qt_cache="$cache/pictoclip"

key="suite trixie, mmdebstrap --variant=apt, with ca-certificates and git
packages deps.sh test $(sha256sum <"$script_dir/deps.sh" | cut -c1-64)
recipe $(sha256sum <"$0" | cut -c1-64)"
key_hash=$(printf '%s' "$key" | sha256sum | cut -c1-16)
root="$store/root-$key_hash"
max_age_minutes=$((7 * 24 * 60))

# The packages and their state, as the root's own dpkg database records them.
packages() {
    dpkg-query --admindir="$1/var/lib/dpkg" -W \
        -f='${Package}:${Architecture} ${Version} ${db:Status-Abbrev}\n' | LC_ALL=C sort
}
# The files whose content differs from what their package installed.
changed_files() { dpkg --root="$1" --verify 2>&1 | LC_ALL=C sort; }

# The cached root is the one this key names, made within the week, with
# exactly the packages it was made with.
matches() {
    [[ -f $root/pictoclip-root.key && $(cat "$root/pictoclip-root.key") == "$key" ]] &&
        [[ -z $(find "$root/pictoclip-root.key" -mmin +$max_age_minutes) ]] &&
        [[ $(packages "$root") == "$(cat "$root/pictoclip-root.packages")" ]]
}

# Removes the other roots (and what a failed maker left) that no run is using.
evict() {
    local other
    for other in "$store"/root-*/; do
        other=${other%/}
        [[ $other == "$root" ]] && continue
        if (flock -n -x 7 && rm -rf --one-file-system "$other") 7>"$other.lock"; then
            rm -f "$other.lock"
        fi
    done
}

# Makes the root unless the cache has it, and holds it for this run (a shared
# lock on fd 7), so that no maker removes it meanwhile.
make_root() {
    mkdir -p "$store/debs"
    # One maker at a time; another may just have made it.
    exec 8>"$store/lock"
    flock 8
    exec 7>"$root.lock"
    if ! matches; then
        build_root
    fi
    flock -s 7
    exec 8>&-
}

build_root() {
    echo "Making a Debian 13 root in $root (later runs reuse it)" >&2
    local start=$SECONDS new="$root.new"
    evict
    # Waits for the runs still using an outdated root of this key.
    flock -x 7
    rm -rf --one-file-system "$new" "$root"
    # apt's downloads are kept for the next root: apt checks each against the
    # archive's signed lists before it uses it.
    PICTOCLIP_DEBS="$store/debs" PICTOCLIP_SCRIPTS="$script_dir" \
        mmdebstrap --variant=apt --include=ca-certificates,git --skip=essential/unlink \
        --setup-hook='mkdir -p "$1/var/cache/apt/archives" &&
                      cp -al "$PICTOCLIP_DEBS/." "$1/var/cache/apt/archives/"' \
        --customize-hook='mkdir "$1/tmp/scripts" && cp "$PICTOCLIP_SCRIPTS"/*.sh "$1/tmp/scripts/" &&
                          chroot "$1" bash /tmp/scripts/deps.sh test && rm -r "$1/tmp/scripts"' \
        --customize-hook='rm -rf "$PICTOCLIP_DEBS" &&
                          cp -al "$1/var/cache/apt/archives" "$PICTOCLIP_DEBS"' \
        trixie "$new" >"$store/make.log" 2>&1 ||
        { tail -n 40 "$store/make.log" >&2; echo "mmdebstrap failed; the log: $store/make.log" >&2; exit 1; }
    packages "$new" >"$new/pictoclip-root.packages"
    changed_files "$new" >"$new/pictoclip-root.changed"
    printf '%s' "$key" >"$new/pictoclip-root.key"
    mv "$new" "$root"
    echo "Debian 13 root made in $((SECONDS - start)) s" >&2
}

if [[ ${1:-} == --check ]]; then
    if matches && [[ $(changed_files "$root") == "$(cat "$root/pictoclip-root.changed")" ]]; then
        echo "$root"
        exit 0
    fi
    echo "no Debian 13 root in the cache for this key, or it has changed:" >&2
    echo "$key" >&2
    exit 1
fi

deps=
clone=
network=
while [[ ${1:-} == --* ]]; do
    case $1 in
        --deps) deps=$2; shift 2 ;;
        --clone) clone=yes; shift ;;
        --network) network=yes; shift ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
(($# > 0)) || { echo "usage: $0 [--deps PROFILE] [--clone] [--network] COMMAND [ARGUMENT...] | --check | --native" >&2; exit 2; }

make_root

run=$(mktemp -d "$store/run.XXXXXX")
merged="$run/merged"
# What still runs in the root once the command has ended (a test's X server
# after the test was killed at its time limit, say) would run on for good
# and keep the root's mounts busy.
stop_leftovers() {
    local try link pid found
    for try in 1 2 3 4 5 6 7 8 9 10; do
        found=
        for link in /proc/[0-9]*/root; do
            [[ $(readlink "$link" 2>/dev/null) == "$merged" ]] || continue
            pid=${link#/proc/}
            pid=${pid%/root}
            [[ $try != 1 ]] || echo "stopping what still runs in the root: $pid $(cat "/proc/$pid/comm" 2>/dev/null)" >&2
            kill -KILL "$pid" 2>/dev/null && found=yes
        done
        [[ -n $found ]] || return 0
        sleep 0.2
    done
}
leave() {
    stop_leftovers
    if mountpoint -q "$merged"; then
        umount -R "$merged" || umount -R -l "$merged" || true
    fi
    # Never through a mount that is still there: the repository is one.
    if grep -q " $run/" /proc/self/mounts; then
        echo "left $run in place: something is still mounted there" >&2
    else
        rm -rf --one-file-system "$run"
    fi
}
trap leave EXIT
mkdir "$run/upper" "$run/work" "$merged"
mount -t overlay overlay -o "lowerdir=$root,upperdir=$run/upper,workdir=$run/work" "$merged"
for fs in proc sys dev; do
    mount --rbind "/$fs" "$merged/$fs"
    mount --make-rslave "$merged/$fs"
done
cp -L /etc/resolv.conf "$merged/etc/resolv.conf"

# The caller's own account, home and folders, at the same paths.
if ((uid != 0)); then
    grep -q "^$group:" "$merged/etc/group" || echo "$group:x:$gid:" >>"$merged/etc/group"
    grep -q "^$user:" "$merged/etc/passwd" || echo "$user:x:$uid:$gid::$home:/bin/bash" >>"$merged/etc/passwd"
fi
mkdir -p "$merged$home"
chown "$uid:$gid" "$merged$home"
# A mount point, with the folders made for it inside the home the caller's.
mount_point() {
    mkdir -p "$merged$1"
    local dir=$1
    while [[ $dir == "$home"/* ]]; do
        chown "$uid:$gid" "$merged$dir"
        dir=$(dirname "$dir")
    done
}
bind() {  # bind FOLDER [ro]
    mount_point "$1"
    mount --bind "$1" "$merged$1"
    [[ ${2:-} != ro ]] || mount -o remount,bind,ro "$merged$1"
}
mkdir -p "$qt_cache"
chown "$uid:$gid" "$qt_cache"
bind "$repo"
bind "$qt_cache"
# A worktree's repository lies elsewhere; the command only reads it.
common=$(git -c safe.directory="$repo" -C "$repo" rev-parse --path-format=absolute --git-common-dir \
    2>/dev/null || true)
if [[ -n $common && $common != "$repo"/* ]]; then
    bind "$common" ro
fi

folder=$PWD
[[ $folder == "$repo" || $folder == "$repo"/* || $folder == "$qt_cache"* ]] || folder=$repo
if [[ -n $clone ]]; then
    folder="$home/pictoclip-clone"
    rm -rf "${merged:?}$folder"
fi

environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
             "HOME=$home" "USER=$user" "LOGNAME=$user")
mapfile -d '' -O ${#environment[@]} environment < <(passed_env)
if [[ -n $deps ]]; then
    chroot "$merged" env -i "${environment[@]}" bash "$repo/scripts/deps.sh" "$deps"
fi
user_spec=()
((uid == 0)) || user_spec=(--userspec="$uid:$gid")
isolated=(unshare --net -- sh -c 'ip link set lo up && exec "$@"' isolated)
[[ -z $network ]] || isolated=()
# TMPDIR stays unset: Debian 13's wine aborts whenever it is set.
"${isolated[@]}" chroot "${user_spec[@]}" "$merged" env -i "${environment[@]}" bash -c '
    if [[ -n $3 ]]; then git clone -q "$2" "$1" || exit 1; fi
    cd "$1" && shift 3 && exec "$@"' _ "$folder" "$repo" "$clone" "$@"
