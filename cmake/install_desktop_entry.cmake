# Run by `cmake --install`: writes the desktop entry with the installed
# program's absolute path, which is only known once the prefix is.
# Expects PICTOCLIP_DESKTOP_TEMPLATE, PICTOCLIP_PROGRAM and
# PICTOCLIP_APPLICATIONS_DIR (both relative to the prefix). The entry is
# made in a private temporary folder and installed from there, so that the
# install's manifest lists it and an install by root leaves no file of
# root's in the build tree.
set(program "${CMAKE_INSTALL_PREFIX}/${PICTOCLIP_PROGRAM}")
# Quoted for the Exec key: \ " ` $ are escaped inside the quotes, then every
# backslash once more for the desktop file's own string escapes; % is doubled.
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(PICTOCLIP_DESKTOP_EXEC "\"${quoted}\"")
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE staging OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file("${PICTOCLIP_DESKTOP_TEMPLATE}" "${staging}/pictoclip.desktop" @ONLY)
file(INSTALL "${staging}/pictoclip.desktop"
     DESTINATION "${CMAKE_INSTALL_PREFIX}/${PICTOCLIP_APPLICATIONS_DIR}")
file(REMOVE_RECURSE "${staging}")
