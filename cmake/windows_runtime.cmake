# What PictoClip.exe loads besides the system's own DLLs, installed beside it.
# No deployment tool comes with the host's Qt, so the list is kept here; the
# package test runs the unzipped folder alone to keep it true.

# The mingw runtime DLLs, as the compiler finds them.
function(pictoclip_mingw_runtime_dlls out)
    set(dlls)
    foreach(name libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
            message(FATAL_ERROR "mingw runtime ${name} not found")
        endif()
        cmake_path(NORMAL_PATH path)
        list(APPEND dlls "${path}")
    endforeach()
    set(${out} "${dlls}" PARENT_SCOPE)
endfunction()

# The same DLLs copied into the build folder, which is where the tests under
# wine find them: the compiler's own folder may exist only in the Debian 13
# root the build ran in, and the build is tested under this machine's wine too.
function(pictoclip_mingw_runtime_folder out)
    pictoclip_mingw_runtime_dlls(runtime)
    set(folder ${PROJECT_BINARY_DIR}/mingw-runtime)
    file(COPY ${runtime} DESTINATION ${folder})
    set(${out} ${folder} PARENT_SCOPE)
endfunction()

function(pictoclip_install_windows_runtime destination)
    pictoclip_mingw_runtime_dlls(runtime)
    install(FILES ${runtime}
                  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
            DESTINATION ${destination})
    install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin>
            DESTINATION ${destination}/platforms)
    # The style Qt picks on Windows when its plugin is there (the Vista and
    # the Windows 11 styles); without it the controls would be drawn in the
    # plain Windows 95 look.
    install(FILES $<TARGET_FILE:Qt6::QModernWindowsStylePlugin> DESTINATION ${destination}/styles)
endfunction()

# The copies in the folder without their symbols: a third of the size.
function(pictoclip_strip_windows_folder destination)
    install(CODE "
        file(GLOB_RECURSE binaries
             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/*.dll\"
             \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/*.exe\")
        foreach(binary IN LISTS binaries)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all \"\${binary}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()")
endfunction()
