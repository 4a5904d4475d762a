# The compiler's warnings for the project's own targets only: GoogleTest,
# built from source for Windows, keeps its own. Applied once every target
# exists, so a new target cannot be left out.

set(PICTOCLIP_WARNINGS -Wall -Wextra)
if(PICTOCLIP_WERROR)
    list(APPEND PICTOCLIP_WARNINGS -Werror)
    # GCC 12 warns, wrongly, about overlapping copies inside libstdc++'s string
    # appends when optimising; the warning is kept, not made an error.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        list(APPEND PICTOCLIP_WARNINGS -Wno-error=restrict)
    endif()
endif()

# Gives every compiled target defined in `directory`, and in its
# subdirectories inside the project's source tree, the warnings above.
function(pictoclip_warn_own_targets directory)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_compile_options(${target} PRIVATE ${PICTOCLIP_WARNINGS})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdirectory}" NORMALIZE inside)
        if(inside)
            pictoclip_warn_own_targets("${subdirectory}")
        endif()
    endforeach()
endfunction()
