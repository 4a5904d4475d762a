# Run by CPack once the folder to pack is installed: every file and folder
# takes the time that SOURCE_DATE_EPOCH names (scripts/windows.sh sets the
# commit's), so that one commit packs to one zip.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(
        COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -exec
                touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
        COMMAND_ERROR_IS_FATAL ANY)
endif()
