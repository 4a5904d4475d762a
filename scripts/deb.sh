#!/usr/bin/env bash
# Builds the Debian package build/deb/pictoclip_<version>_amd64.deb with
# Debian's own tools (debian/: debhelper and CMake; its build runs the
# library and window tests, and must compile without a warning under
# Debian's build flags) and checks it with lintian, which must report no
# error and no warning. The package is built on Debian 12, so that it
# installs on Debian 12 and 13 alike: here on Debian 12, elsewhere in a fresh
# Debian 12 root that mmdebstrap makes (root's privileges are needed for
# that: a user who may sudo is asked once).
# usage: deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

version=$(sed -n 's/^project(PictoClip VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
changelog_version=$(sed -n '1s/^pictoclip (\([^)]*\)).*/\1/p' debian/changelog)
[[ $version == "$changelog_version" ]] ||
    { echo "debian/changelog is at $changelog_version, the project at $version" >&2; exit 1; }
package="pictoclip_${version}_amd64.deb"
out=build/deb

# Copies the tree as it stands, uncommitted changes included, builds left out.
copy_tree() {  # copy_tree DESTINATION [COMMAND PREFIX...]
    local destination=$1
    shift
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard |
            "$@" rsync -a --from0 --ignore-missing-args --files-from=- ./ "$destination/"
    else
        "$@" rsync -a --exclude=/build ./ "$destination/"
    fi
}

if [[ $(. /etc/os-release && echo "${VERSION_CODENAME:-}") != bookworm ]]; then
    sudo=()
    ((EUID == 0)) || sudo=(sudo)
    bash scripts/deps.sh deb-root
    work=$(mktemp -d)
    root="$work/root"
    leave() {
        "${sudo[@]}" umount -R "$root/proc" "$root/sys" "$root/dev" 2>/dev/null || true
        grep -q " $root/" /proc/self/mounts || "${sudo[@]}" rm -rf --one-file-system "$work"
    }
    trap leave EXIT
    echo "Making a Debian 12 root to build the package in"
    "${sudo[@]}" mmdebstrap --variant=apt --include=ca-certificates bookworm "$root" \
        >"$work/mmdebstrap.log" 2>&1 || { tail -n 40 "$work/mmdebstrap.log" >&2; exit 1; }
    for fs in proc sys dev; do
        "${sudo[@]}" mount --rbind "/$fs" "$root/$fs"
        "${sudo[@]}" mount --make-rslave "$root/$fs"
    done
    "${sudo[@]}" cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    "${sudo[@]}" mkdir "$root/pictoclip"
    copy_tree "$root/pictoclip" "${sudo[@]}"
    "${sudo[@]}" chroot "$root" bash /pictoclip/scripts/deb.sh
    rm -rf "$out"
    mkdir -p "$out"
    cp "$root/pictoclip/$out"/*.deb "$root/pictoclip/$out/lintian.txt" "$out/"
    echo "built $repo/$out/$package"
    exit
fi

bash scripts/deps.sh deb
rm -rf "$out"
source_dir="$out/src/pictoclip-$version"
mkdir -p "$source_dir"
copy_tree "$source_dir"
jobs=${PICTOCLIP_JOBS:-$(nproc)}
echo "Building the package (log: $out/build.log)"
(cd "$source_dir" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -b -us -uc) \
    >"$out/build.log" 2>&1 || { tail -n 60 "$out/build.log" >&2; exit 1; }
# The project compiles without a warning under Debian's build flags too.
if grep -E ': warning: .*\[-W' "$out/build.log"; then
    echo "the package's build gives the compiler warnings above" >&2
    exit 1
fi
mv "$out/src"/*.deb "$out/"
rm -rf "$out/src"
# Tags at every level are shown; errors and warnings fail the build.
lintian --info --display-info --fail-on error,warning "$out/$package" | tee "$out/lintian.txt"
echo "built $repo/$out/$package"
