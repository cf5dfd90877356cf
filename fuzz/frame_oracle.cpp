// SPDX-License-Identifier: MIT
#include "fuzz/frame_oracle.h"

#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "sim/delimited_frames.h"
#include "sim/length_prefixed_frames.h"
#include "sim/sim_checksum.h"

namespace {
// Caps on the frames one delimited variable may queue: bit writes stop at the first, word reads
// and writes at the second.
constexpr int kBitElements = 2500;
constexpr int kWordElements = 5000;
// The length byte counts the whole frame: 21 header bytes, the data and the checksum.
constexpr std::int64_t kLongestLengthPrefixedFrame = 255;

const std::uint8_t *bytesOf(const QByteArray &frame)
{
    return reinterpret_cast<const std::uint8_t *>(frame.constData());
}

// An index outside the data reads as 0, so a write whose data is shorter than its count is
// expected to be padded with zeros.
std::uint8_t dataByte(const QByteArray &data, std::int64_t index)
{
    return index >= 0 && index < data.size() ? static_cast<std::uint8_t>(data.at(static_cast<int>(index)))
                                             : 0;
}

// The addition runs on unsigned values because signed overflow is undefined in C++; address
// 2147483647 with k = 1 wraps to -2147483648.
std::int32_t elementAddress(const VarInfo &var, std::int32_t k)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(var.address) +
                                     static_cast<std::uint32_t>(k));
}

// The word types' element count: type 3 counts values, 4 to 7 count 16-bit halves; at least
// one frame, never more than the image holds.
std::int32_t wordWriteFrames(const VarInfo &var)
{
    // For type 6, count 5 gives 2 frames, and count 1 halves to 0 and is raised to 1. A type 3
    // count of 12000 is cut to 5000.
    const std::int32_t wanted = var.dataType == 3 ? var.count : var.count / 2;
    return std::min(std::max(wanted, 1), kWordElements);
}

// Compares the frame field by field with the variable, then has the controller's own parser take
// it, and last checks what the request says about its reply. Oversized writes don't arrive here,
// since expectedFrames() gives 0 for them.
void checkLengthPrefixed(const VarInfo &var, bool write, const RequestFrame &request)
{
    const QByteArray &frame = request.frame;
    const std::int64_t dataSize = write ? var.data.size() : 0;
    const std::int64_t n = frame.size();
    // 22 is the 21 header bytes plus the checksum, so a write of 4 data bytes makes 26. The
    // indexing by 21 + i and n - 1 below relies on this length.
    FUZZ_CHECK(n == 22 + dataSize && request.frameLength == n,
               "a length-prefixed frame of %lld bytes for %lld data bytes",
               static_cast<long long>(n), static_cast<long long>(dataSize));
    SimLengthPrefixedHeader header;
    FUZZ_CHECK(readLengthPrefixedHeader(bytesOf(frame), static_cast<std::size_t>(frame.size()), header),
               "no header in %lld bytes", static_cast<long long>(n));
    // The variable's fields are wider than the one-byte wire fields, so only the low byte is
    // compared: hostId 258 must travel as 2, station -1 as 255.
    FUZZ_CHECK(header.length == (n & 0xFF) && header.hostId == (var.hostId & 0xFF) &&
                   header.frameCode == (var.frameCode & 0xFF) &&
                   header.checkCode == (var.checkCode & 0xFF) &&
                   header.station == (var.station & 0xFF),
               "length %u, ids %u %u %u, station %u for ids %d %d %d, station %d", header.length,
               header.hostId, header.frameCode, header.checkCode, header.station, var.hostId,
               var.frameCode, var.checkCode, var.station);
    FUZZ_CHECK(header.dataType == (var.dataType & 0xFFFF) &&
                   header.address == static_cast<std::uint32_t>(var.address) &&
                   header.count == (var.count & 0xFFFF) &&
                   header.param1 == static_cast<std::uint32_t>(var.param1) &&
                   header.param2 == static_cast<std::uint32_t>(var.param2),
               "type %u address %u count %u params %u %u for type %d address %d count %d",
               header.dataType, header.address, header.count, header.param1, header.param2,
               var.dataType, var.address, var.count);
    for (std::int64_t i = 0; i < dataSize; ++i)
        FUZZ_CHECK(static_cast<std::uint8_t>(frame.at(static_cast<int>(21 + i))) ==
                       dataByte(var.data, i),
                   "write data byte %lld differs", static_cast<long long>(i));
    // The sum covers every byte before the last one, which holds the checksum itself.
    const std::uint8_t sum = simChecksum(bytesOf(frame), static_cast<std::size_t>(n - 1));
    FUZZ_CHECK(static_cast<std::uint8_t>(frame.at(static_cast<int>(n - 1))) == sum,
               "checksum %02X, the frame sums to %02X",
               static_cast<std::uint8_t>(frame.at(static_cast<int>(n - 1))), sum);

    // A frame of a type the controller serves, with data that fits it, is one it takes whole.
    const bool bitType = static_cast<std::uint32_t>(var.dataType) <= 2;
    // The unsigned cast turns a negative type into a huge number, so one comparison rules out both
    // ends. A read has no data, and 0 % 4 == 0 lets it through for the word types too.
    if (static_cast<std::uint32_t>(var.dataType) <= 8 && (bitType || dataSize % 4 == 0)) {
        SimRequest parsed;
        const SimCut cut = cutLengthPrefixedFrame(bytesOf(frame), static_cast<std::size_t>(frame.size()), parsed);
        FUZZ_CHECK(cut.result == SimCutResult::Request && cut.length == static_cast<std::size_t>(n),
                   "the controller does not take a frame of type %d", var.dataType);
    }

    // Each element takes 2 reply bytes for a bit type and 4 for the others. A type 6 read of count
    // 3 thus has 12 value bytes and expects 16 in all, with the value after the leading length
    // byte; a write expects the single acknowledgement byte.
    const std::int64_t width = bitType ? 2 : 4;
    const std::int32_t valueBytes =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(var.count) * static_cast<std::uint32_t>(width));
    const std::int32_t expected =
        write ? 1 : static_cast<std::int32_t>(static_cast<std::uint32_t>(valueBytes) + 4u);
    FUZZ_CHECK(request.expectedReplyLength == expected &&
                   request.valueOffset == (write ? 0 : 1) &&
                   request.replyKind == (write ? 0 : valueBytes),
               "a length-prefixed request expects %d bytes, value at %d, %d value bytes",
               request.expectedReplyLength, request.valueOffset, request.replyKind);
}

// The command a delimited frame of `var` must carry for element k.
std::uint8_t delimitedCommand(const VarInfo &var, bool write, std::int32_t k)
{
    // The type indexes the table directly and must be 0 to 8; expectedFrames() queues nothing for
    // other types, so the loop in checkVariableFrames() never gets here with one.
    const std::int32_t type = var.dataType;
    if (!write) {
        static constexpr std::uint8_t kRead[] = {'G', 'H', 'K', 'Q', 'Q', 'Q', 0x7E, 0x7E, 0x7E};
        return kRead[type];
    }
    // Bit writes carry their state in the command letter. Only a data byte of exactly 1 means on;
    // 2, or a byte missing from the data, means off.
    const bool on = dataByte(var.data, k) == 1;
    switch (type) {
    case 1:
        return on ? 'I' : 'J';
    case 2:
        return on ? 'L' : 'M';
    case 3:
    case 4:
    case 5:
        return 'R';
    default:
        return 0x7F;
    }
}

// The address the controller must read from frame k of a write of `var`.
std::uint32_t delimitedWriteAddress(const VarInfo &var, std::int32_t k)
{
    // k is added to the address as the host writes it, before any conversion to a bit number, so
    // the conversion is applied to each element afresh.
    const std::int32_t element = elementAddress(var, k);
    switch (var.dataType) {
    case 1:
        // A negative bit number wraps into 16 bits: address 0 gives -17, which is expected as
        // 65519.
        return static_cast<std::uint32_t>(linearBitNumber(element)) & 0xFFFFu;
    case 2:
        return static_cast<std::uint32_t>(element) & 0xFFFFu;
    case 3:
    case 4:
    case 5:
        return static_cast<std::uint32_t>(element) & 0xFFFFFFu;
    default:
        return static_cast<std::uint32_t>(element);
    }
}

// The value frame k of a word write of `var` must carry.
std::int32_t delimitedWriteValue(const VarInfo &var, std::int32_t k)
{
    if (var.dataType <= 5) {
        // 16 bits: type 3 takes bytes 2k (low) and 2k + 1, types 4 and 5 the low half of the
        // host's four-byte value k.
        const std::int64_t at = std::int64_t{var.dataType == 3 ? 2 : 4} * k;
        // For k = 1, type 3 reads bytes 2 and 3, while types 4 and 5 read bytes 4 and 5 and ignore
        // 6 and 7. The result is not sign-extended: bytes FE FF give 65534, not -2.
        return dataByte(var.data, at + 1) << 8 | dataByte(var.data, at);
    }
    // Walking from byte 3 down to 0 assembles a least-significant-first value: 01 02 03 04 becomes
    // 0x04030201, and FE FF FF FF becomes -2.
    std::uint32_t value = 0;
    for (std::int64_t b = 3; b >= 0; --b)
        value = value << 8 | dataByte(var.data, std::int64_t{4} * k + b);
    return static_cast<std::int32_t>(value);
}

// Frame k is judged through the controller's parser: it must take the whole frame as one request,
// and the parsed command, address and value are compared with those worked out from the variable.
void checkDelimited(const VarInfo &var, bool write, std::int32_t k, const RequestFrame &request)
{
    const QByteArray &frame = request.frame;
    SimRequest parsed;
    const SimCut cut = cutDelimitedFrame(bytesOf(frame), static_cast<std::size_t>(frame.size()), parsed);
    FUZZ_CHECK(cut.result == SimCutResult::Request &&
                   cut.length == static_cast<std::size_t>(frame.size()) &&
                   request.frameLength == frame.size(),
               "frame %d of type %d: the controller takes %zu of its %d bytes (result %d)", k,
               var.dataType, cut.length, frame.size(), static_cast<int>(cut.result));
    const std::uint8_t command = delimitedCommand(var, write, k);
    FUZZ_CHECK(parsed.command == command && parsed.isWrite == write,
               "frame %d of type %d carries the command %02X, not %02X", k, var.dataType,
               parsed.command, command);
    const std::uint32_t address =
        write ? delimitedWriteAddress(var, k) : delimitedReadAddress(var, k);
    FUZZ_CHECK(parsed.address == address, "frame %d of type %d at %d asks for %u, not %u", k,
               var.dataType, var.address, parsed.address, address);
    // Bit writes are left out because their value is already covered by the command check.
    if (write && var.dataType >= 3) {
        const std::int32_t value = delimitedWriteValue(var, k);
        FUZZ_CHECK(parsed.values.size() == 1 && parsed.values.front() == value,
                   "frame %d of type %d writes %d, not %d", k, var.dataType,
                   parsed.values.empty() ? 0 : parsed.values.front(), value);
    }
    // Byte 8 follows DA, the command, two fixed bytes and the four address bytes. Only types 6 and
    // 7 get here, as type 8 has no write frames.
    if (write && var.dataType >= 6)
        FUZZ_CHECK(static_cast<std::uint8_t>(frame.at(8)) == (var.dataType == 6 ? 0x0A : 0x0B),
                   "a type %d write with the sub-code %02X", var.dataType,
                   static_cast<std::uint8_t>(frame.at(8)));

    // What reply processing and decoding take from the request.
    const std::int32_t type = var.dataType;
    // The three rows belong together: a bit reply of 4 bytes holds 1 value byte at offset 2, a
    // 7-byte reply 3 at offset 2, and a 9-byte reply 4 at offset 3. A write's 4-byte reply carries
    // no value.
    const std::int32_t expected = write ? 4 : type <= 2 ? 4 : type <= 5 ? 7 : 9;
    const std::int32_t offset = write ? 0 : type <= 5 ? 2 : 3;
    const std::int32_t valueBytes = write ? 0 : type <= 2 ? 1 : type <= 5 ? 3 : 4;
    FUZZ_CHECK(request.expectedReplyLength == expected && request.valueOffset == offset &&
                   request.replyKind == valueBytes,
               "a delimited request of type %d expects %d bytes, value at %d, %d value bytes",
               type, request.expectedReplyLength, request.valueOffset, request.replyKind);
    // A word read names its own element, so type 6 at address 100 carries 102 in frame 2. Bit
    // reads and all writes keep the variable's address.
    const std::int32_t carried = !write && type >= 3 ? elementAddress(var, k) : var.address;
    FUZZ_CHECK(request.var.address == carried, "frame %d of type %d names element %d, not %d",
               k, type, request.var.address, carried);
}
} // namespace

// The decimal digits above the last two select a group of 16 bits and the last two a bit counted
// from 1. Address 101 gives 16 + 1 - 17 = 0, 116 gives 15 and 201 gives 16. The 64-bit arithmetic
// can't overflow for a 32-bit address.
std::int64_t linearBitNumber(std::int64_t address)
{
    const std::int64_t group = address / 100; // truncating, like the controller's digits
    const std::int64_t bit = address % 100;
    return group * 16 + bit - 17;
}

// Types 3 to 5 share one space, as do 6 to 8, so variables of different types can name the same
// element. The caller must pass a type from 0 to 8.
int delimitedSpace(std::int32_t dataType)
{
    static constexpr int kSpaces[] = {SimSpaceG,  SimSpaceHIJ, SimSpaceKLM,
                                      SimSpaceQR, SimSpaceQR,  SimSpaceQR,
                                      SimSpace7E7F, SimSpace7E7F, SimSpace7E7F};
    return kSpaces[dataType];
}

// k has no effect for types 0 to 2, whose read is a single frame starting at the variable's
// address; the word types ask for one element per frame.
std::uint32_t delimitedReadAddress(const VarInfo &var, std::int32_t k)
{
    switch (var.dataType) {
    case 0:
    case 1:
        return static_cast<std::uint32_t>(linearBitNumber(var.address)) & 0xFFFFu;
    case 2:
        return static_cast<std::uint32_t>(var.address) & 0xFFFFu;
    case 3:
    case 4:
    case 5:
        return static_cast<std::uint32_t>(elementAddress(var, k)) & 0xFFFFFFu;
    default:
        return static_cast<std::uint32_t>(elementAddress(var, k));
    }
}

std::int32_t expectedFrames(const VarInfo &var, bool lengthPrefixed, bool write)
{
    // A write of 233 data bytes just fits at 255; 234 must queue nothing. A read is one frame
    // whatever its count or type.
    if (lengthPrefixed)
        return write && 22 + std::int64_t{var.data.size()} > kLongestLengthPrefixedFrame ? 0 : 1;
    const std::int32_t type = var.dataType;
    if (type < 0 || type > 8)
        return 0;
    // A bit read is one frame even when its count is 0 or negative, but a word read then queues
    // none. Unlike word writes, word reads take the count unhalved for types 4 to 7.
    if (!write)
        return type <= 2 ? 1 : std::max(0, std::min(var.count, kWordElements));
    if (type == 0 || type == 8)
        return 0;
    if (type <= 2)
        return std::max(0, std::min(var.count, kBitElements));
    return wordWriteFrames(var);
}

// Entry point for one variable's queue: the number of requests is settled first, which makes
// queue.at(k) valid, then each is checked in order against element k.
void checkVariableFrames(const VarInfo &var, bool lengthPrefixed, bool write,
                         const QList<RequestFrame *> &queue)
{
    const std::int32_t frames = expectedFrames(var, lengthPrefixed, write);
    FUZZ_CHECK(queue.size() == frames, "%d requests queued for a %s %s of type %d, count %d",
               queue.size(), lengthPrefixed ? "length-prefixed" : "delimited",
               write ? "write" : "read", var.dataType, var.count);
    for (std::int32_t k = 0; k < frames; ++k) {
        const RequestFrame &request = *queue.at(k);
        // The address is not compared here because word reads carry their element's address;
        // checkDelimited() checks it instead.
        FUZZ_CHECK(request.var.hostId == var.hostId && request.var.hostSubId == var.hostSubId &&
                       request.var.dataType == var.dataType &&
                       request.var.station == var.station &&
                       request.var.checkCode == var.checkCode,
                   "request %d serves hostId %d type %d, not hostId %d type %d", k,
                   request.var.hostId, request.var.dataType, var.hostId, var.dataType);
        if (lengthPrefixed)
            checkLengthPrefixed(var, write, request);
        else
            checkDelimited(var, write, k, request);
    }
}
