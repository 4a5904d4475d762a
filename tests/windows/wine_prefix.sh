# Sourced by the tests that run Windows programs under wine, with WINEPREFIX
# set to a prefix of their own.

# Debian 13's wine aborts whenever TMPDIR is set.
unset TMPDIR

# The folder of a build's prefixes for the wine that runs them: the same build
# is tested under more than one wine, and a prefix is its wine's own.
wine_prefixes() {  # wine_prefixes BUILD_DIR
    echo "$1/wine/$(wine --version 2>/dev/null | cut -d' ' -f1)"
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
    # The set-up's own processes and their server go first: a program started
    # while they end got no window.
    wineserver --wait
}

# Installs the fonts the tiles meet there: wine's own Wingdings, Webdings and
# Symbol, which have only a few of their glyphs, and Symbola, which draws what
# they lack.
install_wine_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/{wingding,webdings,symbol}.ttf \
        /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf "$fonts/" ||
        { echo "cannot install the fonts the tiles are tested with"; exit 1; }
}
