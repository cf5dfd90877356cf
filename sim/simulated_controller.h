// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_SIMULATED_CONTROLLER_H
#define JETTER_SIM_SIMULATED_CONTROLLER_H

// A simulated controller for tests and demonstrations without hardware. It takes request bytes
// in any chunking, keeps registers that start at 0, applies writes and hands back the replies
// to send, optionally with faults injected.
//
//   link bytes --receive()--> cut into frames --> registers --> reply --> faults --> SimReply
//
// It speaks one wire variant at a time: the first byte of a frame cannot tell them apart (a
// length byte may be 0xDA). The frame layouts are drawn in delimited_frames.cpp and
// length_prefixed_frames.cpp, the live registers in live_values.h.
//
// Not thread-safe: one link thread drives an instance.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum class SimFraming { Delimited, LengthPrefixed };

// Every percentage is from 0 (never) to 100 (every reply); each reply meets the faults in the
// order drop, short, garbage, corrupt, and at most one of them.
struct SimFaults {
    double dropPercent = 0;    // reply not sent
    double shortPercent = 0;   // reply cut short: 1 to n - 1 of its n bytes (none of 1 byte)
    double garbagePercent = 0; // random bytes of a wrong length instead of the reply
    double corruptPercent = 0; // read replies: one element's value changed, the length kept
    int delayMs = 0;           // every reply is sent this late
    int jitterMs = 0;          // and a random 0 to jitterMs later still
    int deadStation = -1;      // length-prefixed: requests to this station get no reply
    std::vector<int> stations; // length-prefixed: only these get replies (empty: every one)
    std::uint64_t seed = 1;    // all random choices come from this seed
};

struct SimOptions {
    SimFraming framing = SimFraming::Delimited;
    SimFaults faults;
    bool liveValues = false;   // a counter register and a toggling bit change by themselves
    bool recordServed = false; // keep a SimServed for every request, for takeServed()
    int silentAfter = -1;      // answer this many requests, then none (-1: answer all)
};

struct SimCounters {
    std::uint64_t requests = 0;    // well-formed request frames, dead station included
    std::uint64_t replies = 0;     // replies handed out as built
    std::uint64_t malformed = 0;   // stretches of bytes dropped between good frames
    std::uint64_t dropped = 0;     // replies withheld by --drop
    std::uint64_t shortened = 0;   // replies cut short
    std::uint64_t garbled = 0;     // replies replaced by garbage
    std::uint64_t corrupted = 0;   // read replies with a changed value, sent as good ones
    std::uint64_t deadStation = 0; // requests to the dead station, left unanswered
    std::uint64_t writes = 0;      // write requests applied to the registers
    std::uint64_t silenced = 0;    // requests neither answered nor applied while silent
};

// What befell the reply to one request.
enum class SimInjected { None, Dropped, Shortened, Garbled, DeadStation, Corrupted, Silenced };

// One well-formed request as the controller served it, for a checker that compares what the
// host saw with what was injected.
struct SimServed {
    bool isWrite = false;
    int station = -1; // SimNoStation for delimited frames
    int space = 0;    // the data type (length-prefixed) or the delimited register space
    int group = 0;    // SimValueGroup: 0 bit, 1 short word, 2 long word
    std::uint32_t address = 0;
    std::uint32_t count = 0; // reads: elements asked for; writes: elements written
    SimInjected injected = SimInjected::None;
    std::size_t builtLength = 0; // the reply as built, before any fault
    std::size_t sentLength = 0;  // what went out: 0 when nothing did
    std::size_t corruptedElement = 0; // Corrupted: the element of the reply whose value changed
};

struct SimRegister {
    int station = -1; // SimNoStation for the delimited variant
    int space = 0;
    std::uint32_t address = 0;
    std::int32_t value = 0;
};

struct SimReply {
    std::vector<std::uint8_t> bytes;
    int delayMs = 0; // how long to wait before sending
};

class SimController {
public:
    explicit SimController(const SimOptions &options);
    ~SimController();
    SimController(SimController &&) noexcept;
    SimController &operator=(SimController &&) noexcept;
    SimController(const SimController &) = delete;
    SimController &operator=(const SimController &) = delete;

    // Bytes from the link, in any chunking; returns the replies to send, in order. Frames are
    // cut by each command's fixed length (delimited) or the length byte (length-prefixed),
    // never at a 0xDB. A malformed request (bad start or end byte, unknown command or data type,
    // bad checksum) gets no reply and is counted; the parser resynchronises by dropping one
    // byte at a time, and a run of dropped bytes counts once. While it drops bytes it does not
    // wait for a frame that a junk byte claims if a complete request has arrived behind it.
    std::vector<SimReply> receive(const std::uint8_t *bytes, std::size_t size);

    // Forget a partly received frame (the host does this after a timeout); a frame forgotten
    // counts as malformed.
    void resetInput();

    const SimCounters &counters() const;

    // The requests served since the last call, oldest first; empty unless
    // SimOptions::recordServed.
    std::vector<SimServed> takeServed();

    // A register as stored, before live values; and setting one, as a write would without a
    // request. station: 0-255, or SimNoStation for the delimited variant; space: the data
    // type (length-prefixed) or a SimDelimitedSpace.
    std::int32_t registerValue(int station, int space, std::uint32_t address) const;
    void setRegister(int station, int space, std::uint32_t address, std::int32_t value);
    // Every register that is not 0.
    std::vector<SimRegister> registers() const;

    // A silent controller reads its requests and does nothing with them, as one that hangs
    // with its link open: no reply, no write. Off again, it answers as before (and a
    // silentAfter of the options no longer counts).
    void setSilent(bool silent);
    // One station of a length-prefixed line silent, or answering again; the others go on.
    void setStationSilent(int station, bool silent);
    // Faults changed while running, for the requests from now on.
    void setDelayMs(int delayMs);
    void setJitterMs(int jitterMs);
    void setDropPercent(double percent);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

#endif
