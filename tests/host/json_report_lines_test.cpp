// SPDX-License-Identifier: MIT
// The lines of the write, written and once-read events, written as fixed text and values,
// read byte for byte as the tree's dump writes the same object.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdio>
#include <string>

#include "hostcore/report/json_report.h"

namespace {
using nlohmann::json;

// The lines a report wrote into a file of its own, one a string.
class ReportLines {
public:
    ReportLines() : file_(std::tmpfile()) {}
    ~ReportLines() { std::fclose(file_); }
    // Two copies would close the same stream twice.
    ReportLines(const ReportLines &) = delete;
    ReportLines &operator=(const ReportLines &) = delete;

    std::FILE *file() const { return file_; }

    // Returns the newest line without its newline and leaves the stream ready for the report's
    // next write, so it can be called after each event.
    std::string last() const
    {
        // A stream open for update needs a repositioning between writing and reading; this one
        // also flushes what the report wrote.
        std::rewind(file_);
        std::string all;
        char buffer[512];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            all.append(buffer, got);
        // The next write must go after the lines already there, and the switch back from reading
        // needs a repositioning too.
        std::fseek(file_, 0, SEEK_END);
        EXPECT_FALSE(all.empty());
        EXPECT_EQ(all.back(), '\n');
        all.pop_back();
        // With "a\nb" left, rfind gives 1 and the result is "b". With a single line rfind gives
        // npos, and npos + 1 wraps to 0, so the whole text is returned.
        return all.substr(all.rfind('\n') + 1);
    }

private:
    std::FILE *file_;
};

std::string dumped(const json &object)
{
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Holds the members that written and once-read lines share; the once-read cases add "finished",
// "values" and "text" themselves.
json expectedVariable(const VariableLabel &variable, const char *event, const char *role)
{
    return {{"address", variable.address},
            {"count", variable.count},
            {"dataType", variable.dataType},
            {"event", event},
            {"name", variable.name.toUtf8().toStdString()},
            {"role", role},
            {"station", variable.station}};
}

const QString kNames[] = {
    QStringLiteral("speed"),
    QString(),
    QStringLiteral("a \"quoted\" back\\slash"),
    QString::fromUtf8("Drehzahl \xc3\xbc \xe2\x82\xac"),
    QStringLiteral("tab\there\x7f"),
};

TEST(JsonReportLines, WrittenAndOnceReadLinesReadAsTheTreeWritesThem)
{
    // Declared before the report, so the file is closed only after the report is destroyed.
    ReportLines lines;
    JsonReport report(lines.file());
    for (const QString &name : kNames) {
        const VariableLabel written{VariableRole::Write, name, 6, -5, 1, 255, std::nullopt};
        report.writeFinished(written);
        EXPECT_EQ(lines.last(), dumped(expectedVariable(written, "written", "write")));

        const VariableLabel read{VariableRole::OnceRead, name, 3, 100, 2, 0, ValueFormat::Hex};
        report.onceReadFinished(read, true, {7, -1});
        json well = expectedVariable(read, "once-read", "once-read");
        well["finished"] = "well";
        well["values"] = {7, -1};
        // The expected texts come from formatValue itself, so this checks that they are in the
        // line, not how hex is spelled.
        well["text"] = {formatValue(7, 3, ValueFormat::Hex).toStdString(),
                        formatValue(-1, 3, ValueFormat::Hex).toStdString()};
        EXPECT_EQ(lines.last(), dumped(well));

        const VariableLabel plain{VariableRole::OnceRead, name, 6, 9, 1, 3, std::nullopt};
        report.onceReadFinished(plain, true, {42});
        json one = expectedVariable(plain, "once-read", "once-read");
        one["finished"] = "well";
        // A single value stands as a bare number, not as an array of one.
        one["values"] = 42;
        EXPECT_EQ(lines.last(), dumped(one));

        // A read given up has neither "values" nor "text".
        report.onceReadFinished(plain, false, {});
        json givenUp = expectedVariable(plain, "once-read", "once-read");
        givenUp["finished"] = "given-up";
        EXPECT_EQ(lines.last(), dumped(givenUp));
    }
}

TEST(JsonReportLines, WriteLinesReadAsTheTreeWritesThem)
{
    ReportLines lines;
    JsonReport report(lines.file());
    const struct {
        WriteRoute route;
        const char *routeName;
        std::vector<std::int32_t> values;
        QString note;
    } cases[] = {
        {WriteRoute::Queued, "queued", {5}, QString()},
        {WriteRoute::NoFrame, "no-frame", {1, 0, 1}, QStringLiteral("only the image \"changes\"")},
        {WriteRoute::ImageOnly, "image-only", {-2147483647 - 1}, QString()},
        {WriteRoute::Refused, "refused", {}, QString::fromUtf8("\xc3\xa4")},
    };
    for (const QString &name : kNames) {
        for (const auto &c : cases) {
            WriteRequest write;
            // The name is part of the text, so its quotes, tabs and non-ASCII characters reach the
            // "write" member.
            write.text = name + QStringLiteral("=1");
            write.target.label = name;
            write.target.dataType = 2;
            write.target.address = 4711;
            write.values = c.values;
            report.writeHandedOver(write, c.route, c.note);
            json expected{{"address", 4711},
                          {"dataType", 2},
                          {"event", "write"},
                          {"route", c.routeName},
                          {"write", write.text.toUtf8().toStdString()}};
            // One value is a bare number; none gives [] and three give an array.
            expected["values"] = c.values.size() == 1 ? json(c.values.front()) : json(c.values);
            // An empty note leaves the member out altogether.
            if (!c.note.isEmpty())
                expected["note"] = c.note.toUtf8().toStdString();
            EXPECT_EQ(lines.last(), dumped(expected)) << c.routeName;
        }
    }
}
} // namespace
