# SPDX-License-Identifier: MIT
# The project's own code compiles without a single warning.
function(jetter_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference -Werror)
endfunction()
