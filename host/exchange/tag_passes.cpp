// SPDX-License-Identifier: MIT
#include "exchange/tag_passes.h"

TagPasses::TagPasses(const std::vector<HostTag> &tags) : states_(tags.size())
{
    // Tag names are unique (the tag definitions refuse a second one).
    for (std::size_t i = 0; i < tags.size(); ++i)
        index_.insert(tags[i].name, static_cast<int>(i));
}

int TagPasses::indexOf(const QString &name) const
{
    return index_.value(name, -1);
}

void TagPasses::finished(State &state)
{
    // A tag finished twice counts once, and outside a pass not at all, so the count can be
    // compared with the number of tags.
    if (open_ && !state.finishedInPass) {
        state.finishedInPass = true;
        ++finishedInPass_;
    }
}

void TagPasses::readWell(int tag, std::vector<std::int32_t> values, WallClock::time_point at)
{
    State &state = states_[static_cast<std::size_t>(tag)];
    state.lastGood = std::move(values);
    state.lastGoodAt = at;
    state.lastGoodPass = pass_;
    finished(state);
}

void TagPasses::givenUp(int tag)
{
    State &state = states_[static_cast<std::size_t>(tag)];
    // lastGood stays as it was, so value() still returns the older values, marked as given up.
    state.givenUpPass = pass_;
    finished(state);
}

void TagPasses::beginPass()
{
    // Raising the number ages every tag at once: a value read in pass 3 is stale in pass 4, and a
    // giving up in pass 3 no longer applies.
    ++pass_;
    open_ = true;
    finishedInPass_ = 0;
    for (State &state : states_)
        state.finishedInPass = false;
}

bool TagPasses::passComplete() const
{
    // With no tags, 0 equals 0 and a pass is complete as soon as it opens.
    return open_ && finishedInPass_ == states_.size();
}

void TagPasses::endPass()
{
    open_ = false;
}

TagValue TagPasses::value(int tag) const
{
    const State &state = states_[static_cast<std::size_t>(tag)];
    TagValue value{state.lastGood, ValueQuality::Good, state.lastGoodAt};
    // Tested first, so a tag given up in this pass shows that even if it was never read.
    if (state.givenUpPass == pass_)
        value.quality = ValueQuality::GivenUp;
    else if (!state.lastGoodAt)
        value.quality = ValueQuality::NeverRead;
    else if (state.lastGoodPass < pass_)
        value.quality = ValueQuality::Stale;
    return value;
}
