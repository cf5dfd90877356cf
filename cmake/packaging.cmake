# SPDX-License-Identifier: MIT
# Debian packages with CPack, one a component of cmake/install.cmake, for the architecture of
# this build (scripts/package builds amd64 and i386):
#
#   libjetter      the library
#   libjetter-dev  the headers, jetter.pc, the CMake package and the documentation
#   jetter-tools   jetter-host and jetter-sim with their manual pages
#   jetter-gateway jetter-gateway, its systemd unit and an example configuration (in a build
#                  with JETTER_GATEWAY, amd64 only)
#
# The packages of the libraries' own users depend on the library package of the same version,
# and every package on the Debian packages its programs and libraries link (dpkg-shlibdeps):
# unqualified, so of the package's own architecture, Qt 5 Core among them. CPack cannot write
# the Multi-Arch field; scripts/package adds it to libjetter and libjetter-dev afterwards.
set(JETTER_PACKAGE_MAINTAINER "The jetter authors <jetter@example.org>"
    CACHE STRING "The Maintainer field of the Debian packages")

# The Debian architecture of the build's library folder, x86_64-linux-gnu or i386-linux-gnu.
if(CMAKE_LIBRARY_ARCHITECTURE STREQUAL "i386-linux-gnu")
    set(JETTER_DEBIAN_ARCH i386)
elseif(CMAKE_LIBRARY_ARCHITECTURE STREQUAL "x86_64-linux-gnu")
    set(JETTER_DEBIAN_ARCH amd64)
else()
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE JETTER_DEBIAN_ARCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jetter)
set(CPACK_PACKAGE_VENDOR "The jetter authors")
set(CPACK_PACKAGE_CONTACT ${JETTER_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development tools)
if(JETTER_GATEWAY)
    list(APPEND CPACK_COMPONENTS_ALL gateway)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${JETTER_DEBIAN_ARCH})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# Each package's /usr/share/doc/PACKAGE/copyright and changelog.gz.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_docs.cmake)
set(CPACK_JETTER_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libjetter)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "driver library for Jetter JC-3xx controllers
libjetter.so is a communication driver for Jetter JC-3xx programmable
controllers that a host application (an HMI or SCADA program) loads at run
time by its path. The host sends the request frames the driver builds over
its own link and hands the replies back; the driver checks them, keeps a
local register image and schedules cyclic reads, once-reads and writes with
retries.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libjetter-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libjetter (= ${PROJECT_VERSION}), qtbase5-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "driver library for Jetter JC-3xx controllers - development files
The public headers of libjetter.so with jetter/version.h, a pkg-config file
(jetter) and a CMake package (find_package(jetter): jetter::headers for
hosts that load the library by its path, jetter::jetter for hosts that link
it), an example host, and the documentation in /usr/share/doc/jetter: the
host author's guide and the manuals of jetter-host, jetter-sim and
jetter-gateway.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME jetter-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libjetter (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION "reference host and simulated controller for libjetter
jetter-host polls a Jetter JC-3xx controller through libjetter.so over TCP
(a serial-to-Ethernet gateway), a serial line or a built-in simulated
controller, and prints the values and a summary. jetter-sim serves a
simulated controller on loopback TCP or a pseudo-terminal, with faults
injected on request.")

set(CPACK_DEBIAN_GATEWAY_PACKAGE_NAME jetter-gateway)
set(CPACK_DEBIAN_GATEWAY_PACKAGE_SECTION net)
# The status page draws its trends with Debian's Chart.js, served from where it is installed.
set(CPACK_DEBIAN_GATEWAY_PACKAGE_DEPENDS "libjetter (= ${PROJECT_VERSION}), libjs-chart.js")
set(CPACK_COMPONENT_GATEWAY_DESCRIPTION "Jetter controller line served over Modbus TCP and MQTT
jetter-gateway polls one Jetter JC-3xx controller line through libjetter.so
and serves its tags to the rest of the plant: as a Modbus TCP server for
HMI and SCADA clients, and over MQTT (publish on change, write through a set
topic), and over HTTP: a status page with live values and trends, a JSON and
server-sent-events API and Prometheus metrics. One TOML file configures the
link, the tags and the protocols; a systemd unit (Type=notify) runs it as a
service.")

include(CPack)
