// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_SIM_WIRE_H
#define JETTER_TESTS_SIM_WIRE_H

// Bytes on the wire as hex text ("DA 47 00 D1 F2 DB"), and length-prefixed request frames
// built here, apart from the simulator's own tables, so that the tests check the simulator
// against an independent reading of the frame layout.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "sim/simulated_controller.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string &hex)
{
    Bytes out;
    std::istringstream in(hex);
    unsigned byte = 0;
    while (in >> std::hex >> byte)
        out.push_back(static_cast<std::uint8_t>(byte));
    return out;
}

inline std::string hexOf(const Bytes &bytes)
{
    std::string out;
    char text[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(text, sizeof text, "%02X", b);
        out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}

// Hands the bytes to the controller in one call; the replies as hex, in order.
inline std::vector<std::string> repliesTo(SimController &controller, const Bytes &bytes)
{
    std::vector<std::string> replies;
    for (const SimReply &reply : controller.receive(bytes.data(), bytes.size()))
        replies.push_back(hexOf(reply.bytes));
    return replies;
}

inline std::vector<std::string> repliesTo(SimController &controller, const std::string &hex)
{
    return repliesTo(controller, bytesOf(hex));
}

// Length byte, host id 1, frame code 2, check code 3, station, data type, address, count,
// param1 0, param2 0, data, checksum.
inline Bytes lengthPrefixedFrame(int station, int dataType, std::uint32_t address, int count,
                                 const std::string &dataHex = "")
{
    const Bytes data = bytesOf(dataHex);
    Bytes frame{static_cast<std::uint8_t>(22 + data.size()),
                1,
                2,
                3,
                static_cast<std::uint8_t>(station),
                static_cast<std::uint8_t>(dataType >> 8),
                static_cast<std::uint8_t>(dataType)};
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.push_back(static_cast<std::uint8_t>(address >> shift));
    frame.push_back(static_cast<std::uint8_t>(count >> 8));
    frame.push_back(static_cast<std::uint8_t>(count));
    frame.resize(frame.size() + 8, 0);
    frame.insert(frame.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::uint8_t b : frame)
        sum += b;
    frame.push_back(static_cast<std::uint8_t>(sum));
    return frame;
}

// A test name from a case description: its letters and digits.
inline std::string caseName(const char *what)
{
    std::string name;
    for (; *what != '\0'; ++what)
        if (std::isalnum(static_cast<unsigned char>(*what)))
            name += *what;
    return name;
}

inline SimOptions lengthPrefixedOptions()
{
    SimOptions options;
    options.framing = SimFraming::LengthPrefixed;
    return options;
}

#endif
