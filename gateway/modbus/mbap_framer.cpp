// SPDX-License-Identifier: MIT
#include "gateway/modbus/mbap_framer.h"

#include "gateway/modbus/modbus_protocol.h"

namespace {
// Cuts a buffered byte stream into MBAP frames, reading the two-byte header fields high byte
// first. append adds received bytes behind those not yet used, and next takes one frame from
// `start_` and moves it on, so a caller repeats next until it stops returning Frame.
std::uint16_t word(const std::uint8_t *bytes)
{
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}
} // namespace

void MbapFramer::append(const std::uint8_t *bytes, std::size_t count)
{
    // What earlier requests used goes first, so the buffer holds at most a request and the
    // bytes of one read.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + count);
}

MbapFramer::Status MbapFramer::next(MbapFrame &frame, std::string &fault)
{
    const std::size_t available = buffer_.size() - start_;
    if (available < modbus::kMbapHeaderLength)
        return Status::Incomplete;
    const std::uint8_t *at = buffer_.data() + start_;
    MbapHeader header;
    header.transaction = word(at);
    header.protocol = word(at + 2);
    header.length = word(at + 4);
    header.unit = at[6];
    // The header is checked before the rest has arrived, so a bad one is refused after seven
    // bytes. `start_` stays put, and a further call meets the same header again.
    if (header.protocol != 0) {
        fault = "protocol identifier " + std::to_string(header.protocol) + ", not 0";
        return Status::Broken;
    }
    if (header.length < modbus::kMinMbapLength || header.length > modbus::kMaxMbapLength) {
        fault = "MBAP length " + std::to_string(header.length) + ", outside " +
                std::to_string(modbus::kMinMbapLength) + " to " +
                std::to_string(modbus::kMaxMbapLength);
        return Status::Broken;
    }
    // The length counts the unit identifier, which the header length counts too, hence the minus
    // one: length 6 gives 12 bytes in all, 5 of them PDU.
    const std::size_t whole = modbus::kMbapHeaderLength - 1 + header.length;
    if (available < whole)
        return Status::Incomplete;
    frame.header = header;
    frame.pdu.assign(at + modbus::kMbapHeaderLength, at + whole);
    start_ += whole;
    return Status::Frame;
}
