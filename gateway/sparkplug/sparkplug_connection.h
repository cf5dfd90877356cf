// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_CONNECTION_H
#define JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_CONNECTION_H

// The edge node's broker connection (libmosquitto, MQTT 3.1.1, clean session), a client id
// of its own. Every connect registers the node's death certificate as its will (QoS 1, not
// retained) with a new bdSeq, one more than the connect before (255 is followed by 0); the
// thread connects, subscribes, tells the handler, and connects again after a pause that
// doubles up to 5 s when the connection ends. A clean stop publishes the death certificate,
// then disconnects, so that hosts learn of it at once; a crash leaves it to the broker's will.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gateway/mqtt/mqtt_settings.h"

class SparkplugConnection {
public:
    struct Handler {
        virtual ~Handler() = default;
        // On the connection's thread, never under its lock. The broker took the connect whose
        // will carries bdSeq, and the subscriptions are asked for.
        virtual void connected(std::uint64_t bdSeq) = 0;
        virtual void message(const std::string &topic, const std::string &payload) = 0;
        // The connection ended (not after stop()).
        virtual void disconnected() = 0;
    };
    using DeathPayload = std::function<std::string(std::uint64_t bdSeq)>;

    // settings: broker, credentials, TLS, keep-alive, client id (the prefix is not used).
    SparkplugConnection(MqttSettings settings, std::string deathTopic, DeathPayload death,
                        std::vector<std::string> subscriptions, Handler &handler);
    ~SparkplugConnection(); // stop()
    SparkplugConnection(const SparkplugConnection &) = delete;
    SparkplugConnection &operator=(const SparkplugConnection &) = delete;

    bool start(std::string &error);
    // What start() checks (the client's set-up, TLS files), without starting.
    bool check(std::string &error) const;
    // The death certificate, a disconnect, the thread joined; waits about a second at most.
    void stop();
    // From the handler: the death certificate and a disconnect now, then a new connection
    // (with the next bdSeq) after the shortest pause.
    void reconnect();

    // Thread-safe; false when not connected. Publishes go out in the order of the calls.
    bool publish(const std::string &topic, const std::string &payload, int qos);

private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::thread thread_;
};

#endif
