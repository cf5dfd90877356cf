// SPDX-License-Identifier: MIT
// The list exports as a host sees them: the sizes they return, the preparation of the
// caller's once-read record, the settings they read and the pointers they refuse.

#include <gtest/gtest.h>

#include <vector>

#include "loaded_driver.h"

namespace {
// Fills a list to `size` entries with records that match nothing else.
void fill(decltype(&AddListWriteVar) add, int size)
{
    for (int i = 0; i < size; ++i) {
        VarInfo var = sampleVar(6, i);
        var.hostId = i;
        add(&var, 0);
    }
}
} // namespace

TEST_F(DriverTest, ReadAndWriteListsWorkBeforeAnySettings)
{
    VarInfo var = sampleVar(3, -5);
    EXPECT_EQ(driver.AddListReadVar(&var), 1) << "negative address accepted";
    EXPECT_EQ(driver.AddListReadVar(&var), 2) << "exact duplicate accepted";
    EXPECT_EQ(driver.AddListWriteVar(&var, 0), 1);
    EXPECT_EQ(driver.AddListWriteVar(&var, 0), 2) << "a write like the head is queued behind it";
    EXPECT_EQ(driver.AddListWriteVar(&var, 0), 2) << "merged into the waiting write";
    EXPECT_EQ(driver.AddListWriteVar(&var, 1), 3) << "mode 1 always appends";
}

TEST_F(DriverTest, WriteListStopsGrowingAtTheLimitExceptInModeOne)
{
    fill(driver.AddListWriteVar, 1024);
    VarInfo fresh = sampleVar(6, 4000);
    EXPECT_EQ(driver.AddListWriteVar(&fresh, 0), 1024);
    VarInfo waiting = sampleVar(6, 17);
    EXPECT_EQ(driver.AddListWriteVar(&waiting, 0), 1024);
    EXPECT_EQ(driver.AddListWriteVar(&fresh, 1), 1025);
    EXPECT_EQ(driver.AddListWriteVar(&fresh, 0), 1025);
}

TEST_F(DriverTest, OnceReadListStopsGrowingAtTheLimitExceptInModeOne)
{
    useSettings();
    fill(driver.AddListOnceReadVar, 1024);
    VarInfo fresh = sampleVar(6, 4000);
    EXPECT_EQ(driver.AddListOnceReadVar(&fresh, 0), 1024);
    EXPECT_EQ(driver.AddListOnceReadVar(&fresh, 1), 1025);
}

TEST_F(DriverTest, OnceReadRefusesANegativeAddressOrTextThatIsNoNumberAndTouchesNothing)
{
    useSettings();
    for (const char *address : kRefusedAddressTexts) {
        for (std::int32_t mode : {0, 2}) {
            VarInfo var = sampleVar(3, 10);
            var.addressText = QString::fromLatin1(address);
            const VarInfo before = var;
            EXPECT_EQ(driver.AddListOnceReadVar(&var, mode), 0) << '"' << address << '"';
            expectSameVar(var, before);
        }
    }
    VarInfo other = sampleVar(3, 11);
    EXPECT_EQ(driver.AddListOnceReadVar(&other, 0), 1) << "the list stayed empty";
}

TEST_F(DriverTest, OnceReadPreparesTheCallersRecord)
{
    settings.info.defaultStation = 21;
    useSettings();

    VarInfo var = sampleVar(3, 10);
    var.addressText = QStringLiteral("+7");
    VarInfo expected = var;
    expected.address = 7; // converted from the text, whatever the record's address said
    expected.station = 21;
    expected.param1 = 0;
    expected.param2 = 0;
    EXPECT_EQ(driver.AddListOnceReadVar(&var, 0), 1);
    expectSameVar(var, expected);

    settings.info.perVariableStation = 1;
    var = sampleVar(3, 10);
    var.addressText = QStringLiteral(" 250 ");
    expected = var;
    expected.address = 250; // station stays the record's own
    expected.param1 = 0;
    expected.param2 = 0;
    EXPECT_EQ(driver.AddListOnceReadVar(&var, 2), 2);
    expectSameVar(var, expected);
}

TEST_F(DriverTest, OnceReadModeOneTakesTheRecordAsItIs)
{
    VarInfo var = sampleVar(3, 10);
    var.addressText = QStringLiteral("-1");
    const VarInfo before = var;
    EXPECT_EQ(driver.AddListOnceReadVar(&var, 1), 1) << "no settings needed, no address check";
    EXPECT_EQ(driver.AddListOnceReadVar(&var, 1), 2) << "no duplicate test";
    expectSameVar(var, before);
}

TEST_F(DriverTest, OnceReadAddsNoDuplicateOfAWaitingRead)
{
    useSettings();
    VarInfo first = sampleVar(3, 10);
    VarInfo second = first;
    second.hostSubId = first.hostSubId + 1;
    VarInfo third = first;
    third.name = QStringLiteral("another name");
    third.data = QByteArray("\x09", 1);
    EXPECT_EQ(driver.AddListOnceReadVar(&first, 0), 1);
    EXPECT_EQ(driver.AddListOnceReadVar(&second, 0), 2);
    EXPECT_EQ(driver.AddListOnceReadVar(&third, 0), 2) << "only name and data differ";
}

TEST_F(DriverTest, RebuildKeepsTagsWithAnAddressOfZeroOrMoreAndResetsTheCycle)
{
    useSettings();
    settings.info.cycleDone = 1;
    TagRecord tags[] = {hostTag(6, "10", 1), hostTag(6, "-3", 1), hostTag(3, "20", 4)};
    TagList list;
    list << &tags[0] << nullptr << &tags[1] << &tags[2];
    std::vector<TagRecord> refused;
    for (const char *address : kRefusedAddressTexts)
        refused.push_back(hostTag(6, address, 1));
    for (TagRecord &tag : refused)
        list << &tag;
    EXPECT_EQ(driver.ReCreatReadVarList(&list), 2) << "only 10 and 20 are addresses";
    EXPECT_EQ(settings.info.cycleDone, 0);

    VarInfo var = sampleVar(3, 1);
    EXPECT_EQ(driver.AddListReadVar(&var), 3) << "the rebuilt list holds the two tags";
    EXPECT_EQ(list.size(), 4 + static_cast<int>(refused.size()))
        << "the host's list is not changed";
}

TEST_F(DriverTest, RebuildWithNoTagsEmptiesTheListAndKeepsTheCycle)
{
    useSettings();
    VarInfo var = sampleVar(3, 1);
    driver.AddListReadVar(&var);
    driver.AddListReadVar(&var);
    settings.info.cycleDone = 1;
    TagList empty;
    EXPECT_EQ(driver.ReCreatReadVarList(&empty), 0);
    EXPECT_EQ(settings.info.cycleDone, 1);
    EXPECT_EQ(driver.AddListReadVar(&var), 1);

    TagRecord refused = hostTag(6, "-1", 1);
    TagList onlyRefused;
    onlyRefused << &refused;
    EXPECT_EQ(driver.ReCreatReadVarList(&onlyRefused), 0);
    EXPECT_EQ(driver.AddListReadVar(&var), 1);
}

// Null pointers and calls before SetComInfo change nothing and give the neutral result.
TEST_F(DriverTest, RefusedCallsChangeNothing)
{
    VarInfo var = sampleVar(3, 10);
    const VarInfo before = var;
    TagRecord one = hostTag(6, "10", 1);
    TagList tags;
    tags << &one;

    EXPECT_EQ(driver.AddListOnceReadVar(&var, 0), 0) << "no settings yet";
    expectSameVar(var, before);
    driver.AddListReadVar(&var);
    EXPECT_EQ(driver.ReCreatReadVarList(&tags), 0) << "no settings yet";
    EXPECT_EQ(driver.AddListReadVar(&var), 2) << "the cyclic list was kept";

    useSettings();
    EXPECT_EQ(driver.AddListReadVar(nullptr), 2);
    EXPECT_EQ(driver.AddListWriteVar(nullptr, 0), 0);
    EXPECT_EQ(driver.AddListWriteVar(nullptr, 1), 0);
    EXPECT_EQ(driver.AddListOnceReadVar(nullptr, 0), 0);
    EXPECT_EQ(driver.AddListOnceReadVar(nullptr, 1), 0);
    EXPECT_EQ(driver.ReCreatReadVarList(nullptr), 0);
    EXPECT_EQ(driver.AddListReadVar(&var), 3) << "the cyclic list was kept";
    EXPECT_EQ(driver.AddListWriteVar(&var, 0), 1);
    EXPECT_EQ(driver.AddListOnceReadVar(&var, 0), 1);
}
