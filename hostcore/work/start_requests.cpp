// SPDX-License-Identifier: MIT
#include "hostcore/work/start_requests.h"

#include <algorithm>

#include "hostcore/driverapi/byte_forms.h"
#include "hostcore/driverapi/data_types.h"
#include "hostcore/work/address_number.h"

namespace {
// setRegisterMode 2 makes SetRegisterData queue writes for the controller.
constexpr std::int32_t kWriteToController = 2;

std::int32_t stationOf(const ComInfo &settings, const VariableTarget &target)
{
    return target.station.value_or(settings.defaultStation);
}

// The station the driver gives a request it prepares.
std::int32_t effectiveStation(const ComInfo &settings, const VariableTarget &target)
{
    return settings.perVariableStation != 0 ? stationOf(settings, target) : settings.defaultStation;
}

WireFraming framingOf(const ComInfo &settings)
{
    return settings.framing == 0 ? WireFraming::Delimited : WireFraming::LengthPrefixed;
}
} // namespace

PlannedWrites planWrites(const ComInfo &settings, const std::vector<WriteRequest> &writes)
{
    PlannedWrites planned;
    planned.framing = framingOf(settings);
    planned.plans.reserve(writes.size());
    for (const WriteRequest &write : writes)
        planned.plans.push_back(planWrite(planned.framing, write.target, write.values));
    return planned;
}

bool PlannedWrites::fit(const ComInfo &settings, std::size_t writes) const
{
    return framing == framingOf(settings) && plans.size() == writes;
}

void queueWrites(DriverLists &lists, const std::vector<WriteRequest> &writes, PendingWork &work,
                 HostReport &report, const WorkNumbering &numbering)
{
    queueWrites(lists, writes, planWrites(lists.settings(), writes), work, report, numbering);
}

void queueWrites(DriverLists &lists, const std::vector<WriteRequest> &writes,
                 const PlannedWrites &planned, PendingWork &work, HostReport &report,
                 const WorkNumbering &numbering)
{
    const ComInfo &settings = lists.settings();
    const bool toController = settings.setRegisterMode == kWriteToController;
    std::int32_t hostId = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const WriteRequest &write = writes[i];
        const WritePlan &plan = planned.plans[i];
        WriteRoute route = !toController            ? WriteRoute::ImageOnly
                           : plan.reachesController ? WriteRoute::Queued
                                                    : WriteRoute::NoFrame;
        const std::int32_t id = numbering.numberHostIds ? hostId++ : 0;
        const std::int32_t station = effectiveStation(settings, write.target);
        for (const RegisterWriteCall &call : plan.calls) {
            // Each call is one entry: a bit element, or a word write whose count is in 16-bit
            // halves.
            const QueuedWrite queued{
                id, station, write.target.dataType, addressNumber(call.addressText),
                isBitType(write.target.dataType) ? 1 : std::max(1, call.count / 2)};
            const WorkId entry =
                work.addWrite({write.text, write.target.label, station, queued.dataType,
                               queued.address, call.count, queued.elements});
            const WriteAdded added =
                lists.addWrite(entry, write.target.label, write.target.dataType, call.addressText,
                               stationOf(settings, write.target), call.data, call.count, id);
            // Entries without a frame leave the list unsent, with no result to wait for.
            const bool waits =
                added.outcome == WriteAdd::Added || added.outcome == WriteAdd::Merged;
            if (!waits || !plan.reachesController)
                work.takeWrite(entry);
            if (added.superseded)
                work.takeWrite(*added.superseded);
            if (added.outcome == WriteAdd::Refused) {
                route = WriteRoute::Refused;
                continue;
            }
            if (!toController || !plan.reachesController)
                continue;
            if (numbering.writeQueued)
                numbering.writeQueued(queued);
        }
        report.writeHandedOver(write, route, toController ? plan.note : QString());
    }
}

bool queueOnceReads(DriverLists &lists, const std::vector<VariableTarget> &reads, PendingWork &work,
                    QString &error, const WorkNumbering &numbering)
{
    const ComInfo &settings = lists.settings();
    std::int32_t hostSubId = numbering.firstHostSubId;
    std::int32_t hostId = 0;
    for (const VariableTarget &target : reads) {
        VarInfo var;
        var.hostId = numbering.numberHostIds ? hostId++ : 0;
        var.hostSubId = hostSubId;
        var.framing = settings.framing;
        var.checkCode = settings.checkCode;
        var.name = target.label;
        var.addressText = target.addressText;
        var.dataType = target.dataType;
        var.station = stationOf(settings, target);
        var.count = target.count;
        // The station the driver gives the request it prepares.
        const WorkId entry =
            work.addOnceRead({target, effectiveStation(settings, target), hostSubId});
        // Mode 0: the driver prepares the record (address from its text, station, parameters).
        const OnceReadAdd added = lists.addOnceRead(entry, var);
        if (added == OnceReadAdd::Refused) {
            work.takeOnceRead(entry);
            error = QStringLiteral("the driver refused the once-read %1").arg(target.label);
            return false;
        }
        if (added != OnceReadAdd::Added)
            work.takeOnceRead(entry);
        // The checker works out the station itself rather than take the driver's word.
        if (numbering.onceReadQueued)
            numbering.onceReadQueued({target, effectiveStation(settings, target), hostSubId},
                                     var.hostId);
        ++hostSubId;
    }
    return true;
}
