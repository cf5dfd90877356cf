// SPDX-License-Identifier: MIT
#include "gateway/sparkplug/sparkplug_connection.h"

#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "gateway/mqtt/mqtt_client_setup.h"
#include "gateway/mqtt/mqtt_disconnect.h"

namespace {
using Clock = std::chrono::steady_clock;

// Holds one MQTT connection to the broker from a thread of its own. start() makes the client and
// launches Core::run, which calls connectAndServe for each attempt and pauses between attempts.
// connectAndServe drives mosquitto_loop itself: the connect and message callbacks only note what
// they saw, and the handler is called after the loop call returns, with the mutex released. Other
// threads reach in through publish, reconnect and stop, which set flags or send under that mutex.
// stop() joins the thread before it destroys the client, since the thread uses the client without
// a lock in many places.
constexpr int kLoopTimeoutMs = 100;
constexpr int kWillQos = 1;
constexpr std::uint64_t kBdSeqLimit = 256;

// mosquitto_lib_init must come before other library calls; call_once runs it a single time even
// when several threads make clients.
void initLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}
} // namespace

struct SparkplugConnection::Core {
    MqttSettings settings;
    std::string deathTopic;
    DeathPayload death;
    std::vector<std::string> subscriptions;
    // Not owned: the handler must outlive the thread, which ends in stop().
    Handler *handler = nullptr;
    // Made by start() and destroyed by stop() after the join; non-null is how start() recognises a
    // second call.
    mosquitto *client = nullptr;

    // Guards what follows and every publish on client.
    std::mutex mutex;
    std::condition_variable wake;
    bool stopRequested = false;
    // True from an accepted connect until the connection ends or leave() has sent the death
    // certificate; publish refuses while it is false.
    bool online = false;
    bool reconnectRequested = false;
    std::uint64_t nextBdSeq = 0;
    std::uint64_t bdSeq = 0; // of the connection being made or held

    // Messages the library took, and messages it reported done. leave() hands both to
    // disconnectWhenSent, so a publish that bypassed sendLocked would upset the count.
    std::atomic<long> published{0};
    std::atomic<long> finished{0};

    // The thread's alone: what the callbacks saw during one mosquitto_loop call.
    struct Incoming {
        std::string topic, payload;
    };
    std::vector<Incoming> inbox;
    bool connackSeen = false;
    int connackCode = 0;
    // The last failure logged, so that a broker that stays away does not repeat the same line; an
    // accepted connect clears it.
    std::string lastFailure;

    void log(const std::string &line) const
    {
        if (settings.log)
            settings.log(line);
    }
    std::string brokerName() const { return settings.host + ":" + std::to_string(settings.port); }

    // The caller holds the mutex. True means the library took the message, not that the broker has
    // it.
    bool sendLocked(const std::string &topic, const std::string &payload, int qos)
    {
        const bool sent =
            mosquitto_publish(client, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                              payload.data(), qos, false) == MOSQ_ERR_SUCCESS;
        if (sent)
            ++published;
        return sent;
    }

    void run();
    std::string connectAndServe(bool &accepted);
    // The death certificate, then the disconnect; waits for both to go out.
    void leave();

    static void onConnect(mosquitto *, void *core, int code)
    {
        auto *self = static_cast<Core *>(core);
        self->connackSeen = true;
        self->connackCode = code;
    }
    static void onPublish(mosquitto *, void *core, int) { ++static_cast<Core *>(core)->finished; }
    static void onMessage(mosquitto *, void *core, const mosquitto_message *message)
    {
        // The library frees the message once the callback returns, so topic and payload are
        // copied. An empty message becomes an empty string.
        const auto *bytes = static_cast<const char *>(message->payload);
        static_cast<Core *>(core)->inbox.push_back(
            {message->topic, std::string(bytes, bytes + std::max(message->payloadlen, 0))});
    }
};

// The pause doubles after each wait: with a minimum of 500 and a maximum of 5000, failures in a
// row pause 500, 1000, 2000, 4000 and then 5000 ms.
void SparkplugConnection::Core::run()
{
    int pauseMs = settings.reconnectMinMs;
    for (;;) {
        bool accepted = false;
        const std::string failure = connectAndServe(accepted);
        std::unique_lock<std::mutex> lock(mutex);
        if (stopRequested)
            break;
        const bool asked = reconnectRequested;
        // Cleared before the next attempt, which would otherwise see the old request and leave at
        // once.
        reconnectRequested = false;
        // The handler must be called unlocked: SparkplugEdgeNode takes its own mutex and then this
        // one in publish, so holding this one here would reverse the order and could deadlock.
        lock.unlock();
        if (accepted)
            handler->disconnected();
        if (accepted || asked)
            pauseMs = settings.reconnectMinMs;
        if (!failure.empty() && failure != lastFailure) {
            log("Sparkplug: " + failure + "; retrying, pauses " + std::to_string(pauseMs) +
                " ms up to " + std::to_string(settings.reconnectMaxMs) + " ms");
            lastFailure = failure;
        }
        lock.lock();
        // Only stop() cuts the pause short.
        wake.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return stopRequested; });
        if (stopRequested)
            break;
        pauseMs = std::min(pauseMs * 2, settings.reconnectMaxMs);
    }
}

// Returns why the connection ended, or an empty string when it was left on request. accepted tells
// run() that handler->connected was called and so needs its disconnected.
std::string SparkplugConnection::Core::connectAndServe(bool &accepted)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A number is used up by each attempt, even a refused one; the will, the births and the
        // clean death of this connection share it.
        bdSeq = nextBdSeq;
        nextBdSeq = (nextBdSeq + 1) % kBdSeqLimit;
    }
    // The will of this connect: the death certificate with its own bdSeq.
    const std::string will = death(bdSeq);
    // The will travels in the CONNECT packet, so it has to be set before the connect.
    int rc = mosquitto_will_set(client, deathTopic.c_str(), static_cast<int>(will.size()),
                                will.data(), kWillQos, false);
    if (rc != MOSQ_ERR_SUCCESS)
        return "cannot set the will on " + deathTopic + ": " + mosquitto_strerror(rc);
    connackSeen = false;
    // Success here only means the attempt has begun; the broker's answer comes through onConnect
    // during the loop below.
    rc = mosquitto_connect_async(client, settings.host.c_str(), settings.port,
                                 settings.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS)
        return "cannot connect to " + brokerName() + ": " + mosquitto_strerror(rc);
    const Clock::time_point attempt = Clock::now();
    std::string refusal;
    for (;;) {
        // One call waits up to kLoopTimeoutMs, which bounds how late a stop or reconnect request
        // is noticed on an idle line. rc is judged only further down, so messages read before a
        // break still reach the handler.
        rc = mosquitto_loop(client, kLoopTimeoutMs, 1);
        if (connackSeen) {
            connackSeen = false;
            if (connackCode == 0) {
                accepted = true;
                lastFailure.clear();
                // A clean session leaves no subscriptions at the broker, so they are made anew on
                // each connect.
                for (const std::string &filter : subscriptions)
                    mosquitto_subscribe(client, nullptr, filter.c_str(), 1);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    online = true;
                }
                log("Sparkplug: connected to " + brokerName() + ", bdSeq " + std::to_string(bdSeq));
                // online is set before this call because the handler publishes its births from it,
                // and publish would refuse them otherwise.
                handler->connected(bdSeq);
            } else {
                refusal = mosquitto_connack_string(connackCode);
            }
        }
        std::vector<Incoming> messages;
        messages.swap(inbox);
        for (const Incoming &message : messages)
            handler->message(message.topic, message.payload);
        bool leaving = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            leaving = stopRequested || reconnectRequested;
        }
        if (leaving) {
            // Before acceptance no birth has gone out, so there is no death to announce.
            if (accepted)
                leave();
            else
                mosquitto_disconnect(client);
            return {};
        }
        if (rc != MOSQ_ERR_SUCCESS || !refusal.empty())
            break;
        // The keep-alive time doubles as the limit for an unanswered connect; online needs no
        // reset, as only acceptance sets it.
        if (!accepted && Clock::now() - attempt > std::chrono::seconds(settings.keepAliveSeconds))
            return "no answer from " + brokerName();
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        online = false;
    }
    if (!refusal.empty())
        return "broker " + brokerName() + " refused the connection: " + refusal;
    return (accepted ? "connection to " + brokerName() + " ended: "
                     : "cannot connect to " + brokerName() + ": ") +
           mosquitto_strerror(rc);
}

void SparkplugConnection::Core::leave()
{
    {
        // Sending the death and clearing online under one lock makes the death the last message: a
        // publish from another thread comes either before it or is refused.
        std::lock_guard<std::mutex> lock(mutex);
        if (online)
            sendLocked(deathTopic, death(bdSeq), kWillQos);
        online = false;
    }
    // The death certificate goes out, and is acknowledged, before the disconnect.
    disconnectWhenSent(client, published, finished);
}

SparkplugConnection::SparkplugConnection(MqttSettings settings, std::string deathTopic,
                                         DeathPayload death, std::vector<std::string> subscriptions,
                                         Handler &handler)
    : core_(std::make_shared<Core>())
{
    core_->settings = std::move(settings);
    core_->deathTopic = std::move(deathTopic);
    core_->death = std::move(death);
    core_->subscriptions = std::move(subscriptions);
    core_->handler = &handler;
}

SparkplugConnection::~SparkplugConnection()
{
    stop();
}

namespace {
// A client with the settings' credentials and TLS, speaking MQTT 3.1.1 with a clean session;
// none with the reason. Its will is set before each connect.
mosquitto *newSparkplugClient(const MqttSettings &settings, const std::string &deathTopic,
                              void *owner, std::string &error)
{
    initLibraryOnce();
    // owner comes back as the callbacks' second argument, which they cast to Core; check() passes
    // null because it sets no callbacks.
    mosquitto *client = mosquitto_new(settings.clientId.c_str(), true, owner);
    if (client == nullptr) {
        error = "cannot make an MQTT client (client id '" + settings.clientId + "')";
        return nullptr;
    }
    // The shared set-up (TCP_NODELAY, credentials, TLS) sets MQTT 5 and a will of its own:
    // both are replaced here.
    if (!setUpMqttClient(client, settings, deathTopic, error) ||
        mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311) !=
            MOSQ_ERR_SUCCESS) {
        if (error.empty())
            error = "cannot set MQTT 3.1.1";
        mosquitto_destroy(client);
        return nullptr;
    }
    mosquitto_will_clear(client);
    return client;
}
} // namespace

bool SparkplugConnection::start(std::string &error)
{
    Core &core = *core_;
    if (core.client != nullptr) {
        error = "the Sparkplug connection is started already";
        return false;
    }
    // A failed set-up leaves client null, so start() can be tried again.
    core.client = newSparkplugClient(core.settings, core.deathTopic, &core, error);
    if (core.client == nullptr)
        return false;
    // Tells the library that several threads use the client although mosquitto_loop_start is not
    // used: publishes come from other threads than the loop.
    mosquitto_threaded_set(core.client, true);
    mosquitto_connect_callback_set(core.client, &Core::onConnect);
    mosquitto_publish_callback_set(core.client, &Core::onPublish);
    mosquitto_message_callback_set(core.client, &Core::onMessage);
    // The thread holds its own share of core, which therefore lives at least as long as run().
    thread_ = std::thread([core = core_] { core->run(); });
    return true;
}

bool SparkplugConnection::check(std::string &error) const
{
    mosquitto *client = newSparkplugClient(core_->settings, core_->deathTopic, nullptr, error);
    if (client == nullptr)
        return false;
    mosquitto_destroy(client);
    return true;
}

// Works before start() and when called again. It joins the thread, so a handler callback must not
// call it.
void SparkplugConnection::stop()
{
    {
        // Set under the mutex so that run() cannot miss it between testing the predicate and going
        // to sleep.
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->stopRequested = true;
    }
    core_->wake.notify_all();
    if (thread_.joinable())
        thread_.join();
    if (core_->client != nullptr) {
        mosquitto_destroy(core_->client);
        core_->client = nullptr;
    }
}

// Only raises a flag that the connection's thread acts on, so a handler may call it without
// waiting on itself.
void SparkplugConnection::reconnect()
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->reconnectRequested = true;
}

bool SparkplugConnection::publish(const std::string &topic, const std::string &payload, int qos)
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->online && core_->sendLocked(topic, payload, qos);
}
