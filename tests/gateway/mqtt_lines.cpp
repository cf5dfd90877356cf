// SPDX-License-Identifier: MIT
#include "mqtt_lines.h"

#include <thread>

// Runs the mosquitto command-line clients against the test's broker and reads what they print back
// as JSON. A test keeps the ChildProcess that subscribe returns and passes it to nextPayload,
// which consumes its lines until one fits. textOf and isGood then look into the payload and accept
// the null that a timeout gives.
std::string mqttTable(const MosquittoBroker &broker, const std::string &prefix)
{
    return "[mqtt]\nport = " + std::to_string(broker.port()) + "\nprefix = \"" + prefix + "\"\n";
}

HostResult publish(const MosquittoBroker &broker, const std::string &topic,
                   const std::string &message)
{
    return runProgram(JETTER_MOSQUITTO_PUB, {"-h", "127.0.0.1", "-p", std::to_string(broker.port()),
                                             "-q", "1", "-t", topic, "-m", message});
}

std::unique_ptr<ChildProcess> subscribe(const MosquittoBroker &broker, const std::string &topic,
                                        int seconds)
{
    auto sub = std::make_unique<ChildProcess>(
        JETTER_MOSQUITTO_SUB,
        std::vector<std::string>{"-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-q", "1",
                                 "-v", "-t", topic, "-W", std::to_string(seconds)});
    // mosquitto_sub says nothing once subscribed: a retained message of its own shows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return sub;
}

nlohmann::json nextPayload(ChildProcess &sub, const std::string &topic,
                           const std::function<bool(const nlohmann::json &)> &wanted,
                           std::chrono::seconds limit)
{
    using std::chrono::milliseconds;
    // One deadline covers the whole search, so a line that wanted rejects uses up the limit
    // instead of restarting it.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        const std::optional<std::string> line = sub.readLineStartingWith(
            topic + " ",
            std::chrono::duration_cast<milliseconds>(until - std::chrono::steady_clock::now()));
        if (!line)
            break;
        // The + 1 skips the space after the topic: for topic a/b, the JSON starts at index 4. With
        // exceptions off, text that is not JSON becomes a discarded value, which wanted still gets
        // to see.
        const nlohmann::json payload =
            nlohmann::json::parse(line->substr(topic.size() + 1), nullptr, false);
        if (wanted(payload))
            return payload;
    }
    return nullptr;
}

std::string textOf(const nlohmann::json &payload, const char *key)
{
    // value() throws on anything but an object, so other payloads leave here with an empty text.
    if (!payload.is_object())
        return {};
    const nlohmann::json found = payload.value(key, nlohmann::json());
    return found.is_string() ? found.get<std::string>() : std::string();
}

bool isGood(const nlohmann::json &payload)
{
    return textOf(payload, "quality") == "good";
}
