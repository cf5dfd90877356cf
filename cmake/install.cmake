# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, in the folders of GNUInstallDirs: under /usr the
# library folder is lib/x86_64-linux-gnu or lib/i386-linux-gnu. Three components, one a
# Debian package (cmake/packaging.cmake):
#
#   library      libjetter.so, the file hosts load by its path
#   development  the public headers with jetter/version.h, jetter.pc for pkg-config, the
#                CMake package (find_package(jetter)), and the documentation: README.md,
#                LICENSE, docs/ and examples/
#   tools        jetter-host, which loads the installed library by default, and jetter-sim,
#                with their manual pages
#
# jetter-soak is left out: it is the fault soak's test oracle, whose runs scripts/soak and
# the tests make against the build, not a program for the library's users.
include(CMakePackageConfigHelpers)

set(JETTER_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/jetter)

install(TARGETS jetter EXPORT jetterTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library)
install(TARGETS jetter_headers EXPORT jetterTargets)
install(DIRECTORY include/jetter ${JETTER_GENERATED_INCLUDE}/jetter
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# The CMake package: jetter::headers and jetter::jetter, found from the package's folder, so
# the tree may be used where it lies (a DESTDIR, a moved prefix).
install(EXPORT jetterTargets NAMESPACE jetter:: DESTINATION ${JETTER_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(cmake/jetterConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/jetterConfig.cmake INSTALL_DESTINATION ${JETTER_CMAKE_DIR})
# 0.x: another minor version may change the interface. The package also refuses a build of
# the other ABI (a 64-bit package for a 32-bit host and the other way round).
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/jetterConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/jetterConfig.cmake
              ${CMAKE_BINARY_DIR}/package/jetterConfigVersion.cmake
        DESTINATION ${JETTER_CMAKE_DIR} COMPONENT development)

# The same package for the build tree, at its top, so that a host finds this build without
# installing it: cmake -Djetter_DIR=BUILD (or CMAKE_PREFIX_PATH=BUILD). Its targets name the
# sources' include folder and the library in BUILD/lib.
export(EXPORT jetterTargets NAMESPACE jetter:: FILE ${CMAKE_BINARY_DIR}/jetterTargets.cmake)
configure_package_config_file(cmake/jetterConfig.cmake.in ${CMAKE_BINARY_DIR}/jetterConfig.cmake
    INSTALL_DESTINATION ${CMAKE_BINARY_DIR} INSTALL_PREFIX ${CMAKE_BINARY_DIR})
configure_file(${CMAKE_BINARY_DIR}/package/jetterConfigVersion.cmake
               ${CMAKE_BINARY_DIR}/jetterConfigVersion.cmake COPYONLY)

# jetter.pc, whose paths are given from its own folder for the same reason.
set(JETTER_PC_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH JETTER_PC_PREFIX ${JETTER_PC_DIR} ${CMAKE_INSTALL_PREFIX})
file(RELATIVE_PATH JETTER_PC_INCLUDEDIR ${JETTER_PC_DIR} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
file(RELATIVE_PATH JETTER_PC_LIBDIR ${JETTER_PC_DIR} ${CMAKE_INSTALL_FULL_LIBDIR})
foreach(path JETTER_PC_PREFIX JETTER_PC_INCLUDEDIR JETTER_PC_LIBDIR)
    string(REGEX REPLACE "/$" "" ${path} "${${path}}")
endforeach()
configure_file(cmake/jetter.pc.in ${CMAKE_BINARY_DIR}/package/jetter.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/jetter.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development)
install(DIRECTORY docs examples DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development)

if(JETTER_TOOLS)
    install(TARGETS jetter-host-installed jetter-sim
            RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
    if(JETTER_HELP2MAN)
        install(FILES ${JETTER_MAN_DIR}/jetter-host.1.gz ${JETTER_MAN_DIR}/jetter-sim.1.gz
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
    endif()
endif()
