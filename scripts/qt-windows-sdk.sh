#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (mingw-w64) from Debian 13's own qt6-base
# source, the same version as the installed Qt, whose moc, rcc and uic it
# uses. The result is cached, keyed by everything that changes it, and reused
# while the key holds.
#   qt-windows-sdk.sh          build it if the cache lacks it; print its folder
#   qt-windows-sdk.sh --check  exit 0 only if the cached SDK matches the key
# It runs on Debian 13 (scripts/windows.sh enters a Debian 13 root elsewhere).
set -euo pipefail
script_dir=$(cd "$(dirname "$0")" && pwd)
bash "$script_dir/debian13.sh" --native || {
    echo "Qt for Windows is built on Debian 13; scripts/windows.sh does that anywhere" >&2
    exit 1
}

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
gxx=x86_64-w64-mingw32-g++-posix
gxx_version="$($gxx -dumpfullversion) $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"

# The dfsg tarball lacks the tablet library, hence no tablet events.
configure_options=(-release -shared -xplatform win32-g++ -qt-host-path /usr
    -nomake examples -nomake tests
    -no-feature-network -no-feature-sql -no-feature-dbus -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-opengl -no-feature-tabletevent
    -qt-zlib -qt-pcre -qt-libpng -no-libjpeg -qt-harfbuzz -no-freetype -no-zstd)

# Debian's patches come with its source version; the toolchain file and this
# recipe are hashed whole.
key="qt6-base $qt_version
mingw g++ $gxx_version
configure ${configure_options[*]}
toolchain $(sha256sum < "$script_dir/../cmake/mingw-w64.cmake" | cut -c1-64)
recipe $(sha256sum < "$0" | cut -c1-64)"
key_hash=$(printf '%s' "$key" | sha256sum | cut -c1-16)

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/pictoclip"
sdk="$cache_root/qt-$qt_version-win64-$key_hash"

matches() { [[ -f "$sdk/pictoclip-sdk.key" && "$(cat "$sdk/pictoclip-sdk.key")" == "$key" ]]; }

if [[ "${1:-}" == --check ]]; then
    if matches; then echo "$sdk"; exit 0; fi
    echo "no SDK in the cache for this key:" >&2
    echo "$key" >&2
    exit 1
fi

if matches; then
    echo "$sdk"
    exit 0
fi
# One build of a key at a time: a second run waits, then uses the first's.
mkdir -p "$cache_root"
exec 9>"$cache_root/qt-$key_hash.lock"
flock 9
if matches; then
    echo "$sdk"
    exit 0
fi

echo "Building Qt $qt_version for Windows into $sdk (once; later runs reuse it)" >&2
start=$(date +%s)
work="$cache_root/work-$key_hash"
# The source's download is kept: apt checks it against the signed lists
# before using it again.
sources="$cache_root/qt6-base-source"
rm -rf "$work" "$sdk"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.d" "$sources"

# A private source list mirroring the machine's own, so that the system's apt
# set-up and lists are left as they are.
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
    sed -E 's/^Types:.*/Types: deb-src/' "$file" > "$work/apt/sources.d/$(basename "$file")"
done
: > "$work/apt/sources.list"
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$file" ]] && sed -nE 's/^deb[[:space:]]/deb-src /p' "$file" >> "$work/apt/sources.list"
done
shopt -u nullglob
apt_options=(-o "Dir::Etc::sourcelist=$work/apt/sources.list"
             -o "Dir::Etc::sourceparts=$work/apt/sources.d"
             -o "Dir::State::Lists=$work/apt/lists"
             -o "Dir::Cache=$work/apt/cache")
apt-get "${apt_options[@]}" update -qq >&2
(cd "$sources" && apt-get "${apt_options[@]}" source --download-only -qq "qt6-base=$qt_version" >&2)
version=${qt_version#*:}
find "$sources" -type f ! -name "qt6-base_$version.*" ! -name "qt6-base_${version%-*}.orig.*" -delete

# dpkg-source applies debian/patches (the security fixes among them).
dpkg-source --no-check -x "$sources/qt6-base_$version.dsc" "$work/src" >&2
[[ -s "$work/src/debian/patches/series" ]] && [[ -d "$work/src/.pc" ]] || {
    echo "Debian's patches were not applied" >&2; exit 1; }

mkdir -p "$work/build"
(
    cd "$work/build"
    "$work/src/configure" -prefix "$sdk" "${configure_options[@]}" -- -G Ninja \
        "-DCMAKE_TOOLCHAIN_FILE=$script_dir/../cmake/mingw-w64.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    cmake --build . --parallel "${PICTOCLIP_JOBS:-$(nproc)}"
    cmake --install .
) >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log" >&2
    echo "Qt build failed; the whole log: $work/build.log" >&2
    exit 1
}

printf '%s' "$key" > "$sdk/pictoclip-sdk.key"
rm -rf "$work"
echo "Qt for Windows built in $(( $(date +%s) - start )) s" >&2
echo "$sdk"
