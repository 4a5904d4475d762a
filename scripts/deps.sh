#!/usr/bin/env bash
# Installs the Debian packages that `run` (build and start), `test` (build
# and run every test), `bench` (the start-up benchmark), `windows` (build the
# Windows program) or `windows-test` (and test it under wine) needs, asking
# apt only for what is missing. Every name is the same on Debian 12 and 13.
set -euo pipefail

run_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev libx11-dev libacl1-dev
              fonts-dejavu-core fonts-symbola fonts-liberation2)

# The Windows program's Qt is cross-built from Debian 13's qt6-base source with
# Debian 13's moc, rcc and uic: on Debian 13 itself, elsewhere in a Debian 13
# root that mmdebstrap makes (scripts/debian13.sh). Wine and an X server run
# its tests, and googletest's source builds for Windows.
if bash "$(dirname "$0")/debian13.sh" --native; then
    windows_packages=(cmake ninja-build qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix
                      dpkg-dev xz-utils perl)
else
    # The root runs in a network namespace of its own, whose loopback ip brings up.
    windows_packages=(mmdebstrap iproute2)
fi
windows_test_packages=("${windows_packages[@]}" cmake googletest wine wine64 fonts-wine xvfb
                       openbox xdotool x11-utils imagemagick procps fonts-symbola)

test_packages=("${run_packages[@]}" libgtest-dev googletest clang clang-format libclang-rt-dev
               xvfb openbox icewm fluxbox xfwm4 metacity awesome weston xwayland wl-clipboard
               xdotool xclip x11-utils imagemagick procps
               xfce4-settings xfce4-clipman dbus-daemon desktop-file-utils at-spi2-core python3-pyatspi
               orca libglib2.0-bin x11-xserver-utils fontconfig strace libfuse3-dev fuse3 bindfs clang-tidy
               appstream man-db build-essential debhelper dpkg-dev lintian rsync mmdebstrap iproute2
               qt6-gtk-platformtheme
               qt6-wayland mutter kwin-wayland kwin-style-breeze sway
               g++-mingw-w64-x86-64-posix wine wine64 fonts-wine "${windows_test_packages[@]}")

# The Debian package is built on Debian 12 (scripts/deb.sh): there with
# debhelper and lintian, elsewhere in a Debian 12 root that mmdebstrap makes.
deb_packages=("${run_packages[@]}" libgtest-dev libfuse3-dev build-essential debhelper dpkg-dev lintian rsync)
deb_root_packages=(mmdebstrap rsync)

bench_packages=("${run_packages[@]}" libxcb-damage0-dev xvfb openbox x11-utils xdotool procps
                fontconfig gucharmap kcharselect)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    bench) wanted=("${bench_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    windows-test) wanted=("${windows_test_packages[@]}") ;;
    deb) wanted=("${deb_packages[@]}") ;;
    deb-root) wanted=("${deb_root_packages[@]}") ;;
    *) echo "usage: $0 run|test|bench|windows|windows-test|deb|deb-root" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing: ${missing[*]}"
# Waits for another apt that is running, rather than failing.
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
