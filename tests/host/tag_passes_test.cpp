// SPDX-License-Identifier: MIT
// Telling the driver's cyclic entries apart by name: in the list's order, out of it, by a
// name of the same text that shares nothing with the tag's, and a name that is no tag. And a
// tag's value through reads, give-ups, silences and passes: live as the gateway serves it,
// and as jetter-host shows it at a cycle's end.

#include <gtest/gtest.h>

#include <functional>

#include "hostcore/exchange/tag_passes.h"

namespace {
std::vector<HostTag> tagsNamed(const std::vector<const char *> &names)
{
    std::vector<HostTag> tags;
    for (const char *name : names) {
        tags.push_back(
            {QString::fromLatin1(name), 6, QStringLiteral("0"), 0, 1, QString(), std::nullopt});
    }
    return tags;
}

TEST(TagPasses, FindsEveryTagInAnyOrder)
{
    const std::vector<HostTag> tags = tagsNamed({"a", "b", "c", "d"});
    const TagPasses passes(tags);
    // In order and round again, the driver's copies sharing the tags' text.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(passes.indexOf(tags[static_cast<std::size_t>(i)].name), i);
    }
    // Out of order, by texts of their own.
    const struct {
        const char *name;
        int index;
    } kLookups[] = {{"c", 2}, {"a", 0},  {"a", 0}, {"d", 3},
                    {"b", 1}, {"x", -1}, {"", -1}, {"c", 2}};
    for (const auto &lookup : kLookups)
        EXPECT_EQ(passes.indexOf(QString::fromLatin1(lookup.name)), lookup.index) << lookup.name;
}

TEST(TagPasses, NoTagsFindNothing)
{
    const TagPasses passes({});
    EXPECT_EQ(passes.indexOf(QStringLiteral("a")), -1);
}
// One step of a tag's life and the qualities it leaves.
struct QualityStep {
    const char *what;
    std::function<void(TagPasses &, std::vector<std::int32_t> &)> apply;
    ValueQuality live;
    ValueQuality shown;               // value() at the step's time
    std::vector<std::int32_t> values; // live() and value() alike
};

TEST(TagPasses, QualitiesFollowReadsGiveUpsSilencesAndPasses)
{
    const std::vector<HostTag> tags = tagsNamed({"a", "b"});
    TagPasses passes(tags);
    const Clock::time_point t0 = Clock::now();
    const WallClock::time_point wall = WallClock::now();
    const auto read = [&](std::vector<std::int32_t> values, bool uncertain) {
        return [=](TagPasses &p, std::vector<std::int32_t> &buffer) {
            buffer = values;
            p.readWell(0, buffer, wall, t0 + std::chrono::hours(1), uncertain);
        };
    };
    const auto nextPass = [](TagPasses &p, std::vector<std::int32_t> &) {
        p.endPass();
        p.beginPass();
    };
    using Q = ValueQuality;
    const QualityStep steps[] = {
        {"before any read",
         [](TagPasses &, std::vector<std::int32_t> &) {},
         Q::NeverRead,
         Q::NeverRead,
         {}},
        {"silence before any read",
         [](TagPasses &p, std::vector<std::int32_t> &) { p.stale(0); },
         Q::NeverRead,
         Q::NeverRead,
         {}},
        {"first pass, read well", read({5}, false), Q::Good, Q::Good, {5}},
        {"station silent",
         [](TagPasses &p, std::vector<std::int32_t> &) { p.stale(0); },
         Q::Stale,
         Q::Stale,
         {5}},
        {"read in doubt", read({6, 7}, true), Q::Uncertain, Q::Uncertain, {6, 7}},
        {"given up, the values stay",
         [](TagPasses &p, std::vector<std::int32_t> &) { p.givenUp(0); },
         Q::GivenUp,
         Q::GivenUp,
         {6, 7}},
        {"next pass, nothing yet", nextPass, Q::GivenUp, Q::Stale, {6, 7}},
        {"read well again", read({8}, false), Q::Good, Q::Good, {8}},
        {"next pass, not read in it", nextPass, Q::Good, Q::Stale, {8}},
        {"link down",
         [](TagPasses &p, std::vector<std::int32_t> &) { p.staleAll(); },
         Q::Stale,
         Q::Stale,
         {8}},
    };
    passes.beginPass();
    std::vector<std::int32_t> buffer;
    for (const QualityStep &step : steps) {
        step.apply(passes, buffer);
        const TagValue &live = passes.live(0);
        EXPECT_EQ(live.quality, step.live) << step.what;
        EXPECT_EQ(live.values, step.values) << step.what;
        const TagValue shown = passes.value(0, t0);
        EXPECT_EQ(shown.quality, step.shown) << step.what;
        EXPECT_EQ(shown.values, step.values) << step.what;
    }
    // The other tag was never touched, whatever happened to the line.
    EXPECT_EQ(passes.live(1).quality, Q::NeverRead);
    EXPECT_TRUE(passes.live(1).values.empty());
}

TEST(TagPasses, AReadHandsBackTheValuesBeforeItAndAgesOut)
{
    const std::vector<HostTag> tags = tagsNamed({"a"});
    TagPasses passes(tags);
    const Clock::time_point t0 = Clock::now();
    passes.beginPass();
    std::vector<std::int32_t> buffer{1, 2};
    passes.readWell(0, buffer, WallClock::now(), t0 + std::chrono::seconds(1), false);
    EXPECT_TRUE(buffer.empty()) << "no values before the first read";
    EXPECT_TRUE(passes.passComplete());
    buffer = {3};
    passes.readWell(0, buffer, WallClock::now(), t0 + std::chrono::seconds(1), false);
    EXPECT_EQ(buffer, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(passes.live(0).values, (std::vector<std::int32_t>{3}));
    // Past its maximum age a good value is shown stale; live() leaves that to its holder.
    EXPECT_EQ(passes.value(0, t0 + std::chrono::seconds(2)).quality, ValueQuality::Stale);
    EXPECT_EQ(passes.live(0).qualityAt(t0 + std::chrono::seconds(2)), ValueQuality::Stale);
    EXPECT_EQ(passes.value(0, t0).quality, ValueQuality::Good);
}
} // namespace
