// SPDX-License-Identifier: MIT
// The frame fuzzer: fuzzed bytes reach the simulated controller's request parser in fuzzed
// chunks, with fuzzed fault options, and every call checks the replies and the counters.
//
// Input (numbers are the compact form of fuzz_input.h):
//
//   options byte: bit 0 the wire variant (0 delimited, 1 length-prefixed), bit 1 faults,
//                 bit 2 live values
//   with faults:  drop, short and garbage percentages (bytes, modulo 101), a delay number,
//                 a dead station number, a seed byte, a corrupt percentage (byte, modulo 101)
//   then chunks:  a header byte, bits 0-5 the chunk's length less 1 (1 to 64 bytes), bit 6
//                 resetInput() before the chunk; then the chunk's bytes
//
// Without faults every reply has the shape of its variant, and at the end a register
// written through a well-formed request reads back as written. With corrupted values the
// only fault, every reply has the length of the one a controller without faults gives,
// and differs from it in the value bytes of one element at most.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "sim/simulated_controller.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The shortest request of each variant: a bit read, a length-prefixed read.
constexpr std::uint64_t kShortestDelimited = 6;
constexpr std::uint64_t kShortestLengthPrefixed = 22;
// The longest reply built: a delimited 32-bit value; a length-prefixed read of 65535 words.
constexpr std::size_t kLongestDelimitedReply = 9;
constexpr std::size_t kLongestLengthPrefixedReply = 65535 * 4 + 4;
// Garbage is at most this much longer than the reply it replaces.
constexpr std::size_t kGarbageExtra = 8;

SimOptions optionsFrom(FuzzInput &input)
{
    const std::uint8_t flags = input.byte();
    SimOptions options;
    options.framing = (flags & 1) != 0 ? SimFraming::LengthPrefixed : SimFraming::Delimited;
    options.liveValues = (flags & 4) != 0;
    if ((flags & 2) != 0) {
        options.faults.dropPercent = input.below(101);
        options.faults.shortPercent = input.below(101);
        options.faults.garbagePercent = input.below(101);
        options.faults.delayMs = input.number();
        options.faults.deadStation = input.number();
        options.faults.seed = input.byte();
        options.faults.corruptPercent = input.below(101);
    }
    return options;
}

// Faults that change a reply's length or withhold it.
bool hasFaults(const SimOptions &options)
{
    const SimFaults &f = options.faults;
    return f.dropPercent > 0 || f.shortPercent > 0 || f.garbagePercent > 0 || f.deadStation >= 0;
}

bool corruptsValues(const SimOptions &options)
{
    return options.faults.corruptPercent > 0;
}

SimOptions withoutFaults(SimOptions options)
{
    options.faults = SimFaults();
    return options;
}

// The widest value an element's bytes hold: a long word.
constexpr std::size_t kWidestValue = 4;

std::uint8_t checksum(const Bytes &bytes, std::size_t covered)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < covered; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

// A reply as built, before any fault: DA ... DB of 4, 7 or 9 bytes; or a length-prefixed
// write acknowledgement 06, or a read reply whose first byte is its length and whose last
// byte is its checksum.
void checkShape(const SimOptions &options, const Bytes &reply)
{
    const std::size_t n = reply.size();
    if (options.framing == SimFraming::Delimited) {
        FUZZ_CHECK((n == 4 || n == 7 || n == 9) && reply.front() == 0xDA && reply.back() == 0xDB,
                   "a delimited reply of %zu bytes", n);
        return;
    }
    if (n == 1) {
        FUZZ_CHECK(reply[0] == 0x06, "a one-byte reply %02X", reply[0]);
        return;
    }
    FUZZ_CHECK(n >= 4 && reply[0] == (n & 0xFF) && reply.back() == checksum(reply, n - 1),
               "a length-prefixed reply of %zu bytes", n);
}

class FrameRun {
public:
    explicit FrameRun(const SimOptions &options)
        : options_(options), controller_(options), clean_(withoutFaults(options))
    {
    }

    std::vector<SimReply> send(const Bytes &chunk)
    {
        const SimCounters before = controller_.counters();
        std::vector<SimReply> replies = controller_.receive(chunk.data(), chunk.size());
        const std::vector<SimReply> clean = clean_.receive(chunk.data(), chunk.size());
        received_ += chunk.size();
        const SimCounters &after = controller_.counters();
        FUZZ_CHECK(replies.size() ==
                       (after.replies + after.shortened + after.garbled + after.corrupted) -
                           (before.replies + before.shortened + before.garbled + before.corrupted),
                   "%zu replies handed out", replies.size());
        if (corruptsValues(options_) && !hasFaults(options_))
            checkCorrupted(replies, clean);
        const std::size_t longest = options_.framing == SimFraming::Delimited
                                        ? kLongestDelimitedReply
                                        : kLongestLengthPrefixedReply;
        for (const SimReply &reply : replies) {
            FUZZ_CHECK(reply.bytes.size() <= longest + kGarbageExtra, "a reply of %zu bytes",
                       reply.bytes.size());
            FUZZ_CHECK(reply.delayMs == options_.faults.delayMs, "a reply delayed %d ms",
                       reply.delayMs);
            if (!hasFaults(options_) && !corruptsValues(options_))
                checkShape(options_, reply.bytes);
        }
        checkCounters();
        return replies;
    }

    // A corrupted reply keeps the length of the reply as built and differs from it within
    // one value at most; every bit of a corrupted bit value is the clean one's but the lowest.
    static void checkCorrupted(const std::vector<SimReply> &replies,
                               const std::vector<SimReply> &clean)
    {
        FUZZ_CHECK(replies.size() == clean.size(), "%zu replies, %zu without faults",
                   replies.size(), clean.size());
        for (std::size_t i = 0; i < replies.size(); ++i) {
            const Bytes &got = replies[i].bytes;
            const Bytes &built = clean[i].bytes;
            FUZZ_CHECK(got.size() == built.size(), "a corrupted reply of %zu bytes for %zu",
                       got.size(), built.size());
            std::size_t first = got.size();
            std::size_t last = 0;
            for (std::size_t at = 0; at < got.size(); ++at) {
                if (got[at] != built[at]) {
                    first = std::min(first, at);
                    last = at;
                }
            }
            FUZZ_CHECK(first == got.size() || (first > 0 && last - first < kWidestValue),
                       "a corrupted reply differs in bytes %zu to %zu", first, last);
        }
    }

    void reset()
    {
        clean_.resetInput();
        controller_.resetInput();
        ++resets_;
        checkCounters();
    }

    // Every well-formed request met exactly one outcome, and each took its bytes.
    void checkCounters() const
    {
        const SimCounters &c = controller_.counters();
        const std::uint64_t outcomes =
            c.replies + c.dropped + c.shortened + c.garbled + c.corrupted + c.deadStation;
        FUZZ_CHECK(c.requests == outcomes, "%llu requests, %llu outcomes",
                   static_cast<unsigned long long>(c.requests),
                   static_cast<unsigned long long>(outcomes));
        const std::uint64_t shortest = options_.framing == SimFraming::Delimited
                                           ? kShortestDelimited
                                           : kShortestLengthPrefixed;
        FUZZ_CHECK(c.requests * shortest <= received_ && c.writes <= c.requests &&
                       c.malformed <= received_ + resets_,
                   "%llu requests, %llu writes, %llu malformed from %llu bytes",
                   static_cast<unsigned long long>(c.requests),
                   static_cast<unsigned long long>(c.writes),
                   static_cast<unsigned long long>(c.malformed),
                   static_cast<unsigned long long>(received_));
    }

    // A 32-bit register written by a well-formed request reads back as written.
    void checkRoundTrip(std::uint32_t address, std::int32_t value)
    {
        reset();
        const bool delimited = options_.framing == SimFraming::Delimited;
        send(delimited ? delimited32(address, value, true) : lengthPrefixed(address, value, true));
        const std::vector<SimReply> replies = send(
            delimited ? delimited32(address, value, false) : lengthPrefixed(address, value, false));
        FUZZ_CHECK(replies.size() == 1, "%zu replies to a read", replies.size());
        const Bytes &reply = replies.front().bytes;
        const std::size_t at = delimited ? 3 : 1;
        FUZZ_CHECK(reply.size() >= at + 4, "a read reply of %zu bytes", reply.size());
        std::uint32_t read = 0;
        for (std::size_t i = 0; i < 4; ++i)
            read = read << 8 | reply[at + i];
        FUZZ_CHECK(static_cast<std::int32_t>(read) == value, "wrote %d at %u, read %d", value,
                   address, static_cast<std::int32_t>(read));
    }

private:
    static void appendBigEndian(Bytes &frame, std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            frame.push_back(static_cast<std::uint8_t>(value >> shift));
    }

    // DA 7F 01 00 address 0A value sum DB, or the read DA 7E 01 00 address sum DB.
    static Bytes delimited32(std::uint32_t address, std::int32_t value, bool write)
    {
        Bytes frame{0xDA, static_cast<std::uint8_t>(write ? 0x7F : 0x7E), 0x01, 0x00};
        appendBigEndian(frame, address);
        const std::uint8_t sum = checksum(frame, frame.size());
        if (write) {
            frame.push_back(0x0A);
            appendBigEndian(frame, static_cast<std::uint32_t>(value));
        }
        frame.push_back(sum);
        frame.push_back(0xDB);
        return frame;
    }

    // Station 1, data type 6, count 1; a write carries the value least significant first.
    static Bytes lengthPrefixed(std::uint32_t address, std::int32_t value, bool write)
    {
        Bytes frame{static_cast<std::uint8_t>(write ? 26 : 22), 0, 0, 0, 1, 0, 6};
        appendBigEndian(frame, address);
        frame.insert(frame.end(), {0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
        if (write)
            for (int shift = 0; shift < 32; shift += 8)
                frame.push_back(
                    static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
        frame.push_back(checksum(frame, frame.size()));
        return frame;
    }

    SimOptions options_;
    SimController controller_;
    SimController clean_; // the same requests, no faults
    std::uint64_t received_ = 0;
    std::uint64_t resets_ = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const SimOptions options = optionsFrom(input);
    FrameRun run(options);
    while (!input.atEnd()) {
        const std::uint8_t header = input.byte();
        if ((header & 0x40) != 0)
            run.reset();
        Bytes chunk;
        for (int i = 0; i <= (header & 0x3F) && !input.atEnd(); ++i)
            chunk.push_back(input.byte());
        run.send(chunk);
    }
    // Address 0 holds the live registers.
    if (!hasFaults(options) && !corruptsValues(options))
        run.checkRoundTrip(0x01020304, -2);
    return 0;
}
