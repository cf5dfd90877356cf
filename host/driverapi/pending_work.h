#ifndef JETTER_HOST_DRIVERAPI_PENDING_WORK_H
#define JETTER_HOST_DRIVERAPI_PENDING_WORK_H

// The writes and once-reads the host handed to the driver before the loop, until the driver
// has finished them. The loop counts its cycles only from when none is left, so that one
// cycle (--once) shows every tag as read after the writes went out.
//
// Writes are counted per station by the growth of the write list (SetRegisterData returns
// its size, and a write that replaced a waiting one adds nothing); once-reads are known one
// by one by their hostSubId, which comes back in the callback.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "driverapi/variable_target.h"

struct OnceRead {
    VariableTarget target;
    std::int32_t station = 0;   // the station the driver gives the request
    std::int32_t hostSubId = 0; // unique among the once-reads
};

class PendingWork {
public:
    explicit PendingWork(bool perVariableStation) : perVariableStation_(perVariableStation) {}

    void addWrites(std::int32_t station, int entries);
    void addOnceRead(const OnceRead &read);

    void writeFinished(std::int32_t station);
    std::optional<OnceRead> takeOnceRead(std::int32_t hostSubId);

    // After a give-up the driver drops the waiting writes and once-reads of that station, or
    // of every station without per-variable stations. The once-reads it dropped without a
    // report are returned; `writes` tells how many writes went.
    std::vector<OnceRead> dropAfterGiveUp(std::int32_t station, int &writes);

    bool empty() const;

private:
    bool dropsWith(std::int32_t station, std::int32_t givenUpStation) const;

    bool perVariableStation_;
    std::map<std::int32_t, int> writesByStation_;
    std::vector<OnceRead> onceReads_;
};

#endif
