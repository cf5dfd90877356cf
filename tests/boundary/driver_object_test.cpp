// SPDX-License-Identifier: MIT
// The exported constructor builds a driver object in memory the host laid out itself.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "jetter/jetter_object.h"
#include "loaded_driver.h"

namespace {
typedef void (*Constructor)(Jetter *);

// Where a host finds the members, in bytes from the start of the object.
struct HostLayout {
    std::size_t size, resultVar, kindInFlight, lastFailed, bitImage, wordImage;
};
#if defined(__i386__)
constexpr HostLayout hostLayout = {127616, 36, 96, 112, 113, 7616};
#else
constexpr HostLayout hostLayout = {127664, 72, 144, 160, 161, 7664};
#endif

std::int32_t intAt(const unsigned char *object, std::size_t offset)
{
    std::int32_t value;
    std::memcpy(&value, object + offset, sizeof value);
    return value;
}

bool allBytesZero(const void *data, std::size_t size)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}
} // namespace

class ExportedConstructor : public DriverTest,
                            public ::testing::WithParamInterface<const char *> {};

TEST_P(ExportedConstructor, SetsTheInitialValuesOverAnyPreviousContents)
{
    auto constructor = reinterpret_cast<Constructor>(driver.symbol(GetParam()));
    ASSERT_NE(constructor, nullptr);

    // Memory full of garbage, as a host's own allocation may be.
    ASSERT_EQ(sizeof(Jetter), hostLayout.size);
    std::unique_ptr<unsigned char[]> memory(new unsigned char[hostLayout.size]);
    unsigned char *bytes = memory.get();
    std::memset(bytes, 0xA5, hostLayout.size);
    Jetter *object = reinterpret_cast<Jetter *>(bytes);
    constructor(object);

    // The members the host reads by offset.
    EXPECT_EQ(intAt(bytes, hostLayout.kindInFlight), 100);
    EXPECT_EQ(bytes[hostLayout.lastFailed], 0);
    EXPECT_TRUE(allBytesZero(bytes + hostLayout.bitImage, 3 * 2500));
    EXPECT_TRUE(allBytesZero(bytes + hostLayout.wordImage, 6 * 5000 * 4));
    EXPECT_EQ(intAt(bytes, hostLayout.resultVar + offsetof(VarInfo, spare)), 0);

    // And every member by name.

    EXPECT_EQ(object->comInfo.load(), nullptr);
    EXPECT_TRUE(object->readVarList.isEmpty());
    EXPECT_TRUE(object->writeVarList.isEmpty());
    EXPECT_TRUE(object->onceReadVarList.isEmpty());
    EXPECT_TRUE(object->requestQueue.isEmpty());
    EXPECT_EQ(object->callback.load(), nullptr);
    EXPECT_EQ(object->callbackContext.load(), 0);
    EXPECT_TRUE(object->listMutex.tryLock());
    object->listMutex.unlock();
    EXPECT_TRUE(object->imageMutex.tryLock());
    object->imageMutex.unlock();
    expectSameVar(object->resultVar, VarInfo());
    EXPECT_EQ(object->kindInFlight, 100);
    EXPECT_EQ(object->writeStreak, 0);
    EXPECT_EQ(object->onceReadStreak, 0);
    EXPECT_EQ(object->cycleCount, 0);
    EXPECT_FALSE(object->lastFailed.load());
    EXPECT_TRUE(allBytesZero(object->bitImage, sizeof object->bitImage));
    EXPECT_TRUE(allBytesZero(object->wordImage, sizeof object->wordImage));
    // Nothing the object holds owns memory yet; the host's buffer is simply released.
}

INSTANTIATE_TEST_SUITE_P(CompleteAndBaseObject, ExportedConstructor,
                         ::testing::Values("_ZN6JetterC1Ev", "_ZN6JetterC2Ev"));
