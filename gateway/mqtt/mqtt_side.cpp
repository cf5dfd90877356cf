// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_side.h"

#include "gateway/log/log.h"
#include "gateway/mqtt/mqtt_bridge.h"
#include "gateway/mqtt/tag_payload.h"
#include "gateway/tags/write_range.h"

namespace {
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
} // namespace

bool checkMqttSide(const GatewayConfig &config, std::string &error)
{
    const MqttBridge bridge(bridgeSettings(config.mqtt), bridgeTags(config), nullptr);
    return bridge.check(error);
}

MqttSide::MqttSide(const GatewayConfig &config, WriteTracker &tracker) : config_(config)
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
            if (found == nullptr || !found->writable || !found->mqtt) {
                done(WriteOutcome::Refused, "not a writable tag");
                return;
            }
            const std::string problem =
                writeRangeProblem(found->tag, config_.driver.framing, values);
            if (!problem.empty()) {
                done(WriteOutcome::Refused, problem);
                return;
            }
            tracker.write(found->tag, 0, std::vector<std::int32_t>(values.begin(), values.end()),
                          std::move(done));
        });
}

MqttSide::~MqttSide()
{
    stop();
}

bool MqttSide::start(std::string &error)
{
    for (std::size_t i = 0; i < config_.tags.size(); ++i)
        publishTag(static_cast<int>(i), TagValue());
    return bridge_->start(error);
}

void MqttSide::finish(const std::vector<TagValue> &values)
{
    for (std::size_t i = 0; i < values.size() && i < config_.tags.size(); ++i) {
        TagValue last = values[i];
        if (last.lastGood)
            last.quality = ValueQuality::Stale;
        publishTag(static_cast<int>(i), last);
    }
    bridge_->publishLine("link", linkWord(LinkCondition::Down));
    for (const int station : stations_)
        bridge_->publishLine("station/" + std::to_string(station),
                             stationWord(StationCondition::Down));
}

void MqttSide::stop()
{
    bridge_->stop();
}

void MqttSide::publishTag(int tag, const TagValue &value)
{
    const GatewayTag &changed = config_.tags.at(static_cast<std::size_t>(tag));
    if (changed.mqtt)
        bridge_->publishTag(changed.tag.name.toStdString(), tagPayload(changed.tag, value));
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
