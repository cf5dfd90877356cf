// SPDX-License-Identifier: MIT
// Loading a tag file as jetter-host does at its start: the file read line by line, every
// field checked and every name compared with the names before it. The files are made here,
// one for each size, with names that are all different (the whole duplicate check runs)
// and types and addresses spread over every data type.
//
//   tag_load_bench [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "hostcore/tags/tag_definitions.h"

namespace {
// The files made so far, by their number of tags.
std::map<int, std::string> &madeFiles()
{
    static std::map<int, std::string> files;
    return files;
}

// A tag file of `tags` lines in the temporary folder, made once a size for the whole run.
const std::string &tagFile(int tags)
{
    std::string &path = madeFiles()[tags];
    if (!path.empty())
        return path;
    const char *folder = std::getenv("TMPDIR");
    path = std::string(folder != nullptr ? folder : "/tmp") + "/jetter-tag-load-" +
           std::to_string(getpid()) + "-" + std::to_string(tags) + ".txt";
    std::FILE *out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    std::fprintf(out, "# name type address count\n");
    for (int i = 0; i < tags; ++i) {
        const int type = 2 + i % 7; // 2 to 8: every address of the image is one
        const int elements = type == 2 ? 2500 : 5000;
        std::fprintf(out, "tag_%d %d %d%s\n", i, type, i % elements, i % 3 == 0 ? " 1" : "");
    }
    std::fclose(out);
    return path;
}

void removeTagFiles()
{
    for (const auto &file : madeFiles())
        std::remove(file.second.c_str());
}

void LoadTagFile(benchmark::State &state)
{
    const int tags = static_cast<int>(state.range(0));
    const QString path = QString::fromStdString(tagFile(tags));
    for (auto _ : state) {
        TagDefinitions definitions;
        if (!definitions.readFile(path)) {
            state.SkipWithError(definitions.error().toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(definitions.tags().data());
    }
    state.counters["tags"] = tags;
    state.SetItemsProcessed(state.iterations() * tags);
}
BENCHMARK(LoadTagFile)->Arg(40000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeTagFiles();
    return 0;
}
