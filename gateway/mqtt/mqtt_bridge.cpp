// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_bridge.h"

#include "gateway/mqtt/mqtt_client_setup.h"
#include "gateway/mqtt/mqtt_disconnect.h"
#include "gateway/mqtt/mqtt_set_payload.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// The longest the thread waits in the network loop before it looks at stop() again while
// no packet moves (a publish from another thread wakes it at once).
constexpr int kLoopTimeoutMs = 100;
// How long stop() lets the last packets (offline, the disconnect) go out.
constexpr int kQos = 1;
constexpr char kOnline[] = "online";
constexpr char kOffline[] = "offline";
constexpr char kSetLevel[] = "/set";

void initLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// A client set up as the settings say; none with the reason.
mosquitto *newClient(const MqttSettings &settings, const std::string &willTopic, void *owner,
                     std::string &error)
{
    initLibraryOnce();
    const std::string &clientId = settings.clientId;
    mosquitto *client = mosquitto_new(clientId.empty() ? nullptr : clientId.c_str(), true, owner);
    if (client == nullptr) {
        error = "cannot make an MQTT client (client id '" + clientId + "')";
        return nullptr;
    }
    if (!setUpMqttClient(client, settings, willTopic, error)) {
        mosquitto_destroy(client);
        return nullptr;
    }
    return client;
}

bool isLoopback(const std::string &host)
{
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

} // namespace

// Everything the thread, the callers and late WriteDone calls share; held by the bridge and
// by every WriteDone handed out, so a late outcome finds it still there.
struct MqttBridge::Core : std::enable_shared_from_this<Core> {
    struct Incoming {
        std::string topic;
        std::string payload;
        bool retained;
    };

    MqttSettings settings;
    std::map<std::string, bool> writable;     // tag name -> writable; fixed after construction
    std::map<std::string, SetReader> readers; // tag name -> its payload's form; before start
    std::string announcedTopic;               // empty: nothing announced
    std::string announcedScope;               // what may be emptied begins so
    std::map<std::string, std::string> announcements; // topic -> payload; before start
    WriteRequest onWrite;
    std::string statusTopic, statsTopic, setFilter, setTopicStart;
    mosquitto *client = nullptr; // made by start(), destroyed by stop() after the join

    // Guards what follows and every publish on client, so that the broker gets a tag's
    // payloads in the order they were given and none after offline.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool started = false;
    bool stopRequested = false;
    bool online = false; // the broker accepted the connection and online is published
    bool offlineSent = false;
    struct Retained {
        std::string payload;
        Clock::time_point sentAt; // while online
    };
    std::map<std::string, Retained> retained; // topic level (tag name, link, ...) -> last payload
    mosquitto_property *expiry = nullptr;     // the retained payloads' message expiry
    // libmosquitto's own warnings, passed on by the thread outside any lock.
    std::mutex libraryLogMutex;
    std::vector<std::string> libraryLog;

    // Publishes handed to libmosquitto, and those it has finished (sent at QoS 0, acknowledged
    // by the broker at QoS 1), so that a stop lets the last ones go out before it disconnects.
    std::atomic<long> published{0};
    std::atomic<long> finished{0};

    // The thread's alone: what the callbacks saw during one mosquitto_loop call.
    std::vector<Incoming> inbox;
    bool connackSeen = false;
    int connackCode = 0;
    std::string lastFailure;

    void log(const std::string &line) const
    {
        if (settings.log) {
            settings.log(line);
        }
    }
    std::string brokerName() const { return settings.host + ":" + std::to_string(settings.port); }
    bool stopping()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return stopRequested;
    }
    // Under mutex.
    bool sendLocked(const std::string &topic, const std::string &payload, int qos, bool retain,
                    const mosquitto_property *properties = nullptr)
    {
        const bool sent =
            mosquitto_publish_v5(client, nullptr, topic.c_str(), static_cast<int>(payload.size()),
                                 payload.data(), qos, retain, properties) == MOSQ_ERR_SUCCESS;
        if (sent) {
            ++published;
        }
        return sent;
    }
    // A retained payload, with its expiry; under mutex.
    bool sendRetainedLocked(const std::string &level, Retained &entry)
    {
        entry.sentAt = Clock::now();
        return sendLocked(mqttTopic(settings.prefix, level), entry.payload, kQos, true, expiry);
    }
    void keep(const std::string &level, std::string payload);
    void republishDue();

    void run();
    std::string connectAndServe(bool &accepted);
    void goOnline();
    void shutdown(bool accepted);
    // Logs libmosquitto's lines kept so far, or drops them when not report.
    void passOnLibraryLog(bool report);
    void handleSet(const Incoming &message);
    void announceAll();
    void handleAnnounced(const Incoming &message);
    void publishResult(const std::string &tag, WriteOutcome outcome, const std::string &reason);
    WriteDone makeDone(const std::string &tag);

    static void onConnect(mosquitto *, void *core, int code);
    static void onPublish(mosquitto *, void *core, int mid);
    static void onMessage(mosquitto *, void *core, const mosquitto_message *message);
    static void onLibraryLog(mosquitto *, void *core, int level, const char *text);
};

// The thread: connect, serve until the connection ends, pause, again.
void MqttBridge::Core::run()
{
    int pauseMs = settings.reconnectMinMs;
    while (!stopping()) {
        bool accepted = false;
        const std::string failure = connectAndServe(accepted);
        // A broker that stays away is reported once, not at every attempt.
        const bool report = !failure.empty() && failure != lastFailure;
        passOnLibraryLog(report);
        if (accepted) {
            pauseMs = settings.reconnectMinMs;
        }
        std::unique_lock<std::mutex> lock(mutex);
        if (stopRequested) {
            break;
        }
        lock.unlock();
        if (report) {
            log("MQTT: " + failure + "; retrying, pauses " + std::to_string(pauseMs) +
                " ms up to " + std::to_string(settings.reconnectMaxMs) + " ms");
            lastFailure = failure;
        }
        lock.lock();
        wake.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return stopRequested; });
        pauseMs = std::min(pauseMs * 2, settings.reconnectMaxMs);
    }
}

// One connection from the attempt to its end; the reason it ended (empty after stop()).
std::string MqttBridge::Core::connectAndServe(bool &accepted)
{
    connackSeen = false;
    std::string refusal;
    int rc = mosquitto_connect_async(client, settings.host.c_str(), settings.port,
                                     settings.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        return "cannot connect to " + brokerName() + ": " + mosquitto_strerror(rc);
    }
    const Clock::time_point attempt = Clock::now();
    for (;;) {
        rc = mosquitto_loop(client, kLoopTimeoutMs, 1);
        if (connackSeen) {
            connackSeen = false;
            if (connackCode == 0) {
                accepted = true;
                lastFailure.clear();
                goOnline();
            } else {
                refusal = mosquitto_reason_string(connackCode);
            }
        }
        std::vector<Incoming> messages;
        messages.swap(inbox);
        for (const Incoming &message : messages) {
            if (!announcedTopic.empty() && message.topic == announcedTopic) {
                handleAnnounced(message);
            } else {
                handleSet(message);
            }
        }
        if (accepted) {
            passOnLibraryLog(true);
            republishDue();
        }
        if (stopping()) {
            shutdown(accepted);
            return {};
        }
        if (rc != MOSQ_ERR_SUCCESS || !refusal.empty()) {
            break;
        }
        if (!accepted && Clock::now() - attempt > std::chrono::seconds(settings.keepAliveSeconds)) {
            return "no answer from " + brokerName();
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        online = false;
    }
    if (!refusal.empty()) {
        return "broker " + brokerName() + " refused the connection: " + refusal;
    }
    return (accepted ? "connection to " + brokerName() + " ended: "
                     : "cannot connect to " + brokerName() + ": ") +
           mosquitto_strerror(rc);
}

// After the broker accepted: take writes, then online and every tag's last payload.
void MqttBridge::Core::goOnline()
{
    const int rc = mosquitto_subscribe(client, nullptr, setFilter.c_str(), kQos);
    bool sent = true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        online = true;
        offlineSent = false;
        sent = sendLocked(statusTopic, kOnline, kQos, true);
        for (auto &[level, entry] : retained) {
            sent = sendRetainedLocked(level, entry) && sent;
        }
    }
    announceAll();
    log("MQTT: connected to " + brokerName());
    if (rc != MOSQ_ERR_SUCCESS) {
        log("MQTT: subscribing to " + setFilter + " failed: " + mosquitto_strerror(rc));
    }
    if (!sent) {
        log("MQTT: publishing online and the tags after the connect failed");
    }
}

// The announcements and their list, after a subscription to the list that does not echo: the
// broker handles the subscription first and sends the earlier run's list, then takes ours.
void MqttBridge::Core::announceAll()
{
    if (announcedTopic.empty()) {
        return;
    }
    const int rc = mosquitto_subscribe_v5(client, nullptr, announcedTopic.c_str(), kQos,
                                          MQTT_SUB_OPT_NO_LOCAL, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
        log("MQTT: subscribing to " + announcedTopic + " failed: " + mosquitto_strerror(rc));
    }
    nlohmann::json topics = nlohmann::json::array();
    bool sent = true;
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto &[topic, payload] : announcements) {
        sent = sendLocked(topic, payload, kQos, true) && sent;
        topics.push_back(topic);
    }
    sent = sendLocked(announcedTopic, topics.dump(), kQos, true) && sent;
    if (!sent) {
        log("MQTT: publishing the announcements failed");
    }
}

// The earlier run's list: each topic it announced that this run does not is emptied.
void MqttBridge::Core::handleAnnounced(const Incoming &message)
{
    const nlohmann::json earlier = nlohmann::json::parse(message.payload, nullptr, false);
    if (!earlier.is_array()) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (const nlohmann::json &entry : earlier) {
        const std::string topic = entry.is_string() ? entry.get<std::string>() : std::string();
        if (topic.rfind(announcedScope, 0) == 0 && announcements.count(topic) == 0 &&
            isValidMqttPrefix(topic)) {
            sendLocked(topic, std::string(), kQos, true);
        }
    }
}

// stop() seen: offline (unless stop() sent it), a clean disconnect, and the time to send them.
void MqttBridge::Core::shutdown(bool accepted)
{
    if (!accepted) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!offlineSent) {
            sendLocked(statusTopic, kOffline, kQos, true);
            offlineSent = true;
        }
        online = false;
    }
    // What was published goes out first, the last tags and offline among it.
    disconnectWhenSent(client, published, finished);
}

// Every retained payload goes out again at least every half expiry, so that a subscriber who
// comes while the bridge runs still finds it, and one who comes after a crash finds none older
// than the expiry.
void MqttBridge::Core::republishDue()
{
    const auto half = std::chrono::milliseconds(settings.retainExpirySeconds * 500);
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex);
    if (!online) {
        return;
    }
    for (auto &[level, entry] : retained) {
        if (now - entry.sentAt >= half) {
            sendRetainedLocked(level, entry);
        }
    }
}

// Keeps the payload and, while connected, publishes it.
void MqttBridge::Core::keep(const std::string &level, std::string payload)
{
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Retained &entry = retained[level];
        // The same payload again needs no publish: it goes out at half the expiry anyway.
        if (entry.payload == payload && !entry.payload.empty()) {
            return;
        }
        entry.payload = std::move(payload);
        failed = online && !sendRetainedLocked(level, entry);
    }
    if (failed) {
        log("MQTT: publishing " + mqttTopic(settings.prefix, level) + " failed");
    }
}

void MqttBridge::Core::passOnLibraryLog(bool report)
{
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(libraryLogMutex);
        lines.swap(libraryLog);
    }
    if (!report) {
        return;
    }
    for (const std::string &line : lines) {
        log("MQTT: libmosquitto: " + line);
    }
}

// A PREFIX/NAME/set message: refused here, or handed to the caller with its values.
void MqttBridge::Core::handleSet(const Incoming &message)
{
    // A set message the broker kept would be written again at every connect.
    if (message.retained) {
        log("MQTT: retained message on " + message.topic + " ignored: a write is never retained");
        return;
    }
    const std::size_t framing = setTopicStart.size() + sizeof kSetLevel - 1;
    if (message.topic.size() <= framing) {
        return;
    }
    const std::size_t nameLength = message.topic.size() - framing;
    const std::string tag = message.topic.substr(setTopicStart.size(), nameLength);
    const auto found = writable.find(tag);
    if (found == writable.end()) {
        publishResult(tag, WriteOutcome::Refused, "unknown tag");
        return;
    }
    if (!found->second || !onWrite) {
        publishResult(tag, WriteOutcome::Refused, "tag is read-only");
        return;
    }
    const auto reader = readers.find(tag);
    SetPayload payload =
        reader != readers.end() ? reader->second(message.payload) : readSetPayload(message.payload);
    if (!payload.ok) {
        publishResult(tag, WriteOutcome::Refused, payload.reason);
        return;
    }
    onWrite(tag, payload.values, makeDone(tag));
}

void MqttBridge::Core::publishResult(const std::string &tag, WriteOutcome outcome,
                                     const std::string &reason)
{
    nlohmann::json result = {{"result", writeOutcomeText(outcome)}};
    if (!reason.empty()) {
        result["reason"] = reason;
    }
    const std::string topic = mqttTopic(settings.prefix, tag) + "/set/result";
    const std::string payload =
        result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    bool sent = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        sent = online && sendLocked(topic, payload, kQos, false);
    }
    if (!sent) {
        log("MQTT: result " + payload + " for " + tag + " not published: broker not connected");
    }
}

WriteDone MqttBridge::Core::makeDone(const std::string &tag)
{
    auto called = std::make_shared<std::atomic<bool>>(false);
    return
        [core = shared_from_this(), tag, called](WriteOutcome outcome, const std::string &reason) {
            if (called->exchange(true)) {
                core->log("MQTT: a second outcome for one write to " + tag + " ignored");
                return;
            }
            core->publishResult(tag, outcome, reason);
        };
}

void MqttBridge::Core::onConnect(mosquitto *, void *core, int code)
{
    auto *self = static_cast<Core *>(core);
    self->connackSeen = true;
    self->connackCode = code;
}

void MqttBridge::Core::onPublish(mosquitto *, void *core, int)
{
    ++static_cast<Core *>(core)->finished;
}

void MqttBridge::Core::onMessage(mosquitto *, void *core, const mosquitto_message *message)
{
    auto *self = static_cast<Core *>(core);
    const auto *bytes = static_cast<const char *>(message->payload);
    self->inbox.push_back({message->topic,
                           std::string(bytes, bytes + std::max(message->payloadlen, 0)),
                           message->retain});
}

void MqttBridge::Core::onLibraryLog(mosquitto *, void *core, int level, const char *text)
{
    if ((level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) == 0) {
        return;
    }
    auto *self = static_cast<Core *>(core);
    std::lock_guard<std::mutex> lock(self->libraryLogMutex);
    self->libraryLog.emplace_back(text);
}

MqttBridge::MqttBridge(MqttSettings settings, std::vector<MqttTag> tags, WriteRequest onWrite)
    : core_(std::make_shared<Core>())
{
    core_->settings = std::move(settings);
    for (const MqttTag &tag : tags) {
        core_->writable[tag.name] = tag.writable;
    }
    core_->onWrite = std::move(onWrite);
    const std::string &prefix = core_->settings.prefix;
    core_->statusTopic = mqttTopic(prefix, "status");
    core_->statsTopic = mqttTopic(prefix, "stats");
    core_->setFilter = mqttTopic(prefix, "+/set");
    core_->setTopicStart = prefix.empty() ? std::string() : prefix + "/";
    tags_ = std::move(tags);
}

void MqttBridge::readSetsWith(const std::string &tag, SetReader reader)
{
    core_->readers[tag] = std::move(reader);
}

void MqttBridge::announce(const std::string &listTopic, const std::string &scope,
                          std::map<std::string, std::string> messages)
{
    core_->announcedTopic = listTopic;
    core_->announcedScope = scope;
    core_->announcements = std::move(messages);
}

MqttBridge::~MqttBridge()
{
    stop();
}

bool MqttBridge::start(std::string &error)
{
    Core &core = *core_;
    if (core.started) {
        error = "the MQTT bridge is started already";
        return false;
    }
    if (!checkMqttSettings(core.settings, tags_, error)) {
        return false;
    }
    if (mosquitto_property_add_int32(
            &core.expiry, MQTT_PROP_MESSAGE_EXPIRY_INTERVAL,
            static_cast<std::uint32_t>(core.settings.retainExpirySeconds)) != MOSQ_ERR_SUCCESS) {
        error = "cannot make the message expiry property";
        return false;
    }
    core.client = newClient(core.settings, core.statusTopic, &core, error);
    if (core.client == nullptr) {
        return false;
    }
    // Publishes come from other threads too: libmosquitto locks and wakes its loop for them.
    mosquitto_threaded_set(core.client, true);
    mosquitto_connect_callback_set(core.client, &Core::onConnect);
    mosquitto_publish_callback_set(core.client, &Core::onPublish);
    mosquitto_message_callback_set(core.client, &Core::onMessage);
    mosquitto_log_callback_set(core.client, &Core::onLibraryLog);
    if (!core.settings.password.empty() && !core.settings.tls && !isLoopback(core.settings.host)) {
        core.log("MQTT: warning: the broker password goes to " + core.settings.host +
                 " unencrypted (tls is off)");
    }
    core.started = true;
    thread_ = std::thread([core = core_] { core->run(); });
    return true;
}

bool MqttBridge::check(std::string &error) const
{
    const Core &core = *core_;
    if (!checkMqttSettings(core.settings, tags_, error)) {
        return false;
    }
    mosquitto *client = newClient(core.settings, core.statusTopic, nullptr, error);
    if (client == nullptr) {
        return false;
    }
    mosquitto_destroy(client);
    return true;
}

void MqttBridge::stop()
{
    Core &core = *core_;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        core.stopRequested = true;
        // Sent from here, the publish also wakes the thread out of its network loop.
        if (core.online) {
            core.sendLocked(core.statusTopic, kOffline, kQos, true);
            core.offlineSent = true;
            core.online = false;
        }
    }
    core.wake.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    if (core.client != nullptr) {
        mosquitto_destroy(core.client);
        core.client = nullptr;
    }
    mosquitto_property_free_all(&core.expiry);
}

void MqttBridge::publishTag(const std::string &name, const nlohmann::json &payload)
{
    if (!isValidMqttTagName(name)) {
        core_->log("MQTT: tag '" + name + "' not published: not a topic name");
        return;
    }
    core_->keep(name, payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void MqttBridge::publishLine(const std::string &level, const std::string &word)
{
    core_->keep(level, word);
}

void MqttBridge::publishStats(const nlohmann::json &stats)
{
    const std::string text = stats.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard<std::mutex> lock(core_->mutex);
    if (core_->online) {
        core_->sendLocked(core_->statsTopic, text, 0, false);
    }
}

std::uint64_t MqttBridge::published() const
{
    return static_cast<std::uint64_t>(core_->published.load());
}

bool MqttBridge::connected() const
{
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->online;
}
