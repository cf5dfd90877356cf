// SPDX-License-Identifier: MIT
#include "gateway/sparkplug/sparkplug_edge_node.h"

#include "gateway/log/log.h"
#include "gateway/sparkplug/sparkplug_payload.h"
#include "gateway/tags/write_range.h"
#include "jetter/version.h"

namespace {
using SteadyClock = std::chrono::steady_clock;
using sparkplug::Metric;

// Presents the gateway's MQTT tags as a Sparkplug B edge node with one device for each station.
// Values, stats and line states arrive through publishTag, publishStats, lineChanged and answered,
// broker events through connected, message and disconnected; they meet in state guarded by mutex_,
// which methods ending in Locked expect to be held. birthsLocked opens a session with NBIRTH and a
// DBIRTH for each living device, and data then goes out under the aliases those births declared.
// Values, figures and device states are kept up outside a session too, so that the next birth is
// current. Commands run the other way, to a rebirth or to the write tracker.
constexpr char kNamespace[] = "spBv1.0";
constexpr char kRebirth[] = "Node Control/Rebirth";
constexpr std::uint64_t kSeqLimit = 256;
constexpr int kDataQos = 0;

// The node's own metrics, after the tags' aliases: name, datatype, the figure's key in the
// gateway's stats (empty: none).
struct NodeMetric {
    const char *name;
    std::uint32_t datatype;
    const char *figure;
};
// The order fixes the aliases, which follow the tags' 1 to N. With 10 tags, bdSeq is 11, Node
// Control/Rebirth 12 and Gateway/Cycles 14.
const NodeMetric kNodeMetrics[] = {
    {"bdSeq", sparkplug::kInt64, ""},
    {kRebirth, sparkplug::kBoolean, ""},
    {"Properties/Version", sparkplug::kString, ""},
    {"Gateway/Cycles", sparkplug::kInt64, "cycles"},
    {"Gateway/Exchanges", sparkplug::kInt64, "exchanges"},
    {"Gateway/Good", sparkplug::kInt64, "good"},
    {"Gateway/Retries", sparkplug::kInt64, "retries"},
    {"Gateway/Given Up", sparkplug::kInt64, "givenUp"},
    {"Gateway/Cycle ms", sparkplug::kDouble, "cycleMs"},
};
// Positions in kNodeMetrics; they must move with its rows.
constexpr std::size_t kBdSeqMetric = 0, kRebirthMetric = 1, kVersionMetric = 2;

// How long a station may stay silent before its device is dead: as long as a tag takes to be
// given up, and an exchange more. Each try costs its reply timeout (with the RS-485 delays) and
// the recovery after it: one more timeout of listening before a TCP connection is opened anew,
// a quiet late window of three timeouts on a serial or timed line. So a single timeout whose
// retry is answered never kills the device, whatever the retry limit.
std::chrono::milliseconds deviceGiveUp(const GatewayConfig &config)
{
    // With a timeout of 250 ms, no RS-485 delays and a retry limit of 2, plain TCP gives 3 * (250
    // + 250) = 1500 ms. A serial line gives 3 * (250 + 750) = 3000 ms, and delays of 5 ms before
    // and after raise that to 3 * (260 + 780) = 3120 ms.
    const double timeout = config.timing.timeoutMs.value_or(250);
    const std::optional<Rs485Settings> &rs485 = config.link.serial.rs485;
    const double delays = rs485 ? rs485->delayBeforeMs + rs485->delayAfterMs : 0;
    const bool quietWindows = config.link.kind != LinkKind::Tcp || config.link.lineTimed;
    const double recovery = quietWindows ? 3 * (timeout + delays) : timeout;
    return std::chrono::milliseconds(
        static_cast<long>((config.driver.retryLimit + 1) * (timeout + delays + recovery)));
}

std::uint64_t nowMs()
{
    return sparkplug::epochMs(WallClock::now());
}

// A figure of the stats into the metric's value; false when the stats lack it.
bool setFigure(Metric &metric, const NodeMetric &node, const nlohmann::json &figures)
{
    // A missing or non-numeric figure leaves the metric without a value, and the caller decides
    // what to do.
    const auto found = figures.find(node.figure);
    if (found == figures.end() || !found->is_number())
        return false;
    if (node.datatype == sparkplug::kDouble)
        metric.set_double_value(found->get<double>());
    else
        metric.set_long_value(found->get<std::uint64_t>());
    return true;
}

// Takes the broker, credentials and TLS of [mqtt] but a client id of its own, since in the mode
// "both" the two connections exist side by side.
MqttSettings connectionSettings(const GatewayConfig &config)
{
    MqttSettings settings = config.mqtt.settings;
    settings.clientId = config.sparkplug.clientId;
    settings.log = [](const std::string &line) { logLine(LogLevel::Info, line); };
    return settings;
}
} // namespace

bool checkSparkplugSide(const GatewayConfig &config, std::string &error)
{
    // The connection is never started, so neither this handler nor the empty death payload is ever
    // called.
    struct NoHandler : SparkplugConnection::Handler {
        void connected(std::uint64_t) override {}
        void message(const std::string &, const std::string &) override {}
        void disconnected() override {}
    } none;
    const SparkplugConnection connection(
        connectionSettings(config), "check", [](std::uint64_t) { return std::string(); }, {}, none);
    return connection.check(error);
}

SparkplugEdgeNode::SparkplugEdgeNode(const GatewayConfig &config, WriteTracker &tracker)
    : config_(config), tracker_(tracker), giveUp_(deviceGiveUp(config)),
      topicStart_(std::string(kNamespace) + "/" + config.sparkplug.groupId + "/"),
      values_(config.tags.size()), deviceOfTag_(config.tags.size(), -1)
{
    for (std::size_t i = 0; i < config.tags.size(); ++i) {
        const GatewayTag &tag = config.tags[i];
        // Tags kept from MQTT hold a null place, so that an index here equals the index in
        // config.tags and the alias is that index plus 1. The pointers reach into the caller's
        // config, which must outlive the node with its tags unmoved.
        tags_.push_back(tag.mqtt ? &tag : nullptr);
        if (!tag.mqtt)
            continue;
        const int station = stationOf(tag, config.driver);
        // Stations become devices in the order of their first MQTT tag.
        auto device = std::find_if(devices_.begin(), devices_.end(),
                                   [station](const Device &d) { return d.station == station; });
        if (device == devices_.end()) {
            devices_.push_back(Device());
            // push_back may move the vector's storage, so the iterator is taken again.
            device = devices_.end() - 1;
            device->station = station;
            device->name = config.sparkplug.deviceName(station);
        }
        device->tags.push_back(static_cast<int>(i));
        // Kept as an index, because a pointer would dangle when devices_ grows.
        deviceOfTag_[i] = static_cast<int>(device - devices_.begin());
    }
    const std::string node = "/" + config.sparkplug.edgeNodeId;
    // For group "plant" and node "line1" these are spBv1.0/plant/NCMD/line1 and
    // spBv1.0/plant/DCMD/line1/+, where + stands for one device name.
    std::vector<std::string> subscriptions = {topicStart_ + "NCMD" + node,
                                              topicStart_ + "DCMD" + node + "/+"};
    if (!config.sparkplug.primaryHostId.empty())
        subscriptions.push_back(std::string(kNamespace) + "/STATE/" +
                                config.sparkplug.primaryHostId);
    connection_ = std::make_unique<SparkplugConnection>(
        connectionSettings(config), topicStart_ + "NDEATH" + node,
        [this](std::uint64_t bdSeq) { return nodeDeath(bdSeq); }, std::move(subscriptions),
        static_cast<SparkplugConnection::Handler &>(*this));
}

SparkplugEdgeNode::~SparkplugEdgeNode()
{
    stop();
}

bool SparkplugEdgeNode::start(std::string &error)
{
    return connection_->start(error);
}

// Waits for the connection's thread, whose callbacks take mutex_, so it must not be called with
// mutex_ held.
void SparkplugEdgeNode::stop()
{
    connection_->stop();
}

// Must not take mutex_: the connection calls this under its own lock when it leaves, while
// publishing takes mutex_ first and that lock second. It carries no seq, only the bdSeq that ties
// it to its birth.
std::string SparkplugEdgeNode::nodeDeath(std::uint64_t bdSeq) const
{
    Payload payload;
    payload.set_timestamp(nowMs());
    Metric &metric = *payload.add_metrics();
    metric.set_name(kNodeMetrics[kBdSeqMetric].name);
    metric.set_datatype(sparkplug::kInt64);
    metric.set_timestamp(payload.timestamp());
    metric.set_long_value(bdSeq);
    return payload.SerializeAsString();
}

// One seq counter serves the node and its devices, and 255 is followed by 0. Since mutex_ is held
// from taking the number to publishing, messages leave in the order of their numbers. A publish
// that fails still uses up its number.
void SparkplugEdgeNode::sendLocked(const std::string &type, const std::string &device,
                                   Payload &payload)
{
    payload.set_timestamp(nowMs());
    payload.set_seq(seq_);
    seq_ = (seq_ + 1) % kSeqLimit;
    std::string topic = topicStart_ + type + "/" + config_.sparkplug.edgeNodeId;
    if (!device.empty())
        topic += "/" + device;
    connection_->publish(topic, payload.SerializeAsString(), kDataQos);
}

// Runs for a new session and again for a rebirth within one.
void SparkplugEdgeNode::birthsLocked()
{
    session_ = true;
    // NBIRTH has to carry seq 0; with two living devices their DBIRTHs take 1 and 2, and the next
    // data message 3.
    seq_ = 0;
    Payload payload;
    const std::uint64_t now = nowMs();
    const std::uint64_t firstAlias = config_.tags.size() + 1;
    for (std::size_t i = 0; i < std::size(kNodeMetrics); ++i) {
        const NodeMetric &node = kNodeMetrics[i];
        Metric &metric = *payload.add_metrics();
        metric.set_name(node.name);
        metric.set_alias(firstAlias + i);
        metric.set_datatype(node.datatype);
        metric.set_timestamp(now);
        if (i == kBdSeqMetric)
            metric.set_long_value(bdSeq_);
        else if (i == kRebirthMetric)
            metric.set_boolean_value(false);
        else if (i == kVersionMetric)
            metric.set_string_value(JETTER_VERSION_STRING);
        else if (!setFigure(metric, node, figures_))
            metric.set_long_value(0);
    }
    sendLocked("NBIRTH", {}, payload);
    for (Device &device : devices_) {
        // A new NBIRTH voids the earlier device births, so each living device is born again and a
        // dead one waits until it is alive.
        device.born = false;
        if (device.alive)
            deviceBirthLocked(device);
    }
}

// Declares name, alias and datatype of each of the device's tags, which DDATA later refers to by
// alias alone. It sends the remembered values, so a tag that has not been read yet is declared as
// well.
void SparkplugEdgeNode::deviceBirthLocked(Device &device)
{
    Payload payload;
    const std::uint64_t now = nowMs();
    for (const int index : device.tags) {
        const GatewayTag &tag = *tags_[static_cast<std::size_t>(index)];
        Metric &metric = *payload.add_metrics();
        metric.set_name(tag.tag.name.toStdString());
        metric.set_alias(static_cast<std::uint64_t>(index) + 1);
        metric.set_datatype(sparkplug::tagDatatype(tag));
        // As it stands now: a value past its maximum age is stale, even before the loop says.
        TagValue value = values_[static_cast<std::size_t>(index)];
        value.quality = value.qualityAt(Clock::now());
        sparkplug::setTagValue(metric, tag, value, now);
        if (!tag.unit.empty())
            sparkplug::addStringProperty(metric, sparkplug::kUnitKey, tag.unit);
    }
    sendLocked("DBIRTH", device.name, payload);
    device.born = true;
}

void SparkplugEdgeNode::deviceDeathLocked(Device &device)
{
    Payload payload;
    // The payload has no metrics; sendLocked adds the timestamp and seq.
    sendLocked("DDEATH", device.name, payload);
    device.born = false;
}

void SparkplugEdgeNode::publishTag(int tag, const TagValue &value)
{
    const auto index = static_cast<std::size_t>(tag);
    // A negative tag turns into a huge index and is dropped here too. tags_ is filled in the
    // constructor only, so it is read before the lock.
    if (index >= tags_.size() || tags_[index] == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored before the session test, so that a value arriving while offline or before the birth
    // appears in the next DBIRTH.
    values_[index] = value;
    Device &device = devices_[static_cast<std::size_t>(deviceOfTag_[index])];
    if (!session_ || !device.born)
        return;
    Payload payload;
    Metric &metric = *payload.add_metrics();
    metric.set_alias(index + 1);
    sparkplug::setTagValue(metric, *tags_[index], value, nowMs());
    sendLocked("DDATA", device.name, payload);
}

void SparkplugEdgeNode::publishStats(const nlohmann::json &stats)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Payload payload;
    const std::uint64_t now = nowMs();
    const std::uint64_t firstAlias = config_.tags.size() + 1;
    for (std::size_t i = 0; i < std::size(kNodeMetrics); ++i) {
        const NodeMetric &node = kNodeMetrics[i];
        // Passes over rows without a figure, figures the stats lack, and those unchanged since the
        // last call. If only cycles went from 10 to 11, NDATA carries that one metric.
        if (*node.figure == '\0' || !stats.contains(node.figure) ||
            (figures_.contains(node.figure) && figures_[node.figure] == stats[node.figure]))
            continue;
        // Built aside, so that a figure that is no number leaves no empty metric in the payload.
        Metric metric;
        metric.set_alias(firstAlias + i);
        metric.set_timestamp(now);
        if (setFigure(metric, node, stats))
            *payload.add_metrics() = metric;
    }
    // Replaced after the comparison above, and also without a session, because NBIRTH takes its
    // figures from here.
    figures_ = stats;
    if (session_ && payload.metrics_size() > 0)
        sendLocked("NDATA", {}, payload);
}

void SparkplugEdgeNode::lineChanged(const LineState &line)
{
    const SteadyClock::time_point now = SteadyClock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    const bool linkUp = line.link().condition == LinkCondition::Up;
    for (Device &device : devices_) {
        const StationState state = line.station(device.station);
        // Only the change into silence starts the clock; repeated reports of a silent station must
        // not restart it, or the device would never be given up.
        if (state.condition == StationCondition::Silent &&
            device.condition != StationCondition::Silent)
            device.silentSince = now;
        device.condition = state.condition;
        device.linkUp = linkUp;
    }
    checkDevicesLocked(now);
}

// Running out of time changes no line state, so each answered exchange serves as an occasion to
// look at the clock; what was answered does not matter.
void SparkplugEdgeNode::answered(const QByteArray &, const ExchangeResult &)
{
    std::lock_guard<std::mutex> lock(mutex_);
    checkDevicesLocked(SteadyClock::now());
}

void SparkplugEdgeNode::checkDevicesLocked(SteadyClock::time_point now)
{
    for (Device &device : devices_) {
        // A device is alive while the link is up and its station is up, or silent for less than
        // giveUp_. With a limit of 1500 ms, 1499 ms of silence is still alive and 1500 ms is dead;
        // a lost link kills it at once.
        const bool alive =
            device.linkUp &&
            (device.condition == StationCondition::Up ||
             (device.condition == StationCondition::Silent && now - device.silentSince < giveUp_));
        if (alive == device.alive)
            continue;
        // Recorded without a session too, since birthsLocked picks the devices to announce by it.
        device.alive = alive;
        logLine(alive ? LogLevel::Info : LogLevel::Warning,
                "Sparkplug: device " + device.name + (alive ? " alive" : " dead") + " (station " +
                    std::to_string(device.station) + " " + stationWord(device.condition) + ")");
        if (!session_)
            continue;
        if (alive)
            deviceBirthLocked(device);
        else if (device.born)
            deviceDeathLocked(device);
    }
}

// With a primary host configured, the births wait for its STATE to arrive on this connection.
// hostTimestamp_ survives the reconnect, so older STATE messages stay ignored.
void SparkplugEdgeNode::connected(std::uint64_t bdSeq)
{
    std::lock_guard<std::mutex> lock(mutex_);
    bdSeq_ = bdSeq;
    connected_ = true;
    session_ = false;
    hostOnline_ = false;
    if (config_.sparkplug.primaryHostId.empty())
        birthsLocked();
}

// alive is left alone: it describes the station on the line, not the broker.
void SparkplugEdgeNode::disconnected()
{
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = false;
    session_ = false;
    for (Device &device : devices_)
        device.born = false;
}

void SparkplugEdgeNode::message(const std::string &topic, const std::string &payload)
{
    const std::string node = "/" + config_.sparkplug.edgeNodeId;
    // The closing slash makes the rest of the topic the device name:
    // spBv1.0/plant/DCMD/line1/press gives "press". rfind from position 0 tests for a prefix.
    const std::string deviceCommands = topicStart_ + "DCMD" + node + "/";
    if (topic == topicStart_ + "NCMD" + node)
        nodeCommand(payload);
    else if (topic.rfind(deviceCommands, 0) == 0)
        deviceCommand(topic.substr(deviceCommands.size()), payload);
    else if (topic == std::string(kNamespace) + "/STATE/" + config_.sparkplug.primaryHostId)
        hostState(payload);
}

// The primary host's STATE, {"online": true|false, "timestamp": MS}: births once it is online;
// when it goes offline, the node leaves and connects again, to be born anew with the next
// bdSeq once the host is back. A STATE older than the last one seen is stale and ignored.
void SparkplugEdgeNode::hostState(const std::string &payload)
{
    // With exceptions switched off, bad JSON gives a discarded value that is no object and so ends
    // in the warning.
    const nlohmann::json state = nlohmann::json::parse(payload, nullptr, false);
    // contains() has to come before operator[], which on a const object must not be given a
    // missing key. A negative or fractional timestamp is refused as well.
    if (!state.is_object() || !state.contains("online") || !state["online"].is_boolean() ||
        !state.contains("timestamp") || !state["timestamp"].is_number_unsigned()) {
        logLine(LogLevel::Warning, "Sparkplug: STATE of " + config_.sparkplug.primaryHostId +
                                       " ignored: not {\"online\": BOOL, \"timestamp\": MS}");
        return;
    }
    const bool online = state["online"].get<bool>();
    const auto timestamp = state["timestamp"].get<std::uint64_t>();
    std::lock_guard<std::mutex> lock(mutex_);
    // An equal timestamp passes, so a retained STATE delivered again after a reconnect still opens
    // the session.
    if (timestamp < hostTimestamp_)
        return;
    hostTimestamp_ = timestamp;
    const bool wasOnline = hostOnline_;
    hostOnline_ = online;
    logLine(LogLevel::Info, "Sparkplug: primary host " + config_.sparkplug.primaryHostId +
                                (online ? " online" : " offline"));
    // A repeated "online" within a session causes no second birth.
    if (online && !session_ && connected_)
        birthsLocked();
    else if (!online && wasOnline && session_) {
        // Closed here rather than in disconnected(), because the connection's thread acts on the
        // request later and no data should follow in between.
        session_ = false;
        connection_->reconnect();
    }
}

void SparkplugEdgeNode::nodeCommand(const std::string &bytes)
{
    Payload payload;
    if (!payload.ParseFromString(bytes)) {
        logLine(LogLevel::Warning, "Sparkplug: NCMD ignored: not a Sparkplug B payload");
        return;
    }
    const std::uint64_t rebirthAlias = config_.tags.size() + 1 + kRebirthMetric;
    for (const Metric &metric : payload.metrics()) {
        // A host may name the metric or give its alias; the alias counts only when there is no
        // name. With 10 tags it is 12.
        const bool rebirth =
            metric.name() == kRebirth || (!metric.has_name() && metric.alias() == rebirthAlias);
        // Only a boolean true asks for a rebirth; false or another type is refused with the
        // warning below.
        if (rebirth && metric.value_case() == Metric::kBooleanValue && metric.boolean_value()) {
            std::lock_guard<std::mutex> lock(mutex_);
            // Without a session the request is dropped: the births will come when one opens.
            if (session_) {
                logLine(LogLevel::Info, "Sparkplug: rebirth asked for");
                birthsLocked();
            }
        } else {
            logLine(LogLevel::Warning,
                    "Sparkplug: NCMD metric '" + metric.name() + "' (alias " +
                        std::to_string(metric.alias()) +
                        ") refused: the node takes Node Control/Rebirth = true only");
        }
    }
}

// A DCMD's metrics, each a write of one tag of the device, through the write tracker as a
// Modbus or MQTT write goes; each refusal and outcome is logged (Sparkplug has no answer to a
// command but the data that follows it).
void SparkplugEdgeNode::deviceCommand(const std::string &deviceName, const std::string &bytes)
{
    // Device names, tag lists and tags_ stay as the constructor made them, so this reads them
    // without mutex_, and the tracker is called with no lock held.
    const auto device = std::find_if(devices_.begin(), devices_.end(),
                                     [&](const Device &d) { return d.name == deviceName; });
    Payload payload;
    // For an unknown device the payload is not parsed, so the message below names the right cause.
    if (device == devices_.end() || !payload.ParseFromString(bytes)) {
        logLine(LogLevel::Warning,
                "Sparkplug: DCMD to " + deviceName + " ignored: " +
                    (device == devices_.end() ? "no such device" : "not a Sparkplug B payload"));
        return;
    }
    for (const Metric &metric : payload.metrics()) {
        const GatewayTag *tag = nullptr;
        // An alias, when present, decides alone, even if a name comes with it: alias 3 is tag
        // index 2. Only this device's tags are searched, so the alias of another device's tag
        // finds nothing.
        for (const int index : device->tags) {
            const GatewayTag *candidate = tags_[static_cast<std::size_t>(index)];
            if ((metric.has_alias() && metric.alias() == static_cast<std::uint64_t>(index) + 1) ||
                (!metric.has_alias() && metric.name() == candidate->tag.name.toStdString()))
                tag = candidate;
        }
        const std::string what = "Sparkplug: DCMD " + deviceName + "/" +
                                 (tag != nullptr       ? tag->tag.name.toStdString()
                                  : metric.has_alias() ? "alias " + std::to_string(metric.alias())
                                                       : metric.name());
        std::string problem;
        std::optional<std::vector<std::int64_t>> values;
        // The checks build on one another: commandValues needs a writable tag and fills problem
        // when it fails, and the range is tested only on values it returned. An empty problem
        // therefore means that tag and values are both set.
        if (tag == nullptr)
            problem = "no tag of the device";
        else if (!tag->writable)
            problem = "the tag is read-only";
        else if ((values = sparkplug::commandValues(metric, *tag, config_.driver.framing, problem)))
            problem = writeRangeProblem(tag->tag, config_.driver.framing, *values);
        if (!problem.empty()) {
            logLine(LogLevel::Warning, what + " refused: " + problem);
            // A refused metric does not hold up the others in the same command.
            continue;
        }
        // The values are narrowed to 32 bits only after the range check. The callback copies what,
        // so it depends on neither this loop nor the node when the outcome comes.
        tracker_.write(tag->tag, stationOf(*tag, config_.driver), 0,
                       std::vector<std::int32_t>(values->begin(), values->end()),
                       [what](WriteOutcome outcome, const std::string &reason) {
                           logLine(outcome == WriteOutcome::Done ? LogLevel::Info
                                                                 : LogLevel::Warning,
                                   what + ": " + writeOutcomeText(outcome) +
                                       (reason.empty() ? "" : " (" + reason + ")"));
                       });
    }
}
