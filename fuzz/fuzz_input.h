// SPDX-License-Identifier: MIT
#ifndef JETTER_FUZZ_FUZZ_INPUT_H
#define JETTER_FUZZ_FUZZ_INPUT_H

// What both fuzzers share: a reader that takes the fuzzer's bytes apart into small numbers,
// and the check that stops a run with a message when an invariant breaks.
//
// Numbers are written compactly, so that seeds are short and mutations meet the edges:
//
//   first byte | value
//   -----------+-------------------------------------------------------
//   00xxxxxx   | xxxxxx, 0 to 63
//   01xxxxxx   | xxxxxx + 64 * next byte, 0 to 16383
//   10xxxxxx   | -1 - xxxxxx, -1 to -64
//   11xxxxxx   | the next four bytes, most significant first (any int32)
//
// Past the end of the input every byte reads as 0.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return at_ >= size_; }
    std::size_t remaining() const { return atEnd() ? 0 : size_ - at_; }

    std::uint8_t byte() { return atEnd() ? 0 : data_[at_++]; }

    // A byte below `bound` (bound > 0).
    int below(int bound) { return byte() % bound; }

    std::int32_t number()
    {
        const std::uint8_t first = byte();
        const int low = first & 0x3F;
        switch (first >> 6) {
        case 0:
            return low;
        case 1:
            return low + 64 * byte();
        case 2:
            return -1 - low;
        default: {
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
                bits = bits << 8 | byte();
            return static_cast<std::int32_t>(bits);
        }
        }
    }

    // Up to `most` bytes, the count first; fewer when the input ends. Points into the input.
    const std::uint8_t *bytes(std::size_t most, std::size_t &taken)
    {
        const std::size_t wanted = byte() % (most + 1);
        taken = wanted < remaining() ? wanted : remaining();
        const std::uint8_t *start = data_ + at_;
        at_ += taken;
        return start;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Stops the run with a message; libFuzzer keeps the input that got here.
#define FUZZ_CHECK(condition, ...)                                                                 \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken: %s\n  ", #condition);                          \
            std::fprintf(stderr, __VA_ARGS__);                                                     \
            std::fprintf(stderr, "\n");                                                            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

#endif
