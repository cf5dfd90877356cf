// SPDX-License-Identifier: MIT
// What the once-read list keeps: the prepared record, and no second entry for a read
// that already waits.

#include <functional>

#include "driver_fixture.h"
#include "lists/list_operations.h"

TEST_F(DriverObjectTest, OnceReadStoresThePreparedRecord)
{
    settings.defaultStation = 21;
    VarInfo var = sampleVar(4, 0);
    var.addressText = QStringLiteral("77");
    ASSERT_EQ(addOnceReadVar(*driver, var, 0), 1);
    ASSERT_EQ(var.address, 77);
    expectSameVar(*driver->onceReadVarList.at(0), var);
}

TEST_F(DriverObjectTest, OnceReadModeOneStoresTheRecordUnprepared)
{
    driver->comInfo = nullptr;
    const VarInfo var = sampleVar(4, 12);
    VarInfo passed = var;
    ASSERT_EQ(addOnceReadVar(*driver, passed, 1), 1);
    expectSameVar(*driver->onceReadVarList.at(0), var);
}

namespace {
struct DuplicateCase {
    const char *name;
    std::function<void(VarInfo &)> change;
    bool isDuplicate;
};
} // namespace

class OnceReadDuplicate : public DriverObjectTest,
                          public ::testing::WithParamInterface<DuplicateCase> {};

// The duplicate test compares hostId, hostSubId, station, type, address and count.
TEST_P(OnceReadDuplicate, IsDecidedByTheSixIdentifyingFields)
{
    settings.perVariableStation = 1; // keep each record's station
    VarInfo first = sampleVar(6, 40);
    VarInfo waiting = sampleVar(6, 30);
    waiting.hostId = 1;
    addOnceReadVar(*driver, waiting, 0);
    addOnceReadVar(*driver, first, 0);

    VarInfo second = sampleVar(6, 40);
    GetParam().change(second);
    const std::int32_t expectedSize = GetParam().isDuplicate ? 2 : 3;
    EXPECT_EQ(addOnceReadVar(*driver, second, 0), expectedSize);
    ASSERT_EQ(driver->onceReadVarList.size(), expectedSize);
    expectSameVar(*driver->onceReadVarList.at(1), first); // a waiting read is not updated
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OnceReadDuplicate,
    ::testing::Values(
        DuplicateCase{"HostId", [](VarInfo &v) { v.hostId += 1; }, false},
        DuplicateCase{"HostSubId", [](VarInfo &v) { v.hostSubId += 1; }, false},
        DuplicateCase{"Station", [](VarInfo &v) { v.station += 1; }, false},
        DuplicateCase{"DataType", [](VarInfo &v) { v.dataType += 1; }, false},
        DuplicateCase{"Address", [](VarInfo &v) { v.addressText = QStringLiteral("41"); }, false},
        DuplicateCase{"Count", [](VarInfo &v) { v.count += 1; }, false},
        DuplicateCase{"NameDataAndCodes",
                      [](VarInfo &v) {
                          v.name = QStringLiteral("other");
                          v.data = QByteArray(2, 'x');
                          v.frameCode += 1;
                          v.checkCode += 1;
                          v.framing += 1;
                          v.spare += 1;
                      },
                      true},
        DuplicateCase{"ParametersAreClearedBeforeTheTest",
                      [](VarInfo &v) {
                          v.param1 = -1;
                          v.param2 = 5;
                      },
                      true}),
    CaseName());

TEST_F(DriverObjectTest, OnceReadDuplicateSearchIncludesTheHead)
{
    VarInfo var = sampleVar(6, 40);
    addOnceReadVar(*driver, var, 0);
    EXPECT_EQ(addOnceReadVar(*driver, var, 0), 1);
}
