// SPDX-License-Identifier: MIT
#include "sim/control_channel.h"

#include <cerrno>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "common/number_text.h"
#include "sim/listen_socket.h"
#include "sim/sim_request.h"

namespace {
// Serves a text channel that inspects and changes the simulated controller while it runs. After
// listen succeeds, the owner's poll loop calls addTo to add the channel's sockets to its set,
// polls, and hands the same set to serve with the index where those entries began. serve collects
// each client's bytes, cuts them at newlines and sends back what run answers to each line. run
// works directly on the controller, and a register it sets is also saved when there is a state
// file.
constexpr int kDefaultStation = 1;
// A command line longer than this is no command: the client is dropped.
constexpr std::size_t kLongestLine = 256;

// The register space that carries a data type: length-prefixed frames name the type itself;
// a delimited port keeps one space a command group.
int spaceOf(SimFraming framing, int dataType)
{
    if (framing == SimFraming::LengthPrefixed)
        return dataType;
    if (dataType <= 2)
        return dataType; // G, HIJ and KLM
    // Types 3 to 5 share one space and 6 to 8 another, so on a delimited port a value set as type
    // 3 is read back as type 5 at the same address.
    return dataType <= 5 ? SimSpaceQR : SimSpace7E7F;
}

// Splits at runs of white space, so a blank line gives no words at all and run must check before
// it takes the first.
std::vector<std::string> wordsOf(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}
} // namespace

// Names and values alternate on one line without a newline, which serve adds when this answers a
// command.
std::string simCountersText(const SimCounters &c)
{
    std::ostringstream out;
    out << "requests " << c.requests << " replies " << c.replies << " malformed " << c.malformed
        << " dropped " << c.dropped << " shortened " << c.shortened << " garbled " << c.garbled
        << " corrupted " << c.corrupted << " dead-station " << c.deadStation << " writes "
        << c.writes << " silenced " << c.silenced;
    return out.str();
}

// state is not owned and must outlive this object. Null means that register changes are not saved.
SimControl::SimControl(SimController &controller, SimFraming framing, SimRegisterFile *state)
    : controller_(controller), framing_(framing), state_(state)
{
}

SimControl::~SimControl()
{
    for (const Client &client : clients_)
        close(client.fd);
    if (listener_ >= 0)
        close(listener_);
}

bool SimControl::listen(const std::string &host, std::uint16_t port, std::string &error)
{
    listener_ = openListener(host, port, error);
    if (listener_ < 0)
        return false;
    // Asked of the socket, because with port 0 the system has chosen the real port.
    address_ = localAddress(listener_);
    return true;
}

void SimControl::addTo(std::vector<pollfd> &waiting) const
{
    // serve relies on this order: the listener at first, client i at first + 1 + i.
    waiting.push_back({listener_, POLLIN, 0});
    for (const Client &client : clients_)
        waiting.push_back({client.fd, POLLIN, 0});
}

void SimControl::serve(const std::vector<pollfd> &waiting, std::size_t first)
{
    // The clients as they were polled, then the new one.
    for (std::size_t i = clients_.size(); i-- > 0;) {
        // Going from the last client down keeps the lower indices in step with their poll entries
        // when one is erased. Any event leads to a read, hang-ups and errors included.
        if (waiting[first + 1 + i].revents == 0)
            continue;
        Client &client = clients_[i];
        char buffer[512];
        const ssize_t got = read(client.fd, buffer, sizeof buffer);
        // A read of 0 means that the client has closed the connection. EINTR and EAGAIN only mean
        // that nothing was read this time.
        bool keep = got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN));
        if (got > 0)
            client.input.append(buffer, static_cast<std::size_t>(got));
        // One read can bring several commands or part of one. An unfinished line waits in input
        // for the next call.
        for (std::size_t end; keep && (end = client.input.find('\n')) != std::string::npos;) {
            const std::string answer = run(client.input.substr(0, end)) + "\n";
            client.input.erase(0, end + 1);
            // A partial send drops the client, since the rest of the answer is not kept.
            // MSG_NOSIGNAL prevents SIGPIPE from ending the program when the client has gone.
            keep = send(client.fd, answer.data(), answer.size(), MSG_NOSIGNAL) ==
                   static_cast<ssize_t>(answer.size());
        }
        // Measured once the finished lines are removed, so 257 bytes still waiting for a newline
        // drop the client.
        if (!keep || client.input.size() > kLongestLine) {
            close(client.fd);
            clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if ((waiting[first].revents & POLLIN) != 0) {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            clients_.push_back({fd, {}});
    }
}

std::string SimControl::run(const std::string &line)
{
    std::string text = line;
    // Clients that end lines with CR LF leave the CR behind here.
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    const std::vector<std::string> words = wordsOf(text);
    const std::string command = words.empty() ? std::string() : words[0];
    // A missing word gives the same empty result as a bad number.
    const auto number = [&](std::size_t i, long long min, long long max) {
        return i < words.size() ? parseIntegerIn(words[i], min, max) : std::nullopt;
    };
    if (command == "silent" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        controller_.setSilent(words[1] == "on");
        return "ok";
    }
    if (command == "silent" && words.size() == 3 && (words[1] == "on" || words[1] == "off")) {
        const std::optional<std::int64_t> station = number(2, 0, 255);
        if (!station || framing_ == SimFraming::Delimited)
            return "error: silent on|off STATION takes a station 0 to 255 of a length-prefixed "
                   "line";
        controller_.setStationSilent(static_cast<int>(*station), words[1] == "on");
        return "ok";
    }
    if ((command == "delay" || command == "jitter") && words.size() == 2) {
        const std::optional<std::int64_t> ms = number(1, 0, 600000);
        if (!ms)
            return "error: " + command + " takes milliseconds from 0 to 600000";
        if (command == "delay")
            controller_.setDelayMs(static_cast<int>(*ms));
        else
            controller_.setJitterMs(static_cast<int>(*ms));
        return "ok";
    }
    if (command == "drop" && words.size() == 2) {
        const std::optional<double> percent = parseDecimalIn(words[1], 0, 100);
        if (!percent)
            return "error: drop takes a percentage from 0 to 100";
        controller_.setDropPercent(*percent);
        return "ok";
    }
    if (command == "counters" && words.size() == 1)
        return simCountersText(controller_.counters());
    const bool get = command == "get" && (words.size() == 3 || words.size() == 4);
    const bool set = command == "set" && (words.size() == 4 || words.size() == 5);
    if (!get && !set)
        return "error: unknown command '" + text +
               "' (silent on|off [STATION], delay MS, jitter MS, drop P, get TYPE ADDRESS "
               "[STATION], "
               "set TYPE ADDRESS VALUE [STATION], counters)";
    const std::optional<std::int64_t> type = number(1, 0, 8);
    const std::optional<std::int64_t> address = number(2, 0, 0xFFFFFFFFLL);
    // get has no value word, so a 0 lets it pass the shared test below.
    const std::optional<std::int64_t> value =
        set ? number(3, INT32_MIN, INT32_MAX) : std::optional<std::int64_t>(0);
    const std::size_t stationAt = set ? 4 : 3;
    // Only an absent station becomes 1; one that is present but out of range is refused.
    const std::optional<std::int64_t> station = stationAt < words.size()
                                                    ? number(stationAt, 0, 255)
                                                    : std::optional<std::int64_t>(kDefaultStation);
    if (!type || !address || !value || !station)
        return "error: expected " + command +
               (set ? " TYPE ADDRESS VALUE [STATION]" : " TYPE ADDRESS [STATION]") +
               ": a type 0 to 8, an address 0 to 4294967295, a 32-bit value, a station 0 to 255";
    // A delimited port ignores even a given station: "get 4 10 7" reads address 10 of SimSpaceQR
    // under SimNoStation.
    const int on = framing_ == SimFraming::Delimited ? SimNoStation : static_cast<int>(*station);
    const int space = spaceOf(framing_, static_cast<int>(*type));
    const auto at = static_cast<std::uint32_t>(*address);
    if (get)
        return std::to_string(controller_.registerValue(on, space, at));
    controller_.setRegister(on, space, at, static_cast<std::int32_t>(*value));
    std::string error;
    // The register is already changed at this point, so the new value stands even when saving
    // fails and the answer is an error.
    if (state_ != nullptr && !state_->save(controller_, error))
        return "error: " + error;
    return "ok";
}
