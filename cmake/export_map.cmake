# SPDX-License-Identifier: MIT
# jetter_export_map(OUTPUT): writes the linker version script of libjetter.so from
# include/jetter/exports.h: the functions its JETTER_EXPORTS list names and the
# constructor's JETTER_CONSTRUCTOR_SYMBOLS are global, every other symbol is local. The
# configuration runs again when the header changes; the script is rewritten only when its
# text changes.
function(jetter_export_map output)
    set(header ${PROJECT_SOURCE_DIR}/include/jetter/exports.h)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
    file(READ ${header} text)
    # The list itself, not the examples in the comments above it.
    string(FIND "${text}" "#define JETTER_EXPORTS(X)" start)
    string(SUBSTRING "${text}" ${start} -1 text)
    string(REGEX MATCHALL "X\\(([A-Za-z_][A-Za-z0-9_]*)," entries "${text}")
    string(REGEX MATCH "#define JETTER_CONSTRUCTOR_SYMBOLS ([^\n]*)" constructor "${text}")
    string(REGEX MATCHALL "\"[^\"]+\"" constructor_symbols "${CMAKE_MATCH_1}")
    if(NOT entries OR NOT constructor_symbols)
        message(FATAL_ERROR "${header}: no JETTER_EXPORTS entries or constructor symbols")
    endif()
    set(script "/* The dynamic symbol table of libjetter.so, made from jetter/exports.h. */\n")
    string(APPEND script "{\n  global:\n")
    foreach(entry ${entries})
        string(REGEX REPLACE "X\\(([A-Za-z0-9_]+)," "\\1" name "${entry}")
        string(APPEND script "    ${name};\n")
    endforeach()
    foreach(symbol ${constructor_symbols})
        string(REPLACE "\"" "" symbol "${symbol}")
        string(APPEND script "    ${symbol};\n")
    endforeach()
    string(APPEND script "  local:\n    *;\n};\n")
    file(WRITE ${output}.new "${script}")
    configure_file(${output}.new ${output} COPYONLY)
    file(REMOVE ${output}.new)
endfunction()
