// SPDX-License-Identifier: MIT
#include "mqtt_test_client.h"

#include <mosquitto.h>

#include <algorithm>

// Wraps libmosquitto's network thread in calls that block for a limited time. The callbacks run on
// that thread, store the connect code, the acknowledged subscriptions and the messages under
// mutex_, and wake the waiting caller through changed_. The constructor waits for the broker's
// answer, so connected() is settled when it returns, and subscribe() comes before messages are
// expected. received_ only grows: waitFor() looks through all of it, while take() hands out each
// message once.
MqttTestClient::MqttTestClient(int port, TestClientOptions options)
{
    mosquitto_lib_init();
    // With no id given and a clean session the library picks a random one, so several clients can
    // share a broker. The last argument comes back to the callbacks as self.
    client_ = mosquitto_new(nullptr, true, this);
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_int_option(client_, MOSQ_OPT_TCP_NODELAY, 1);
    mosquitto_connect_callback_set(client_, &MqttTestClient::onConnect);
    mosquitto_subscribe_callback_set(client_, &MqttTestClient::onSubscribe);
    mosquitto_message_callback_set(client_, &MqttTestClient::onMessage);
    if (!options.username.empty()) {
        mosquitto_username_pw_set(client_, options.username.c_str(), options.password.c_str());
    }
    if (!options.caFile.empty()) {
        mosquitto_tls_set(client_, options.caFile.c_str(), nullptr,
                          options.certFile.empty() ? nullptr : options.certFile.c_str(),
                          options.keyFile.empty() ? nullptr : options.keyFile.c_str(), nullptr);
    }
    if (mosquitto_connect(client_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(client_) != MOSQ_ERR_SUCCESS) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // A negative code means no answer yet. If the time runs out it stays negative, and connected_
    // becomes false just as for a refusal.
    changed_.wait_for(lock, kWait, [this] { return connackCode_ >= 0; });
    connected_ = connackCode_ == 0;
}

MqttTestClient::~MqttTestClient()
{
    mosquitto_disconnect(client_);
    // The thread has to end before the client is destroyed, as it still uses it. true stops it
    // even when no disconnect took place.
    mosquitto_loop_stop(client_, true);
    mosquitto_destroy(client_);
}

bool MqttTestClient::subscribe(const std::string &filter)
{
    int mid = 0;
    if (mosquitto_subscribe(client_, &mid, filter.c_str(), 1) != MOSQ_ERR_SUCCESS) {
        return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // The acknowledgement may arrive before this wait begins. onSubscribe() keeps its id in the
    // list, so it is found all the same.
    return changed_.wait_for(lock, kWait, [&] {
        return std::find(subscribed_.begin(), subscribed_.end(), mid) != subscribed_.end();
    });
}

// Only hands the message to the library at QoS 1. On return the broker may not have it yet.
void MqttTestClient::publish(const std::string &topic, const std::string &payload, bool retain)
{
    mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                      payload.data(), 1, retain);
}

// Also finds messages that came before the call, and the same one again on the next call. An empty
// payload matches any.
std::optional<ReceivedMessage> MqttTestClient::waitFor(const std::string &topic,
                                                       const std::string &payload)
{
    return waitUntil(kWait, [&]() -> std::optional<ReceivedMessage> {
        for (const ReceivedMessage &message : received_) {
            if (message.topic == topic && (payload.empty() || message.payload == payload)) {
                return message;
            }
        }
        return std::nullopt;
    });
}

// Gives the oldest message on the topic not taken yet: after "online" and "offline", the first
// call returns "online", the second "offline". A wait of 0 looks only at what is already there.
std::optional<ReceivedMessage> MqttTestClient::take(const std::string &topic,
                                                    std::chrono::milliseconds wait)
{
    return waitUntil(wait, [&]() -> std::optional<ReceivedMessage> {
        for (std::size_t i = 0; i < received_.size(); ++i) {
            if (!taken_[i] && received_[i].topic == topic) {
                taken_[i] = true;
                return received_[i];
            }
        }
        return std::nullopt;
    });
}

std::optional<ReceivedMessage>
MqttTestClient::waitUntil(std::chrono::milliseconds wait,
                          const std::function<std::optional<ReceivedMessage>()> &find)
{
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<ReceivedMessage> found;
    // find runs with mutex_ held, so it may read the lists. It is tried once before any waiting,
    // and found stays empty if the time runs out.
    changed_.wait_for(lock, wait, [&] {
        found = find();
        return found.has_value();
    });
    return found;
}

void MqttTestClient::onConnect(mosquitto *, void *self, int code)
{
    auto *client = static_cast<MqttTestClient *>(self);
    std::lock_guard<std::mutex> lock(client->mutex_);
    client->connackCode_ = code;
    client->changed_.notify_all();
}

void MqttTestClient::onSubscribe(mosquitto *, void *self, int mid, int, const int *)
{
    auto *client = static_cast<MqttTestClient *>(self);
    std::lock_guard<std::mutex> lock(client->mutex_);
    client->subscribed_.push_back(mid);
    client->changed_.notify_all();
}

void MqttTestClient::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *client = static_cast<MqttTestClient *>(self);
    const auto *bytes = static_cast<const char *>(message->payload);
    // Copied because libmosquitto frees the message after the callback. A length of 0 gives an
    // empty string.
    ReceivedMessage received{message->topic,
                             std::string(bytes, bytes + std::max(message->payloadlen, 0)),
                             message->qos, message->retain};
    std::lock_guard<std::mutex> lock(client->mutex_);
    client->received_.push_back(std::move(received));
    // Added under the same lock as the message, so that taken_[i] exists for each received_[i].
    client->taken_.push_back(false);
    client->changed_.notify_all();
}
