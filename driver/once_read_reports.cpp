// SPDX-License-Identifier: MIT
#include "driver/once_read_reports.h"

#include "core/com_info_fields.h"

namespace {
// Forgets the reports delivered so far, also when a callback throws.
class DeliveryScope {
public:
    explicit DeliveryScope(ExchangeState &state) : state_(state)
    {
        state_.deliveringReports = true;
    }
    ~DeliveryScope()
    {
        state_.reports.erase(state_.reports.begin(),
                             state_.reports.begin() + static_cast<std::ptrdiff_t>(delivered));
        state_.deliveringReports = false;
    }
    DeliveryScope(const DeliveryScope &) = delete;
    DeliveryScope &operator=(const DeliveryScope &) = delete;

    std::size_t delivered = 0;

private:
    ExchangeState &state_;
};
} // namespace

void keepOnceReadReport(ExchangeState &state, const ComInfo &settings, const VarInfo &entry,
                        std::int32_t status)
{
    state.reports.push_back(
        {readField(settings.callbackTag), entry.hostId, entry.hostSubId, status});
}

void deliverKeptReports(const Jetter &driver, ExchangeState &state)
{
    if (state.deliveringReports)
        return;
    DeliveryScope scope(state);
    // By index and by value: a callback that calls into the driver may add reports, and the
    // vector may move.
    while (scope.delivered < state.reports.size()) {
        const OnceReadReport report = state.reports[scope.delivered];
        ++scope.delivered;
        const JetterCallback callback = driver.callback.load(std::memory_order_acquire);
        if (callback != nullptr)
            callback(report.callbackTag, report.hostId, report.hostSubId, report.status);
    }
}
