// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_MQTT_LINES_H
#define JETTER_TESTS_GATEWAY_MQTT_LINES_H

// The gateway's MQTT side as a subscriber sees it: mosquitto_sub printing "TOPIC PAYLOAD"
// lines, the [mqtt] table of a gateway on the test's broker, and the payloads' words.

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "common/child_process.h"
#include "host_program.h"
#include "mqtt/mosquitto_broker.h"

std::string mqttTable(const MosquittoBroker &broker, const std::string &prefix);

// mosquitto_sub on `topic`, subscribed before it returns; it gives up after `seconds`.
std::unique_ptr<ChildProcess> subscribe(const MosquittoBroker &broker, const std::string &topic,
                                        int seconds = 60);

// One message to `topic` on the test's broker, with mosquitto_pub at QoS 1.
HostResult publish(const MosquittoBroker &broker, const std::string &topic,
                   const std::string &message);

// The payload of the next line on `topic` that `wanted` accepts; null when none comes in time.
nlohmann::json nextPayload(ChildProcess &sub, const std::string &topic,
                           const std::function<bool(const nlohmann::json &)> &wanted,
                           std::chrono::seconds limit = std::chrono::seconds(15));

// The text under `key`, empty when there is none.
std::string textOf(const nlohmann::json &payload, const char *key);

bool isGood(const nlohmann::json &payload);

#endif
