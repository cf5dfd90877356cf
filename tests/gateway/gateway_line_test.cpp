// SPDX-License-Identifier: MIT
// jetter-gateway's honest values at the plant's edge, with a mosquitto broker, mosquitto_sub,
// a libmodbus client and jetter-sim's control channel: a controller that falls silent turns
// every tag stale at once over Modbus and MQTT, and its station silent; a restart shows no
// value of the last run as good, a retained value stays while the gateway runs and expires
// after a crash; and replies k reply timeouts late are never shown as another tag's value.

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <thread>

#include "case_names.h"
#include "gateway/gateway_process.h"
#include "gateway/modbus_client.h"
#include "late_reply_peer.h"
#include "mqtt_lines.h"

namespace {
using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

const std::string kPrefix = "line";

// Every topic under PREFIX/ as a subscriber has seen it last.
struct LineWatch {
    std::map<std::string, json> tags;         // by tag name
    std::map<std::string, std::string> words; // status, link, station/N
    double longestCycleMs = 0;                // of the stats seen

    // Reads lines until `done` holds or `limit` passes; whether it holds.
    bool until(ChildProcess &sub, const std::function<bool(const LineWatch &)> &done,
               milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (!done(*this)) {
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
            if (left <= milliseconds(0))
                return false;
            const std::optional<std::string> line = sub.readLine(left);
            if (!line)
                return done(*this);
            take(*line);
        }
        return true;
    }

    void take(const std::string &line)
    {
        const std::size_t space = line.find(' ');
        if (line.rfind(kPrefix + "/", 0) != 0 || space == std::string::npos)
            return;
        const std::string topic = line.substr(kPrefix.size() + 1, space - kPrefix.size() - 1);
        const std::string payload = line.substr(space + 1);
        if (topic == "status" || topic == "link" || topic.rfind("station/", 0) == 0) {
            words[topic] = payload;
        } else if (topic == "stats") {
            const json stats = json::parse(payload, nullptr, false);
            if (stats.is_object() && stats.value("cycleMs", json()).is_number())
                longestCycleMs = std::max(longestCycleMs, stats["cycleMs"].get<double>());
        } else {
            tags[topic] = json::parse(payload, nullptr, false);
        }
    }

    int count(const std::function<bool(const json &)> &which) const
    {
        int n = 0;
        for (const auto &entry : tags)
            n += which(entry.second) ? 1 : 0;
        return n;
    }
};

std::string numberedTags(int count)
{
    std::string tags;
    for (int tag = 0; tag < count; ++tag)
        tags += "[[tag]]\nname = \"t" + std::to_string(tag) +
                "\"\ntype = 6\naddress = " + std::to_string(500 + tag) +
                "\nmodbus = " + std::to_string(2 * tag) + "\n";
    return tags;
}

// 40 tags, a reply timeout of 100 ms, two retries. Silenced, the controller's station turns
// silent at the first timeout and every tag stale with it: on MQTT within a timeout and a pass
// (and a second for the broker and a busy machine), and over Modbus (exception 11). Answering
// again, every value comes good.
TEST(GatewayLine, ASilentControllerTurnsEveryTagStaleAtOnce)
{
    constexpr int kTags = 40;
    constexpr int kTimeoutMs = 100;
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp({"--control", "127.0.0.1:0"}, "127.0.0.1:0");
    auto sub = subscribe(broker, kPrefix + "/#");
    GatewayProcess gateway =
        startGateway(tcpLink(sim.address) + "[driver]\ntimeout_ms = " + std::to_string(kTimeoutMs) +
                     "\nretry_limit = 2\n[modbus]\nport = 0\n" + mqttTable(broker, kPrefix) +
                     numberedTags(kTags));
    ASSERT_NE(gateway.modbusPort, 0);
    LineWatch watch;
    const auto allGood = [](const LineWatch &w) {
        return w.count(isGood) == kTags && w.words.count("station/1") > 0 &&
               w.words.at("station/1") == "up" && w.longestCycleMs > 0;
    };
    ASSERT_TRUE(watch.until(*sub, allGood, seconds(20))) << gateway.process->errors();
    EXPECT_EQ(watch.words["link"], "up");
    EXPECT_EQ(watch.words["status"], "online");

    const auto silenced = Clock::now();
    EXPECT_EQ(simCommand(sim.control, "silent on"), "ok");
    ASSERT_TRUE(watch.until(
        *sub, [](const LineWatch &w) { return w.count(isGood) == 0; }, seconds(20)));
    const double staleAfterMs =
        std::chrono::duration<double, std::milli>(Clock::now() - silenced).count();
    EXPECT_LT(staleAfterMs, kTimeoutMs + watch.longestCycleMs + 1000)
        << "longest pass " << watch.longestCycleMs << " ms";
    EXPECT_EQ(watch.count([](const json &p) { return textOf(p, "quality") == "stale"; }), kTags);
    ASSERT_TRUE(watch.until(
        *sub, [](const LineWatch &w) { return w.words.at("station/1") == "silent"; }, seconds(5)));
    ModbusClient client(gateway.modbusPort);
    ASSERT_TRUE(client.connected());
    for (int tag = 0; tag < kTags; ++tag)
        EXPECT_EQ(client.readInput(2 * tag, 2).exception, 11) << "t" << tag;

    EXPECT_EQ(simCommand(sim.control, "silent off"), "ok");
    EXPECT_TRUE(watch.until(*sub, allGood, seconds(30))) << watch.count(isGood) << " good";
    EXPECT_TRUE(client.waitForGood(false, 0, 2 * kTags, seconds(10)));
    EXPECT_EQ(gateway.stop(), 0);
}

// The values of the last run are never good again: at a clean stop every tag is published
// stale, the link and the station down, then offline; started again without the controller,
// every tag is never-read. While the gateway runs a steady value reaches a subscriber who
// comes twice the expiry after the start; after a kill -9 one who comes after the expiry gets
// no tag at all.
TEST(GatewayLine, ARestartShowsNoOldValueAsGoodAndRetainedValuesExpire)
{
    constexpr int kExpirySeconds = 2;
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    const TemporaryFile state("-1 6 500 4711\n");
    SimProgram sim = startSimOnTcp({"--state", state.path()}, "127.0.0.1:0");
    const std::string address = sim.address;
    const std::string config = tcpLink(address) + "[driver]\ntimeout_ms = 50\ninterval_ms = 50\n" +
                               mqttTable(broker, kPrefix) +
                               "retain_expiry_s = " + std::to_string(kExpirySeconds) + "\n" +
                               numberedTags(1);
    {
        GatewayProcess gateway = startGateway(config, false);
        auto sub = subscribe(broker, kPrefix + "/t0");
        ASSERT_TRUE(nextPayload(*sub, kPrefix + "/t0", isGood).is_object())
            << gateway.process->errors();
        ASSERT_EQ(gateway.stop(), 0);
    }
    {
        auto fresh = subscribe(broker, kPrefix + "/#", 2);
        LineWatch watch;
        watch.until(
            *fresh, [](const LineWatch &) { return false; }, milliseconds(1500));
        EXPECT_EQ(textOf(watch.tags["t0"], "quality"), "stale");
        EXPECT_EQ(watch.tags["t0"].value("value", json()), 4711);
        EXPECT_EQ(watch.words["status"], "offline");
        EXPECT_EQ(watch.words["link"], "down");
        EXPECT_EQ(watch.words["station/1"], "down");
    }

    sim.process->signal(SIGKILL);
    sim.process->wait(seconds(5));
    {
        auto early = subscribe(broker, kPrefix + "/#", 3);
        GatewayProcess gateway = startGateway(config, false);
        LineWatch watch;
        int good = 0;
        watch.until(
            *early,
            [&good](const LineWatch &w) {
                good += w.count(isGood);
                return false;
            },
            milliseconds(2500));
        EXPECT_EQ(good, 0);
        EXPECT_EQ(textOf(watch.tags["t0"], "quality"), "never-read");
        EXPECT_TRUE(watch.tags["t0"].value("value", json(0)).is_null());
        EXPECT_EQ(gateway.stop(), 0);
    }

    SimProgram again = startSimOnTcp({"--state", state.path()}, address);
    ASSERT_EQ(again.address, address);
    GatewayProcess gateway = startGateway(config, false);
    std::this_thread::sleep_for(seconds(2 * kExpirySeconds));
    {
        auto late = subscribe(broker, kPrefix + "/t0", 3);
        const json steady = nextPayload(*late, kPrefix + "/t0", isGood, seconds(3));
        ASSERT_TRUE(steady.is_object()) << "a steady value stays retained while the gateway runs";
        EXPECT_EQ(steady.value("value", json()), 4711);
    }
    gateway.process->signal(SIGKILL);
    gateway.process->wait(seconds(5));
    std::this_thread::sleep_for(milliseconds(kExpirySeconds * 1000 + 500));
    auto afterCrash = subscribe(broker, kPrefix + "/#", 2);
    LineWatch watch;
    watch.until(
        *afterCrash, [](const LineWatch &) { return false; }, milliseconds(1500));
    EXPECT_TRUE(watch.tags.empty()) << watch.tags.begin()->second.dump();
    EXPECT_EQ(watch.words["status"], "offline") << "the last will";
}

struct GatewayLateCase {
    const char *name;
    LatePeer peer;
    double k;
    const char *framing;
};

// clang-format off
const GatewayLateCase kGatewayLateCases[] = {
    {"TcpDroppingAtRandom",      LatePeer::TcpDropping,   kRandomDelay, "length-prefixed"},
    {"TcpForwardingTwoAndAHalf", LatePeer::TcpForwarding, 2.5,          "delimited"},
    {"PtyAtRandom",              LatePeer::Pty,           kRandomDelay, "length-prefixed"},
};
// clang-format on

class GatewayLateReplies : public ::testing::TestWithParam<GatewayLateCase> {};

// Every payload the gateway publishes for six seconds: none good with another tag's value,
// and once the reply timeout has grown to the peer's delays, good ones.
TEST_P(GatewayLateReplies, NoPayloadShowsAnotherTagsValueAsGood)
{
    const GatewayLateCase &c = GetParam();
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    LatePeerRun run(c.peer, c.k, c.framing);
    auto sub = subscribe(broker, kPrefix + "/#", 20);
    GatewayProcess gateway = startGateway(run.gatewayLink() + "[driver]\nframing = \"" + c.framing +
                                              "\"\ntimeout_ms = " + std::to_string(kLateTimeoutMs) +
                                              "\n" + mqttTable(broker, kPrefix) + run.gatewayTags(),
                                          false);
    LateCounts counts;
    const auto end = Clock::now() + seconds(6);
    while (Clock::now() < end) {
        const std::optional<std::string> line =
            sub->readLine(std::chrono::duration_cast<milliseconds>(end - Clock::now()));
        if (!line)
            break;
        const std::size_t space = line->find(' ');
        const std::string topic = line->substr(kPrefix.size() + 1, space - kPrefix.size() - 1);
        if (space != std::string::npos && topic.rfind('t', 0) == 0)
            run.countPayload(topic, json::parse(line->substr(space + 1), nullptr, false), counts);
    }
    EXPECT_EQ(gateway.stop(), 0);
    EXPECT_EQ(counts.wrong, 0) << counts.text();
    EXPECT_GT(counts.good, 0) << counts.text() << "\n" << gateway.process->errors();
}

INSTANTIATE_TEST_SUITE_P(Peers, GatewayLateReplies, ::testing::ValuesIn(kGatewayLateCases),
                         CaseName());
} // namespace
