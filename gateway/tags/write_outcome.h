// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_TAGS_WRITE_OUTCOME_H
#define JETTER_GATEWAY_TAGS_WRITE_OUTCOME_H

// How a write that came in through Modbus or MQTT ended:
//
// | outcome    | when                                                                 |
// |------------|----------------------------------------------------------------------|
// | done       | the driver finished it: the controller answered                      |
// | failed     | the driver gave it up                                                |
// | dropped    | a purge removed it before it was sent                                |
// | superseded | a later write to the same variable replaced it while it waited       |
// | timeout    | no outcome within the configured time                                |
// | refused    | never queued: the tag is not writable, or the value does not fit it  |

#include <functional>
#include <string>

enum class WriteOutcome { Done, Failed, Dropped, Superseded, Timeout, Refused };

// The word the MQTT result topic and the log use: "done", "failed", ...
inline const char *writeOutcomeText(WriteOutcome outcome)
{
    switch (outcome) {
    case WriteOutcome::Done:
        return "done";
    case WriteOutcome::Failed:
        return "failed";
    case WriteOutcome::Dropped:
        return "dropped";
    case WriteOutcome::Superseded:
        return "superseded";
    case WriteOutcome::Timeout:
        return "timeout";
    case WriteOutcome::Refused:
        return "refused";
    }
    return "refused";
}

// Called once when a write has its outcome; reason is empty unless the outcome is refused.
// It may be called on the exchange loop's thread: it must not block or call back into the loop.
using WriteDone = std::function<void(WriteOutcome outcome, const std::string &reason)>;

#endif
