// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_MQTT_MQTT_TEST_CLIENT_H
#define JETTER_TESTS_GATEWAY_MQTT_MQTT_TEST_CLIENT_H

// The other side of the bridge in the tests: a libmosquitto client that subscribes, keeps
// every message it gets and publishes set messages. Every wait ends after 5 s.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct mosquitto;
struct mosquitto_message;

struct ReceivedMessage {
    std::string topic;
    std::string payload;
    int qos = 0;
    bool retained = false;
};

struct TestClientOptions {
    std::string username, password;
    std::string caFile, certFile, keyFile; // caFile set: TLS
};

class MqttTestClient {
public:
    static constexpr std::chrono::seconds kWait{5};

    explicit MqttTestClient(int port, TestClientOptions options = {});
    ~MqttTestClient();
    MqttTestClient(const MqttTestClient &) = delete;
    MqttTestClient &operator=(const MqttTestClient &) = delete;

    // Connected and the broker accepted.
    bool connected() const { return connected_; }
    // Subscribed at QoS 1 once the broker confirmed.
    bool subscribe(const std::string &filter);
    // QoS 1.
    void publish(const std::string &topic, const std::string &payload, bool retain = false);

    // The first message on topic, already there or within 5 s, whose payload is payload
    // (any payload when empty).
    std::optional<ReceivedMessage> waitFor(const std::string &topic,
                                           const std::string &payload = {});
    // The oldest message on topic not taken yet, waiting up to the given time for one.
    std::optional<ReceivedMessage> take(const std::string &topic,
                                        std::chrono::milliseconds wait = kWait);

private:
    std::optional<ReceivedMessage>
    waitUntil(std::chrono::milliseconds wait,
              const std::function<std::optional<ReceivedMessage>()> &find);
    static void onConnect(mosquitto *, void *self, int code);
    static void onSubscribe(mosquitto *, void *self, int mid, int count, const int *granted);
    static void onMessage(mosquitto *, void *self, const mosquitto_message *message);

    mosquitto *client_ = nullptr;
    bool connected_ = false;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int connackCode_ = -1;
    std::vector<int> subscribed_;
    std::vector<ReceivedMessage> received_;
    std::vector<bool> taken_;
};

#endif
