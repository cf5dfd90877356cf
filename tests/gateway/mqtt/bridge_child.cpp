// SPDX-License-Identifier: MIT
// A bridge in a process of its own, for the last-will test to kill: connects to the broker at
// 127.0.0.1:PORT with PREFIX, publishes tag x, prints "online" once connected, then waits to
// be killed (at most 30 s).

#include "gateway/mqtt/mqtt_bridge.h"

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: bridge_child PORT PREFIX\n";
        return 2;
    }
    MqttSettings settings;
    settings.port = std::stoi(argv[1]);
    settings.prefix = argv[2];
    settings.keepAliveSeconds = 5;
    settings.log = [](const std::string &line) { std::cerr << line << "\n"; };
    MqttBridge bridge(settings, {{"x", false}}, nullptr);
    bridge.publishTag("x", {{"value", 1}});
    std::string error;
    if (!bridge.start(error)) {
        std::cerr << error << "\n";
        return 1;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool told = false;
    while (std::chrono::steady_clock::now() < limit) {
        if (!told && bridge.connected()) {
            std::cout << "online" << std::endl;
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}
