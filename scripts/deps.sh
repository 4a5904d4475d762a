#!/usr/bin/env bash
# Installs the Debian packages that `run` (build and start), `test` (build
# and run every test), `bench` (the start-up benchmark), `windows` (build the
# Windows program) or `windows-test` (and test it under wine) needs, asking
# apt only for what is missing.
set -euo pipefail

run_packages=(cmake ninja-build g++ pkg-config qt6-base-dev libxcb1-dev libx11-dev libacl1-dev
              fonts-dejavu-core fonts-symbola fonts-liberation2)
test_packages=("${run_packages[@]}" libgtest-dev googletest clang clang-format libclang-rt-dev
               xvfb openbox icewm fluxbox xfwm4 metacity awesome weston xwayland wl-clipboard
               xdotool xclip x11-utils imagemagick procps
               xfce4-settings xfce4-clipman dbus-daemon desktop-file-utils at-spi2-core python3-pyatspi
               orca libglib2.0-bin x11-xserver-utils fontconfig strace
               g++-mingw-w64-x86-64-posix wine wine64 fonts-wine)

# The Windows program: Qt is cross-built from Debian's qt6-base source with the
# host's moc, rcc and uic; wine and an X server run its tests.
windows_packages=(cmake ninja-build qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix
                  dpkg-dev xz-utils perl)
windows_test_packages=("${windows_packages[@]}" wine wine64 xvfb openbox xdotool x11-utils
                       imagemagick procps fonts-symbola)

bench_packages=("${run_packages[@]}" libxcb-damage0-dev xvfb openbox x11-utils xdotool procps
                fontconfig gucharmap kcharselect)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    bench) wanted=("${bench_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    windows-test) wanted=("${windows_test_packages[@]}") ;;
    *) echo "usage: $0 run|test|bench|windows|windows-test" >&2; exit 2 ;;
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
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
