// SPDX-License-Identifier: MIT
// Home Assistant discovery through jetter-gateway, jetter-sim and a broker of the test's own:
// the configuration messages read back with mosquitto_sub, each one's templates rendered
// against the payloads the gateway actually publishes (so that the test fails where Home
// Assistant would show nothing), its commands sent as Home Assistant sends them, and a tag
// removed from the configuration gone from the broker at the next start.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <thread>

#include "gateway/gateway_process.h"
#include "mqtt_lines.h"

namespace {
using nlohmann::json;
using std::chrono::seconds;

// The templates the gateway announces, rendered as Home Assistant's Jinja renders them:
//   {{ value_json.KEY }}                 the payload's KEY as Python prints it (True, None, 12.5)
//   {{ 'A' if value == 'B' else 'C' }}   on the payload as text
// Any other template is not understood, and the test fails on it.
std::optional<std::string> renderTemplate(const std::string &text, const std::string &payload)
{
    const std::string memberOpen = "{{ value_json.";
    const std::string close = " }}";
    const bool closed = text.size() > close.size() &&
                        text.compare(text.size() - close.size(), close.size(), close) == 0;
    if (closed && text.rfind(memberOpen, 0) == 0) {
        const std::string key =
            text.substr(memberOpen.size(), text.size() - memberOpen.size() - close.size());
        const json document = json::parse(payload, nullptr, false);
        if (!document.is_object() || !document.contains(key))
            return std::nullopt; // Home Assistant logs an undefined value and shows nothing
        const json &value = document[key];
        if (value.is_null())
            return "None";
        if (value.is_boolean())
            return value.get<bool>() ? "True" : "False";
        if (value.is_string())
            return value.get<std::string>();
        return value.dump();
    }
    // {{ 'A' if value == 'B' else 'C' }}: the quoted words at 1, 3 and 5 of the split on '.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t quote; (quote = text.find('\'', from)) != std::string::npos; from = quote + 1)
        parts.push_back(text.substr(from, quote - from));
    parts.push_back(text.substr(from));
    if (closed && parts.size() == 7 && parts[0] == "{{ " && parts[2] == " if value == " &&
        parts[4] == " else " && parts[6] == close)
        return payload == parts[3] ? parts[1] : parts[5];
    ADD_FAILURE() << "a template the test does not render: " << text;
    return std::nullopt;
}

// Every retained message under `filter`, topic -> payload, as a subscriber coming now gets it.
std::map<std::string, std::string> retainedUnder(const MosquittoBroker &broker,
                                                 const std::string &filter)
{
    const HostResult result =
        runProgram(JETTER_MOSQUITTO_SUB, {"-h", "127.0.0.1", "-p", std::to_string(broker.port()),
                                          "-v", "--retained-only", "-W", "1", "-t", filter});
    std::map<std::string, std::string> messages;
    std::size_t at = 0;
    while (at < result.out.size()) {
        const std::size_t end = result.out.find('\n', at);
        const std::string line = result.out.substr(at, end - at);
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            messages[line.substr(0, space)] = line.substr(space + 1);
        at = end == std::string::npos ? result.out.size() : end + 1;
    }
    return messages;
}

const std::string kTags =
    "[[tag]]\nname = \"temp\"\ntype = 6\naddress = 500\nscale = 0.5\nunit = \"°C\"\n"
    "description = \"Oven temperature\"\n"
    "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 502\nwritable = true\nscale = 0.1\n"
    "[[tag]]\nname = \"alarm\"\ntype = 1\naddress = 102\n"
    "[[tag]]\nname = \"pump\"\ntype = 1\naddress = 101\nwritable = true\n";
const std::string kLevels = "[[tag]]\nname = \"levels\"\ntype = 3\naddress = 100\ncount = 2\n";

// What a message's state template makes of the tag's current payload, checked against the
// words the entity takes.
void expectStateShows(const json &message, const std::string &payload, const json &tagPayload,
                      const std::string &component)
{
    const auto rendered = renderTemplate(textOf(message, "value_template"), payload);
    ASSERT_TRUE(rendered) << message.dump() << " on " << payload;
    if (component == "sensor" || component == "number") {
        EXPECT_EQ(std::stod(*rendered), tagPayload["value"].get<double>()) << *rendered;
        return;
    }
    const bool on = tagPayload["value"] == 1 || tagPayload["value"] == true;
    const char *onKey = component == "switch" ? "state_on" : "payload_on";
    const char *offKey = component == "switch" ? "state_off" : "payload_off";
    EXPECT_EQ(*rendered, textOf(message, on ? onKey : offKey)) << message.dump() << " " << payload;
}

TEST(GatewayDiscovery, EveryEntityShowsThePublishedValueAndARemovedTagIsGoneAtTheNextStart)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp({"--control", "127.0.0.1:0"}, "127.0.0.1:0");
    ASSERT_EQ(simCommand(sim.control, "set 6 500 51"), "ok"); // temp: 25.5 °C
    ASSERT_EQ(simCommand(sim.control, "set 1 1 1"), "ok");    // alarm (bit 101 + 1) on
    const std::string link = tcpLink(sim.address) + "[driver]\ninterval_ms = 20\n";
    const std::string discovery = mqttTable(broker, "plant/l1") + "discovery = \"homeassistant\"\n";
    std::map<std::string, std::string> configs;
    {
        GatewayProcess gateway = startGateway(link + discovery + kTags + kLevels, false);
        // The last good payload of each tag, as retained.
        std::map<std::string, std::string> payloads;
        std::map<std::string, std::string> retained;
        const auto readBy = std::chrono::steady_clock::now() + seconds(15);
        do {
            retained = retainedUnder(broker, "plant/l1/#");
            payloads.clear();
            for (const char *tag : {"temp", "speed", "alarm", "pump"}) {
                const auto found = retained.find(std::string("plant/l1/") + tag);
                if (found != retained.end() && isGood(json::parse(found->second, nullptr, false)))
                    payloads[tag] = found->second;
            }
        } while (payloads.size() < 4 && std::chrono::steady_clock::now() < readBy);
        ASSERT_EQ(payloads.size(), 4u) << gateway.process->errors();
        configs = retainedUnder(broker, "homeassistant/#");
        const std::map<std::string, std::string> expected = {
            {"temp", "homeassistant/sensor/plant_l1/temp/config"},
            {"speed", "homeassistant/number/plant_l1/speed/config"},
            {"alarm", "homeassistant/binary_sensor/plant_l1/alarm/config"},
            {"pump", "homeassistant/switch/plant_l1/pump/config"}};
        EXPECT_EQ(configs.size(), 5u); // and the gateway's link; not levels, of two elements
        EXPECT_EQ(configs.count("homeassistant/binary_sensor/plant_l1/link/config"), 1u);
        for (const auto &[tag, topic] : expected) {
            ASSERT_EQ(configs.count(topic), 1u) << topic;
            const json message = json::parse(configs[topic]);
            const std::string component = topic.substr(14, topic.find('/', 14) - 14);
            EXPECT_EQ(message["state_topic"], "plant/l1/" + tag);
            expectStateShows(message, payloads[tag], json::parse(payloads[tag]), component);
            // Available: the status and the station's word as published.
            for (const json &availability : message["availability"]) {
                const std::string word = retained.at(availability["topic"].get<std::string>());
                const std::string shown =
                    availability.contains("value_template")
                        ? renderTemplate(availability["value_template"], word).value_or("")
                        : word;
                EXPECT_EQ(shown, availability["payload_available"]) << availability.dump();
            }
            EXPECT_EQ(message["device"]["via_device"], "jetter_plant_l1");
        }
        const json temp = json::parse(configs[expected.at("temp")]);
        EXPECT_EQ(temp["unit_of_measurement"], "°C");
        EXPECT_EQ(temp["name"], "Oven temperature");
        EXPECT_EQ(json::parse(payloads["temp"])["value"], 25.5);

        // Commands as Home Assistant sends them: the switch's payload_on, the number's value.
        auto results = subscribe(broker, "plant/l1/+/set/result");
        auto pumpValues = subscribe(broker, "plant/l1/pump");
        const json pump = json::parse(configs[expected.at("pump")]);
        const json speed = json::parse(configs[expected.at("speed")]);
        EXPECT_EQ(publish(broker, pump["command_topic"], pump["payload_on"]).exitStatus, 0);
        EXPECT_EQ(textOf(nextPayload(*results, "plant/l1/pump/set/result",
                                     [](const json &) { return true; }),
                         "result"),
                  "done");
        EXPECT_EQ(publish(broker, speed["command_topic"], "12.5").exitStatus, 0);
        EXPECT_EQ(textOf(nextPayload(*results, "plant/l1/speed/set/result",
                                     [](const json &) { return true; }),
                         "result"),
                  "done");
        // The switch's state once the controller has the bit: state_on.
        const json on = nextPayload(*pumpValues, "plant/l1/pump",
                                    [](const json &payload) { return payload["value"] == 1; });
        ASSERT_TRUE(on.is_object());
        expectStateShows(pump, on.dump(), on, "switch");
        EXPECT_EQ(gateway.stop(), 0);
    }

    // Without alarm, bits as booleans: alarm's message is gone, pump's takes True and False.
    std::string withoutAlarm = kTags;
    withoutAlarm.erase(withoutAlarm.find("[[tag]]\nname = \"alarm\""),
                       std::string("[[tag]]\nname = \"alarm\"\ntype = 1\naddress = 102\n").size());
    GatewayProcess again =
        startGateway(link + discovery + "bits = \"bool\"\n" + withoutAlarm, false);
    std::map<std::string, std::string> now;
    const auto until = std::chrono::steady_clock::now() + seconds(10);
    do {
        now = retainedUnder(broker, "homeassistant/#");
    } while (now.count("homeassistant/binary_sensor/plant_l1/alarm/config") != 0 &&
             std::chrono::steady_clock::now() < until);
    EXPECT_EQ(now.count("homeassistant/binary_sensor/plant_l1/alarm/config"), 0u);
    EXPECT_EQ(now.size(), 4u);
    const json pump = json::parse(now["homeassistant/switch/plant_l1/pump/config"]);
    auto values = subscribe(broker, "plant/l1/pump");
    const json payload = nextPayload(*values, "plant/l1/pump", isGood);
    ASSERT_TRUE(payload.is_object()) << again.process->errors();
    EXPECT_EQ(payload["value"], true);
    expectStateShows(pump, payload.dump(), payload, "switch");
    EXPECT_EQ(pump["state_on"], "True");
    EXPECT_EQ(again.stop(), 0);
}
} // namespace
