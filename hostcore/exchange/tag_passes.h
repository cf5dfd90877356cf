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
    // cyclic entries out in the list's order, so the tag after the one last found and that
    // one are tried first.
    int indexOf(const QString &name) const
    {
        const int next = lastFound_ + 1 < static_cast<int>(names_.size()) ? lastFound_ + 1 : 0;
        if (!names_.empty() && isTag(next, name)) {
            lastFound_ = next;
            return next;
        }
        return search(name);
    }
    // `name` is the name of the tag at `tag`, a place in the list. The driver's entries
    // carry copies of the tags' names, which share their text: the same characters at the
    // same place need no comparison.
    bool isTag(int tag, const QString &name) const
    {
        const QString &own = names_[static_cast<std::size_t>(tag)];
        return own.size() == name.size() && (own.constData() == name.constData() || own == name);
    }

    // A read of the tag finished well: `values`, taken from the image now, become its values
    // and `values` gets the ones it had, so that both keep their room from read to read. Good
    // until `goodUntil` (none: no maximum age) and uncertain when read while the line was in
    // doubt.
    void readWell(int tag, std::vector<std::int32_t> &values, WallClock::time_point at,
                  std::optional<Clock::time_point> goodUntil, bool uncertain);
    // Or it was given up.
    void givenUp(int tag);
    // The station fell silent or the link went down: every value read well so far is stale
    // until its tag's next good read.
    void staleAll();
    // The same for one tag: its station fell silent.
    void stale(int tag);

    void beginPass();
    bool passOpen() const { return open_; }
    // Open, and every tag finished since it began.
    bool passComplete() const { return open_ && finishedInPass_ == states_.size(); }
    void endPass();

    // Kept up to date by every change above, valid until the next.
    const TagValue &live(int tag) const { return states_[static_cast<std::size_t>(tag)].live; }
    TagValue value(int tag, Clock::time_point now) const;

private:
    struct State {
        // The values, the time and the maximum age of the last good read, with the quality
        // that the flags below give them.
        TagValue live;
        bool uncertain = false; // the last good read came while the line was in doubt
        bool staled = false;    // the station fell silent or the link went down since
        bool givenUp = false;   // the last read was given up
        int lastGoodPass = -1;
        int givenUpPass = -1;
        bool finishedInPass = false;
    };

    int search(const QString &name) const; // indexOf past the next tag
    void finished(State &state);
    static void settle(State &state);

    QHash<QString, int> index_;
    std::vector<QString> names_;
    mutable int lastFound_ = 0;
    std::vector<State> states_;
    int pass_ = 0; // 0: the start-up
    bool open_ = false;
    std::size_t finishedInPass_ = 0;
};

#endif
