# SPDX-License-Identifier: MIT
# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) once every component is staged, before the packages
# are made: puts into each package the two files Debian asks of it in
# /usr/share/doc/PACKAGE/: copyright, which holds the licence, and changelog.gz, an entry for
# this version. A plain `cmake --install` has the licence as share/doc/jetter/LICENSE instead.
# The entry's date is SOURCE_DATE_EPOCH when it is set (scripts/package sets the last
# commit's), so the packages of both architectures carry the same files.
file(READ ${CPACK_JETTER_LICENSE} licence)
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
find_program(gzip NAMES gzip REQUIRED)
foreach(component ${CPACK_COMPONENTS_ALL})
    string(TOUPPER ${component} upper)
    set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
    set(doc ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package})
    file(WRITE ${doc}/copyright
         "${package} ${CPACK_PACKAGE_VERSION}, part of jetter, by ${CPACK_PACKAGE_VENDOR}.\n"
         "License: MIT\n\n${licence}")
    file(WRITE ${doc}/changelog
         "jetter (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
         "  * jetter ${CPACK_PACKAGE_VERSION}.\n\n"
         " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n")
    execute_process(COMMAND ${gzip} -9 --no-name --force ${doc}/changelog
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
