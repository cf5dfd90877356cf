// SPDX-License-Identifier: MIT
#include "gateway/tags/value_cache.h"

namespace {
// Works on a copy: the stored quality is replaced by the one its age gives at `now`, so reading
// does not alter the cache.
TagValue asNow(TagValue value, Clock::time_point now)
{
    value.quality = value.qualityAt(now);
    return value;
}
} // namespace

ValueCache::ValueCache(std::size_t tags) : values_(tags) {}

TagValue ValueCache::value(int tag) const
{
    const Clock::time_point now = Clock::now();
    const std::lock_guard<std::mutex> lock(mutex_);
    return asNow(values_.at(static_cast<std::size_t>(tag)), now);
}

std::vector<TagValue> ValueCache::values() const
{
    const Clock::time_point now = Clock::now();
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TagValue> all;
    all.reserve(values_.size());
    for (const TagValue &value : values_)
        all.push_back(asNow(value, now));
    return all;
}

void ValueCache::tagFinished(int tag, const TagValue &value)
{
    const Clock::time_point at = Clock::now();
    const TagValue now = asNow(value, at);
    bool change = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        TagValue &kept = values_.at(static_cast<std::size_t>(tag));
        // The kept value is judged at the same instant as the new one. If it has gone stale
        // meanwhile, a good read with unchanged numbers still counts as a change.
        change = kept.qualityAt(at) != now.quality || kept.values != now.values;
        kept = now;
    }
    // Called after the lock is released, so a listener may read the cache without a deadlock.
    if (change && listener_)
        listener_(tag, now);
}

void ValueCache::tagChanged(int tag, const TagValue &value)
{
    tagFinished(tag, value);
}
