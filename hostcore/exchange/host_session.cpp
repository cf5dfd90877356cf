// SPDX-License-Identifier: MIT
#include "hostcore/exchange/host_session.h"

#include <memory>

#include "hostcore/exchange/work_repeater.h"
#include "hostcore/work/pending_work.h"

// Sets up the driver, queues the start work and hands both to one exchange loop that runs until it
// ends. The driver lists and the pending work are shared by the queueing, the repeater and the
// loop, so they are declared first and outlive both. A refused once-read returns false after
// started() was reported, with no finished() and the caller's summary untouched.
bool runSession(const SessionParts &parts, const HostWork &work, const SessionSettings &settings,
                ExchangeSummary &summary, QString &error)
{
    const DriverApi &api = parts.driver.api();
    // The driver keeps a pointer to the record: it lives until the last exchange is done.
    ComInfo comInfo;
    fillComInfo(comInfo, settings.driver);
    handOverSettings(api, comInfo);
    DriverLists lists(api, comInfo);
    lists.rebuild(work.tags);

    parts.report.started(
        {parts.driver.path(), parts.link.description(), settings.driver.framing, work.tags.size()});
    PendingWork pending;
    queueWrites(lists, work.writes, pending, parts.report, settings.numbering);
    if (!queueOnceReads(lists, work.onceReads, pending, error, settings.numbering))
        return false;

    LoopSettings loopSettings = settings.loop;
    std::unique_ptr<WorkRepeater> repeater;
    if (settings.repeatWorkEvery > 0) {
        repeater = std::make_unique<WorkRepeater>(lists, work.writes, work.onceReads, pending,
                                                  parts.report, settings.numbering,
                                                  settings.repeatWorkEvery);
        // Only this local copy of the settings gets the repeater's pointer, which dies with this
        // call; it goes ahead of the program's own observers.
        loopSettings.observers.insert(loopSettings.observers.begin(), repeater.get());
    }
    ExchangeLoop loop(lists, parts.link, work.tags, pending, parts.report, parts.trace,
                      loopSettings);
    summary = loop.run();
    if (settings.beforeSummary)
        settings.beforeSummary(summary);
    parts.report.finished(summary);
    return true;
}
