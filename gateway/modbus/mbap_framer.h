// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MBAP_FRAMER_H
#define JETTER_GATEWAY_MODBUS_MBAP_FRAMER_H

// Cuts a client's byte stream into requests by their MBAP headers, never by what a function
// code would imply: a request is the 7-byte header and exactly the bytes its length field
// declares, so the rest of one request can never be read as the next one.
//
// | offset | width | content                                          |
// |--------|-------|--------------------------------------------------|
// | 0      | 2     | transaction identifier, echoed in the reply      |
// | 2      | 2     | protocol identifier: 0, anything else is refused |
// | 4      | 2     | length of what follows: 2 to 254                 |
// | 6      | 1     | unit identifier, echoed (one controller line)    |
// | 7      | n - 1 | the PDU: function code, then its data            |
//
// A header outside these rules leaves no way to find the next request: the connection is
// closed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MbapHeader {
    std::uint16_t transaction = 0;
    std::uint16_t protocol = 0;
    std::uint16_t length = 0; // the unit identifier and the PDU
    std::uint8_t unit = 0;
};

// One whole request: its header and its PDU (the function code first).
struct MbapFrame {
    MbapHeader header;
    std::vector<std::uint8_t> pdu;
};

class MbapFramer {
public:
    enum class Status {
        Incomplete, // no whole request yet
        Frame,      // `frame` holds the next request
        Broken,     // a header the framing refuses; `fault` says why
    };

    void append(const std::uint8_t *bytes, std::size_t count);

    // The next request of the bytes appended so far. After Broken the stream means nothing
    // more.
    Status next(MbapFrame &frame, std::string &fault);

    // Whether no byte of a further request has come.
    bool empty() const { return start_ == buffer_.size(); }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0; // where the next request begins
};

#endif
