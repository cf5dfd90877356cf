// SPDX-License-Identifier: MIT
#include "gateway/http/metrics_text.h"

#include <cstdio>

namespace {
// Builds the metrics page as one growing string. family() writes a metric's HELP and TYPE lines
// and keeps its prefixed name, which each sample() after it repeats, so a family must be opened
// before its samples and finished before the next one. metricsText() runs the line and tag
// families, then those of the sides that are on, and take() moves the text out as the last step.
// The figures come in as MetricsInputs, and nothing here locks.
class Exposition {
public:
    void family(const char *name, const char *type, const char *help)
    {
        current_ = std::string("jetter_gateway_") + name;
        text_ += "# HELP " + current_ + " " + help + "\n# TYPE " + current_ + " " + type + "\n";
    }

    // `labels` as written inside the braces: station="1",state="up".
    void sample(const std::string &labels, double value, const char *suffix = "")
    {
        char number[64];
        // 17 significant digits bring a double back exactly when parsed, at the price of 0.1
        // printing as 0.10000000000000001.
        std::snprintf(number, sizeof number, "%.17g", value);
        text_ +=
            current_ + suffix + (labels.empty() ? "" : "{" + labels + "}") + " " + number + "\n";
    }

    // Counters have their own overload so that they print as whole digits; as a double, a count
    // above 2^53 could lose its last ones.
    void sample(const std::string &labels, std::uint64_t value, const char *suffix = "")
    {
        text_ += current_ + suffix + (labels.empty() ? "" : "{" + labels + "}") + " " +
                 std::to_string(value) + "\n";
    }

    std::string take() { return std::move(text_); }

private:
    std::string current_;
    std::string text_;
};

std::string label(const char *name, const std::string &value)
{
    std::string escaped;
    for (const char c : value) {
        // A bare quote would end the label's value early, so quotes and backslashes get a
        // backslash in front: a"b goes out as a\"b.
        if (c == '\\' || c == '"')
            escaped += '\\';
        escaped += c == '\n' ? 'n' : c;
    }
    return std::string(name) + "=\"" + escaped + "\"";
}

void lineFamilies(Exposition &out, const LineSnapshot &line)
{
    out.family("exchanges_total", "counter", "Exchanges with the controller (DataCom calls).");
    out.sample("", line.exchanges);
    out.family("good_replies_total", "counter", "Replies the driver took as good.");
    out.sample("", line.good);
    out.family("retries_total", "counter", "Failed replies that were retried.");
    out.sample("", line.retries);
    out.family("give_ups_total", "counter", "Variables given up after their retries, by reason.");
    // These words must match those of giveUpReason(), or a reason is counted but not shown. One
    // without an entry in the map is written as 0, so its series exists before the first give-up.
    for (const char *reason : {"no-reply", "wrong-length", "content-rejected", "other"}) {
        const auto found = line.givenUp.find(reason);
        out.sample(label("reason", reason), found == line.givenUp.end() ? 0 : found->second);
    }
    out.family("late_bytes_dropped_total", "counter",
               "Bytes that came outside any reply and were dropped.");
    out.sample("", line.lateBytes);
    out.family("reconnects_total", "counter", "Times the link to the controller was opened anew.");
    out.sample("", line.reconnects);

    out.family("cycle_duration_seconds", "histogram", "Time of one pass over every tag.");
    // The buckets hold separate counts, but the format wants each "le" to include the smaller
    // ones: counts of 2, 0, 3 go out as 2, 2, 5.
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kCycleBounds.size(); ++i) {
        cumulative += line.cycleBuckets[i];
        char bound[32];
        // %g keeps the bound short in the label: 0.005, where %.17g would add digits.
        std::snprintf(bound, sizeof bound, "%g", kCycleBounds[i]);
        out.sample(label("le", bound), cumulative, "_bucket");
    }
    // The last slot holds the cycles above every bound; with it the sum covers all cycles, so +Inf
    // and _count are the same number.
    cumulative += line.cycleBuckets.back();
    out.sample(label("le", "+Inf"), cumulative, "_bucket");
    out.sample("", line.cycleSecondsSum, "_sum");
    out.sample("", cumulative, "_count");
    out.family("last_cycle_duration_seconds", "gauge", "Time of the last pass over every tag.");
    out.sample("", line.lastCycleSeconds);

    out.family("link_up", "gauge", "1 while the link to the controller is open.");
    // The cast picks the integer overload; a plain int would be ambiguous between that and double.
    out.sample("", std::uint64_t(line.link.condition == LinkCondition::Up ? 1 : 0));
    out.family("station_state", "gauge", "1 for the state each station is in.");
    for (const StationState &station : line.stations) {
        // Each station gets a sample for all three conditions, so a change sets the old one to 0
        // instead of leaving its series to go stale: a silent station has 1 for Silent, 0 for Up
        // and Down.
        for (const StationCondition condition :
             {StationCondition::Up, StationCondition::Silent, StationCondition::Down})
            out.sample(label("station", std::to_string(station.station)) + "," +
                           label("state", stationWord(condition)),
                       std::uint64_t(station.condition == condition ? 1 : 0));
    }
}

void tagFamilies(Exposition &out, const std::vector<TagValue> &tags)
{
    out.family("tags", "gauge", "Tags by the quality of their value.");
    // Goes by the table rather than the tags, so a quality that no tag has still shows, as 0.
    for (const QualityEntry &entry : kQualityTable) {
        std::uint64_t count = 0;
        for (const TagValue &tag : tags)
            count += tag.quality == entry.quality ? 1 : 0;
        out.sample(label("quality", entry.word), count);
    }
}

void modbusFamilies(Exposition &out, const ModbusCounters &modbus, int clients)
{
    out.family("modbus_clients", "gauge", "Modbus TCP clients connected.");
    out.sample("", static_cast<std::uint64_t>(clients));
    out.family("modbus_requests_total", "counter",
               "Modbus requests answered, by function and outcome.");
    for (int function = 0; function < ModbusCounters::kFunctions; ++function) {
        for (std::size_t outcome = 0; outcome < ModbusCounters::kOutcomes.size(); ++outcome) {
            const std::uint64_t count = modbus.requests(function, outcome);
            // Unlike the give-up reasons, pairs that never occurred are left out, which keeps the
            // function-by-outcome table short.
            if (count > 0)
                out.sample(label("function", std::to_string(function)) + "," +
                               label("outcome", ModbusCounters::outcomeLabel(outcome)),
                           count);
        }
    }
}
} // namespace

std::string metricsText(const MetricsInputs &inputs)
{
    Exposition out;
    lineFamilies(out, inputs.line);
    tagFamilies(out, inputs.tags);
    if (inputs.modbus != nullptr)
        modbusFamilies(out, *inputs.modbus, inputs.modbusClients);
    // Tests whether the optional holds a value, not whether that value is true: a disconnected
    // MQTT side still writes mqtt_connected 0.
    if (inputs.mqttConnected) {
        out.family("mqtt_connected", "gauge", "1 while the MQTT broker has the gateway connected.");
        out.sample("", std::uint64_t(*inputs.mqttConnected ? 1 : 0));
        out.family("mqtt_messages_published_total", "counter",
                   "MQTT messages handed to the broker.");
        out.sample("", inputs.mqttPublished);
    }
    out.family("writes_total", "counter", "Writes from Modbus, MQTT and HTTP clients, by outcome.");
    // The index is cast to the outcome, so the vector must follow the order of WriteOutcome's
    // values.
    for (std::size_t i = 0; i < inputs.writes.size(); ++i)
        out.sample(label("outcome", writeOutcomeText(static_cast<WriteOutcome>(i))),
                   inputs.writes[i]);
    out.family("http_connections", "gauge",
               "HTTP connections being served, event streams included.");
    out.sample("", static_cast<std::uint64_t>(inputs.httpConnections));
    out.family("http_event_streams", "gauge", "Event streams open on /api/events.");
    out.sample("", static_cast<std::uint64_t>(inputs.httpStreams));
    return out.take();
}
