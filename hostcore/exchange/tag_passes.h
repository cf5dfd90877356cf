// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_TAG_PASSES_H
#define JETTER_HOSTCORE_EXCHANGE_TAG_PASSES_H

// The passes over the tag list and what each tag's value is worth. A pass is complete when
// every tag has been finished once since it began, read well or given up; the driver's
// cyclic entries are told apart by name (the rebuild gives them all hostId 0 and hostSubId
// -1). Before the first pass (the start-up, while the first writes and once-reads go out)
// the tags' reads are kept but count for no pass.
//
// Each tag's value is seen two ways. live() is what it is worth now, to whoever serves it
// (the gateway): given up until its next good read, stale from the moment its station fell
// silent or the link went down until its next good read, uncertain when read while the line
// was in doubt, and stale once its maximum age has passed. value() is what jetter-host shows
// at a cycle's end: the same, and besides stale when it was last read in an earlier pass and
// given up when it was given up in this one, whatever came before.

#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostcore/tags/tag_value.h"
#include "hostcore/work/host_tag.h"

class TagPasses {
public:
    explicit TagPasses(const std::vector<HostTag> &tags);

    // The tag's position in the list, -1 for a name that is no tag. The driver hands the
    // cyclic entries out in the list's order, so the tag last found and the one after it are
    // tried first.
    int indexOf(const QString &name) const;

    // A read of the tag finished: well, with the values the image holds now, good until
    // `goodUntil` (none: no maximum age) and uncertain when read while the line was in doubt;
    // or given up.
    void readWell(int tag, const std::vector<std::int32_t> &values, WallClock::time_point at,
                  std::optional<Clock::time_point> goodUntil, bool uncertain);
    void givenUp(int tag);
    // The station fell silent or the link went down: every value read well so far is stale
    // until its tag's next good read.
    void staleAll();
    // The same for one tag: its station fell silent.
    void stale(int tag);

    void beginPass();
    bool passOpen() const { return open_; }
    // Open, and every tag finished since it began.
    bool passComplete() const;
    void endPass();

    TagValue live(int tag) const;
    // live() into `value`, whose vector keeps its room: no allocation once it has it.
    void liveInto(int tag, TagValue &value) const;
    TagValue value(int tag, Clock::time_point now) const;

private:
    struct State {
        std::vector<std::int32_t> lastGood;
        std::optional<WallClock::time_point> lastGoodAt;
        std::optional<Clock::time_point> goodUntil;
        bool uncertain = false; // the last good read came while the line was in doubt
        bool staled = false;    // the station fell silent or the link went down since
        bool givenUp = false;   // the last read was given up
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
