# Sourced by the tests of the Windows package.

# The zip to test: the one PICTOCLIP_PACKAGE_ZIP names (scripts/test.sh has
# each wine test the one zip it built), or else the build packed afresh into
# FOLDER.
package_zip() {  # package_zip BUILD_DIR FOLDER
    if [[ -n ${PICTOCLIP_PACKAGE_ZIP:-} ]]; then
        echo "$PICTOCLIP_PACKAGE_ZIP"
        return
    fi
    cpack --config "$1/CPackConfig.cmake" -G ZIP -B "$2" >"$2.log" 2>&1 || { cat "$2.log" >&2; return 1; }
    ls "$2"/PictoClip-*-win64.zip
}
