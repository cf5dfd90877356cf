// SPDX-License-Identifier: MIT
// Eight gateways against eight jetter-sims, publishing to one broker with QoS 1, one
// subscriber for all: every change of every line's live counter arrives (the counter goes up
// by one a read, so a lost change is a gap), within the test's 30 seconds.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <map>
#include <sstream>
#include <thread>

#include "gateway/gateway_process.h"
#include "mqtt/mosquitto_broker.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kLines = 8;

TEST(GatewayScale, EightLinesToOneBrokerLoseNoChange)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    ChildProcess sub(JETTER_MOSQUITTO_SUB,
                     {"-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-q", "1", "-v",
                      "-t", "scale/+/counter"});
    std::this_thread::sleep_for(milliseconds(300));

    std::vector<SimProgram> sims;
    std::vector<GatewayProcess> gateways;
    for (int line = 0; line < kLines; ++line) {
        sims.push_back(startSimOnTcp({"--live"}, "127.0.0.1:0"));
        gateways.push_back(startGateway(
            tcpLink(sims.back().address) +
                "[driver]\ninterval_ms = 20\ntimeout_ms = 2000\n[mqtt]\nport = " +
                std::to_string(broker.port()) + "\nprefix = \"scale/l" + std::to_string(line) +
                "\"\n[[tag]]\nname = \"counter\"\ntype = 6\naddress = 0\n",
            false));
    }
    std::this_thread::sleep_for(seconds(4));
    for (GatewayProcess &gateway : gateways)
        gateway.process->signal(SIGTERM);
    for (GatewayProcess &gateway : gateways)
        EXPECT_EQ(gateway.process->wait(seconds(10)), 0) << gateway.process->errors();
    std::this_thread::sleep_for(milliseconds(500));
    sub.signal(SIGTERM);
    sub.wait(seconds(5));

    // "scale/lN/counter PAYLOAD", each line's values in the order they came.
    std::map<std::string, std::vector<long>> values;
    std::istringstream lines(sub.output());
    std::string text;
    while (std::getline(lines, text)) {
        const std::size_t space = text.find(' ');
        if (space == std::string::npos)
            continue;
        const nlohmann::json payload = nlohmann::json::parse(text.substr(space + 1), nullptr, false);
        if (!payload.is_object() || payload.value("quality", nlohmann::json()) != "good")
            continue;
        const nlohmann::json value = payload.value("value", nlohmann::json());
        if (value.is_number_integer())
            values[text.substr(0, space)].push_back(value.get<long>());
    }
    ASSERT_EQ(values.size(), static_cast<std::size_t>(kLines)) << sub.output().substr(0, 2000);
    for (const auto &[topic, seen] : values) {
        EXPECT_GT(seen.size(), 20u) << topic;
        for (std::size_t i = 1; i < seen.size(); ++i) {
            if (seen[i] != seen[i - 1] + 1) {
                ADD_FAILURE() << topic << ": " << seen[i - 1] << " then " << seen[i];
                break;
            }
        }
    }
}
} // namespace
