// SPDX-License-Identifier: MIT
#include "scripted_controller.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "sim/delimited_frames.h"

namespace {
using std::chrono::milliseconds;

// How long the serving thread blocks at most before it looks for stop() again.
constexpr milliseconds kPollSlice(20);

// Writes all bytes; false when the other side is gone. Sockets are written with send() so
// that a closed peer is an error, not SIGPIPE.
bool writeAll(int fd, const std::uint8_t *bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL);
        // A pseudo-terminal is no socket: send() fails there with ENOTSOCK before anything goes
        // out, and write() takes the same bytes.
        if (sent < 0 && errno == ENOTSOCK)
            sent = write(fd, bytes, size);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        // The kernel may take only part: with 4 of 9 bytes sent, the next round starts at the
        // fifth with 5 left.
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}
} // namespace

ScriptedController::ScriptedController(Transport transport, Registers registers, Plan plan,
                                       int answersPerConnection)
    : transport_(transport), plan_(std::move(plan)), answersPerConnection_(answersPerConnection),
      registers_(std::move(registers))
{
    if (transport_ == Transport::Tcp) {
        listener_ = std::make_unique<Listener>();
        address_ = listener_->address();
        // Started last, since the thread uses listener_ without a lock and must find it set.
        thread_ = std::thread([this] { serveTcp(); });
        return;
    }
    // The device side stays open here as well, so the primary side never reads as hung up
    // while the host has the device closed. The host sets the line raw when it opens it.
    char name[128] = {};
    termios raw = {};
    cfmakeraw(&raw);
    if (openpty(&ptyPrimary_, &ptyDevice_, name, &raw, nullptr) != 0) {
        ADD_FAILURE() << "cannot open a pseudo-terminal";
        return;
    }
    address_ = name;
    thread_ = std::thread([this] { servePty(); });
}

ScriptedController::~ScriptedController()
{
    // The thread must have ended before the descriptors are closed, or it could still poll or
    // write to a closed one.
    stop();
    if (ptyPrimary_ >= 0)
        close(ptyPrimary_);
    if (ptyDevice_ >= 0)
        close(ptyDevice_);
}

std::vector<std::string> ScriptedController::linkOptions() const
{
    if (transport_ == Transport::Tcp)
        return {"--tcp", address_};
    return {"--serial", address_};
}

void ScriptedController::stop()
{
    // An idle thread sees this within a poll slice; a reply under way first finishes its delay and
    // pauses, and the join waits for that. A second call, as from the destructor, finds nothing to
    // join.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::int32_t ScriptedController::value(int space, std::uint32_t address) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = registers_.find({space, address});
    // A register neither given nor requested reads 0, without being added to the map.
    return found == registers_.end() ? 0 : found->second;
}

std::vector<std::chrono::steady_clock::time_point> ScriptedController::connections() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}

void ScriptedController::serveTcp()
{
    while (!stopping_) {
        const int connection = listener_->accept(kPollSlice);
        if (connection < 0)
            continue;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            connections_.push_back(std::chrono::steady_clock::now());
        }
        // Connections are served one after another: the next is accepted only once serve() has
        // returned.
        if (answersPerConnection_ != 0)
            serve(connection);
        close(connection);
    }
}

void ScriptedController::servePty()
{
    // Each new call of serve() starts with an empty buffer, so half a request from before a
    // hang-up is not joined to the next one.
    while (!stopping_)
        serve(ptyPrimary_);
}

void ScriptedController::serve(int fd)
{
    // Kept across reads, since a request may arrive in pieces, or several in one chunk.
    std::vector<std::uint8_t> input;
    int answered = 0;
    while (!stopping_) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(kPollSlice.count())) <= 0)
            continue;
        std::uint8_t chunk[256];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // A pseudo-terminal whose host has it closed reads as an error: wait for it.
            if (transport_ == Transport::Pty)
                std::this_thread::sleep_for(kPollSlice);
            return;
        }
        input.insert(input.end(), chunk, chunk + got);
        SimRequest request;
        for (SimCut cut = cutDelimitedFrame(input.data(), input.size(), request);
             cut.result != SimCutResult::NeedMore;
             cut = cutDelimitedFrame(input.data(), input.size(), request)) {
            if (cut.result == SimCutResult::Malformed) {
                ++malformed_;
                // Dropping a single byte lets the cut find a good frame right behind the bad
                // start. The count is therefore of failed cuts, and one damaged frame can add
                // several.
                input.erase(input.begin());
                continue;
            }
            input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(cut.length));
            answer(fd, request);
            // A withheld reply counts as well. With -1 the count is never touched.
            if (answersPerConnection_ > 0 && ++answered >= answersPerConnection_)
                return;
        }
    }
}

void ScriptedController::answer(int fd, const SimRequest &request)
{
    // Counted before the plan is asked, so withheld replies keep their number.
    const int number = ++requests_;
    std::vector<std::uint8_t> reply;
    {
        // The lock ends before the delay, so value() and connections() need not wait for a late
        // reply.
        const std::lock_guard<std::mutex> lock(mutex_);
        std::int32_t &value = registers_[{request.space, request.address}];
        // The write takes effect even if its reply is then withheld.
        if (request.isWrite)
            value = request.values.front();
        reply = buildDelimitedReply(request, {value});
    }
    const ReplyPlan plan = plan_ ? plan_(request, number) : ReplyPlan();
    if (plan.withheld)
        return;
    // Sleeping on the serving thread holds back later requests too, which keeps the replies in
    // order.
    std::this_thread::sleep_for(plan.delay);
    reply.insert(reply.end(), plan.extra.begin(), plan.extra.end());
    if (!plan.byteByByte) {
        writeAll(fd, reply.data(), reply.size());
        return;
    }
    for (std::size_t i = 0; i < reply.size(); ++i) {
        // No pause before the first byte: 9 bytes 45 ms apart take 8 pauses, 360 ms.
        if (i > 0)
            std::this_thread::sleep_for(plan.pause);
        if (!writeAll(fd, &reply[i], 1))
            return;
    }
}
