# SPDX-License-Identifier: MIT
# cmake -DSOURCE_DIR=... -P check_programs.cmake
# Fails when a program's file includes against the programs' direction (see
# program_views.cmake): each folder below may include only the folders listed for it, by a
# path from the repository's root; the library's public headers are jetter/. A path with
# ".." is refused everywhere. A quoted include without a folder is a file beside this one.
set(allowed_common common)
set(allowed_sim sim common jetter)
set(allowed_hostcore hostcore common jetter)
set(allowed_host host hostcore common jetter)
set(allowed_soak soak host/cli hostcore common jetter)
set(allowed_gateway gateway hostcore common jetter)
# The simulated controller is one link among the others; only that link sees it.
set(allowed_hostcore/links/simulated_link.cpp hostcore common jetter sim)
# The folders of this repository: an include that starts with one of them is the project's.
set(project_folders common sim hostcore host soak gateway driver protocol image lists core
    include tests bench fuzz examples)

set(faults)
foreach(owner common sim hostcore host soak gateway)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${owner}/*.h
         ${SOURCE_DIR}/${owner}/*.cpp)
    foreach(file ${files})
        if(DEFINED allowed_${file})
            set(allowed ${allowed_${file}})
        else()
            set(allowed ${allowed_${owner}})
        endif()
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line ${includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" path
                   "${line}")
            if(path MATCHES "(^|/)\\.\\.(/|$)")
                list(APPEND faults "${file}: #include \"${path}\" climbs out of its folder")
                continue()
            endif()
            if(NOT path MATCHES "/")
                continue()
            endif()
            string(REGEX MATCH "^[^/]+" top "${path}")
            list(FIND project_folders "${top}" known)
            if(known EQUAL -1 AND NOT top STREQUAL "jetter")
                continue() # a system or third-party header
            endif()
            set(ok FALSE)
            foreach(prefix ${allowed})
                string(LENGTH "${prefix}/" length)
                string(SUBSTRING "${path}" 0 ${length} start)
                if(start STREQUAL "${prefix}/")
                    set(ok TRUE)
                endif()
            endforeach()
            if(NOT ok)
                list(JOIN allowed ", " allowed_text)
                list(APPEND faults
                     "${file}: #include \"${path}\": ${owner} may include only ${allowed_text}")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "Includes against the programs' direction "
                        "(programs -> hostcore -> common, jetter):\n${text}")
endif()
