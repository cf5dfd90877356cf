// SPDX-License-Identifier: MIT
#include "loaded_library.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {
// Opens the library on the first jetter() call, fills one shared table with its exports and
// returns that same table until unloadJetter() closes the library. A failed load, lookup or unload
// ends the program with status 2, so callers have no error to check.
void *handle = nullptr;
JetterExports exports;

[[noreturn]] void fail(const char *what, const char *detail)
{
    std::fprintf(stderr, "driver_bench: %s: %s\n", what, detail);
    std::exit(2);
}

template <typename Function> void resolve(Function &function, const char *name)
{
    void *address = dlsym(handle, name);
    if (address == nullptr)
        fail("missing export", name);
    function = reinterpret_cast<Function>(address);
}
} // namespace

const JetterExports &jetter()
{
    if (handle != nullptr)
        return exports;
    handle = dlopen(JETTER_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        fail("cannot load " JETTER_LIBRARY_PATH, dlerror());
#define JETTER_RESOLVE(name, result, parameters) resolve(exports.name, #name);
    JETTER_EXPORTS(JETTER_RESOLVE)
#undef JETTER_RESOLVE
    return exports;
}

void unloadJetter()
{
    if (handle != nullptr && dlclose(handle) != 0)
        fail("cannot unload the driver", dlerror());
    handle = nullptr;
    // References from earlier jetter() calls stay valid, but their pointers are null until the
    // next load.
    exports = JetterExports();
}
