// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_LOADED_DRIVER_H
#define JETTER_TESTS_LOADED_DRIVER_H

// Loads libjetter.so by its file path and resolves each export by its exact name, the
// way a host does. The function types come from the public header, so a host written
// against it calls exactly what these tests call.

#include <gtest/gtest.h>

#include <string>

#include "common/test_records.h"
#include "jetter/exports.h"
#include "jetter/jetter.h"

class LoadedDriver {
public:
    LoadedDriver();
    ~LoadedDriver();
    LoadedDriver(const LoadedDriver &) = delete;
    LoadedDriver &operator=(const LoadedDriver &) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // The address of an exported symbol, or null (with a test failure naming it).
    void *symbol(const char *name);

    // Every export, by its exact name.
#define JETTER_FUNCTION_POINTER(name, result, parameters) decltype(&::name) name = nullptr;
    JETTER_EXPORTS(JETTER_FUNCTION_POINTER)
#undef JETTER_FUNCTION_POINTER

private:
    template <typename Function> void resolve(Function &function, const char *name);

    void *handle_ = nullptr;
};

// A freshly loaded library and a settings record of the host's own, longer than the 19
// fields the driver knows, as a host's may be.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(driver.loaded()); }

    // Hands `settings` to the driver.
    void useSettings() { driver.SetComInfo(&settings.info); }

    struct HostSettings {
        ComInfo info;
        std::int32_t hostTail[5];
    };

    LoadedDriver driver;
    HostSettings settings{};
};

#endif
