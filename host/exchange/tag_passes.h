// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_EXCHANGE_TAG_PASSES_H
#define JETTER_HOST_EXCHANGE_TAG_PASSES_H

// The passes over the tag list and what each tag's value is worth. A pass is complete when
// every tag has been finished once since it began, read well or given up; the driver's
// cyclic entries are told apart by name (the rebuild gives them all hostId 0 and hostSubId
// -1). Before the first pass (the start-up, while the first writes and once-reads go out)
// the tags' reads are kept but count for no pass.

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driverapi/host_tag.h"
#include "exchange/tag_value.h"

class TagPasses {
public:
    explicit TagPasses(const std::vector<HostTag> &tags);

    // The tag's position in the list, -1 for a name that is no tag. The driver hands the
    // cyclic entries out in the list's order, so the tag last found and the one after it are
    // tried first.
    int indexOf(const QString &name) const;

    // A read of the tag finished: well, with the values the image holds now, or given up.
    void readWell(int tag, const std::vector<std::int32_t> &values, WallClock::time_point at);
    void givenUp(int tag);

    void beginPass();
    bool passOpen() const { return open_; }
    // Open, and every tag finished since it began.
    bool passComplete() const;
    void endPass();

    TagValue value(int tag) const;

private:
    struct State {
        std::vector<std::int32_t> lastGood;
        std::optional<WallClock::time_point> lastGoodAt;
        int lastGoodPass = -1;
        int givenUpPass = -1;
        bool finishedInPass = false;
    };

    void finished(State &state);
    bool isTag(int tag, const QString &name) const;

    QHash<QString, int> index_;
    std::vector<QString> names_;
    mutable int lastFound_ = 0;
    std::vector<State> states_;
    int pass_ = 0; // 0: the start-up
    bool open_ = false;
    std::size_t finishedInPass_ = 0;
};

#endif
