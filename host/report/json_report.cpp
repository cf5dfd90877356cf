/*
 * Turns each report call into one JSON object on a line of its own. The callbacks build a
 * QJsonObject with the help of the small functions at the top, which fix how values, roles, routes
 * and counters look, and hand it to writeEvent. That adds the event name, prints the line and
 * flushes it. Nothing is remembered from one call to the next, so a line depends only on the
 * arguments of its call.
 */
#include "report/json_report.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "driverapi/result_codes.h"

namespace {
// The shape depends on how many values there are, so a script has to accept both: {1234} becomes
// 1234, {1, 2, 3} becomes [1,2,3], and no values at all give [].
QJsonValue valuesJson(const std::vector<std::int32_t> &values)
{
    if (values.size() == 1)
        return values.front();
    QJsonArray array;
    for (const std::int32_t value : values)
        array.append(value);
    return array;
}

QString roleName(VariableRole role)
{
    switch (role) {
    case VariableRole::Write:
        return QStringLiteral("write");
    case VariableRole::OnceRead:
        return QStringLiteral("once-read");
    // Leaves the switch for the return below it, which also serves a value outside the
    // enumerators. Without a default label, a compiler that checks enum switches can point out a
    // role added later.
    case VariableRole::Read:
        break;
    }
    return QStringLiteral("read");
}

// The part shared by the written, once-read and given-up events; the callers add their own keys to
// the object returned, so a key changed here changes in all three.
QJsonObject variableJson(const VariableLabel &variable)
{
    return {{QStringLiteral("role"), roleName(variable.role)},
            {QStringLiteral("name"), variable.name},
            {QStringLiteral("dataType"), variable.dataType},
            {QStringLiteral("address"), variable.address},
            {QStringLiteral("count"), variable.count},
            {QStringLiteral("station"), variable.station}};
}

QString routeName(WriteRoute route)
{
    switch (route) {
    case WriteRoute::Queued:
        return QStringLiteral("queued");
    case WriteRoute::NoFrame:
        return QStringLiteral("no-frame");
    case WriteRoute::ImageOnly:
        return QStringLiteral("image-only");
    case WriteRoute::Refused:
        return QStringLiteral("refused");
    }
    return {};
}

// JSON numbers are handed to Qt as doubles, which hold whole numbers exactly up to 2^53 =
// 9007199254740992. A counter one above that would be printed as 2^53.
double count(std::uint64_t value)
{
    return static_cast<double>(value);
}
} // namespace

void JsonReport::writeEvent(const QString &event, QJsonObject object)
{
    // The object came by value, so the caller's copy stays as it was. Inserting last means that
    // "event" replaces a key of the same name.
    object.insert(QStringLiteral("event"), event);
    // The compact form has no line breaks, and one inside a string is written as an escape, so an
    // object never spreads over two lines. QJsonObject keeps its keys sorted, so they do not come
    // out in the order of insertion.
    std::fprintf(out_, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    // Output to a pipe or file is normally held back in a block buffer; the flush lets a reading
    // script see each event as it happens.
    std::fflush(out_);
}

void JsonReport::started(const RunDescription &run)
{
    writeEvent(QStringLiteral("start"), {{QStringLiteral("driver"), run.driverPath},
                                         {QStringLiteral("link"), run.link},
                                         {QStringLiteral("framing"), framingName(run.framing)},
                                         {QStringLiteral("tags"), static_cast<int>(run.tags)}});
}

void JsonReport::writeHandedOver(const WriteRequest &write, WriteRoute route, const QString &note)
{
    QJsonObject object{{QStringLiteral("write"), write.text},
                       {QStringLiteral("dataType"), write.target.dataType},
                       {QStringLiteral("address"), write.target.address},
                       {QStringLiteral("values"), valuesJson(write.values)},
                       {QStringLiteral("route"), routeName(route)}};
    // The key is left out when there is no note, so its absence, not an empty text, tells a script
    // so.
    if (!note.isEmpty())
        object.insert(QStringLiteral("note"), note);
    writeEvent(QStringLiteral("write"), object);
}

void JsonReport::writeFinished(const VariableLabel &variable)
{
    writeEvent(QStringLiteral("written"), variableJson(variable));
}

void JsonReport::onceReadFinished(const VariableLabel &variable, bool finishedWell,
                                  const std::vector<std::int32_t> &values)
{
    QJsonObject object = variableJson(variable);
    object.insert(QStringLiteral("finished"),
                  finishedWell ? QStringLiteral("well") : QStringLiteral("given-up"));
    // A once-read that was given up carries no "values" key at all, so whatever `values` holds in
    // that case cannot be mistaken for a result.
    if (finishedWell)
        object.insert(QStringLiteral("values"), valuesJson(values));
    writeEvent(QStringLiteral("once-read"), object);
}

void JsonReport::givenUp(const VariableLabel &variable, int code)
{
    QJsonObject object = variableJson(variable);
    object.insert(QStringLiteral("code"), code);
    object.insert(QStringLiteral("meaning"), resultMeaning(code));
    writeEvent(QStringLiteral("given-up"), object);
}

void JsonReport::workDropped(int writes, int onceReads)
{
    writeEvent(QStringLiteral("dropped"),
               {{QStringLiteral("writes"), writes}, {QStringLiteral("onceReads"), onceReads}});
}

void JsonReport::cycleEnded(int cycle, const std::vector<TagReading> &readings)
{
    QJsonObject values;
    // Tags are keyed by name: if two readings share a name, the later one replaces the earlier.
    // The tag pointer is followed unchecked, so each reading must have one.
    for (const TagReading &reading : readings)
        values.insert(reading.tag->name, valuesJson(reading.values));
    writeEvent(QStringLiteral("cycle"),
               {{QStringLiteral("cycle"), cycle}, {QStringLiteral("values"), values}});
}

void JsonReport::linkEvent(const QString &message)
{
    writeEvent(QStringLiteral("link"), {{QStringLiteral("message"), message}});
}

void JsonReport::finished(const ExchangeSummary &summary)
{
    QJsonObject givenUp;
    // Object keys must be strings, so the result code is written as text: code 41 given up three
    // times becomes {"41":3}.
    for (const auto &entry : summary.givenUp)
        givenUp.insert(QString::number(entry.first), count(entry.second));
    QJsonObject peer;
    for (const auto &counter : summary.peer)
        peer.insert(counter.first, count(counter.second));
    // These keys are what scripts read, and they need not match the field names: lateBytesDropped
    // carries staleBytesDropped.
    QJsonObject object{{QStringLiteral("cycles"), summary.cycles},
                       {QStringLiteral("seconds"), summary.seconds},
                       {QStringLiteral("framesSent"), count(summary.framesSent)},
                       {QStringLiteral("exchanges"), count(summary.exchanges)},
                       {QStringLiteral("goodReplies"), count(summary.goodReplies)},
                       {QStringLiteral("retries"), count(summary.retries)},
                       {QStringLiteral("givenUp"), givenUp},
                       {QStringLiteral("givenUpTotal"), count(summary.givenUpTotal())},
                       {QStringLiteral("lateBytesDropped"), count(summary.staleBytesDropped)},
                       {QStringLiteral("linkLosses"), count(summary.linkLosses)},
                       {QStringLiteral("exchangesPerSecond"), summary.exchangesPerSecond()},
                       {QStringLiteral("interrupted"), summary.interrupted}};
    // Links that show no counters of the far side return an empty list, and then the summary has
    // no "controller" key.
    if (!peer.isEmpty())
        object.insert(QStringLiteral("controller"), peer);
    if (!summary.soak.empty()) {
        QJsonObject soak;
        for (const auto &figure : summary.soak)
            soak.insert(figure.first, count(figure.second));
        // Added after the figures, so it would replace a figure of the same name. Mismatch texts
        // appear only along with figures: without any, the whole "soak" object is left out.
        soak.insert(QStringLiteral("mismatchTexts"),
                    QJsonArray::fromStringList(summary.soakMismatches));
        object.insert(QStringLiteral("soak"), soak);
    }
    writeEvent(QStringLiteral("summary"), object);
}
