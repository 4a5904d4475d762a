# What PictoClip.exe loads besides the system's own DLLs, installed beside it,
# each file with the notices of what it is made from (LICENSES/, listed per
# file in README.txt). No deployment tool comes with the host's Qt, so the
# list is kept here; the package test runs the unzipped folder alone to keep
# it true, and the licence test checks that every DLL in it has its notices.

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

# DESTINATION/PATH as install() wants it, without "." in it.
function(pictoclip_folder out destination path)
    cmake_path(APPEND destination "${path}" OUTPUT_VARIABLE folder)
    cmake_path(NORMAL_PATH folder)
    string(REGEX REPLACE "(.)/$" "\\1" folder "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# Installs the notice SOURCE as LICENSES/NAME, once however many files name it.
function(pictoclip_install_notice source name destination)
    get_property(installed GLOBAL PROPERTY PICTOCLIP_NOTICES)
    if(NOT name IN_LIST installed)
        if(NOT EXISTS "${source}")
            message(FATAL_ERROR "notice ${source} not found")
        endif()
        get_filename_component(folder "${name}" DIRECTORY)
        get_filename_component(file "${name}" NAME)
        pictoclip_folder(folder "${destination}" "LICENSES/${folder}")
        install(FILES "${source}" DESTINATION "${folder}" RENAME "${file}")
        set_property(GLOBAL APPEND PROPERTY PICTOCLIP_NOTICES "${name}")
    endif()
endfunction()

# Records FILE (its place in the folder) with its NOTICES (names in LICENSES/)
# for README.txt.
function(pictoclip_list_notices file)
    set(entry "${file}\n")
    foreach(notice IN LISTS ARGN)
        string(APPEND entry "    LICENSES/${notice}\n")
    endforeach()
    set_property(GLOBAL APPEND_STRING PROPERTY PICTOCLIP_NOTICE_TABLE "${entry}")
endfunction()

# The Debian copyright file of the package that installed FILE: the notice of
# what the compiler brings, as Debian ships it. Sets OUT to its name in LICENSES/.
function(pictoclip_debian_copyright file destination out)
    execute_process(COMMAND dpkg-query -S "${file}" OUTPUT_VARIABLE owner RESULT_VARIABLE failed
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
        message(FATAL_ERROR "no Debian package holds ${file}")
    endif()
    string(REGEX REPLACE "[:,].*" "" package "${owner}")
    # Some packages' documentation is a link to another's.
    file(REAL_PATH "/usr/share/doc/${package}" doc)
    get_filename_component(name "${doc}" NAME)
    pictoclip_install_notice("${doc}/copyright" "${name}/copyright" "${destination}")
    set(${out} "${name}/copyright" PARENT_SCOPE)
endfunction()

# A Qt DLL or plugin into the folder's SUBFOLDER, with Qt's licence (the LGPL
# 3, which adds to the GPL 3), Debian's copyright file of the source, and the
# notices that scripts/qt-windows-sdk.sh gathered for it.
function(pictoclip_install_qt target destination subfolder)
    set(licences "${PICTOCLIP_QT_SDK}/licences")
    foreach(property IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_NONE IMPORTED_LOCATION)
        get_target_property(location ${target} ${property})
        if(location)
            break()
        endif()
    endforeach()
    file(RELATIVE_PATH in_sdk "${PICTOCLIP_QT_SDK}" "${location}")
    string(REPLACE "." "[.]" pattern "${in_sdk}")
    file(STRINGS "${licences}/notices.txt" line REGEX "^${pattern}( |$)")
    if(NOT line)
        message(FATAL_ERROR "Qt's notices for ${in_sdk} were not gathered")
    endif()
    string(REPLACE " " ";" gathered "${line}")
    list(POP_FRONT gathered)
    set(notices)
    foreach(notice LICENSES/LGPL-3.0-only.txt LICENSES/GPL-3.0-only.txt debian/copyright ${gathered})
        pictoclip_install_notice("${licences}/qt/${notice}" "Qt/${notice}" "${destination}")
        list(APPEND notices "Qt/${notice}")
    endforeach()
    pictoclip_folder(folder "${destination}" "${subfolder}")
    install(FILES "${location}" DESTINATION "${folder}")
    get_filename_component(name "${location}" NAME)
    if(subfolder STREQUAL .)
        pictoclip_list_notices("${name}" ${notices})
    else()
        pictoclip_list_notices("${subfolder}/${name}" ${notices})
    endif()
endfunction()

function(pictoclip_install_windows_runtime destination)
    if(NOT EXISTS "${PICTOCLIP_QT_SDK}/licences/notices.txt")
        message(FATAL_ERROR "The Windows folder ships the licences that scripts/qt-windows-sdk.sh "
                            "gathers with its Qt (PICTOCLIP_QT_SDK)")
    endif()
    # The program: its own licence, and the start-up code and the parts of
    # GCC's runtime that the compiler links into every program.
    pictoclip_install_notice("${PROJECT_SOURCE_DIR}/LICENSE" PictoClip/LICENSE.txt "${destination}")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crt2.o
                    OUTPUT_VARIABLE crt OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
    cmake_path(NORMAL_PATH crt)
    pictoclip_debian_copyright("${crt}" "${destination}" crt_notice)
    pictoclip_debian_copyright("${libgcc}" "${destination}" gcc_notice)
    pictoclip_install_notice(/usr/share/common-licenses/GPL-3 common-licenses/GPL-3 "${destination}")
    pictoclip_list_notices(PictoClip${CMAKE_EXECUTABLE_SUFFIX} PictoClip/LICENSE.txt ${crt_notice}
                           ${gcc_notice} common-licenses/GPL-3)

    # GCC's runtime is under the GPL 3 with the GCC Runtime Library Exception
    # (in Debian's copyright file); winpthreads under its own licences.
    pictoclip_mingw_runtime_dlls(runtime)
    foreach(dll IN LISTS runtime)
        install(FILES "${dll}" DESTINATION "${destination}")
        pictoclip_debian_copyright("${dll}" "${destination}" notice)
        get_filename_component(name "${dll}" NAME)
        if(name MATCHES "winpthread")
            pictoclip_list_notices("${name}" ${notice})
        else()
            pictoclip_list_notices("${name}" ${notice} common-licenses/GPL-3)
        endif()
    endforeach()

    foreach(module Core Gui Widgets)
        pictoclip_install_qt(Qt6::${module} "${destination}" .)
    endforeach()
    pictoclip_install_qt(Qt6::QWindowsIntegrationPlugin "${destination}" platforms)
    # The style Qt picks on Windows when its plugin is there (the Vista and
    # the Windows 11 styles); without it the controls would be drawn in the
    # plain Windows 95 look.
    pictoclip_install_qt(Qt6::QModernWindowsStylePlugin "${destination}" styles)

    # Where the Qt source with Debian's patches comes from, that the DLLs may
    # be replaced, and each file's notices.
    file(STRINGS "${PICTOCLIP_QT_SDK}/licences/source.txt" source)
    string(REGEX REPLACE "^qt6-base " "" PICTOCLIP_QT_DEBIAN_VERSION "${source}")
    string(REPLACE "+" "%2B" PICTOCLIP_QT_DEBIAN_VERSION_URL "${PICTOCLIP_QT_DEBIAN_VERSION}")
    file(STRINGS "${PICTOCLIP_QT_SDK}/pictoclip-sdk.key" configure REGEX "^configure ")
    # The configure options, a few to a line.
    string(REGEX REPLACE "^configure " "" options "${configure}")
    string(REPLACE " " ";" options "${options}")
    set(PICTOCLIP_QT_CONFIGURE)
    set(line " ")
    foreach(option IN LISTS options)
        string(LENGTH "${line} ${option}" length)
        if(length GREATER 76)
            string(APPEND PICTOCLIP_QT_CONFIGURE "${line}\n")
            set(line " ")
        endif()
        string(APPEND line " ${option}")
    endforeach()
    string(APPEND PICTOCLIP_QT_CONFIGURE "${line}")
    # Where the program's own source is published: the maker's web address,
    # where the build names one.
    if(PICTOCLIP_MAKER_WEB)
        set(PICTOCLIP_SOURCE_PLACE "is published at ${PICTOCLIP_MAKER_WEB}")
    else()
        set(PICTOCLIP_SOURCE_PLACE "is the source tree of PictoClip ${PROJECT_VERSION}")
    endif()
    get_property(PICTOCLIP_NOTICE_TABLE GLOBAL PROPERTY PICTOCLIP_NOTICE_TABLE)
    # CRLF throughout, as Notepad expects: configure_file's NEWLINE_STYLE
    # leaves the line ends inside the values it puts in (the notice table)
    # as they are. Written only when it changes, so that a new configure
    # does not make it new.
    file(READ ${PROJECT_SOURCE_DIR}/cmake/windows_readme.txt.in readme)
    string(CONFIGURE "${readme}" readme @ONLY)
    string(REPLACE "\r\n" "\n" readme "${readme}")
    string(REPLACE "\n" "\r\n" readme "${readme}")
    set(old_readme)
    if(EXISTS ${PROJECT_BINARY_DIR}/README.txt)
        file(READ ${PROJECT_BINARY_DIR}/README.txt old_readme)
    endif()
    if(NOT old_readme STREQUAL readme)
        file(WRITE ${PROJECT_BINARY_DIR}/README.txt "${readme}")
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION "${destination}")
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
