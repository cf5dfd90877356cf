# SPDX-License-Identifier: MIT
# Builds each folder of JETTER_LAYERS (lowest first) as an object library jetter_layer_NAME
# from JETTER_LAYER_SOURCES_NAME. A layer's include path is a view of its own folder, the
# folders below it and include/, so an include of a higher folder is not found. A quoted
# include finds its own file's folder first, where "../driver/x.h" would still reach up:
# cmake/check_layers.cmake rejects that, and every include out of order, before a layer
# compiles.
#
# jetter_objects carries every layer's objects and the internal include path: libjetter.so,
# the unit tests and the fuzzers link it.
#
# With GCC, libjetter.so is linked with link-time optimisation (JETTER_LTO), so that the steps
# of an exchange, spread over the layers' files, are inlined into one another. The objects
# stay fat (their plain code beside the optimiser's), so the unit tests link them as before.

option(JETTER_LTO "Link libjetter.so with link-time optimisation (GCC)" ON)
set(JETTER_LTO_ACTIVE OFF)
if(JETTER_LTO AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(JETTER_LTO_ACTIVE ON)
endif()

add_library(jetter_layer_settings INTERFACE)
target_include_directories(jetter_layer_settings INTERFACE ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(jetter_layer_settings INTERFACE JETTER_BUILDING QT_NO_CAST_FROM_ASCII)
target_link_libraries(jetter_layer_settings INTERFACE Qt5::Core)

set(checked_files)
foreach(layer ${JETTER_LAYERS})
    file(GLOB layer_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer}/*)
    list(APPEND checked_files ${layer_files})
endforeach()
file(GLOB public_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/jetter/*)
list(APPEND checked_files ${public_headers})
set(layer_check_stamp ${CMAKE_BINARY_DIR}/layer-check.stamp)
add_custom_command(OUTPUT ${layer_check_stamp}
    COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DLAYERS=${JETTER_LAYERS}"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${layer_check_stamp}
    DEPENDS ${checked_files} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking that the library's includes go down its layers"
    VERBATIM)
add_custom_target(jetter_layer_check DEPENDS ${layer_check_stamp})

set(JETTER_LAYER_TARGETS)
set(visible)
foreach(layer ${JETTER_LAYERS})
    list(APPEND visible ${layer})
    set(view ${CMAKE_BINARY_DIR}/layer-views/${layer})
    file(MAKE_DIRECTORY ${view})
    foreach(folder ${visible})
        if(NOT IS_SYMLINK ${view}/${folder})
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
        endif()
    endforeach()
    add_library(jetter_layer_${layer} OBJECT ${JETTER_LAYER_SOURCES_${layer}})
    target_include_directories(jetter_layer_${layer} PRIVATE ${view})
    target_link_libraries(jetter_layer_${layer} PRIVATE jetter_layer_settings)
    add_dependencies(jetter_layer_${layer} jetter_layer_check)
    jetter_warnings(jetter_layer_${layer})
    if(JETTER_LTO_ACTIVE)
        target_compile_options(jetter_layer_${layer} PRIVATE -flto=auto -ffat-lto-objects)
    endif()
    list(APPEND JETTER_LAYER_TARGETS jetter_layer_${layer})
endforeach()

add_library(jetter_objects INTERFACE)
target_include_directories(jetter_objects INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(jetter_objects INTERFACE jetter_layer_settings)
foreach(target ${JETTER_LAYER_TARGETS})
    target_sources(jetter_objects INTERFACE $<TARGET_OBJECTS:${target}>)
endforeach()
