# SPDX-License-Identifier: MIT
# The project's own code compiles without a single warning; JETTER_WERROR makes one fail
# the build.
function(jetter_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference
        $<$<BOOL:${JETTER_WERROR}>:-Werror>)
endfunction()
