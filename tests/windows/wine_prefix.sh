# Sourced by the tests that run Windows programs under wine, with WINEPREFIX
# set to a prefix of their own.

# Debian 13's wine aborts whenever TMPDIR is set.
unset TMPDIR

# The prefix called NAME in FOLDER for the wine on the PATH: each wine keeps
# its own, since a prefix that one wine updated is not for another.
wine_prefix_path() {  # wine_prefix_path FOLDER NAME
    local version
    version=$(wine --version 2>/dev/null | tr -c 'A-Za-z0-9.\n' -)
    echo "$(cd "$1" && pwd)/wine/${version:-wine}/$2"
}

# Puts the folders of PICTOCLIP_WINE_PATH (Unix paths, ";" between) on
# wine's path.
export_wine_path() {
    local folder folders path=()
    IFS=';' read -ra folders <<<"${PICTOCLIP_WINE_PATH:-}"
    for folder in "${folders[@]}"; do
        path+=("$(wine winepath -w "$folder" 2>/dev/null | tr -d '\r')")
    done
    export WINEPATH=$(IFS=';'; echo "${path[*]}")
}

# Creates the prefix if it is new.
init_wine_prefix() {
    if [[ ! -d "$WINEPREFIX/drive_c" ]]; then
        mkdir -p "$WINEPREFIX"
        wineboot --init >/dev/null 2>&1 || true  # its 32-bit half fails without wine32
    fi
    # With a display, a crash opens wine's crash dialog, which waits for a
    # click until the test times out; without it the crash ends the process
    # and its backtrace lands in the test's output.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1 || echo "warning: wine's crash dialog stays on" >&2
    # The program is for Windows 10 and 11; a new prefix may pass for an
    # older Windows.
    set_wine_windows win10
    # The set-up's own processes and their server go first: a program started
    # while they end got no window.
    wineserver --wait
}

# Installs the fonts the tiles meet there, as Windows' own font installer
# does (the file in the Fonts folder, its name in the registry, where
# DirectWrite looks): wine's own Wingdings, Webdings and Symbol, which have
# only a few of their glyphs, and Symbola, which draws what they lack. A
# Windows machine has "Times New Roman"; the prefix maps it to its
# metric-compatible Liberation Serif, so that text laid out under wine takes
# the room it takes on Windows. ("MS Sans Serif" is wine's own bitmap font,
# as it is Windows'.)
install_wine_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/{wingding,webdings,symbol}.ttf \
        /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf "$fonts/" ||
        { echo "cannot install the fonts the tiles are tested with"; exit 1; }
    local reg="$WINEPREFIX/drive_c/pictoclip-fonts.reg"
    printf '%s\r\n' 'REGEDIT4' '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\Fonts]' \
        '"Wingdings (TrueType)"="wingding.ttf"' '"Webdings (TrueType)"="webdings.ttf"' \
        '"Symbol (TrueType)"="symbol.ttf"' '"Symbola (TrueType)"="Symbola_hint.ttf"' '' \
        '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]' \
        '"Times New Roman"="Liberation Serif"' >"$reg"
    wine reg import 'C:\pictoclip-fonts.reg' >/dev/null 2>&1 ||
        { echo "cannot register the fonts"; exit 1; }
    wineserver --wait
}

# Sets the screen's resolution (dots per inch; 96 is 100 %), as the display
# settings do. Wine reads it as its server starts: the running one ends
# first, with every program of the prefix, and the one that stores the
# setting ends after.
set_wine_resolution() {
    wineserver --kill 2>/dev/null
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
        { echo "cannot set the resolution"; exit 1; }
    wineserver --wait
}

# Makes the prefix pass for the Windows named as winecfg names it (win10,
# win11); its build number then reads as that Windows's.
set_wine_windows() {
    wine winecfg -v "$1" >/dev/null 2>&1
    wineserver --wait
}
wine_windows_build() {
    wine reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentBuild 2>/dev/null |
        tr -d '\r' | awk '/CurrentBuild/ { print $NF }'
}
