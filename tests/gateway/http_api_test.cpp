// SPDX-License-Identifier: MIT
// jetter-gateway's HTTP side through real clients on loopback: the API's JSON against what a
// libmodbus client reads for the same tags, the event stream, /metrics through promtool and a
// prometheus server of the test's own, and the write rules (the table, the token).

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <thread>

#include "gateway/modbus_client.h"
#include "http_gateway.h"

namespace {
using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// Whether `object` holds `text` under `key`.
bool holds(const json &object, const char *key, const std::string &text)
{
    return object.is_object() && object.contains(key) && object.at(key) == text;
}

const json *tagNamed(const json &tags, const std::string &name)
{
    for (const json &tag : tags) {
        if (holds(tag, "name", name))
            return &tag;
    }
    return nullptr;
}

// Polls /api/tags until `done` holds for it, at most `limit`.
bool tagsUntil(const HttpGateway &gateway, const std::function<bool(const json &)> &done,
               milliseconds limit)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        const json tags = gateway.getJson("/api/tags");
        if (tags.is_array() && done(tags))
            return true;
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(50));
    }
}

bool goodWith(const json &tags, const std::string &name, long long value)
{
    const json *tag = tagNamed(tags, name);
    return tag != nullptr && holds(*tag, "quality", "good") && tag->at("value") == value;
}

// A program fed `input` on standard input; its exit status and output.
int runWithInput(const std::string &command, const std::string &input, std::string &output)
{
    TemporaryFile file(input);
    FILE *pipe = popen((command + " < " + file.path() + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    return pclose(pipe);
}

// A port that was free a moment ago, for a server that cannot be asked to pick its own.
int freeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}
} // namespace

// The tags' records carry what the issue asks (raw and engineering value, unit, quality, last
// good time, age, figures), and their values are the ones a Modbus client reads.
TEST(HttpApi, TagsMatchWhatModbusAnswers)
{
    HttpGateway gateway = startHttpGateway("");
    ASSERT_NE(gateway.httpPort, 0);
    ASSERT_EQ(simCommand(gateway.sim.control, "set 6 500 123456"), "ok");
    ASSERT_EQ(simCommand(gateway.sim.control, "set 3 200 -42"), "ok");
    ASSERT_EQ(simCommand(gateway.sim.control, "set 6 600 1234"), "ok");
    ASSERT_TRUE(tagsUntil(
        gateway,
        [](const json &tags) {
            return goodWith(tags, "speed", 123456) && goodWith(tags, "setpoint", -42);
        },
        seconds(10)));
    const json tags = gateway.getJson("/api/tags");
    ASSERT_EQ(tags.size(), 5u);
    const json *temperature = tagNamed(tags, "temperature");
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->at("raw"), 1234);
    EXPECT_DOUBLE_EQ(temperature->at("value").get<double>(), 123.4);
    EXPECT_EQ(temperature->at("unit"), "degC");
    for (const json &tag : tags) {
        for (const char *key : {"raw", "value", "unit", "quality", "qualityText", "lastGood",
                                "ageMs", "figures", "writable", "type", "address", "count"})
            EXPECT_TRUE(tag.contains(key)) << tag.dump() << " lacks " << key;
        EXPECT_GT(tag["figures"]["frames"].get<long>(), 0) << tag.dump();
    }

    ModbusClient modbus(gateway.gateway.modbusPort);
    ASSERT_TRUE(modbus.connected());
    const ModbusReply speed = modbus.readHolding(0, 2);
    ASSERT_EQ(speed.exception, 0);
    EXPECT_EQ((speed.values[0] << 16) | speed.values[1], 123456);
    const json *speedTag = tagNamed(tags, "speed");
    ASSERT_NE(speedTag, nullptr);
    EXPECT_EQ(speedTag->at("raw"), 123456);
    const ModbusReply setpoint = modbus.readHolding(10, 1);
    ASSERT_EQ(setpoint.exception, 0);
    EXPECT_EQ(static_cast<std::int16_t>(setpoint.values[0]), -42);

    const json line = gateway.getJson("/api/line");
    EXPECT_EQ(line["link"]["state"], "up");
    EXPECT_EQ(line["stations"]["1"]["state"], "up");
    EXPECT_GT(line["exchanges"].get<long>(), 0);
    EXPECT_GT(line["cycleMs"].get<double>(), 0);

    // A silent controller: every tag stale in the API, exception 11 over Modbus.
    ASSERT_EQ(simCommand(gateway.sim.control, "silent on"), "ok");
    EXPECT_TRUE(tagsUntil(
        gateway,
        [](const json &all) {
            for (const json &tag : all)
                if (tag["quality"] != "stale")
                    return false;
            return true;
        },
        seconds(10)));
    EXPECT_EQ(modbus.readHolding(0, 2).exception, 11);
    EXPECT_EQ(gateway.getJson("/api/line")["stations"]["1"]["state"], "silent");
    EXPECT_EQ(gateway.gateway.stop(), 0);
}

// The stream starts with every tag and the line, then carries a change as it comes.
TEST(HttpApi, EventStreamDeliversAChange)
{
    HttpGateway gateway = startHttpGateway("");
    ASSERT_NE(gateway.httpPort, 0);
    std::mutex mutex;
    std::string received;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        gateway.client()->Get("/api/events", [&](const char *data, std::size_t length) {
            const std::lock_guard<std::mutex> lock(mutex);
            received.append(data, length);
            return !done;
        });
    });
    const auto seen = [&](const std::string &text) {
        const auto end = Clock::now() + seconds(10);
        while (Clock::now() < end) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (received.find(text) != std::string::npos)
                    return true;
            }
            std::this_thread::sleep_for(milliseconds(20));
        }
        return false;
    };
    EXPECT_TRUE(seen("event: line\ndata: {"));
    EXPECT_TRUE(seen("\"name\":\"speed\""));
    ASSERT_EQ(simCommand(gateway.sim.control, "set 6 500 987654"), "ok");
    EXPECT_TRUE(seen("\"raw\":987654"));
    EXPECT_TRUE(seen("event: cycle\ndata: {"));
    done = true;
    EXPECT_EQ(gateway.gateway.stop(), 0); // ends the stream too
    reader.join();
}

// promtool finds nothing to say about /metrics, and a prometheus server of the test's own
// scrapes it and answers a query for the cycle time.
TEST(HttpApi, MetricsPassPromtoolAndPrometheusScrapesThem)
{
    HttpGateway gateway = startHttpGateway("");
    ASSERT_NE(gateway.httpPort, 0);
    ModbusClient modbus(gateway.gateway.modbusPort);
    ASSERT_TRUE(modbus.waitForGood(true, 0, 2, seconds(10)));
    EXPECT_EQ(modbus.readHolding(900, 1).exception, 2);
    const std::string metrics = gateway.get("/metrics");
    ASSERT_FALSE(metrics.empty());
    std::string lint;
    EXPECT_EQ(runWithInput(std::string(JETTER_PROMTOOL) + " check metrics", metrics, lint), 0)
        << lint << metrics;
    EXPECT_EQ(lint, "") << metrics;
    for (const char *sample :
         {"jetter_gateway_exchanges_total ",
          "jetter_gateway_cycle_duration_seconds_bucket{le=\"+Inf\"}",
          "jetter_gateway_station_state{station=\"1\",state=\"up\"} 1",
          "jetter_gateway_tags{quality=\"good\"} 5", "jetter_gateway_link_up 1",
          "jetter_gateway_modbus_requests_total{function=\"3\",outcome=\"ok\"}",
          "jetter_gateway_modbus_requests_total{function=\"3\",outcome=\"illegal-address\"} 1",
          "jetter_gateway_modbus_clients 1", "jetter_gateway_writes_total{outcome=\"done\"} 0"})
        EXPECT_NE(metrics.find(sample), std::string::npos) << sample << "\n" << metrics;

    const int port = freeLoopbackPort();
    const std::string config = gateway.folder->write(
        "prometheus.yml", "global:\n  scrape_interval: 1s\nscrape_configs:\n  - job_name: gateway\n"
                          "    static_configs:\n      - targets: ['127.0.0.1:" +
                              std::to_string(gateway.httpPort) + "']\n");
    ChildProcess prometheus(JETTER_PROMETHEUS,
                            {"--config.file=" + config,
                             "--storage.tsdb.path=" + gateway.folder->file("data"),
                             "--web.listen-address=127.0.0.1:" + std::to_string(port)});
    httplib::Client query("127.0.0.1", port);
    query.set_connection_timeout(1);
    query.set_read_timeout(5);
    bool answered = false;
    std::string last;
    for (const auto end = Clock::now() + seconds(40); !answered && Clock::now() < end;) {
        std::this_thread::sleep_for(milliseconds(250));
        const httplib::Result result =
            query.Get("/api/v1/query?query=jetter_gateway_last_cycle_duration_seconds");
        if (!result)
            continue;
        last = result->body;
        const json got = json::parse(result->body, nullptr, false);
        answered = holds(got, "status", "success") && !got["data"]["result"].empty() &&
                   std::stod(got["data"]["result"][0]["value"][1].get<std::string>()) > 0;
    }
    EXPECT_TRUE(answered) << last << prometheus.errors();
    prometheus.signal(SIGTERM);
    prometheus.wait(seconds(20));
    EXPECT_EQ(gateway.gateway.stop(), 0);
}

// Writes take the write path only with writable and the token; every refusal says why and
// changes nothing on the controller.
TEST(HttpApi, WritesNeedTheTableAndTheToken)
{
    {
        HttpGateway readOnly = startHttpGateway("");
        ASSERT_NE(readOnly.httpPort, 0);
        const httplib::Result result = readOnly.client()->Post(
            "/api/write", {{"Authorization", "Bearer whatever-it-is-long-enough"}},
            R"({"tag":"speed","value":5})", "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 403);
        EXPECT_EQ(readOnly.gateway.stop(), 0);
    }
    TempFolder folder;
    const std::string token = "0123456789abcdef-the-token";
    const std::string tokenFile = folder.write("token", token + "\n");
    HttpGateway gateway = startHttpGateway("writable = true\ntoken_file = \"" + tokenFile + "\"\n");
    ASSERT_NE(gateway.httpPort, 0);
    ASSERT_EQ(simCommand(gateway.sim.control, "set 6 500 1"), "ok");
    struct Case {
        const char *what;
        std::string authorization;
        std::string body;
        int status;
        const char *result;
    };
    const std::string bearer = "Bearer " + token;
    const Case cases[] = {
        {"no token", "", R"({"tag":"speed","value":5})", 401, "refused"},
        {"another token", "Bearer 0123456789abcdef-the-tokem", R"({"tag":"speed","value":5})", 403,
         "refused"},
        {"a token in another scheme", "Basic " + token, R"({"tag":"speed","value":5})", 401,
         "refused"},
        {"an unknown tag", bearer, R"({"tag":"nothing","value":5})", 404, "refused"},
        {"a read-only tag", bearer, R"({"tag":"counter","value":5})", 403, "refused"},
        {"a value the tag cannot take", bearer, R"({"tag":"setpoint","value":70000})", 400,
         "refused"},
        {"no value", bearer, R"({"tag":"speed"})", 400, "refused"},
        {"a value not a number", bearer, R"({"tag":"speed","value":"5"})", 400, "refused"},
        {"not JSON", bearer, "speed=5", 400, "refused"},
        {"a value past the wire's range in the tag's unit", bearer,
         R"({"tag":"temperature","value":1e12})", 400, "refused"},
        {"the token", bearer, R"({"tag":"speed","value":424242})", 200, "done"},
    };
    for (const Case &c : cases) {
        httplib::Headers headers;
        if (!c.authorization.empty())
            headers.emplace("Authorization", c.authorization);
        const httplib::Result result =
            gateway.client()->Post("/api/write", headers, c.body, "application/json");
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body;
        const json body = json::parse(result->body, nullptr, false);
        EXPECT_TRUE(holds(body, "result", c.result)) << c.what << ": " << result->body;
        if (c.status != 200) {
            EXPECT_EQ(simCommand(gateway.sim.control, "get 6 500"), "1") << c.what;
        }
    }
    EXPECT_EQ(simCommand(gateway.sim.control, "get 6 500"), "424242");
    // In the tag's unit: 50.5 degC in tenths.
    const httplib::Result scaled =
        gateway.client()->Post("/api/write", {{"Authorization", bearer}},
                               R"({"tag":"temperature","value":50.5})", "application/json");
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->status, 200) << scaled->body;
    EXPECT_EQ(simCommand(gateway.sim.control, "get 6 600"), "505");
    EXPECT_NE(gateway.get("/metrics").find("jetter_gateway_writes_total{outcome=\"done\"} 2"),
              std::string::npos);
    EXPECT_EQ(gateway.gateway.stop(), 0);
    EXPECT_EQ(gateway.gateway.process->errors().find(token), std::string::npos);
    EXPECT_EQ(gateway.gateway.process->output().find(token), std::string::npos);
}

// With cert_file and key_file the side speaks TLS only: a TLS client gets its answers, a
// plain one none; and writes are taken off loopback then (checked by --check-config).
TEST(HttpApi, ServesOverTlsWithTheGivenCertificate)
{
    TempFolder folder;
    const std::string cert = folder.file("cert.pem");
    const std::string key = folder.file("key.pem");
    const HostResult made =
        runProgram(JETTER_OPENSSL, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                    "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert});
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    HttpGateway gateway =
        startHttpGateway("cert_file = \"" + cert + "\"\nkey_file = \"" + key + "\"\n");
    ASSERT_NE(gateway.httpPort, 0);
    httplib::SSLClient tls("127.0.0.1", gateway.httpPort);
    tls.enable_server_certificate_verification(false);
    tls.set_read_timeout(5);
    const httplib::Result line = tls.Get("/api/line");
    ASSERT_TRUE(line) << httplib::to_string(line.error());
    EXPECT_EQ(line->status, 200);
    EXPECT_TRUE(json::parse(line->body, nullptr, false).contains("link"));
    const httplib::Result plain = gateway.client()->Get("/api/line");
    EXPECT_FALSE(plain && plain->status == 200);
    EXPECT_EQ(gateway.gateway.stop(), 0);
}
