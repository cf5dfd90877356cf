# SPDX-License-Identifier: MIT
# The programs' folders, each with the folders it may include, by paths from the repository's
# root ("hostcore/exchange/exchange_loop.h"):
#
#   host/, soak/, gateway/  ->  hostcore/  ->  common/, include/jetter/
#
# soak/ also takes jetter-host's command line (host/cli/), whose options it shares; sim/ sees
# itself and common/; within hostcore/ only links/simulated_link.cpp sees sim/, the one link
# that is the simulated controller. jetter_include_view makes an include folder that holds a
# link to each allowed folder and nothing else, so that an include against the rules is not
# found; cmake/check_programs.cmake names it before anything compiles.

# jetter_include_view(NAME FOLDER...): sets jetter_include_view_dir to a folder with a link to
# each FOLDER of the repository (host/cli links only that subfolder of host/).
function(jetter_include_view name)
    set(view ${CMAKE_BINARY_DIR}/include-views/${name})
    foreach(folder ${ARGN})
        get_filename_component(parent ${view}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        if(NOT IS_SYMLINK ${view}/${folder})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
        endif()
    endforeach()
    set(jetter_include_view_dir ${view} PARENT_SCOPE)
endfunction()

set(JETTER_PROGRAM_FOLDERS common sim hostcore host soak gateway)
set(checked_files)
foreach(folder ${JETTER_PROGRAM_FOLDERS})
    file(GLOB_RECURSE folder_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h
         ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND checked_files ${folder_files})
endforeach()
set(program_check_stamp ${CMAKE_BINARY_DIR}/program-check.stamp)
add_custom_command(OUTPUT ${program_check_stamp}
    COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_programs.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${program_check_stamp}
    DEPENDS ${checked_files} ${PROJECT_SOURCE_DIR}/cmake/check_programs.cmake
    COMMENT "Checking that the programs' includes go down to the program core"
    VERBATIM)
add_custom_target(jetter_program_check DEPENDS ${program_check_stamp})

# jetter_program_target(TARGET): the target's sources are checked before they compile.
function(jetter_program_target target)
    add_dependencies(${target} jetter_program_check)
endfunction()
