// SPDX-License-Identifier: MIT
#include "hostcore/exchange/tag_passes.h"

// Keeps the last good values of each tag with flags for what happened since, and counts the tags
// finished in the open pass. Each read, give-up or silence sets flags and then has settle() derive
// the live quality from them, while value() judges the same state by pass numbers. A tag's place
// in the list is its key throughout: names_, states_ and the numbers in index_ must keep the same
// order.
TagPasses::TagPasses(const std::vector<HostTag> &tags) : states_(tags.size())
{
    // Tag names are unique (the tag definitions refuse a second one).
    for (std::size_t i = 0; i < tags.size(); ++i) {
        index_.insert(tags[i].name, static_cast<int>(i));
        names_.push_back(tags[i].name);
    }
}

int TagPasses::search(const QString &name) const
{
    // lastFound_ starts at 0, which is no valid place in an empty list.
    if (names_.empty())
        return -1;
    if (isTag(lastFound_, name))
        return lastFound_;
    const int found = index_.value(name, -1);
    // A miss leaves lastFound_ alone, so an unknown name does not spoil the guess for the next
    // tag.
    if (found >= 0)
        lastFound_ = found;
    return found;
}

void TagPasses::finished(State &state)
{
    // A tag finished twice in one pass counts once; otherwise the count could reach the list's
    // size with another tag still open.
    if (open_ && !state.finishedInPass) {
        state.finishedInPass = true;
        ++finishedInPass_;
    }
}

// The live quality, from the flags: given up until the next good read, stale from the
// silence or the loss until it, uncertain when read in doubt.
void TagPasses::settle(State &state)
{
    TagValue &live = state.live;
    if (state.givenUp)
        live.quality = ValueQuality::GivenUp;
    else if (!live.lastGood)
        live.quality = ValueQuality::NeverRead;
    else if (state.staled)
        live.quality = ValueQuality::Stale;
    else if (state.uncertain)
        live.quality = ValueQuality::Uncertain;
    else
        live.quality = ValueQuality::Good;
}

void TagPasses::readWell(int tag, std::vector<std::int32_t> &values, WallClock::time_point at,
                         std::optional<Clock::time_point> goodUntil, bool uncertain)
{
    State &state = states_[static_cast<std::size_t>(tag)];
    state.live.values.swap(values);
    state.live.lastGood = at;
    state.live.goodUntil = goodUntil;
    state.uncertain = uncertain;
    state.staled = false;
    state.givenUp = false;
    state.lastGoodPass = pass_;
    settle(state);
    finished(state);
}

void TagPasses::givenUp(int tag)
{
    State &state = states_[static_cast<std::size_t>(tag)];
    state.givenUp = true;
    state.givenUpPass = pass_;
    settle(state);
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
    // A tag never read well has nothing to go stale. Once set, the flag holds until readWell()
    // clears it.
    state.staled = state.staled || state.live.lastGood.has_value();
    settle(state);
}

void TagPasses::beginPass()
{
    // Moving the number on is what makes value() show earlier reads as stale: a tag read well in
    // pass 3 is stale there from the start of pass 4 until it is read again, while live() keeps
    // its quality.
    ++pass_;
    open_ = true;
    finishedInPass_ = 0;
    for (State &state : states_)
        state.finishedInPass = false;
}

void TagPasses::endPass()
{
    open_ = false;
}

TagValue TagPasses::value(int tag, Clock::time_point now) const
{
    const State &state = states_[static_cast<std::size_t>(tag)];
    TagValue value = state.live;
    // Comes first, so a give-up in this pass shows even if a good read followed it in the same
    // pass.
    if (state.givenUpPass == pass_)
        value.quality = ValueQuality::GivenUp;
    else if (!value.lastGood)
        value.quality = ValueQuality::NeverRead;
    else if (state.lastGoodPass < pass_)
        value.quality = ValueQuality::Stale;
    value.quality = value.qualityAt(now);
    return value;
}
