// The exported constructor builds a driver object in memory the host laid out itself.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "jetter/jetter_object.h"
#include "loaded_driver.h"

namespace {
typedef void (*Constructor)(Jetter *);

bool allBytesZero(const void *data, std::size_t size)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}
}

class ExportedConstructor : public DriverTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(ExportedConstructor, SetsTheInitialValuesOverAnyPreviousContents)
{
    auto constructor = reinterpret_cast<Constructor>(driver.symbol(GetParam()));
    ASSERT_NE(constructor, nullptr);

    // Memory full of garbage, as a host's own allocation may be.
    std::unique_ptr<unsigned char[]> memory(new unsigned char[sizeof(Jetter)]);
    std::memset(memory.get(), 0xA5, sizeof(Jetter));
    Jetter *object = reinterpret_cast<Jetter *>(memory.get());
    constructor(object);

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
