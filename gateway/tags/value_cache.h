// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_TAGS_VALUE_CACHE_H
#define JETTER_GATEWAY_TAGS_VALUE_CACHE_H

// The tags' values as the gateway serves them. Only finished reads update it (the exchange
// loop hands over each tag's value and quality as its read finishes, good or given up), never
// the register image, which also holds values written but not yet answered and keeps a
// given-up write's value. A lost link leaves every good value stale until its next good read.
//
// Written on the exchange loop's thread, read from the Modbus and MQTT threads. The change
// listener runs on the loop's thread, for a change of values or quality, and for every good
// read after one that was not good.

#include <functional>
#include <mutex>
#include <vector>

#include "exchange/exchange_observer.h"
#include "exchange/tag_value.h"

class ValueCache : public ExchangeObserver {
public:
    using ChangeListener = std::function<void(int tag, const TagValue &value)>;

    explicit ValueCache(std::size_t tags);

    // Set before the loop starts.
    void setChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

    TagValue value(int tag) const;
    std::vector<TagValue> values() const;

    void tagFinished(int tag, const TagValue &value) override;
    void linkLost() override;

private:
    void changed(int tag, const TagValue &value);

    mutable std::mutex mutex_;
    std::vector<TagValue> values_;
    ChangeListener listener_;
};

#endif
