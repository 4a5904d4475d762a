#!/usr/bin/env bash
# The Windows package carries every licence it must: README.txt lists each
# program and DLL of the folder with its licence and notices, all of them in
# LICENSES/, and says where the Qt source it was built from comes from.
# usage: licences_test.sh BUILD_DIR QT_SDK
set -uo pipefail
source "$(dirname "$0")/../e2e/x11_session.sh"
source "$(dirname "$0")/package.sh"
build_dir=$1
sdk=$2

zip=$(package_zip "$build_dir" "$e2e_work/package") || exit 1
(cd "$e2e_work" && cmake -E tar xf "$zip") || { echo "cannot unzip"; exit 1; }
folder="$e2e_work/$(basename "$zip" .zip)"
readme=$(tr -d '\r' <"$folder/README.txt")

# One line per file README.txt lists: the file, then its notices.
listed=$(awk '
    /^[^ ].*\.(exe|dll)$/ { if (line) print line; line = $0; next }
    line && /^    LICENSES\// { line = line " " substr($0, 5); next }
    line { print line; line = "" }
    END { if (line) print line }' <<<"$readme")
notices_of() { awk -v file="$1" '$1 == file { $1 = ""; print substr($0, 2) }' <<<"$listed"; }
notices_hold() {  # notices_hold FILE TEXT: yes if one of FILE's notices holds TEXT
    local notice
    for notice in $(notices_of "$1"); do
        grep -q -F -- "$2" "$folder/$notice" 2>/dev/null && { echo yes; return; }
    done
    echo no
}

check "every program and DLL listed with its notices" "" \
    "$(cd "$folder" && find . -type f \( -iname '*.dll' -o -iname '*.exe' \) | sed 's|^\./||' |
        LC_ALL=C sort | while read -r file; do
            [[ -n $(notices_of "$file") ]] || printf '%s ' "$file"
        done)"
check "every file listed is in the folder" "" \
    "$(while read -r file _; do [[ -f $folder/$file ]] || printf '%s ' "$file"; done <<<"$listed")"
check "every notice listed is in the folder" "" \
    "$(for notice in $(cut -d' ' -f2- <<<"$listed" | tr ' ' '\n' | sort -u); do
        [[ -s $folder/$notice ]] || printf '%s ' "$notice"
    done)"
# An attribution names its licence files beside it, or Qt's licence texts by
# their SPDX identifiers; they go with it.
values() {  # values KEY...: the strings these keys hold in $json
    local keys
    keys=$(IFS='|'; echo "$*")
    grep -o -E "\"($keys)\"[[:space:]]*:[[:space:]]*(\"[^\"]*\"|\\[[^]]*\\])" "$folder/$json" |
        sed 's/^"[A-Za-z]*"[[:space:]]*:[[:space:]]*//' | grep -o '"[^"]*"' | tr -d '"'
}
unlisted=
while read -r file notices; do
    for json in $(tr ' ' '\n' <<<"$notices" | grep 'qt_attribution\.json$'); do
        wanted=$(values LicenseFile LicenseFiles CopyrightFile | while read -r name; do
            realpath -m -s --relative-to="$folder" "$folder/$(dirname "$json")/$name"
        done)
        for id in $(values LicenseId | tr -s '() ' '\n\n'); do
            [[ -f $sdk/licences/qt/LICENSES/$id.txt ]] && wanted+=$'\n'"LICENSES/Qt/LICENSES/$id.txt"
        done
        for name in $wanted; do
            [[ " $notices " == *" $name "* ]] || unlisted+="$file:$name "
        done
    done
done <<<"$listed"
check "every attribution's licence texts listed with it" "" "$unlisted"

# What each file's notices must hold: its own licence, and those of the
# third-party code built into it.
while IFS='|' read -r file text; do
    check "notices of $file hold \"$text\"" yes "$(notices_hold "$file" "$text")"
done <<'EOF'
PictoClip.exe|Permission is hereby granted, free of charge
PictoClip.exe|Copyright (c) 2026 PictoClip team
PictoClip.exe|mingw-w64
Qt6Core.dll|GNU LESSER GENERAL PUBLIC LICENSE
Qt6Core.dll|University of Cambridge
Qt6Core.dll|Jean-loup Gailly
Qt6Core.dll|double-conversion
Qt6Gui.dll|GNU LESSER GENERAL PUBLIC LICENSE
Qt6Gui.dll|HarfBuzz
Qt6Gui.dll|libpng
Qt6Widgets.dll|GNU LESSER GENERAL PUBLIC LICENSE
platforms/qwindows.dll|GNU LESSER GENERAL PUBLIC LICENSE
styles/qmodernwindowsstyle.dll|GNU LESSER GENERAL PUBLIC LICENSE
libstdc++-6.dll|GCC RUNTIME LIBRARY EXCEPTION
libstdc++-6.dll|GNU GENERAL PUBLIC LICENSE
libgcc_s_seh-1.dll|GCC RUNTIME LIBRARY EXCEPTION
libwinpthread-1.dll|winpthreads
EOF

# The Qt source: the Debian source package the SDK was built from.
version=$(sed -n 's/^qt6-base //p' "$sdk/licences/source.txt")
check "the Qt source named" yes \
    "$(grep -q -F "apt-get source qt6-base=$version" <<<"$readme" && [[ -n $version ]] && echo yes || echo no)"
check "the DLLs may be replaced" yes "$(grep -q 'You may replace any of these DLLs' <<<"$readme" && echo yes || echo no)"

finish
