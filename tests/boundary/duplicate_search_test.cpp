// SPDX-License-Identifier: MIT
// The duplicate checks of the write and once-read lists on long lists: a new write takes the
// place of the first waiting write of its target behind the head, which is never compared;
// a once-read like any entry, the head included, is not added. Entries of the same address
// that differ elsewhere stand in front of the match, in every place of a step of sixteen.

#include <ostream>
#include <vector>

#include "exchange_fixture.h"

namespace {
struct SearchCase {
    const char *name;
    List list;               // write or onceRead
    int size;                // entries before the add, hostIds 1, 2, ...
    std::vector<int> sameAt; // entries given the added variable's target
    std::vector<int> nearAt; // entries of its address that differ in one other field
    int expected;            // write: the index replaced, -1 appended; once-read: 1 a duplicate
};

void PrintTo(const SearchCase &c, std::ostream *out)
{
    *out << c.name;
}

constexpr std::int32_t kAddedHostId = 999;
constexpr std::int32_t kSearchedAddress = 500;

std::vector<SearchCase> searchCases()
{
    std::vector<int> allBehindTheHead;
    for (int i = 1; i < 40; ++i)
        allBehindTheHead.push_back(i);
    // The whole first step of sixteen and the start of the second.
    std::vector<int> nearFirst18;
    for (int i = 0; i < 18; ++i)
        nearFirst18.push_back(i);
    return {
        {"WriteLikeTheHeadOnlyIsAppended", List::write, 12, {0}, {}, -1},
        {"WriteTakesTheFirstMatchBehindTheHead", List::write, 12, {0, 7}, {}, 7},
        {"WriteTakesTheLowerOfTwoInOneStep", List::write, 20, {5, 6}, {}, 5},
        {"WriteMatchInTheTailAfterTheSteps", List::write, 20, {19}, {}, 19},
        {"WriteInTheFirstPlaceOfTheSecondStep", List::write, 40, {17}, {}, 17},
        {"WriteSkipsNearMatchesInFront", List::write, 40, {20, 33}, nearFirst18, 20},
        {"WriteWithOnlyNearMatchesIsAppended", List::write, 40, {}, allBehindTheHead, -1},
        {"WriteMatchesTheLastOfAFullList", List::write, 1024, {1023}, {1, 500}, 1023},
        {"WriteWithoutMatchIsDroppedFromAFullList", List::write, 1024, {}, {0, 1023}, -2},
        {"OnceReadLikeTheHeadIsADuplicate", List::onceRead, 12, {0}, {}, 1},
        {"OnceReadSkipsNearMatchesInFront", List::onceRead, 40, {35}, nearFirst18, 1},
        {"OnceReadInTheSecondPlaceOfAStep", List::onceRead, 20, {5}, {4}, 1},
        {"OnceReadInTheFirstPlaceOfTheSecondStep", List::onceRead, 40, {16}, {}, 1},
        {"OnceReadWithOnlyNearMatchesIsAdded", List::onceRead, 40, {}, allBehindTheHead, 0},
        {"OnceReadMatchesTheLastOfAFullList", List::onceRead, 1024, {1023}, {1022}, 1},
        {"OnceReadWithoutMatchIsDroppedFromAFullList", List::onceRead, 1024, {}, {7}, 0},
    };
}

bool isListed(const std::vector<int> &indexes, int index)
{
    for (const int i : indexes) {
        if (i == index)
            return true;
    }
    return false;
}

// A variable of kSearchedAddress that is not the same as the added one: the field changed turns
// with the entry's place.
void makeNear(List list, VarInfo &var, int index)
{
    var.address = kSearchedAddress;
    var.addressText = QString::number(kSearchedAddress);
    switch (index % 3) {
    case 0:
        var.dataType = 7;
        break;
    case 1:
        var.count *= 2;
        var.data += var.data;
        break;
    default:
        if (list == List::write)
            var.station += 1;
        else
            var.hostSubId += 1;
        break;
    }
}
} // namespace

class DuplicateSearch : public ExchangeTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    VarInfo added() const
    {
        VarInfo var = GetParam().list == List::write
                          ? writeVar(kAddedHostId, 6, kSearchedAddress, 77)
                          : readVar(kAddedHostId, 6, kSearchedAddress);
        return var;
    }

    // The entry at `index` as the case has it; a once-read like the added one shares its ids.
    VarInfo entry(int index) const
    {
        const SearchCase &c = GetParam();
        const std::int32_t hostId = index + 1;
        VarInfo var = c.list == List::write ? writeVar(hostId, 6, 1000 + index, hostId)
                                            : readVar(hostId, 6, 1000 + index);
        if (c.list == List::onceRead && (isListed(c.sameAt, index) || isListed(c.nearAt, index))) {
            var.hostId = kAddedHostId;
            var.hostSubId = kAddedHostId + 1000;
        }
        if (isListed(c.sameAt, index)) {
            var.address = kSearchedAddress;
            var.addressText = QString::number(kSearchedAddress);
        } else if (isListed(c.nearAt, index)) {
            makeNear(c.list, var, index);
        }
        return var;
    }

    // The hostIds of the writes as they are sent, once a write of several frames, until
    // nothing is left: after five writes in a row one call hands out nothing.
    std::vector<std::int32_t> writesSent()
    {
        std::vector<std::int32_t> order;
        int idle = 0;
        for (int i = 0; i < 4 * kDriverListLimit && idle < 2; ++i) {
            const Exchange done = exchange();
            idle = done.sent ? 0 : idle + 1;
            if (done.sent && (order.empty() || order.back() != done.request.var.hostId))
                order.push_back(done.request.var.hostId);
        }
        return order;
    }

    static constexpr int kDriverListLimit = 1024;
};

TEST_P(DuplicateSearch, FindsTheFirstSameEntryOnly)
{
    const SearchCase &c = GetParam();
    for (int i = 0; i < c.size; ++i)
        ASSERT_EQ(addTo(c.list, entry(i)), i + 1);

    VarInfo var = added();
    if (c.list == List::onceRead) {
        const int expectedSize =
            c.expected == 1 || c.size == kDriverListLimit ? c.size : c.size + 1;
        EXPECT_EQ(driver.AddListOnceReadVar(&var, 0), expectedSize);
        return;
    }
    std::vector<std::int32_t> expectedOrder;
    for (int i = 0; i < c.size; ++i)
        expectedOrder.push_back(i == c.expected ? kAddedHostId : i + 1);
    if (c.expected == -1)
        expectedOrder.push_back(kAddedHostId);
    EXPECT_EQ(driver.AddListWriteVar(&var, 0), static_cast<std::int32_t>(expectedOrder.size()));
    EXPECT_EQ(writesSent(), expectedOrder);
}

INSTANTIATE_TEST_SUITE_P(Cases, DuplicateSearch, ::testing::ValuesIn(searchCases()), CaseName());

// The searches after heads have finished and with addresses 4096 apart, which the lists' record
// of their addresses keeps in one class: what waits behind a finished head is still found, and
// what finished is not.
TEST_F(ExchangeTest, DuplicateSearchFindsWhatWaitsBehindFinishedHeads)
{
    addWrite(writeVar(1, 6, 500, 11));
    addWrite(writeVar(2, 6, 900, 22));
    addWrite(writeVar(3, 6, 700, 33));
    addWrite(writeVar(4, 6, 700 + 4096, 44));
    ASSERT_TRUE(exchange().sent); // write 1 finishes
    VarInfo sameAsThird = writeVar(5, 6, 700, 55);
    EXPECT_EQ(driver.AddListWriteVar(&sameAsThird, 0), 3);
    VarInfo sameAsFourth = writeVar(6, 6, 700 + 4096, 66);
    EXPECT_EQ(driver.AddListWriteVar(&sameAsFourth, 0), 3);
    VarInfo likeTheFinished = writeVar(7, 6, 500, 77);
    EXPECT_EQ(driver.AddListWriteVar(&likeTheFinished, 0), 4);
    EXPECT_EQ(sendOrder(5), (std::vector<std::int32_t>{2, 5, 6, 7, kNothingSent}));

    addOnceRead(readVar(1, 6, 500));
    addOnceRead(readVar(2, 6, 700));
    addOnceRead(readVar(3, 6, 700 + 4096));
    ASSERT_TRUE(exchange().sent); // once-read 1 finishes
    VarInfo waiting = readVar(3, 6, 700 + 4096);
    EXPECT_EQ(driver.AddListOnceReadVar(&waiting, 0), 2);
    VarInfo finished = readVar(1, 6, 500);
    EXPECT_EQ(driver.AddListOnceReadVar(&finished, 0), 3);
}
