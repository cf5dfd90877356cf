// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_HOST_REPORT_H
#define JETTER_HOSTCORE_REPORT_HOST_REPORT_H

// What the user is told while the host runs. Two forms: text (a watch table and lines) and
// JSON lines for scripts; the exchange loop does not know which one it talks to.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/exchange/exchange_summary.h"
#include "hostcore/exchange/line_state.h"
#include "hostcore/tags/tag_value.h"
#include "hostcore/tags/value_format.h"
#include "hostcore/work/host_tag.h"
#include "hostcore/work/write_request.h"

// What the host asked of a variable.
enum class VariableRole { Read, Write, OnceRead };

// A controller variable as the driver's result record describes it.
struct VariableLabel {
    VariableRole role = VariableRole::Read;
    QString name;
    std::int32_t dataType = 0;
    std::int32_t address = 0;
    std::int32_t count = 1;
    std::int32_t station = 0;
    std::optional<ValueFormat> format; // a once-read of a tag: the tag's own
};

// A tag and its value at the end of a cycle.
struct TagReading {
    const HostTag *tag;
    TagValue value;
};

struct RunDescription {
    QString driverPath;
    QString link;
    WireFraming framing;
    std::size_t tags;
};

// A write or once-read that the purge after a give-up took from the driver's lists unsent.
struct DroppedItem {
    VariableLabel variable; // a write's address and count are those of the elements dropped
    QString write;          // the --write option; empty for a once-read
};

// How a --write was handed to the driver.
enum class WriteRoute {
    Queued,    // on the write list, to go to the controller
    NoFrame,   // queued, but the wire variant has no frame for it: only the image changes
    ImageOnly, // setRegisterMode is not 2: only the image changes
    Refused,   // SetRegisterData returned 0
};

class HostReport {
public:
    virtual ~HostReport() = default;

    virtual void started(const RunDescription &run) = 0;
    virtual void writeHandedOver(const WriteRequest &write, WriteRoute route,
                                 const QString &note) = 0;
    virtual void writeFinished(const VariableLabel &variable) = 0;
    virtual void onceReadFinished(const VariableLabel &variable, bool finishedWell,
                                  const std::vector<std::int32_t> &values) = 0;
    virtual void givenUp(const VariableLabel &variable, int code) = 0;
    // `writeEntries`: the driver's write list entries among them (a bit write has one an
    // element).
    virtual void workDropped(const std::vector<DroppedItem> &dropped, int writeEntries) = 0;
    virtual void cycleEnded(int cycle, const std::vector<TagReading> &readings,
                            const LineState &line) = 0;
    virtual void linkEvent(const QString &message) = 0;
    // The link's or a station's state changed (and once at the start).
    virtual void lineChanged(const LineState &line) = 0;
    virtual void finished(const ExchangeSummary &summary) = 0;
};

#endif
