// SPDX-License-Identifier: MIT
// The cyclic read list rebuilt from the host's tags.

#include "driver_fixture.h"
#include "lists/list_operations.h"

TEST_F(DriverObjectTest, RebuildMakesOneEntryPerAcceptedTagInTheHostsOrder)
{
    settings.defaultStation = 21;
    settings.perVariableStation = 1; // the rebuild uses defaultStation all the same
    settings.framing = 1;
    settings.checkCode = 55;
    driver->cycleCount = 9;
    settings.cycleDone = 1;
    addReadVar(*driver, sampleVar(3, 1));

    TagRecord tags[] = {hostTag(6, "10", 1, "speed"), hostTag(2, "-3", 8, "refused"),
                        hostTag(200, " 20", 4, "type byte above 127")};
    TagList list;
    list << &tags[0] << &tags[1] << &tags[2] << &tags[0];
    ASSERT_EQ(rebuildReadList(*driver, list), 3);

    VarInfo expected;
    expected.hostSubId = -1;
    expected.framing = 1;
    expected.checkCode = 55;
    expected.station = 21;
    const struct {
        std::int32_t dataType, address, count;
        const char *addressText, *name;
    } entries[] = {{6, 10, 1, "10", "speed"},
                   {200, 20, 4, " 20", "type byte above 127"},
                   {6, 10, 1, "10", "speed"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        expected.dataType = entries[i].dataType;
        expected.address = entries[i].address;
        expected.count = entries[i].count;
        expected.addressText = QString::fromLatin1(entries[i].addressText);
        expected.name = QString::fromLatin1(entries[i].name);
        expectSameVar(*driver->readVarList.at(i), expected);
    }
    EXPECT_EQ(driver->cycleCount, 0);
    EXPECT_EQ(settings.cycleDone, 0);
}

TEST_F(DriverObjectTest, RebuildWithAnEmptyTagListKeepsTheCycleCount)
{
    addReadVar(*driver, sampleVar(3, 1));
    driver->cycleCount = 2;
    settings.cycleDone = 1;
    EXPECT_EQ(rebuildReadList(*driver, TagList()), 0);
    EXPECT_TRUE(driver->readVarList.isEmpty());
    EXPECT_EQ(driver->cycleCount, 2);
    EXPECT_EQ(settings.cycleDone, 1);
}
