// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_ENCODER_FIXTURE_H
#define JETTER_TESTS_ENCODER_FIXTURE_H

// A driver object of the test's own for running encoders and looking at what they queued.
// Frames are compared as hex text ("DA 47 00 D1 F2 DB"), so a failure shows the bytes.

#include <string>
#include <vector>

#include "common/hex_bytes.h"
#include "driver_fixture.h"

class EncoderTest : public DriverObjectTest {
protected:
    // Every queued frame, head first.
    std::vector<std::string> queuedFrames() const
    {
        std::vector<std::string> frames;
        for (const RequestFrame *request : driver->requestQueue)
            frames.push_back(hexText(request->frame));
        return frames;
    }

    // The var address of every queued request, head first.
    std::vector<std::int32_t> queuedAddresses() const
    {
        std::vector<std::int32_t> addresses;
        for (const RequestFrame *request : driver->requestQueue)
            addresses.push_back(request->var.address);
        return addresses;
    }

    // Checks the reply fields of every queued request and that frameLength counts frame.
    void expectReplyShape(std::int32_t expectedReplyLength, std::int32_t valueOffset,
                          std::int32_t replyKind) const
    {
        for (const RequestFrame *request : driver->requestQueue) {
            EXPECT_EQ(request->frameLength, request->frame.size());
            EXPECT_EQ(request->expectedReplyLength, expectedReplyLength);
            EXPECT_EQ(request->valueOffset, valueOffset);
            EXPECT_EQ(request->replyKind, replyKind);
        }
    }

    // Counters an encoder must overwrite, or must leave alone.
    void leftoverCounters()
    {
        settings.expectedReplies = 77;
        settings.receivedReplies = 66;
    }
};

#endif
