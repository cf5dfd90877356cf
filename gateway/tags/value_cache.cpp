// SPDX-License-Identifier: MIT
#include "tags/value_cache.h"

ValueCache::ValueCache(std::size_t tags) : values_(tags) {}

TagValue ValueCache::value(int tag) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return values_.at(static_cast<std::size_t>(tag));
}

std::vector<TagValue> ValueCache::values() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return values_;
}

void ValueCache::tagFinished(int tag, const TagValue &value)
{
    bool change = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        TagValue &kept = values_.at(static_cast<std::size_t>(tag));
        change = kept.quality != value.quality || kept.values != value.values;
        kept = value;
    }
    if (change)
        changed(tag, value);
}

void ValueCache::linkLost()
{
    std::vector<std::pair<int, TagValue>> staled;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (values_[i].quality != ValueQuality::Good)
                continue;
            values_[i].quality = ValueQuality::Stale;
            staled.emplace_back(static_cast<int>(i), values_[i]);
        }
    }
    for (const auto &[tag, value] : staled)
        changed(tag, value);
}

void ValueCache::changed(int tag, const TagValue &value)
{
    if (listener_)
        listener_(tag, value);
}
