// SPDX-License-Identifier: MIT
// The scheduler runs write encoders under listMutex, and they take imageMutex to update the
// image; host threads meanwhile read and write the image. With the one lock order (lists,
// then image) nothing deadlocks, and a reader never sees half of an update.

#include <atomic>
#include <thread>

#include "core/scoped_lock.h"
#include "driver_fixture.h"
#include "image/register_access.h"
#include "lists/request_queue.h"
#include "protocol/delimited_write_encoder.h"
#include "protocol/length_prefixed_encoder.h"

namespace {
constexpr int kElements = 50;

// kElements long-word values, all equal to `value`, in the host's write form.
QByteArray sameValues(std::int32_t value)
{
    QByteArray data;
    for (int i = 0; i < kElements; ++i)
        data.append(reinterpret_cast<const char *>(&value), 4);
    return data;
}
} // namespace

using LockOrderTest = DriverObjectTest;

TEST_F(LockOrderTest, EncodersAndHostImageCallsRunTogether)
{
    settings.setRegisterMode = 2;
    std::atomic<bool> done{false};
    std::atomic<int> tornReads{0};

    std::thread exchange([&] {
        for (std::int32_t round = 1; round <= 2000; ++round) {
            VarInfo var = sampleVar(6, 0, 2 * kElements);
            var.data = sameValues(round);
            ScopedLock lists(driver->listMutex);
            if (round % 2 == 0)
                EncodeDelimitedWrite(*driver, var);
            else
                EncodeLengthPrefixedWrite(*driver, var);
            clearQueue(driver->requestQueue);
        }
        done = true;
    });
    std::thread host([&] {
        const QString address = QStringLiteral("0");
        const QString name = QStringLiteral("host");
        const QByteArray one = sameValues(-1).left(4);
        while (!done) {
            QByteArray values;
            readRegisters(*driver, 6, address, values, kElements);
            for (int i = 4; i < values.size(); i += 4) {
                if (values.mid(i, 4) != values.left(4))
                    ++tornReads;
            }
            // A host write takes listMutex and imageMutex one after the other.
            writeRegisters(*driver, {name, 6, address, 0, one, 2, 0, 0});
        }
    });
    exchange.join();
    host.join();
    EXPECT_EQ(tornReads, 0);
}
