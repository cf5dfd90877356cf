// SPDX-License-Identifier: MIT
// What one published change of a tag costs the gateway to put into a message, Sparkplug B
// against the JSON mode, as each side makes it: the JSON side the tag's payload
// ({"value": ..., "quality": ..., "time": ...}, tag_payload.h) dumped to text; the Sparkplug side
// a DDATA payload of the tag's metric by alias, with its timestamp and seq, serialised. For a
// 32-bit tag, a 10-element array, and a value that is not good (Quality property); the bytes of
// each message are counted ("bytes"). Bench/sparkplug measures the whole program.
//
//   sparkplug_bench [Google Benchmark options]

#include <benchmark/benchmark.h>

#include "gateway/mqtt/tag_payload.h"
#include "gateway/sparkplug/sparkplug_payload.h"

namespace {
enum Shape { kOneWord, kTenWords, kStale };

GatewayTag benchTag(Shape shape)
{
    GatewayTag tag;
    tag.tag = HostTag{QStringLiteral("speed"),     6,         QStringLiteral("500"), 500,
                      shape == kTenWords ? 10 : 1, QString(), std::nullopt};
    return tag;
}

TagValue benchValue(Shape shape, std::int32_t seed)
{
    TagValue value;
    value.values.assign(shape == kTenWords ? 10 : 1, seed);
    value.quality = shape == kStale ? ValueQuality::Stale : ValueQuality::Good;
    value.lastGood = WallClock::now();
    return value;
}

void JsonChange(benchmark::State &state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const GatewayTag tag = benchTag(shape);
    std::int32_t seed = 1000;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text =
            tagPayload(tag.tag, benchValue(shape, ++seed))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void SparkplugChange(benchmark::State &state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const GatewayTag tag = benchTag(shape);
    std::int32_t seed = 1000;
    std::size_t bytes = 0;
    std::uint64_t seq = 0;
    for (auto _ : state) {
        const TagValue value = benchValue(shape, ++seed);
        sparkplug::Payload payload;
        sparkplug::Metric &metric = *payload.add_metrics();
        metric.set_alias(1);
        sparkplug::setTagValue(metric, tag, value, sparkplug::epochMs(WallClock::now()));
        payload.set_timestamp(sparkplug::epochMs(WallClock::now()));
        payload.set_seq(seq);
        seq = (seq + 1) % 256;
        const std::string bytesOut = payload.SerializeAsString();
        bytes = bytesOut.size();
        benchmark::DoNotOptimize(bytesOut.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
} // namespace

// 0: one 32-bit value, 1: ten, 2: one stale value.
BENCHMARK(JsonChange)->Arg(kOneWord)->Arg(kTenWords)->Arg(kStale);
BENCHMARK(SparkplugChange)->Arg(kOneWord)->Arg(kTenWords)->Arg(kStale);

BENCHMARK_MAIN();
