// SPDX-License-Identifier: MIT
// The line's state through jetter-host: a controller that falls silent makes its station
// silent and every tag stale at the first timeout, and up again once it answers; the JSON
// lines say so with the time and the reason. A value older than the maximum age is stale.

#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>

#include "host_program.h"

namespace {
using std::chrono::seconds;

// The next JSON event of `kind` that `wanted` takes; empty when none comes in time.
QJsonObject nextEvent(ChildProcess &host, const char *kind,
                      const std::function<bool(const QJsonObject &)> &wanted)
{
    const auto until = std::chrono::steady_clock::now() + seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        const std::optional<std::string> line = host.readLine(seconds(20));
        if (!line)
            break;
        const QJsonObject event = parseJsonLine(*line);
        if (textAt(event, "event") == QLatin1String(kind) && wanted(event))
            return event;
    }
    return {};
}

QJsonObject stationOne(const QJsonObject &line)
{
    return objectAt(objectAt(line, "stations"), "1");
}

TEST(Stations, ASilentControllerMakesEveryTagStaleAtOnceAndGoodAgainWhenItAnswers)
{
    SimProgram sim = startSimOnTcp({"--control", "127.0.0.1:0"}, "127.0.0.1:0");
    std::vector<std::string> arguments = {"--tcp",     sim.address, "--timeout", "50",
                                          "--retries", "2",         "--json"};
    for (int tag = 0; tag < 12; ++tag)
        arguments.insert(arguments.end(),
                         {"--tag", "t" + std::to_string(tag) + ":6:" + std::to_string(500 + tag)});
    std::unique_ptr<ChildProcess> host = startHost(arguments);

    // At the start the link is up and the station not reached yet; then it answers.
    const QJsonObject first = nextEvent(*host, "line", [](const QJsonObject &) { return true; });
    EXPECT_EQ(textAt(objectAt(first, "link"), "state"), QLatin1String("up"));
    EXPECT_EQ(textAt(stationOne(first), "state"), QLatin1String("down"));
    ASSERT_FALSE(nextEvent(*host, "line",
                           [](const QJsonObject &line) {
                               return textAt(stationOne(line), "state") == QLatin1String("up");
                           })
                     .isEmpty())
        << host->errors();
    ASSERT_FALSE(nextEvent(*host, "cycle", [](const QJsonObject &) { return true; }).isEmpty());

    EXPECT_EQ(simCommand(sim.control, "silent on"), "ok");
    const QJsonObject silent = nextEvent(*host, "line", [](const QJsonObject &line) {
        return textAt(stationOne(line), "state") == QLatin1String("silent");
    });
    ASSERT_FALSE(silent.isEmpty()) << host->output();
    EXPECT_EQ(textAt(stationOne(silent), "reason"), QLatin1String("no reply within 50 ms"));
    EXPECT_FALSE(textAt(stationOne(silent), "since").isEmpty());
    // The cycle that the silence ended: every tag given up, or stale from the first timeout.
    const QJsonObject cut = nextEvent(*host, "cycle", [](const QJsonObject &) { return true; });
    ASSERT_FALSE(cut.isEmpty());
    for (const QJsonValue quality : objectAt(cut, "quality")) {
        EXPECT_TRUE(quality.toString() == QLatin1String("given-up") ||
                    quality.toString() == QLatin1String("stale"))
            << quality.toString().toStdString();
    }
    EXPECT_EQ(objectAt(cut, "stations").value(QLatin1String("1")).toString(),
              QLatin1String("silent"));

    EXPECT_EQ(simCommand(sim.control, "silent off"), "ok");
    ASSERT_FALSE(nextEvent(*host, "line", [](const QJsonObject &line) {
                     return textAt(stationOne(line), "state") == QLatin1String("up");
                 }).isEmpty());
    const QJsonObject again = nextEvent(*host, "cycle", [](const QJsonObject &cycle) {
        for (const QJsonValue quality : objectAt(cycle, "quality")) {
            if (quality.toString() != QLatin1String("good"))
                return false;
        }
        return true;
    });
    EXPECT_FALSE(again.isEmpty()) << "the values come good again";
    host->signal(SIGINT);
    EXPECT_EQ(host->wait(seconds(10)), 1) << "tags were given up";
}

// Two tags whose replies take 150 ms each: at a cycle's end the first was read 150 ms before.
// With a maximum age of 100 ms it is stale, the second good; by default (at least 1 s) both
// are good.
TEST(MaxAge, AValueOlderThanItIsShownStale)
{
    for (const bool limited : {true, false}) {
        SCOPED_TRACE(limited ? "--max-age 100" : "default");
        std::vector<std::string> arguments = {"--tag",    "a:6:1", "--tag",     "b:6:2",
                                              "--delay",  "150",   "--timeout", "300",
                                              "--cycles", "2",     "--json"};
        if (limited)
            arguments.insert(arguments.end(), {"--max-age", "100"});
        const HostResult result = runHost(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const std::vector<QJsonObject> cycles = result.eventsOf("cycle");
        ASSERT_EQ(cycles.size(), 2u);
        for (const QJsonObject &cycle : cycles) {
            const QJsonObject quality = objectAt(cycle, "quality");
            EXPECT_EQ(quality.value(QLatin1String("a")).toString(),
                      QLatin1String(limited ? "stale" : "good"));
            EXPECT_EQ(quality.value(QLatin1String("b")).toString(), QLatin1String("good"));
        }
    }
}
} // namespace
