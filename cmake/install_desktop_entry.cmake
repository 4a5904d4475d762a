# Run by `cmake --install`: writes the desktop entry with the installed
# program's absolute path, which is only known once the prefix is.
# Expects PICTOCLIP_DESKTOP_TEMPLATE, PICTOCLIP_PROGRAM and
# PICTOCLIP_APPLICATIONS_DIR (both relative to the prefix).
set(program "${CMAKE_INSTALL_PREFIX}/${PICTOCLIP_PROGRAM}")
# Quoted for the Exec key: \ " ` $ are escaped inside the quotes, then every
# backslash once more for the desktop file's own string escapes; % is doubled.
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${program}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(PICTOCLIP_DESKTOP_EXEC "\"${quoted}\"")
set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PICTOCLIP_APPLICATIONS_DIR}/pictoclip.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${PICTOCLIP_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
