// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_side.h"

#include "gateway/discovery/home_assistant.h"
#include "gateway/log/log.h"
#include "gateway/mqtt/mqtt_bridge.h"
#include "gateway/mqtt/tag_payload.h"
#include "gateway/tags/write_range.h"
#include "hostcore/driverapi/data_types.h"

namespace {
// Joins the gateway's tags to the bridge in both directions. Outgoing changes are queued by
// publishTag(), taken by the publisher thread and turned into payloads by publishNow(); line
// states and statistics skip the queue and go to the bridge on the caller's thread. Incoming set
// messages go through the reader chosen for their tag, then a lookup and a range check, to the
// write tracker. The order is construction, start(), finish() once the loop has ended, then
// stop(). The configuration is held by reference and must outlive the side.
MqttSettings bridgeSettings(const MqttConfig &config)
{
    MqttSettings settings = config.settings;
    settings.log = [](const std::string &message) { logLine(LogLevel::Info, "mqtt: " + message); };
    return settings;
}

std::vector<MqttTag> bridgeTags(const GatewayConfig &config)
{
    std::vector<MqttTag> tags;
    for (const GatewayTag &tag : config.tags) {
        if (tag.mqtt)
            tags.push_back({tag.tag.name.toStdString(), tag.writable});
    }
    return tags;
}
// A scaled tag takes its engineering value, converted to raw with the tag's scaling and wire.
SetPayload readEngineering(const GatewayTag &tag, WireFraming framing, const std::string &text)
{
    SetPayload payload;
    const SetNumbers numbers = readNumberSetPayload(text);
    if (!numbers.ok) {
        payload.reason = numbers.reason;
        return payload;
    }
    for (const double number : numbers.values) {
        const RawConversion raw =
            rawFromEngineering(number, tag.scaling, wireRange(tag.tag, framing));
        if (!raw.ok) {
            // One bad element refuses the whole array: the elements already converted are dropped,
            // so no partial list is left beside the reason.
            payload.values.clear();
            payload.reason = raw.reason;
            return payload;
        }
        payload.values.push_back(raw.raw);
    }
    payload.ok = true;
    return payload;
}

// Bit tags take ON/OFF and true/false besides 1 and 0; scaled ones their engineering value.
void setReaders(MqttBridge &bridge, const GatewayConfig &config)
{
    // The reader of a scaled tag keeps a reference to its element of config.tags, so that vector
    // must neither go away nor be resized while the bridge may still call it.
    for (const GatewayTag &tag : config.tags) {
        if (!tag.mqtt || !tag.writable)
            continue;
        const std::string name = tag.tag.name.toStdString();
        // The bit test comes first, so a bit tag is read as a bit even if it has a scaling. A tag
        // that is neither bit nor scaled gets no reader here.
        if (isBitType(tag.tag.dataType))
            bridge.readSetsWith(name, readBitSetPayload);
        else if (!tag.scaling.identity())
            bridge.readSetsWith(name,
                                [&tag, framing = config.driver.framing](const std::string &text) {
                                    return readEngineering(tag, framing, text);
                                });
    }
}
} // namespace

bool checkMqttSide(const GatewayConfig &config, std::string &error)
{
    // This bridge is built only to be checked and is dropped on return, so it gets no write
    // handler.
    const MqttBridge bridge(bridgeSettings(config.mqtt), bridgeTags(config), nullptr);
    return bridge.check(error);
}

namespace {
// How long the side's thread waits for a change before it looks whether it should end.
constexpr std::chrono::milliseconds kPublisherWait(200);
} // namespace

MqttSide::MqttSide(const GatewayConfig &config, WriteTracker &tracker)
    : config_(config), changes_(config.tags.size())
{
    bridge_ = std::make_unique<MqttBridge>(
        bridgeSettings(config.mqtt), bridgeTags(config),
        [this, &tracker](const std::string &name, const std::vector<std::int64_t> &values,
                         WriteDone done) {
            const GatewayTag *found = nullptr;
            for (const GatewayTag &tag : config_.tags) {
                if (tag.tag.name.toStdString() == name)
                    found = &tag;
            }
            // A message is answered through `done` on each path: refused here or below with a
            // reason, or passed on with `done` moved into the tracker, which then has to call it.
            if (found == nullptr || !found->writable || !found->mqtt) {
                done(WriteOutcome::Refused, "not a writable tag");
                return;
            }
            // The range is checked on the 64-bit values, before they are narrowed to 32 bits for
            // the tracker; the other way round, 4294967296 would already have become 0 and could
            // pass.
            const std::string problem =
                writeRangeProblem(found->tag, config_.driver.framing, values);
            if (!problem.empty()) {
                done(WriteOutcome::Refused, problem);
                return;
            }
            tracker.write(found->tag, stationOf(*found, config_.driver), 0,
                          std::vector<std::int32_t>(values.begin(), values.end()), std::move(done));
        });
    setReaders(*bridge_, config_);
    if (config_.mqtt.discovery)
        bridge_->announce(announcedListTopic(config_), config_.mqtt.discoveryPrefix + "/",
                          homeAssistantMessages(config_));
}

// A std::thread destroyed while still joinable terminates the process, so the publisher is joined
// here even when the owner never called stop().
MqttSide::~MqttSide()
{
    stop();
}

bool MqttSide::start(std::string &error)
{
    // These go straight to the bridge, as the publisher thread does not run yet. Handing them over
    // before the bridge starts puts the never-read state ahead of any queued change.
    for (std::size_t i = 0; i < config_.tags.size(); ++i)
        publishNow(static_cast<int>(i), TagValue());
    if (!bridge_->start(error))
        return false;
    publisher_ = std::thread([this] {
        std::vector<TagChange> changes;
        // A wait that runs out gives true with an empty list, so the loop just goes round again.
        // It ends when the queue is closed and drained.
        while (changes_.take(changes, kPublisherWait)) {
            for (const TagChange &change : changes)
                publishNow(change.tag, change.value);
        }
    });
    return true;
}

void MqttSide::endPublisher()
{
    // Closing comes before joining, or the thread would go on taking and join() would not return.
    // A second call finds nothing to join, so finish(), stop() and the destructor may follow one
    // another.
    changes_.close();
    if (publisher_.joinable())
        publisher_.join();
}

void MqttSide::finish(const std::vector<TagValue> &values)
{
    // What the loop queued goes out first, so that nothing published before overtakes the
    // stale payloads.
    endPublisher();
    for (std::size_t i = 0; i < values.size() && i < config_.tags.size(); ++i) {
        TagValue last = values[i];
        // Only a tag with a good read behind it turns stale; one never read keeps the quality it
        // came with.
        if (last.lastGood)
            last.quality = ValueQuality::Stale;
        publishNow(static_cast<int>(i), last);
    }
    // `stations_` holds what the last lineChanged() reported, so a station goes down here only if
    // its state was published before.
    bridge_->publishLine("link", linkWord(LinkCondition::Down));
    for (const int station : stations_)
        bridge_->publishLine("station/" + std::to_string(station),
                             stationWord(StationCondition::Down));
}

void MqttSide::stop()
{
    // The publisher thread calls into the bridge, so it has to end before the bridge stops.
    endPublisher();
    bridge_->stop();
}

void MqttSide::publishTag(int tag, const TagValue &value)
{
    if (config_.tags.at(static_cast<std::size_t>(tag)).mqtt)
        changes_.push(tag, value);
}

void MqttSide::publishNow(int tag, const TagValue &value)
{
    // start() and finish() pass the index of each tag, with mqtt on or not, so the flag is tested
    // here as well as in publishTag(). at() throws on an index outside the tags.
    const GatewayTag &changed = config_.tags.at(static_cast<std::size_t>(tag));
    if (changed.mqtt)
        bridge_->publishTag(
            changed.tag.name.toStdString(),
            tagPayload(changed, value, config_.mqtt.bits,
                       config_.stationMap.several() || changed.station
                           ? std::optional<std::int32_t>(stationOf(changed, config_.driver))
                           : std::nullopt));
}

void MqttSide::publishStats(const nlohmann::json &stats)
{
    bridge_->publishStats(stats);
}

void MqttSide::lineChanged(const LineState &line)
{
    bridge_->publishLine("link", linkWord(line.link().condition));
    stations_.clear();
    for (const StationState &station : line.stations()) {
        stations_.push_back(station.station);
        bridge_->publishLine("station/" + std::to_string(station.station),
                             stationWord(station.condition));
    }
}

bool MqttSide::connected() const
{
    return bridge_->connected();
}

std::uint64_t MqttSide::published() const
{
    return bridge_->published();
}
