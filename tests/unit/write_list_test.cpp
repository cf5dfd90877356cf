// SPDX-License-Identifier: MIT
// Which waiting write a new write replaces, and where it goes otherwise.

#include "driver_fixture.h"
#include "lists/list_operations.h"

namespace {
// A write identified by its hostId; station, type, address and count are its target.
VarInfo write(std::int32_t hostId, std::int32_t address, std::int32_t station = 3,
              std::int32_t dataType = 6, std::int32_t count = 2)
{
    VarInfo var = sampleVar(dataType, address, count);
    var.hostId = hostId;
    var.station = station;
    // The cast keeps the low byte only, so hostIds 256 apart share their data; the tests therefore
    // tell writes apart by hostId.
    var.data = QByteArray(4, static_cast<char>(hostId));
    return var;
}

struct MergeCase {
    const char *name;
    std::vector<VarInfo> waiting; // the list before, head first
    VarInfo added;
    // 0 lets a waiting write with the same target be replaced, 1 appends regardless.
    std::int32_t mode;
    std::vector<std::int32_t> after; // hostIds after the add
};

std::vector<MergeCase> mergeCases()
{
    // A match needs station, type, address and count all equal, and the search starts behind the
    // head. With addresses 10, 20, 20 waiting, a write to 20 takes the second place and the third
    // stays.
    return {
        {"EmptyListAppends", {}, write(9, 10), 0, {9}},
        {"TheHeadAloneIsNeverMerged", {write(1, 10)}, write(9, 10), 0, {1, 9}},
        {"AMatchOfTheHeadOnlyAppends",
         {write(1, 10), write(2, 20), write(3, 30)},
         write(9, 10),
         0,
         {1, 2, 3, 9}},
        {"AMatchBehindTheHeadIsReplacedInPlace",
         {write(1, 10), write(2, 20), write(3, 30)},
         write(9, 30),
         0,
         {1, 2, 9}},
        {"OnlyTheFirstOfTwoMatchesIsReplaced",
         {write(1, 10), write(2, 20), write(3, 20)},
         write(9, 20),
         0,
         {1, 9, 3}},
        {"ModeOneAlwaysAppends",
         {write(1, 10), write(2, 20), write(3, 30)},
         write(9, 20),
         1,
         {1, 2, 3, 9}},
        {"AnotherStationIsAnotherTarget",
         {write(1, 10), write(2, 20)},
         write(9, 20, 4),
         0,
         {1, 2, 9}},
        {"AnotherTypeIsAnotherTarget",
         {write(1, 10), write(2, 20)},
         write(9, 20, 3, 7),
         0,
         {1, 2, 9}},
        {"AnotherCountIsAnotherTarget",
         {write(1, 10), write(2, 20)},
         write(9, 20, 3, 6, 4),
         0,
         {1, 2, 9}},
    };
}
} // namespace

class WriteListMerge : public DriverObjectTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(WriteListMerge, LeavesTheListAsExpected)
{
    const MergeCase &c = GetParam();
    // Mode 1 keeps the prepared list as written; in mode 0 the case with two writes to address 20
    // would already merge them here.
    for (const VarInfo &var : c.waiting)
        addWriteVar(*driver, var, 1);

    // The result is the list size after the call, so a replacement returns the same number as
    // before and an append one more.
    EXPECT_EQ(addWriteVar(*driver, c.added, c.mode), static_cast<std::int32_t>(c.after.size()));
    EXPECT_EQ(hostIds(driver->writeVarList), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteListMerge, ::testing::ValuesIn(mergeCases()), CaseName());

TEST_F(DriverObjectTest, AReplacedWriteTakesAllFifteenFieldsOfTheNewRecord)
{
    addWriteVar(*driver, write(1, 10), 0);
    addWriteVar(*driver, write(2, 20), 0);
    addWriteVar(*driver, write(3, 30), 0);
    // Its station comes from sampleVar and has to equal the 3 that write() uses by default;
    // otherwise the record would be appended and the size would be 4.
    VarInfo replacement = sampleVar(6, 30, 2);
    replacement.hostId = 99;
    replacement.name = QStringLiteral("new value");
    replacement.data = QByteArray("\x11\x22\x33\x44", 4);

    EXPECT_EQ(addWriteVar(*driver, replacement, 0), 3);
    expectSameVar(*driver->writeVarList.at(2), replacement);

    // Writing through data[0] detaches this QByteArray from any shared buffer, so the queued
    // record keeps 0x11.
    replacement.data[0] = 0x55;
    EXPECT_EQ(driver->writeVarList.at(2)->data.at(0), 0x11) << "the list keeps its own copy";
}

TEST_F(DriverObjectTest, AFullWriteListStillReplacesAWaitingWrite)
{
    for (int i = 0; i < 1024; ++i)
        addWriteVar(*driver, write(i, i), 0);
    // Address 4000 matches no entry, so the write would need a new place and is dropped, with 1024
    // still returned. The next one matches address 500 and needs no place, so it succeeds in the
    // full list.
    EXPECT_EQ(addWriteVar(*driver, write(5000, 4000), 0), 1024);
    EXPECT_EQ(addWriteVar(*driver, write(7000, 500), 0), 1024);
    EXPECT_EQ(driver->writeVarList.at(500)->hostId, 7000);
    EXPECT_EQ(driver->writeVarList.last()->hostId, 1023);
}
