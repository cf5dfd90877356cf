// SPDX-License-Identifier: MIT
#include "hostcore/report/json_report.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>

#include <stdio_ext.h>
#include <unistd.h>

#include "hostcore/driverapi/result_codes.h"
#include "hostcore/report/line_state_json.h"
#include "hostcore/report/utc_time.h"

namespace {
using nlohmann::json;

std::string text(const QString &value)
{
    return value.toUtf8().toStdString();
}

json valuesJson(const std::vector<std::int32_t> &values)
{
    if (values.size() == 1)
        return values.front();
    return values;
}

// The values as the format writes them, in the shape of valuesJson.
json valuesTextJson(const std::vector<std::int32_t> &values, int dataType, ValueFormat format)
{
    json texts = json::array();
    for (const std::int32_t value : values)
        texts.push_back(text(formatValue(value, dataType, format)));
    if (texts.size() == 1)
        return texts.front();
    return texts;
}

std::string_view roleName(VariableRole role)
{
    switch (role) {
    case VariableRole::Write:
        return "write";
    case VariableRole::OnceRead:
        return "once-read";
    case VariableRole::Read:
        break;
    }
    return "read";
}

json variableJson(const VariableLabel &variable)
{
    return {{"role", roleName(variable.role)}, {"name", text(variable.name)},
            {"dataType", variable.dataType},   {"address", variable.address},
            {"count", variable.count},         {"station", variable.station}};
}

std::string_view routeName(WriteRoute route)
{
    switch (route) {
    case WriteRoute::Queued:
        return "queued";
    case WriteRoute::NoFrame:
        return "no-frame";
    case WriteRoute::ImageOnly:
        return "image-only";
    case WriteRoute::Refused:
        return "refused";
    }
    return "";
}

// A whole number without a fraction (2, not 2.0), as scripts and the other forms of the
// report write it; any other number in its shortest form.
json number(double value)
{
    constexpr double kWholeLimit = 9007199254740992.0; // 2^53: every whole double below is exact
    if (std::isfinite(value) && std::fabs(value) < kWholeLimit && value == std::trunc(value))
        return static_cast<std::int64_t>(value);
    return value;
}

json countsJson(const std::vector<std::pair<QString, std::uint64_t>> &counts)
{
    json object = json::object();
    for (const auto &count : counts)
        object[text(count.first)] = count.second;
    return object;
}

json givenUpJson(const std::map<int, std::uint64_t> &byCode)
{
    json object = json::object();
    for (const auto &entry : byCode)
        object[std::to_string(entry.first)] = entry.second;
    return object;
}

// The values of the last good read, null when there was none.
json tagValueJson(const TagValue &value)
{
    return value.lastGood ? valuesJson(value.values) : json(nullptr);
}

json tagTextJson(const TagValue &value, int dataType, ValueFormat format)
{
    return value.lastGood ? valuesTextJson(value.values, dataType, format) : json(nullptr);
}

json lastGoodJson(const TagValue &value)
{
    return value.lastGood ? json(text(utcTimeText(*value.lastGood))) : json(nullptr);
}

std::int64_t microseconds(std::chrono::nanoseconds time)
{
    return std::llround(static_cast<double>(time.count()) / 1000.0);
}

json figuresJson(const VariableFigures &figures)
{
    const RoundTripHistogram &trips = figures.roundTrips;
    json roundTrips = nullptr;
    if (trips.count() > 0)
        roundTrips = {{"min", microseconds(trips.min())},
                      {"median", microseconds(trips.percentile(50))},
                      {"p99", microseconds(trips.percentile(99))},
                      {"max", microseconds(trips.max())}};
    return {{"frames", figures.frames},
            {"retries", figures.retries},
            {"givenUp", givenUpJson(figures.givenUp)},
            {"givenUpTotal", figures.givenUpTotal()},
            {"roundTripUs", std::move(roundTrips)}};
}
} // namespace

void JsonReport::writeEvent(const char *event, json object)
{
    object["event"] = event;
    // Names and messages come from QString, so they are UTF-8; a stray byte still prints.
    writeLine(object.dump(-1, ' ', false, json::error_handler_t::replace));
}

// One system call for the line, without stdio's copy and its flush: the line goes out
// whole, after whatever the stream still holds. A stream without a descriptor (in memory)
// takes it through stdio.
JsonReport::JsonReport(std::FILE *out, std::optional<ValueFormat> forAll)
    : out_(out), descriptor_(fileno(out)), forAll_(forAll)
{
}

void JsonReport::writeFullLine(std::string_view line)
{
    if (descriptor_ < 0) {
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fflush(out_);
        return;
    }
    if (__fpending(out_) != 0)
        std::fflush(out_);
    while (!line.empty()) {
        const ssize_t written = ::write(descriptor_, line.data(), line.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return; // as a failed flush: the line is lost, the run goes on
        line.remove_prefix(static_cast<std::size_t>(written));
    }
}

void JsonReport::writeLine(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void JsonReport::started(const RunDescription &run)
{
    writeEvent("start", {{"driver", text(run.driverPath)},
                         {"link", text(run.link)},
                         {"framing", text(framingName(run.framing))},
                         {"tags", run.tags}});
}

// The events that come once a write or once-read are written without a tree, as their
// fixed text and the values between: a run with thousands of writes a second spends its time
// on the wire. Their keys stand in sorted order, as the tree's dump writes them.
void JsonReport::variableMembers(const VariableLabel &variable, std::string_view event,
                                 std::string_view finished)
{
    line_.raw("{\"address\":");
    line_.value(std::int64_t{variable.address});
    line_.raw(",\"count\":");
    line_.value(std::int64_t{variable.count});
    line_.raw(",\"dataType\":");
    line_.value(std::int64_t{variable.dataType});
    line_.raw(",\"event\":\"");
    line_.raw(event);
    if (!finished.empty()) {
        line_.raw("\",\"finished\":\"");
        line_.raw(finished);
    }
    line_.raw("\",\"name\":");
    line_.value(variable.name);
    line_.raw(",\"role\":\"");
    line_.raw(roleName(variable.role));
    line_.raw("\",\"station\":");
    line_.value(std::int64_t{variable.station});
}

void JsonReport::writeHandedOver(const WriteRequest &write, WriteRoute route, const QString &note)
{
    line_.clear();
    line_.raw("{\"address\":");
    line_.value(std::int64_t{write.target.address});
    line_.raw(",\"dataType\":");
    line_.value(std::int64_t{write.target.dataType});
    line_.raw(",\"event\":\"write\"");
    if (!note.isEmpty()) {
        line_.raw(",\"note\":");
        line_.value(note);
    }
    line_.raw(",\"route\":\"");
    line_.raw(routeName(route));
    line_.raw("\",\"values\":");
    line_.value(write.values);
    line_.raw(",\"write\":");
    line_.value(write.text);
    writeFullLine(line_.endLine());
}

void JsonReport::writeFinished(const VariableLabel &variable)
{
    line_.clear();
    variableMembers(variable, "written");
    writeFullLine(line_.endLine());
}

void JsonReport::onceReadFinished(const VariableLabel &variable, bool finishedWell,
                                  const std::vector<std::int32_t> &values)
{
    line_.clear();
    variableMembers(variable, "once-read", finishedWell ? "well" : "given-up");
    if (finishedWell) {
        if (const std::optional<ValueFormat> format = askedFormat(variable.format, forAll_))
            line_.rawMember("text", valuesTextJson(values, variable.dataType, *format)
                                        .dump(-1, ' ', false, json::error_handler_t::replace));
        line_.member("values", values);
    }
    writeFullLine(line_.endLine());
}

void JsonReport::givenUp(const VariableLabel &variable, int code)
{
    json object = variableJson(variable);
    object["code"] = code;
    object["meaning"] = text(resultMeaning(code));
    writeEvent("given-up", std::move(object));
}

void JsonReport::workDropped(const std::vector<DroppedItem> &dropped, int writeEntries)
{
    json items = json::array();
    int onceReads = 0;
    for (const DroppedItem &item : dropped) {
        json object = variableJson(item.variable);
        if (item.variable.role == VariableRole::Write)
            object["write"] = text(item.write);
        else
            ++onceReads;
        items.push_back(std::move(object));
    }
    writeEvent("dropped",
               {{"writes", writeEntries}, {"onceReads", onceReads}, {"purged", std::move(items)}});
}

void JsonReport::cycleEnded(int cycle, const std::vector<TagReading> &readings,
                            const LineState &line)
{
    json values = json::object();
    json texts = json::object();
    json quality = json::object();
    json lastGood = json::object();
    for (const TagReading &reading : readings) {
        const std::string name = text(reading.tag->name);
        values[name] = tagValueJson(reading.value);
        if (const std::optional<ValueFormat> format = askedFormat(reading.tag->format, forAll_))
            texts[name] = tagTextJson(reading.value, reading.tag->dataType, *format);
        quality[name] = qualityName(reading.value.quality);
        lastGood[name] = lastGoodJson(reading.value);
    }
    json object = lineWordsJson(line);
    object["cycle"] = cycle;
    object["values"] = std::move(values);
    if (!texts.empty())
        object["text"] = std::move(texts);
    object["quality"] = std::move(quality);
    object["lastGood"] = std::move(lastGood);
    writeEvent("cycle", std::move(object));
}

void JsonReport::linkEvent(const QString &message)
{
    writeEvent("link", {{"message", text(message)}});
}

void JsonReport::lineChanged(const LineState &line)
{
    writeEvent("line", lineStateJson(line));
}

void JsonReport::finished(const ExchangeSummary &summary)
{
    json object{
        {"cycles", summary.cycles},
        {"seconds", number(summary.seconds)},
        {"framesSent", summary.framesSent},
        {"exchanges", summary.exchanges},
        {"goodReplies", summary.goodReplies},
        {"retries", summary.retries},
        {"givenUp", givenUpJson(summary.givenUp)},
        {"givenUpTotal", summary.givenUpTotal()},
        {"lateBytesDropped", summary.staleBytesDropped},
        {"linkLosses", summary.linkLosses},
        {"exchangesPerSecond", number(summary.exchangesPerSecond())},
        {"interrupted", summary.interrupted},
        {"tags", nullptr}, // the place of the tags' array, put in below
        {"work",
         {{"writes", figuresJson(summary.writes)}, {"onceReads", figuresJson(summary.onceReads)}}}};
    if (!summary.peer.empty())
        object["controller"] = countsJson(summary.peer);
    if (!summary.soak.empty()) {
        json soak = countsJson(summary.soak);
        json texts = json::array();
        for (const QString &mismatch : summary.soakMismatches)
            texts.push_back(text(mismatch));
        soak["mismatchTexts"] = std::move(texts);
        object["soak"] = std::move(soak);
    }
    object["event"] = "summary";
    const std::string line = object.dump(-1, ' ', false, json::error_handler_t::replace);
    // The tags are written one object after the other in the place of the null, not as a
    // tree of every tag at once: the end of a run of many tags takes no more memory than its
    // run did. No string holds the pair unescaped, and no other member named "tags" is null.
    static const std::string kPlace = "\"tags\":null";
    const std::size_t place = line.find(kPlace);
    if (place == std::string::npos) {
        writeLine(line);
        return;
    }
    const std::size_t nullAt = place + kPlace.size() - 4;
    std::fwrite(line.data(), 1, nullAt, out_);
    std::fputc('[', out_);
    bool first = true;
    for (const TagSummary &tag : summary.tags) {
        json tagObject = figuresJson(tag.figures);
        tagObject["name"] = text(tag.name);
        tagObject["value"] = tagValueJson(tag.value);
        if (const std::optional<ValueFormat> format = askedFormat(tag.format, forAll_))
            tagObject["text"] = tagTextJson(tag.value, tag.dataType, *format);
        tagObject["quality"] = qualityName(tag.value.quality);
        tagObject["lastGood"] = lastGoodJson(tag.value);
        if (!first)
            std::fputc(',', out_);
        first = false;
        const std::string one = tagObject.dump(-1, ' ', false, json::error_handler_t::replace);
        std::fwrite(one.data(), 1, one.size(), out_);
    }
    std::fputc(']', out_);
    writeLine(std::string_view(line).substr(nullAt + 4));
}
