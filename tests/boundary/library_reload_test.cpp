// SPDX-License-Identifier: MIT
// A host may load and unload the driver many times in one process. Every load starts from a
// fresh driver object, and unloading releases whatever the lists, the queue and a frame in
// flight still held: the sanitizer build's leak check and the Valgrind run of this test
// report any byte left behind.

#include <dlfcn.h>

#include "common/reply_generator.h"
#include "loaded_driver.h"

namespace {
constexpr int kLoads = 5;

bool stillLoaded()
{
    void *handle = dlopen(JETTER_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

// Polls two tags, writes and reads once, then leaves a write, a once-read and a frame in
// flight behind for the unload to release.
void useAndLeaveWorkBehind(LoadedDriver &driver, ComInfo &settings, int load)
{
    settings.framing = load % 2;
    driver.SetComInfo(&settings);
    ASSERT_EQ(driver.ComCommunication(), nullptr) << "load " << load << " is not fresh";

    TagRecord first = hostTag(6, "100", 1, "speed");
    TagRecord second = hostTag(3, "200", 4, "levels");
    TagList tags;
    tags.append(&first);
    tags.append(&second);
    ASSERT_EQ(driver.ReCreatReadVarList(&tags), 2);
    VarInfo write = sampleVar(6, 300);
    VarInfo once = sampleVar(7, 400);
    ASSERT_EQ(driver.AddListWriteVar(&write, 0), 1);
    ASSERT_EQ(driver.AddListOnceReadVar(&once, 0), 1);

    for (int exchange = 0; exchange < 12; ++exchange) {
        RequestFrame *request = driver.ComCommunication();
        ASSERT_NE(request, nullptr);
        const QByteArray reply = replyTo(*request, [](std::int32_t address) { return address; });
        driver.DataCom(reply, reply.size());
    }

    QByteArray value;
    EXPECT_EQ(driver.GetRegisterData(QString(), 6, QStringLiteral("100"), 0, value, 1), 1);
    const std::int32_t expected = 100;
    EXPECT_EQ(value, QByteArray(reinterpret_cast<const char *>(&expected), 4));

    write.address = 301;
    once.address = 401;
    ASSERT_EQ(driver.AddListWriteVar(&write, 0), 1);
    ASSERT_EQ(driver.AddListOnceReadVar(&once, 0), 1);
    ASSERT_NE(driver.ComCommunication(), nullptr);
}
} // namespace

TEST(LibraryReload, EveryLoadStartsFreshAndUnloadingLeavesNothingLoaded)
{
    ASSERT_FALSE(stillLoaded());
    for (int load = 0; load < kLoads; ++load) {
        {
            ComInfo settings{};
            LoadedDriver driver;
            ASSERT_TRUE(driver.loaded());
            useAndLeaveWorkBehind(driver, settings, load);
        }
        EXPECT_FALSE(stillLoaded()) << "dlclose left the library mapped after load " << load;
    }
}
