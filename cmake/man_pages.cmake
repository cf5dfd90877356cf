# SPDX-License-Identifier: MIT
# Manual pages made from a program's --help and --version, when help2man is there:
# build/<tree>/man/PROGRAM.1, and PROGRAM.1.gz to install.

find_program(JETTER_HELP2MAN NAMES help2man)
if(JETTER_HELP2MAN)
    find_program(JETTER_GZIP NAMES gzip REQUIRED)
endif()
set(JETTER_MAN_DIR ${CMAKE_BINARY_DIR}/man)

# jetter_man_page(PROGRAM TARGET NAME): the page of PROGRAM, made from the program TARGET
# builds, with NAME as its one-line description; the page's path is left in
# jetter_man_page_file. Call it only when JETTER_HELP2MAN is set.
function(jetter_man_page program target name)
    set(page ${JETTER_MAN_DIR}/${program}.1)
    add_custom_command(OUTPUT ${page} ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${JETTER_MAN_DIR}
        COMMAND ${JETTER_HELP2MAN} --no-info "--name=${name}" --output=${page}
                $<TARGET_FILE:${target}>
        COMMAND ${JETTER_GZIP} -9 --no-name --keep --force ${page}
        DEPENDS ${target}
        COMMENT "Manual page ${program}.1"
        VERBATIM)
    set(jetter_man_page_file ${page} PARENT_SCOPE)
endfunction()
