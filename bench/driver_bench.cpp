// SPDX-License-Identifier: MIT
// The driver's own costs, through the exports of the loaded libjetter.so: one exchange
// (ComCommunication, then DataCom with a good reply) for each wire variant and data type
// group, the list operations at their limits, and how an exchange grows with the lists.
//
// Every benchmark starts from a freshly loaded library. "allocs" is the number of heap
// allocations (malloc, calloc, realloc, by anyone in the process) per iteration.
//
//   driver_bench [Google Benchmark options]
//   driver_bench --exchanges N CASE     runs N exchanges of CASE and nothing else, for
//                                       counting instructions (see bench/loopback)

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "loaded_library.h"

namespace {
constexpr std::int32_t kStation = 1;
constexpr int kListLimit = 1024;
constexpr std::int32_t kCyclicSubId = -1;

enum Framing : std::int32_t { Delimited = 0, LengthPrefixed = 1 };

// The settings record, kept alive for as long as the driver is loaded.
ComInfo settings;

// Replies of every length the benchmarks ask for: the driver checks the length and decodes
// the value bytes, whatever they hold.
const QByteArray &replyOfLength(int length)
{
    static std::vector<QByteArray> replies;
    if (length < 0)
        length = 8;
    if (static_cast<std::size_t>(length) >= replies.size()) {
        for (int n = static_cast<int>(replies.size()); n <= length; ++n)
            replies.push_back(QByteArray(n, '\x01'));
    }
    return replies[static_cast<std::size_t>(length)];
}

// A freshly loaded driver with settings handed over.
const JetterExports &freshDriver(Framing framing, std::int32_t retryLimit = 3,
                                 std::int32_t perVariableStation = 0)
{
    unloadJetter();
    const JetterExports &driver = jetter();
    settings = ComInfo();
    settings.defaultStation = kStation;
    settings.retryLimit = retryLimit;
    settings.perVariableStation = perVariableStation;
    settings.framing = framing;
    settings.setRegisterMode = 2;
    driver.SetComInfo(&settings);
    return driver;
}

VarInfo variable(Framing framing, std::int32_t dataType, std::int32_t address,
                 std::int32_t count = 1)
{
    VarInfo var;
    var.framing = framing;
    var.name = QStringLiteral("tag");
    var.addressText = QString::number(address);
    var.dataType = dataType;
    var.address = address;
    var.station = kStation;
    var.count = count;
    return var;
}

VarInfo cyclicRead(Framing framing, std::int32_t dataType, std::int32_t address,
                   std::int32_t count = 1)
{
    VarInfo var = variable(framing, dataType, address, count);
    var.hostSubId = kCyclicSubId;
    return var;
}

VarInfo wordWrite(Framing framing, std::int32_t address, std::int32_t value)
{
    VarInfo var = variable(framing, 6, address, 2); // one value: two 16-bit halves
    var.hostSubId = -2;
    var.data = QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
    return var;
}

// One exchange with a good reply; false when there was nothing to send.
bool exchangeOnce(const JetterExports &driver)
{
    const RequestFrame *request = driver.ComCommunication();
    if (request == nullptr)
        return false;
    const QByteArray &reply = replyOfLength(request->expectedReplyLength);
    const VarInfo *result = driver.DataCom(reply, reply.size());
    benchmark::DoNotOptimize(result);
    return true;
}

// The next request. After five writes in a row the scheduler gives the reads their turn,
// and with no reads waiting it answers null once.
const RequestFrame *nextRequest(const JetterExports &driver)
{
    const RequestFrame *request = driver.ComCommunication();
    return request != nullptr ? request : driver.ComCommunication();
}

// Counts the allocations of the timed loop into the "allocs" counter, per iteration.
class AllocationCount {
public:
    explicit AllocationCount(benchmark::State &state) : state_(state) {}
    ~AllocationCount()
    {
        state_.counters["allocs"] = benchmark::Counter(
            static_cast<double>(allocationsSoFar() - start_), benchmark::Counter::kAvgIterations);
    }
    void begin() { start_ = allocationsSoFar(); }

private:
    benchmark::State &state_;
    std::uint64_t start_ = 0;
};

// --- one exchange ------------------------------------------------------------------------

struct ExchangeCase {
    const char *name;
    Framing framing;
    std::int32_t dataType;
    std::int32_t count;
};

// One cyclic read of each wire variant and type group, and the ten-frame word read.
const ExchangeCase kExchangeCases[] = {
    {"delimited/bit", Delimited, 1, 1},
    {"delimited/short_word", Delimited, 3, 1},
    {"delimited/long_word", Delimited, 6, 1},
    {"delimited/long_word_x10", Delimited, 6, 10},
    {"length_prefixed/bit", LengthPrefixed, 1, 1},
    {"length_prefixed/short_word", LengthPrefixed, 3, 1},
    {"length_prefixed/long_word", LengthPrefixed, 6, 1},
};

// Fills the cyclic list with `entries` reads of the case's variable at distinct addresses.
const JetterExports &cyclicDriver(const ExchangeCase &c, int entries)
{
    const JetterExports &driver = freshDriver(c.framing);
    for (int i = 0; i < entries; ++i) {
        VarInfo var = cyclicRead(c.framing, c.dataType, 10 * i, c.count);
        driver.AddListReadVar(&var);
    }
    return driver;
}

void BM_CyclicExchange(benchmark::State &state, ExchangeCase c)
{
    const JetterExports &driver = cyclicDriver(c, 1);
    AllocationCount allocations(state);
    allocations.begin();
    for (auto _ : state)
        exchangeOnce(driver);
    state.SetItemsProcessed(state.iterations());
}

// The same one-frame exchange with a longer cyclic list: the cost should not grow.
void BM_CyclicExchangeListSize(benchmark::State &state)
{
    const ExchangeCase c{"", Delimited, 6, 1};
    const JetterExports &driver = cyclicDriver(c, static_cast<int>(state.range(0)));
    AllocationCount allocations(state);
    allocations.begin();
    for (auto _ : state)
        exchangeOnce(driver);
    state.SetItemsProcessed(state.iterations());
}

// A write of one long word: added to the write list, sent, acknowledged.
void BM_WriteExchange(benchmark::State &state, Framing framing)
{
    const JetterExports &driver = freshDriver(framing);
    VarInfo write = wordWrite(framing, 500, 1234);
    AllocationCount allocations(state);
    allocations.begin();
    for (auto _ : state) {
        driver.AddListWriteVar(&write, 0);
        if (!exchangeOnce(driver))
            exchangeOnce(driver);
    }
    state.SetItemsProcessed(state.iterations());
}

// --- the lists at their limits -----------------------------------------------------------

// A write list of 1024 writes at distinct addresses; the head is the one in flight.
const JetterExports &fullWriteList(Framing framing)
{
    const JetterExports &driver = freshDriver(framing);
    for (int i = 0; i < kListLimit; ++i) {
        VarInfo write = wordWrite(framing, i, i);
        driver.AddListWriteVar(&write, 0);
    }
    return driver;
}

// A write for the target of the list's last entry: the whole list is searched, then merged.
void BM_AddListWriteVar_MergeAt1024(benchmark::State &state)
{
    const JetterExports &driver = fullWriteList(Delimited);
    VarInfo write = wordWrite(Delimited, kListLimit - 1, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.AddListWriteVar(&write, 0));
}

// A write for a new target into the full list: searched in vain, then refused.
void BM_AddListWriteVar_NewAt1024(benchmark::State &state)
{
    const JetterExports &driver = fullWriteList(Delimited);
    VarInfo write = wordWrite(Delimited, 4000, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.AddListWriteVar(&write, 0));
}

// 1024 writes for new targets into an empty list, each searched and appended; the purge
// that empties the list again is not timed. Time per iteration is for all 1024.
void BM_AddListWriteVar_Fill1024(benchmark::State &state)
{
    const JetterExports &driver = freshDriver(Delimited, 0);
    std::vector<VarInfo> writes;
    for (int i = 0; i < kListLimit; ++i)
        writes.push_back(wordWrite(Delimited, i, i));
    for (auto _ : state) {
        for (VarInfo &write : writes)
            driver.AddListWriteVar(&write, 0);
        state.PauseTiming();
        // A write that fails with no retries left is given up and takes the others along.
        if (nextRequest(driver) != nullptr)
            driver.DataCom(QByteArray(), 0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kListLimit);
}

// A once-read list of 1024 reads at distinct addresses.
const JetterExports &fullOnceReadList()
{
    const JetterExports &driver = freshDriver(Delimited);
    for (int i = 0; i < kListLimit; ++i) {
        VarInfo read = variable(Delimited, 6, i);
        read.hostSubId = i;
        driver.AddListOnceReadVar(&read, 0);
    }
    return driver;
}

// A duplicate of the last entry: the whole list is searched and the read is not added.
void BM_AddListOnceReadVar_DuplicateAt1024(benchmark::State &state)
{
    const JetterExports &driver = fullOnceReadList();
    VarInfo read = variable(Delimited, 6, kListLimit - 1);
    read.hostSubId = kListLimit - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.AddListOnceReadVar(&read, 0));
}

// A new read into the full list: searched in vain, then refused.
void BM_AddListOnceReadVar_NewAt1024(benchmark::State &state)
{
    const JetterExports &driver = fullOnceReadList();
    VarInfo read = variable(Delimited, 6, 4000);
    read.hostSubId = 4000;
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.AddListOnceReadVar(&read, 0));
}

void BM_ReCreatReadVarList_1000(benchmark::State &state)
{
    const JetterExports &driver = freshDriver(Delimited);
    std::vector<TagRecord> records(1000);
    TagList tags;
    for (int i = 0; i < 1000; ++i) {
        TagRecord &tag = records[static_cast<std::size_t>(i)];
        tag = TagRecord();
        tag.dataType = 6;
        tag.addressText = QString::number(i);
        tag.name = QStringLiteral("tag%1").arg(i);
        tag.count = 1;
        tags.append(&tag);
    }
    AllocationCount allocations(state);
    allocations.begin();
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.ReCreatReadVarList(&tags));
}

void BM_GetRegisterData_100Words(benchmark::State &state)
{
    const JetterExports &driver = freshDriver(Delimited);
    const QString name = QStringLiteral("levels");
    const QString address = QStringLiteral("100");
    QByteArray output(400, '\0');
    AllocationCount allocations(state);
    allocations.begin();
    for (auto _ : state)
        benchmark::DoNotOptimize(driver.GetRegisterData(name, 6, address, kStation, output, 100));
}

// The final failure of a write with 1024 writes waiting: the variable is given up and every
// pending write of its station is dropped. Filling the list is not timed.
void BM_PurgeAfterFinalFailure_1024Writes(benchmark::State &state)
{
    const JetterExports &driver = freshDriver(Delimited, 0);
    std::vector<VarInfo> writes;
    for (int i = 0; i < kListLimit; ++i)
        writes.push_back(wordWrite(Delimited, i, i));
    for (auto _ : state) {
        state.PauseTiming();
        for (VarInfo &write : writes)
            driver.AddListWriteVar(&write, 1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(nextRequest(driver));
        benchmark::DoNotOptimize(driver.DataCom(QByteArray(), 0));
    }
}

void registerBenchmarks()
{
    for (const ExchangeCase &c : kExchangeCases)
        benchmark::RegisterBenchmark((std::string("Exchange/") + c.name).c_str(), BM_CyclicExchange,
                                     c);
    benchmark::RegisterBenchmark("Exchange/delimited/write_long_word", BM_WriteExchange, Delimited);
    benchmark::RegisterBenchmark("Exchange/length_prefixed/write_long_word", BM_WriteExchange,
                                 LengthPrefixed);
    benchmark::RegisterBenchmark("Exchange/delimited/long_word/cyclic_list",
                                 BM_CyclicExchangeListSize)
        ->Arg(1)
        ->Arg(10)
        ->Arg(100)
        ->Arg(1000);
    benchmark::RegisterBenchmark("AddListWriteVar/merge_at_1024", BM_AddListWriteVar_MergeAt1024);
    benchmark::RegisterBenchmark("AddListWriteVar/new_at_1024", BM_AddListWriteVar_NewAt1024);
    benchmark::RegisterBenchmark("AddListWriteVar/fill_1024", BM_AddListWriteVar_Fill1024);
    benchmark::RegisterBenchmark("AddListOnceReadVar/duplicate_at_1024",
                                 BM_AddListOnceReadVar_DuplicateAt1024);
    benchmark::RegisterBenchmark("AddListOnceReadVar/new_at_1024", BM_AddListOnceReadVar_NewAt1024);
    benchmark::RegisterBenchmark("ReCreatReadVarList/1000_tags", BM_ReCreatReadVarList_1000);
    benchmark::RegisterBenchmark("GetRegisterData/100_words", BM_GetRegisterData_100Words);
    benchmark::RegisterBenchmark("Purge/final_failure_1024_writes",
                                 BM_PurgeAfterFinalFailure_1024Writes);
}

// --exchanges N CASE: N exchanges of one case, for an instruction count. Prints the
// allocations per exchange.
int runExchanges(long exchanges, const char *caseName)
{
    for (const ExchangeCase &c : kExchangeCases) {
        if (std::strcmp(c.name, caseName) != 0)
            continue;
        const JetterExports &driver = cyclicDriver(c, 1);
        const std::uint64_t start = allocationsSoFar();
        for (long i = 0; i < exchanges; ++i)
            exchangeOnce(driver);
        const double allocs = static_cast<double>(allocationsSoFar() - start);
        std::printf("%ld exchanges of %s: %.2f allocations per exchange\n", exchanges, caseName,
                    exchanges > 0 ? allocs / static_cast<double>(exchanges) : 0.0);
        return 0;
    }
    std::fprintf(stderr, "driver_bench: unknown case '%s'; one of:", caseName);
    for (const ExchangeCase &c : kExchangeCases)
        std::fprintf(stderr, " %s", c.name);
    std::fprintf(stderr, "\n");
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--exchanges") == 0)
        return runExchanges(std::atol(argv[2]), argv[3]);
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
