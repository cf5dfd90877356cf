// SPDX-License-Identifier: MIT
// ComInfo framing picks the wire variant: non-zero length-prefixed, 0 delimited.

#include "encoder_fixture.h"
#include "protocol/wire_variant.h"

using WireVariantTest = EncoderTest;

TEST_F(WireVariantTest, FramingPicksTheEncoders)
{
    const VarInfo var = sampleVar(6, 5, 1);
    // Each framing queues a read and then a write, so requests 0 to 3 are length-prefixed and 4
    // and 5 delimited.
    for (const std::int32_t framing : {1, -1, 0}) {
        const WireVariant &variant = wireVariant(framing);
        variant.encodeRead(*driver, var);
        variant.encodeWrite(*driver, var);
    }
    ASSERT_EQ(driver->requestQueue.size(), 6);
    const int expectedFirstBytes[] = {0x16, 0x16 + 4, 0x16, 0x16 + 4, 0xDA, 0xDA};
    // The cast matters where char is signed: 0xDA would otherwise compare as -38.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<std::uint8_t>(driver->requestQueue.at(i)->frame.at(0)),
                  expectedFirstBytes[i])
            << "request " << i;
    // Both delimited requests start with 0xDA, so only their sizes tell read from write.
    EXPECT_EQ(driver->requestQueue.at(4)->frame.size(), 10);
    EXPECT_EQ(driver->requestQueue.at(5)->frame.size(), 15);
}
