// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_TAGS_VALUE_CACHE_H
#define JETTER_GATEWAY_TAGS_VALUE_CACHE_H

// The tags' values as the gateway serves them. Only finished reads update it (the exchange
// loop hands over each tag's value and quality as its read finishes, good or given up), never
// the register image, which also holds values written but not yet answered and keeps a
// given-up write's value. The loop also tells it of every quality that changed without a read
// (a station fallen silent, a lost link, a maximum age passed: exchange/tag_passes.h); and a
// value is served stale once its maximum age has passed, whenever it is asked for.
//
// Written on the exchange loop's thread, read from the Modbus and MQTT threads. The change
// listener runs on the loop's thread, for a change of values or quality, and for every good
// read after one that was not good.

#include <functional>
#include <mutex>
#include <vector>

#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/tags/tag_value.h"

class ValueCache : public ExchangeObserver {
public:
    using ChangeListener = std::function<void(int tag, const TagValue &value)>;

    explicit ValueCache(std::size_t tags);

    // Set before the loop starts.
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

    // As it stands now: its quality is that at the time of the call.
    TagValue value(int tag) const;
    std::vector<TagValue> values() const;

    void tagFinished(int tag, const TagValue &value) override;
    void tagChanged(int tag, const TagValue &value) override;

private:
    mutable std::mutex mutex_;
    std::vector<TagValue> values_;
    ChangeListener listener_;
};

#endif
