// SPDX-License-Identifier: MIT
#include "hostcore/exchange/work_repeater.h"

namespace {
// hostSubIds start again from 0 before they could reach the 32-bit limit.
constexpr std::int32_t kLastFirstSubId = 1000000000;
} // namespace

WorkRepeater::WorkRepeater(DriverLists &lists, const std::vector<WriteRequest> &writes,
                           const std::vector<VariableTarget> &onceReads, PendingWork &work,
                           HostReport &report, const WorkNumbering &numbering, int everyCycles)
    : lists_(lists), writes_(writes), onceReads_(onceReads), work_(work), report_(report),
      numbering_(numbering), everyCycles_(everyCycles)
{
    numbering_.firstHostSubId += static_cast<std::int32_t>(onceReads_.size());
}

void WorkRepeater::cycleEnded()
{
    if (++cyclesSince_ < everyCycles_ || !lists_.idle())
        return;
    cyclesSince_ = 0;
    ++batches_;
    if (!writes_.empty()) {
        if (!planned_.fit(lists_.settings(), writes_.size()))
            planned_ = planWrites(lists_.settings(), writes_);
        queueWrites(lists_, writes_, planned_, work_, report_, numbering_);
    }
    QString error; // the same once-reads were taken before; a refusal only leaves one out
    queueOnceReads(lists_, onceReads_, work_, error, numbering_);
    numbering_.firstHostSubId += static_cast<std::int32_t>(onceReads_.size());
    if (numbering_.firstHostSubId > kLastFirstSubId)
        numbering_.firstHostSubId = 0;
}
