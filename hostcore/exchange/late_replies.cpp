// SPDX-License-Identifier: MIT
#include "hostcore/exchange/late_replies.h"

#include <algorithm>
#include <cstdint>

namespace {
// The late window over the reply timeout: a late reply the controller was still working on
// when the timeout came has this long to show.
constexpr int kLateWindowFactor = 3;
// The reply timeout grows after late bytes up to this many times the configured one...
constexpr int kLongestFactor = 10;
// ...and is back to the configured one after this many good replies in time in a row.
constexpr int kGoodRepliesToShrink = 100;
} // namespace

LateReplyGuard::LateReplyGuard(Clock::duration timeout, bool reopens, const LineTiming &timing)
    : timeout_(timeout), reopens_(reopens), timing_(timing)
{
}

int LateReplyGuard::factor(int station) const
{
    const auto found = stations_.find(station);
    return found == stations_.end() ? 1 : found->second.factor;
}

Clock::duration LateReplyGuard::timeoutFor(int station) const
{
    return timeout_ * factor(station);
}

Clock::duration LateReplyGuard::lateWindow() const
{
    return kLateWindowFactor * timeoutFor(troubleStation_) + timing_.rs485Delays;
}

Clock::duration LateReplyGuard::listenBeforeReopen() const
{
    // A TCP connection to a line that is not timed keeps the listening the host always did:
    // what comes within one timeout is dropped and counted (and grows the timeout), what comes
    // later dies with the connection.
    return reopenFirst() && !timed() ? timeoutFor(troubleStation_) : Clock::duration::zero();
}

void LateReplyGuard::trouble(int station)
{
    troubleStation_ = station;
    pending_ = true;
    doubt_ = quiet();
    exchangedInDoubt_ = false;
}

void LateReplyGuard::answeredInTime(int station)
{
    // A station without an entry has the configured timeout: nothing to count.
    const auto found = stations_.find(station);
    if (found == stations_.end())
        return;
    Station &state = found->second;
    if (state.factor > 1 && ++state.goodInTime >= kGoodRepliesToShrink) {
        state.factor = 1;
        state.goodInTime = 0;
    }
}

void LateReplyGuard::timedOut(int station)
{
    stations_[station].goodInTime = 0;
    trouble(station);
}

void LateReplyGuard::strayBytes(int station)
{
    const int owner = troubleStation_ >= 0 ? troubleStation_ : station;
    Station &state = stations_[owner];
    state.factor = std::min(state.factor * 2, kLongestFactor);
    state.goodInTime = 0;
    trouble(owner);
}

void LateReplyGuard::quietWindowPassed()
{
    if (exchangedInDoubt_)
        doubt_ = false;
}

bool LateReplyGuard::tooSoon(Clock::duration elapsed, int requestBytes, int replyBytes) const
{
    if (!timed() || !doubt_)
        return false;
    // 9600 baud, 10 bits a character: a 10-byte request and its 9-byte reply take 19.8 ms;
    // with RS-485 delays of 2 ms before and 3 ms after the request, 24.8 ms.
    const auto bits =
        static_cast<std::int64_t>(requestBytes + replyBytes) * timing_.bitsPerCharacter;
    const std::chrono::nanoseconds onTheLine(bits * 1000000000 / timing_.baud);
    return elapsed < onTheLine + timing_.rs485Delays;
}
