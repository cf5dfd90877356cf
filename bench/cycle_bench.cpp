// SPDX-License-Identifier: MIT
// One row of the cycle benchmark (bench/cycle): the time of one pass over a tag list as
// jetter-host makes it, the wire's limit for the frames it sent, and a bare client sending
// the same frames over the same link.
//
//   cycle_bench [--passes N] [--turnaround MS] -- JETTER-HOST-OPTIONS...
//   exchanges 12 bytes 228 ours_ms 27.410 wire_ms 27.100 bare_ms 27.300
//
// jetter-host's own set-up and exchange loop run here, in process, with the options given:
// N + 1 passes, the first left out (it holds the start). A pass runs from the end of the one
// before to the end of its own. The wire's limit of a pass is its bytes, requests and
// replies as they were sent and received, times the bits a character over the baud rate,
// plus for each exchange the controller's turnaround (--turnaround, the one the controller
// was started with) and the gap the host keeps; only with --serial or --baud. The bare
// client then sends the last pass's frames N + 1 times, the first left out.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bare_client.h"
#include "host/cli/host_setup.h"
#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/exchange/host_session.h"
#include "hostcore/links/serial_link.h"
#include "hostcore/report/standard_report.h"

namespace {
using Clock = std::chrono::steady_clock;

const ProgramText kProgram = {"jetter-host", "", "", "", true, "libjetter.so"};

// The frames of each pass and the time each pass ended.
class PassRecorder : public ExchangeObserver {
public:
    void sending(const RequestFrame &request) override
    {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.frame.constData());
        current_.push_back({{bytes, bytes + request.frame.size()}, 0});
    }
    void answered(const QByteArray &reply, const ExchangeResult &) override
    {
        current_.back().replyLength = static_cast<std::size_t>(reply.size());
    }
    void cycleEnded() override
    {
        ends_.push_back(Clock::now());
        passes_.push_back(std::move(current_));
        current_.clear();
    }

    const std::vector<Clock::time_point> &ends() const { return ends_; }
    const std::vector<BareFrame> &lastPass() const { return passes_.back(); }

private:
    std::vector<BareFrame> current_;
    std::vector<std::vector<BareFrame>> passes_;
    std::vector<Clock::time_point> ends_;
};

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void fail(const char *message)
{
    std::fprintf(stderr, "cycle_bench: %s\n", message);
    std::exit(2);
}

BareClient bareClientFor(const HostOptions &options)
{
    switch (options.link.kind) {
    case LinkKind::Serial:
        return BareClient::serial(options.link.serial.device.toStdString());
    case LinkKind::Tcp:
        return BareClient::tcp(options.link.tcpHost.toStdString(), options.link.tcpPort);
    case LinkKind::InProcess:
        break;
    }
    fail("the bare client needs --serial or --tcp");
}

// The wire's limit of one pass, in milliseconds; 0 on a link that is no line.
double wireLimitMs(const HostOptions &options, const std::vector<BareFrame> &frames,
                   double turnaroundMs)
{
    if (!options.link.serialLine)
        return 0;
    std::size_t bytes = 0;
    for (const BareFrame &frame : frames)
        bytes += frame.request.size() + frame.replyLength;
    const double lineMs = static_cast<double>(bytes) * bitsPerCharacter(options.link.serial) * 1000.0 /
                          options.link.serial.baud;
    return lineMs + static_cast<double>(frames.size()) * (turnaroundMs + options.timing.gapMs);
}
} // namespace

int main(int argc, char **argv)
{
    int passes = 7;
    double turnaroundMs = 1;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; first += 2) {
        if (first + 1 >= argc)
            fail("usage: cycle_bench [--passes N] [--turnaround MS] -- JETTER-HOST-OPTIONS...");
        if (std::strcmp(argv[first], "--passes") == 0)
            passes = std::max(1, std::atoi(argv[first + 1]));
        else if (std::strcmp(argv[first], "--turnaround") == 0)
            turnaroundMs = std::atof(argv[first + 1]);
        else
            fail("unknown option");
    }
    std::vector<const char *> hostArguments = {"jetter-host"};
    for (int i = first + 1; i < argc; ++i)
        hostArguments.push_back(argv[i]);

    HostRun run;
    if (prepareRun(static_cast<int>(hostArguments.size()), hostArguments.data(), kProgram, makeHostLink,
                   run))
        fail("jetter-host's options were refused");
    PassRecorder recorder;
    SessionSettings settings = sessionSettings(run.options);
    settings.loop.cycles = passes + 1;
    settings.loop.observers.push_back(&recorder);
    const std::unique_ptr<HostReport> report = makeStandardReport(true);
    ExchangeSummary summary;
    QString error;
    if (!runSession({*run.driver, *run.link, run.trace.get(), *report}, run.work, settings, summary,
                    error) ||
        recorder.ends().size() != static_cast<std::size_t>(passes + 1) || summary.retries > 0 ||
        summary.givenUpTotal() > 0)
        fail("jetter-host's passes did not all end well");
    run.link.reset(); // the bare client takes the link over

    std::vector<double> ours;
    for (std::size_t i = 1; i < recorder.ends().size(); ++i)
        ours.push_back(milliseconds(recorder.ends()[i] - recorder.ends()[i - 1]));
    const std::vector<BareFrame> &frames = recorder.lastPass();

    BareClient bare = bareClientFor(run.options);
    std::vector<double> bareTimes;
    for (int i = 0; i <= passes; ++i) {
        const Clock::time_point start = Clock::now();
        if (!bare.pass(frames))
            fail("the bare client's pass failed");
        if (i > 0)
            bareTimes.push_back(milliseconds(Clock::now() - start));
    }

    std::size_t bytes = 0;
    for (const BareFrame &frame : frames)
        bytes += frame.request.size() + frame.replyLength;
    std::printf("exchanges %zu bytes %zu ours_ms %.3f wire_ms %.3f bare_ms %.3f\n", frames.size(),
                bytes, median(ours), wireLimitMs(run.options, frames, turnaroundMs),
                median(bareTimes));
    return 0;
}
