// SPDX-License-Identifier: MIT
#include "loaded_driver.h"

#include <dlfcn.h>

LoadedDriver::LoadedDriver()
{
    handle_ = dlopen(JETTER_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        ADD_FAILURE() << "cannot load " << JETTER_LIBRARY_PATH << ": " << dlerror();
        return;
    }
#define JETTER_RESOLVE(name, result, parameters) resolve(name, #name);
    JETTER_EXPORTS(JETTER_RESOLVE)
#undef JETTER_RESOLVE
}

LoadedDriver::~LoadedDriver()
{
    if (handle_ != nullptr) {
        EXPECT_EQ(dlclose(handle_), 0) << dlerror();
    }
}

void *LoadedDriver::symbol(const char *name)
{
    void *address = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    if (address == nullptr)
        ADD_FAILURE() << "libjetter.so does not export " << name;
    return address;
}

template <typename Function> void LoadedDriver::resolve(Function &function, const char *name)
{
    function = reinterpret_cast<Function>(symbol(name));
}
