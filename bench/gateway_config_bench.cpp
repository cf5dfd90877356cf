// SPDX-License-Identifier: MIT
// Checking a jetter-gateway configuration of inline [[tag]] tables as --check-config and the
// start do (loadGatewayConfig: the TOML read, every tag's rules, each tag's settings found by
// its name, the Modbus mappings and their overlaps), at 2 500, 5 000 and 10 000 tags. The
// load is to grow linearly with the tags: 10 000 within half a second.
//
//   gateway_config_bench [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "gateway/config/gateway_config.h"

namespace {
// A configuration of `tags` writable and read-only 32-bit tags, each mapped to holding or
// input registers of its own, written to the temporary folder.
std::string writeConfiguration(int tags)
{
    const char *folder = std::getenv("TMPDIR");
    const std::string path = std::string(folder != nullptr ? folder : "/tmp") +
                             "/jetter-gateway-config-" + std::to_string(getpid()) + "-" +
                             std::to_string(tags) + ".toml";
    std::FILE *out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(out, "[link]\nkind = \"builtin\"\n[driver]\nframing = \"length-prefixed\"\n"
                      "[modbus]\nport = 1502\n");
    for (int i = 0; i < tags; ++i)
        std::fprintf(out, "[[tag]]\nname = \"tag_%d\"\ntype = 6\naddress = %d\nwritable = %s\n"
                          "modbus = %d\n",
                     i, i % 5000, i % 2 == 0 ? "true" : "false", 2 * i);
    std::fclose(out);
    return path;
}

void CheckInlineTags(benchmark::State &state)
{
    const int tags = static_cast<int>(state.range(0));
    const std::string path = writeConfiguration(tags);
    for (auto _ : state) {
        GatewayConfig config;
        const std::vector<ConfigError> errors = loadGatewayConfig(path, config);
        if (!errors.empty()) {
            state.SkipWithError(errors.front().text().c_str());
            break;
        }
        benchmark::DoNotOptimize(config.tags.data());
    }
    std::remove(path.c_str());
    state.counters["tags"] = tags;
    state.SetItemsProcessed(state.iterations() * tags);
}
BENCHMARK(CheckInlineTags)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
