// SPDX-License-Identifier: MIT
#include "hostcore/exchange/tag_passes.h"

TagPasses::TagPasses(const std::vector<HostTag> &tags) : states_(tags.size())
{
    // Tag names are unique (the tag definitions refuse a second one).
    for (std::size_t i = 0; i < tags.size(); ++i) {
        index_.insert(tags[i].name, static_cast<int>(i));
        names_.push_back(tags[i].name);
    }
}

// The driver's entries carry copies of the tags' names, which share their text: the same
// characters at the same place need no comparison.
bool TagPasses::isTag(int tag, const QString &name) const
{
    const QString &own = names_[static_cast<std::size_t>(tag)];
    return own.size() == name.size() && (own.constData() == name.constData() || own == name);
}

int TagPasses::indexOf(const QString &name) const
{
    if (names_.empty())
        return -1;
    const int next = lastFound_ + 1 == static_cast<int>(names_.size()) ? 0 : lastFound_ + 1;
    for (const int tag : {lastFound_, next}) {
        if (isTag(tag, name)) {
            lastFound_ = tag;
            return tag;
        }
    }
    const int found = index_.value(name, -1);
    if (found >= 0)
        lastFound_ = found;
    return found;
}

void TagPasses::finished(State &state)
{
    if (open_ && !state.finishedInPass) {
        state.finishedInPass = true;
        ++finishedInPass_;
    }
}

void TagPasses::readWell(int tag, const std::vector<std::int32_t> &values, WallClock::time_point at,
                         std::optional<Clock::time_point> goodUntil, bool uncertain)
{
    State &state = states_[static_cast<std::size_t>(tag)];
    state.lastGood.assign(values.begin(), values.end()); // its room stays from pass to pass
    state.lastGoodAt = at;
    state.goodUntil = goodUntil;
    state.uncertain = uncertain;
    state.staled = false;
    state.givenUp = false;
    state.lastGoodPass = pass_;
    finished(state);
}

void TagPasses::givenUp(int tag)
{
    State &state = states_[static_cast<std::size_t>(tag)];
    state.givenUp = true;
    state.givenUpPass = pass_;
    finished(state);
}

void TagPasses::staleAll()
{
    for (std::size_t i = 0; i < states_.size(); ++i)
        stale(static_cast<int>(i));
}

void TagPasses::stale(int tag)
{
    State &state = states_[static_cast<std::size_t>(tag)];
    state.staled = state.staled || state.lastGoodAt.has_value();
}

void TagPasses::beginPass()
{
    ++pass_;
    open_ = true;
    finishedInPass_ = 0;
    for (State &state : states_)
        state.finishedInPass = false;
}

bool TagPasses::passComplete() const
{
    return open_ && finishedInPass_ == states_.size();
}

void TagPasses::endPass()
{
    open_ = false;
}

TagValue TagPasses::live(int tag) const
{
    TagValue value;
    liveInto(tag, value);
    return value;
}

void TagPasses::liveInto(int tag, TagValue &value) const
{
    const State &state = states_[static_cast<std::size_t>(tag)];
    value.values.assign(state.lastGood.begin(), state.lastGood.end());
    value.quality = ValueQuality::Good;
    value.lastGood = state.lastGoodAt;
    value.goodUntil = state.goodUntil;
    if (state.givenUp)
        value.quality = ValueQuality::GivenUp;
    else if (!state.lastGoodAt)
        value.quality = ValueQuality::NeverRead;
    else if (state.staled)
        value.quality = ValueQuality::Stale;
    else if (state.uncertain)
        value.quality = ValueQuality::Uncertain;
}

TagValue TagPasses::value(int tag, Clock::time_point now) const
{
    const State &state = states_[static_cast<std::size_t>(tag)];
    TagValue value = live(tag);
    if (state.givenUpPass == pass_)
        value.quality = ValueQuality::GivenUp;
    else if (!state.lastGoodAt)
        value.quality = ValueQuality::NeverRead;
    else if (state.lastGoodPass < pass_)
        value.quality = ValueQuality::Stale;
    value.quality = value.qualityAt(now);
    return value;
}
