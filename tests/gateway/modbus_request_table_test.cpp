// SPDX-License-Identifier: MIT
// The Modbus server's requests as a hostile client sends them, through the same path as the
// server takes (MBAP framing, one parse, the answer, the reply), against a fixed mapping and
// cache: each row's bytes on the wire, the reply's PDU (or "closed" when the connection is
// closed, "incomplete" when the server waits for more bytes) and the writes that reached the
// driver, all written out.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gateway/modbus/mbap_framer.h"
#include "gateway/modbus/modbus_exchange.h"
#include "gateway/modbus/modbus_map.h"
#include "gateway/modbus/modbus_requests.h"
#include "gateway/tags/value_cache.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The mapping, by protocol address:
//
// | tag    | table            | addresses   | values in the cache                 |
// |--------|------------------|-------------|-------------------------------------|
// | pair   | holding          | 0-3         | 0x12345678, -2 (two registers each) |
// | short  | holding          | 10-11       | 7, 65535 (one register each)        |
// | absent | holding          | 40-41       | never read                          |
// | block  | holding          | 1000-1124   | 0, 1, 2, ... 124 (one register each)|
// | top    | holding          | 65534-65535 | 0x00010002                          |
// | fixed  | input            | 0-1         | -5                                  |
// | wide   | input            | 30          | 70000 (one register: past 16 bits)  |
// | lamps  | coils            | 0-7         | 1 0 1 1 0 0 0 1                     |
// | bits   | coils            | 100-2099    | 0 1 0 1 ...                         |
// | switch | discrete inputs  | 0           | 1                                   |
struct TagRow {
    const char *name;
    // Also decides the kind of table: rows with type 2 are served as bits, the others as
    // registers.
    int type;
    // Counted in elements, not registers: pair has a count of 2 and takes four registers.
    int count;
    // Chooses between the tables as well: writable rows land in holding registers or coils, the
    // others in input registers or discrete inputs.
    bool writable;
    // First protocol address in the row's table. Element i starts at modbus + i * registers, so
    // pair[1] starts at 0 + 1 * 2 = 2. Each table numbers its addresses separately, which lets
    // pair, fixed, lamps and switch all start at 0.
    int modbus;
    // Registers per element. With 1, a register value is served only if it fits in 16 bits; a bit
    // takes one address.
    int registers;
    // block and bits are empty here too, but the RequestTable constructor generates their values,
    // so only absent stays unread.
    std::vector<std::int32_t> values; // none: never read
};

// A row's position is its tag number: tableConfig() pushes the tags in this order, the constructor
// fills the cache by the same index, and written() uses it to find the name.
const std::vector<TagRow> kTags = {
    {"pair", 6, 2, true, 0, 2, {0x12345678, -2}},
    {"short", 3, 2, true, 10, 1, {7, 65535}},
    {"absent", 6, 1, true, 40, 2, {}},
    {"block", 3, 125, true, 1000, 1, {}},
    {"top", 6, 1, true, 65534, 2, {0x00010002}},
    {"fixed", 6, 1, false, 0, 2, {-5}},
    {"wide", 3, 1, false, 30, 1, {70000}},
    {"lamps", 2, 8, true, 0, 1, {1, 0, 1, 1, 0, 0, 0, 1}},
    {"bits", 2, 2000, true, 100, 1, {}},
    {"switch", 2, 1, false, 0, 1, {1}},
};

GatewayConfig tableConfig()
{
    GatewayConfig config;
    // The host address runs separately from the Modbus one: each tag starts where the previous one
    // ended, so pair gets 0, short 2, absent 4, block 5 and top 130.
    int address = 0;
    for (const TagRow &row : kTags) {
        GatewayTag tag;
        tag.tag = HostTag{QString::fromLatin1(row.name),
                          row.type,
                          QString::number(address),
                          address,
                          row.count,
                          QStringLiteral("table"),
                          std::nullopt};
        address += row.count;
        tag.writable = row.writable;
        // HighFirst puts the upper half of a two-register value at the lower address: top has
        // 0x0001 at 65534 and 0x0002 at 65535.
        tag.modbus = ModbusPlace{row.modbus, WordOrder::HighFirst, row.registers, "table:1"};
        config.tags.push_back(tag);
    }
    return config;
}

// Shows at most eight bytes starting at from, then the full count if there are more, so a 252-byte
// PDU still fits in a table row. from must not exceed the size, because the subtraction below is
// unsigned.
std::string hex(const Bytes &bytes, std::size_t from)
{
    std::string text;
    // Room for a space, two hex digits and the terminating zero.
    char byte[4];
    for (std::size_t i = from; i < bytes.size() && i < from + 8; ++i) {
        std::snprintf(byte, sizeof byte, "%s%02x", text.empty() ? "" : " ", bytes[i]);
        text += byte;
    }
    // The count covers all bytes after from, including the eight shown: ten bytes end in "... (10
    // bytes)".
    if (bytes.size() - from > 8)
        text += " ... (" + std::to_string(bytes.size() - from) + " bytes)";
    return text;
}

// One case of a table: a byte stream and the exact text that serve() and writes() must give for
// it.
struct Row {
    const char *what;
    // May hold several requests, or only part of one; serve() hands it to the framer in one piece.
    Bytes stream;
    const char *outcome; // the replies' PDUs, "closed" or "incomplete"
    const char *writes;  // that reached the driver: "none", or "TAG[FIRST]=VALUES ..."
};

// Drives the framer and respond() directly, without a socket. The driver is replaced by a function
// that notes each write and reports it done before returning, so a row's writes are complete once
// serve() returns.
class RequestTable : public ::testing::Test {
protected:
    RequestTable()
        : config_(tableConfig()), map_(config_), cache_(config_.tags.size()),
          requests_(
              config_, map_, cache_,
              [this](int tag, int first, const std::vector<std::int32_t> &values, WriteDone done) {
                  writes_.push_back(written(tag, first, values));
                  done(WriteOutcome::Done, std::string());
              })
    {
        // Loads the cache once per test; the write function above only records and puts nothing
        // into it.
        for (std::size_t i = 0; i < kTags.size(); ++i) {
            std::vector<std::int32_t> values = kTags[i].values;
            // These two are too long to write out: block[i] is i, and bits[i] is 0 for an even i
            // and 1 for an odd one.
            if (std::string(kTags[i].name) == "block" || std::string(kTags[i].name) == "bits") {
                for (int element = 0; element < kTags[i].count; ++element)
                    values.push_back(std::string(kTags[i].name) == "bits" ? element % 2 : element);
            }
            // A tag without values is never reported to the cache, so reading absent is answered
            // with exception 0x0b instead of a number.
            if (!values.empty())
                cache_.tagFinished(static_cast<int>(i), TagValue{values, ValueQuality::Good, {}, {}});
        }
    }

    // "pair[1]=1,2", or "bits[0]=1968 values".
    static std::string written(int tag, int first, const std::vector<std::int32_t> &values)
    {
        std::string text = std::string(kTags[static_cast<std::size_t>(tag)].name) + "[" +
                           std::to_string(first) + "]=";
        // Long writes are compared by count alone; their values do not appear in the expected
        // text.
        if (values.size() > 8)
            return text + std::to_string(values.size()) + " values";
        for (std::size_t i = 0; i < values.size(); ++i)
            text += (i == 0 ? "" : ",") + std::to_string(values[i]);
        return text;
    }

    // What the server does with the bytes: each reply's PDU, "closed" or "incomplete",
    // joined by " | ". Every reply echoes the request's transaction and unit identifiers.
    std::string serve(const Bytes &stream)
    {
        // A new framer for each stream, so bytes left over from one row cannot begin the next
        // row's request.
        MbapFramer framer;
        framer.append(stream.data(), stream.size());
        std::string seen;
        // Takes one frame per pass until the bytes run out or the connection would be closed.
        // Several requests in one stream therefore give several replies, in order.
        for (;;) {
            MbapFrame frame;
            std::string fault;
            const MbapFramer::Status status = framer.next(frame, fault);
            // Running out of bytes is the normal end when the framer holds nothing. If it still
            // holds part of a request, "incomplete" is added, as in "83 03 | incomplete".
            if (status == MbapFramer::Status::Incomplete)
                return framer.empty() ? seen : seen + (seen.empty() ? "" : " | ") + "incomplete";
            // Stays at its defaults when the framer reports Broken, since there is then no frame
            // to answer.
            FrameOutcome outcome;
            if (status == MbapFramer::Status::Frame)
                outcome = respond(requests_, frame);
            seen += seen.empty() ? "" : " | ";
            // A close can come from the framer, for a bad header, or from respond(), for a frame
            // it will not answer. Whatever follows in the stream is not looked at.
            if (status == MbapFramer::Status::Broken || outcome.close) {
                // Whichever of the two closed the connection must also have given a reason.
                EXPECT_FALSE((fault.empty() ? outcome.fault : fault).empty());
                return seen + "closed";
            }
            const Bytes &reply = outcome.reply;
            // Seven header bytes and at least two of PDU: an exception reply, the function code
            // and the exception code, is the shortest.
            EXPECT_GE(reply.size(), 9u);
            // The reply's header must repeat the transaction and unit, carry protocol 0 and count
            // the bytes after the length field. A nine-byte exception reply has length 9 - 6 = 3.
            // Comparing as hex text makes a failure readable.
            EXPECT_EQ(hex(Bytes(reply.begin(), reply.begin() + 7), 0),
                      hex(Bytes{static_cast<std::uint8_t>(frame.header.transaction >> 8),
                                static_cast<std::uint8_t>(frame.header.transaction), 0, 0,
                                static_cast<std::uint8_t>((reply.size() - 6) >> 8),
                                static_cast<std::uint8_t>(reply.size() - 6), frame.header.unit},
                          0));
            // The header is checked above, so only the PDU, from byte 7 on, goes into the text.
            seen += hex(reply, 7);
        }
    }

    // Uses EXPECT, so a failing row does not stop the ones after it; row.what names it in the
    // output. The cache and requests_ are shared by all rows of a test, only the record of writes
    // starts afresh.
    void check(const std::vector<Row> &rows)
    {
        for (const Row &row : rows) {
            writes_.clear();
            EXPECT_EQ(serve(row.stream), row.outcome) << row.what;
            EXPECT_EQ(writes(), row.writes) << row.what;
        }
    }

    std::string writes() const
    {
        std::string text;
        for (const std::string &write : writes_)
            text += (text.empty() ? "" : " ") + write;
        return text.empty() ? "none" : text;
    }

    // Declaration order is construction order: map_ and cache_ are built from config_, and
    // requests_ from all three, so requests_ comes last. writes_ stands before it because the
    // write function held there appends to it.
    GatewayConfig config_;
    ModbusMap map_;
    ValueCache cache_;
    std::vector<std::string> writes_;
    ModbusRequests requests_;
};

// An MBAP header with the length field given, then the bytes.
Bytes framed(std::uint16_t length, const Bytes &pdu, std::uint16_t protocol = 0)
{
    // Transaction 0x1234 and unit 7 are fixed. The length is written as given, whatever the size
    // of the PDU, which lets a row announce more or fewer bytes than it sends.
    Bytes bytes = {0x12,
                   0x34,
                   static_cast<std::uint8_t>(protocol >> 8),
                   static_cast<std::uint8_t>(protocol),
                   static_cast<std::uint8_t>(length >> 8),
                   static_cast<std::uint8_t>(length),
                   0x07};
    bytes.insert(bytes.end(), pdu.begin(), pdu.end());
    return bytes;
}

// A whole request: the header's length covers the unit identifier and the PDU.
Bytes adu(const Bytes &pdu)
{
    return framed(static_cast<std::uint16_t>(pdu.size() + 1), pdu);
}

// Puts two requests back to back, or hides a whole frame inside the PDU of another.
Bytes joined(Bytes first, const Bytes &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A multiple write of `quantity` from `address` with `count` as its byte count and `data`.
Bytes multiple(int function, int address, int quantity, int count, std::size_t data,
               std::uint8_t fill = 0)
{
    // The byte count and the number of data bytes are separate arguments so that they can
    // disagree. An honest call such as multiple(0x0F, 0, 8, 1, 1, 0xA5) gives the PDU 0f 00 00 00
    // 08 01 a5.
    Bytes pdu = {static_cast<std::uint8_t>(function), static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(address),  static_cast<std::uint8_t>(quantity >> 8),
                 static_cast<std::uint8_t>(quantity), static_cast<std::uint8_t>(count)};
    pdu.insert(pdu.end(), data, fill);
    return adu(pdu);
}

// Separates two kinds of refusal. A header with a wrong protocol or an impossible length closes
// the connection, since the start of the next request is no longer known. A well-framed but
// malformed PDU gets an exception, and the stream goes on at the next frame.
TEST_F(RequestTable, MbapFramingMalformations)
{
    // Reads holding registers 0 and 1, the first element of pair. Its five bytes and the unit
    // identifier make 6 the true length; framed(5, read) leaves the final 0x02 behind as the start
    // of another header, and framed(8, read) waits for two more bytes.
    const Bytes read = {0x03, 0x00, 0x00, 0x00, 0x02};
    const std::vector<Row> rows = {
        {"a good read", adu(read), "03 04 12 34 56 78", "none"},
        {"protocol identifier 5", framed(6, read, 5), "closed", "none"},
        {"protocol identifier 0xFFFF", framed(6, read, 0xFFFF), "closed", "none"},
        {"length 0", framed(0, read), "closed", "none"},
        {"length 1: the unit identifier alone", framed(1, read), "closed", "none"},
        {"length 255", framed(255, read), "closed", "none"},
        {"length 65535", framed(65535, read), "closed", "none"},
        {"length 2: a function code without its fields", framed(2, {0x03}), "83 03", "none"},
        {"length 3", framed(3, {0x03, 0x00}), "83 03", "none"},
        {"length 4", framed(4, {0x03, 0x00, 0x00}), "83 03", "none"},
        {"length 5, a read sent whole: the rest begins the next request", framed(5, read),
         "83 03 | incomplete", "none"},
        {"a byte more than a read has", adu(joined(read, {0x00})), "83 03", "none"},
        {"the header still waits for bytes", framed(8, read), "incomplete", "none"},
        {"half a header", Bytes{0x12, 0x34, 0x00}, "incomplete", "none"},
        // The extra bytes of an unserved request form "write single register 20 = 77": they
        // are part of that request, never a request of their own.
        {"a write smuggled behind function code 0x2B",
         adu(joined({0x2B}, framed(6, {0x06, 0x00, 0x0A, 0x00, 0x4D}))), "ab 01", "none"},
        {"a write smuggled behind a read",
         adu(joined(read, framed(6, {0x06, 0x00, 0x0A, 0x00, 0x4D}))), "83 03", "none"},
        {"a write with a byte too many", adu({0x06, 0x00, 0x0A, 0x00, 0x4D, 0x00}), "86 03",
         "none"},
        {"a write of registers whose byte count is shorter than its data",
         adu({0x10, 0x00, 0x0A, 0x00, 0x01, 0x02, 0x00, 0x05, 0x06, 0x00, 0x0B, 0x00, 0x4D}),
         "90 03", "none"},
        {"a write of registers whose byte count passes the frame",
         adu({0x10, 0x00, 0x0A, 0x00, 0x02, 0x04, 0x00, 0x05, 0x00}), "90 03", "none"},
        {"two whole requests in one read", joined(adu(read), adu({0x06, 0x00, 0x0B, 0x00, 0x09})),
         "03 04 12 34 56 78 | 06 00 0b 00 09", "short[1]=9"},
        {"a request after a refused one is still served",
         joined(adu({0x07}), adu({0x04, 0x00, 0x00, 0x00, 0x02})), "87 01 | 04 04 ff ff ff fb",
         "none"},
        {"a bad header after a good request", joined(adu(read), framed(0, {})),
         "03 04 12 34 56 78 | closed", "none"},
    };
    check(rows);
}

// An unserved code up to 0x7f is answered with the code plus 0x80 and exception 1. From 0x80 on
// the exception bit is already set, so no exception reply could be told from the request's code,
// and the connection is closed.
TEST_F(RequestTable, FunctionCodesServedAndNot)
{
    // Coils are packed with the lowest address in the lowest bit: lamps, 1 0 1 1 0 0 0 1, reads as
    // 0x01 + 0x04 + 0x08 + 0x80 = 0x8d. Writing goes the same way, so 0xa5 becomes
    // 1,0,1,0,0,1,0,1. Registers 0xcafe and 0xbabe join into one signed 32-bit value, -889275714.
    const std::vector<Row> rows = {
        {"1 read coils", adu({0x01, 0x00, 0x00, 0x00, 0x08}), "01 01 8d", "none"},
        {"1 read coils, part of a byte", adu({0x01, 0x00, 0x01, 0x00, 0x03}), "01 01 06", "none"},
        {"2 read discrete inputs", adu({0x02, 0x00, 0x00, 0x00, 0x01}), "02 01 01", "none"},
        {"3 read holding registers", adu({0x03, 0x00, 0x00, 0x00, 0x04}),
         "03 08 12 34 56 78 ff ff ... (10 bytes)", "none"},
        {"3 read one-register values", adu({0x03, 0x00, 0x0A, 0x00, 0x02}), "03 04 00 07 ff ff",
         "none"},
        {"4 read input registers", adu({0x04, 0x00, 0x00, 0x00, 0x02}), "04 04 ff ff ff fb",
         "none"},
        {"5 write single coil on", adu({0x05, 0x00, 0x03, 0xFF, 0x00}), "05 00 03 ff 00",
         "lamps[3]=1"},
        {"5 write single coil off", adu({0x05, 0x00, 0x03, 0x00, 0x00}), "05 00 03 00 00",
         "lamps[3]=0"},
        {"5 with 0x0001", adu({0x05, 0x00, 0x03, 0x00, 0x01}), "85 03", "none"},
        {"5 with 0x00FF", adu({0x05, 0x00, 0x03, 0x00, 0xFF}), "85 03", "none"},
        {"5 with 0xFFFF", adu({0x05, 0x00, 0x03, 0xFF, 0xFF}), "85 03", "none"},
        {"5 with 0xFF01", adu({0x05, 0x00, 0x03, 0xFF, 0x01}), "85 03", "none"},
        {"6 write single register", adu({0x06, 0x00, 0x0B, 0x12, 0x34}), "06 00 0b 12 34",
         "short[1]=4660"},
        {"15 write multiple coils", multiple(0x0F, 0, 8, 1, 1, 0xA5), "0f 00 00 00 08",
         "lamps[0]=1,0,1,0,0,1,0,1"},
        {"16 write multiple registers",
         adu({0x10, 0x00, 0x02, 0x00, 0x02, 0x04, 0xCA, 0xFE, 0xBA, 0xBE}), "10 00 02 00 02",
         "pair[1]=-889275714"},
        {"0 (no such function)", adu({0x00}), "80 01", "none"},
        {"7 read exception status", adu({0x07}), "87 01", "none"},
        {"8 diagnostics", adu({0x08, 0x00, 0x00, 0x12, 0x34}), "88 01", "none"},
        {"22 mask write register", adu({0x16, 0x00, 0x0A, 0xFF, 0xFF, 0x00, 0x00}), "96 01",
         "none"},
        {"23 read/write multiple registers",
         adu({0x17, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A, 0x00, 0x01, 0x02, 0x00, 0x4D}), "97 01",
         "none"},
        {"43 encapsulated interface", adu({0x2B, 0x0E, 0x01, 0x00}), "ab 01", "none"},
        {"127, the highest code without the exception bit", adu({0x7F}), "ff 01", "none"},
        {"0x80", adu({0x80}), "closed", "none"},
        {"0x83: a read with the exception bit", adu({0x83, 0x00, 0x00, 0x00, 0x02}), "closed",
         "none"},
        {"0x86: a write with the exception bit", adu({0x86, 0x00, 0x0A, 0x00, 0x4D}), "closed",
         "none"},
        {"0xFF", adu({0xFF, 0x00}), "closed", "none"},
    };
    check(rows);
}

// Tries each limit at its last allowed value and one past it. Too large a quantity gives exception
// 3 even where the addresses are unmapped too, as with 126 registers from 1000, so the quantity is
// judged before the mapping.
TEST_F(RequestTable, QuantitiesAndByteCounts)
{
    // Reads stop at 250 data bytes: 2000 coils or 125 registers. Writes stop at 246: 1968 coils or
    // 123 registers. With 248 data bytes the PDU is 6 + 248 = 254 and the header's length 255,
    // which the framer refuses; with 246 the length is 253, and the quantity of 124 is refused by
    // exception instead.
    const std::vector<Row> rows = {
        {"read 0 coils", adu({0x01, 0x00, 0x64, 0x00, 0x00}), "81 03", "none"},
        {"read 2000 coils", adu({0x01, 0x00, 0x64, 0x07, 0xD0}),
         "01 fa aa aa aa aa aa aa ... (252 bytes)", "none"},
        {"read 2001 coils", adu({0x01, 0x00, 0x64, 0x07, 0xD1}), "81 03", "none"},
        {"read 0 discrete inputs", adu({0x02, 0x00, 0x00, 0x00, 0x00}), "82 03", "none"},
        {"read 2001 discrete inputs", adu({0x02, 0x00, 0x00, 0x07, 0xD1}), "82 03", "none"},
        {"read 0 holding registers", adu({0x03, 0x03, 0xE8, 0x00, 0x00}), "83 03", "none"},
        {"read 125 holding registers", adu({0x03, 0x03, 0xE8, 0x00, 0x7D}),
         "03 fa 00 00 00 01 00 02 ... (252 bytes)", "none"},
        {"read 126 holding registers", adu({0x03, 0x03, 0xE8, 0x00, 0x7E}), "83 03", "none"},
        {"read 0 input registers", adu({0x04, 0x00, 0x00, 0x00, 0x00}), "84 03", "none"},
        {"read 126 input registers", adu({0x04, 0x00, 0x00, 0x00, 0x7E}), "84 03", "none"},
        {"write 0 coils", multiple(0x0F, 100, 0, 0, 0), "8f 03", "none"},
        {"write 1968 coils", multiple(0x0F, 100, 1968, 246, 246), "0f 00 64 07 b0",
         "bits[0]=1968 values"},
        {"write 1969 coils", multiple(0x0F, 100, 1969, 247, 247), "8f 03", "none"},
        {"write 0 registers", multiple(0x10, 1000, 0, 0, 0), "90 03", "none"},
        {"write 123 registers", multiple(0x10, 1000, 123, 246, 246), "10 03 e8 00 7b",
         "block[0]=123 values"},
        {"write 124 registers: 248 bytes pass the largest frame",
         multiple(0x10, 1000, 124, 248, 248), "closed", "none"},
        {"write 124 registers in a frame that fits", multiple(0x10, 1000, 124, 246, 246), "90 03",
         "none"},
        {"coils: byte count 2 for 8 coils", multiple(0x0F, 0, 8, 2, 2), "8f 03", "none"},
        {"coils: byte count 1 for 9 coils", multiple(0x0F, 100, 9, 1, 1), "8f 03", "none"},
        {"registers: byte count 2 for 2 registers", multiple(0x10, 1000, 2, 2, 2), "90 03", "none"},
        {"registers: byte count 5 for 2 registers", multiple(0x10, 1000, 2, 5, 5), "90 03", "none"},
        {"registers: byte count 4, three bytes follow", multiple(0x10, 1000, 2, 4, 3), "90 03",
         "none"},
        {"registers: no byte count", adu({0x10, 0x03, 0xE8, 0x00, 0x01}), "90 03", "none"},
    };
    check(rows);
}

// Tells the exceptions apart: 2 for a range that leaves the mapped addresses, 3 for a write that
// would split a value, 4 for a value that does not fit its register, 0x0b for one with nothing in
// the cache.
TEST_F(RequestTable, AddressesAcrossMappingEdges)
{
    // Reads may take half of a value, as the read of 65535 alone shows, but writes must cover
    // whole elements because the driver is handed whole values. Writing 0x0003 and 0x0004 at 65534
    // gives 3 * 65536 + 4 = 196612. For bits, address 2099 is element 2099 - 100 = 1999.
    const std::vector<Row> rows = {
        {"the second element of pair", adu({0x03, 0x00, 0x02, 0x00, 0x02}), "03 04 ff ff ff fe",
         "none"},
        {"the last register of pair and the one after", adu({0x03, 0x00, 0x03, 0x00, 0x02}),
         "83 02", "none"},
        {"an address no tag maps", adu({0x03, 0x00, 0x04, 0x00, 0x01}), "83 02", "none"},
        {"a value never read", adu({0x03, 0x00, 0x28, 0x00, 0x02}), "83 0b", "none"},
        {"a one-register value past 16 bits", adu({0x04, 0x00, 0x1E, 0x00, 0x01}), "84 04", "none"},
        {"holding 65535, the last address", adu({0x03, 0xFF, 0xFF, 0x00, 0x01}), "03 02 00 02",
         "none"},
        {"holding 65535 and one past the address space", adu({0x03, 0xFF, 0xFF, 0x00, 0x02}),
         "83 02", "none"},
        {"coils 65535 and one past", adu({0x01, 0xFF, 0xFF, 0x00, 0x02}), "81 02", "none"},
        {"write 2 registers from 65535", adu({0x10, 0xFF, 0xFF, 0x00, 0x02, 0x04, 0, 1, 0, 2}),
         "90 02", "none"},
        {"write top at 65534", adu({0x10, 0xFF, 0xFE, 0x00, 0x02, 0x04, 0x00, 0x03, 0x00, 0x04}),
         "10 ff fe 00 02", "top[0]=196612"},
        {"coils across the end of lamps", adu({0x01, 0x00, 0x06, 0x00, 0x04}), "81 02", "none"},
        {"discrete inputs past switch", adu({0x02, 0x00, 0x00, 0x00, 0x02}), "82 02", "none"},
        {"input registers past fixed", adu({0x04, 0x00, 0x00, 0x00, 0x03}), "84 02", "none"},
        {"one register of a two-register value", adu({0x06, 0x00, 0x00, 0x00, 0x01}), "86 03",
         "none"},
        {"from the second register of a value",
         adu({0x10, 0x00, 0x01, 0x00, 0x02, 0x04, 0, 1, 0, 2}), "90 03", "none"},
        {"a value and half the next", adu({0x10, 0x00, 0x00, 0x00, 0x03, 0x06, 0, 1, 0, 2, 0, 3}),
         "90 03", "none"},
        {"a write across the end of short", adu({0x10, 0x00, 0x0B, 0x00, 0x02, 0x04, 0, 1, 0, 2}),
         "90 02", "none"},
        {"a read-only value (in the input table)", adu({0x10, 0x00, 0x1E, 0x00, 0x01, 0x02, 0, 1}),
         "90 02", "none"},
        {"a coil past lamps", adu({0x05, 0x00, 0x08, 0xFF, 0x00}), "85 02", "none"},
        {"coils across the end of lamps, written", multiple(0x0F, 6, 3, 1, 1, 0x07), "8f 02",
         "none"},
        {"both ends of bits",
         joined(multiple(0x0F, 100, 1, 1, 1, 0x01), multiple(0x0F, 2099, 1, 1, 1, 0x01)),
         "0f 00 64 00 01 | 0f 08 33 00 01", "bits[0]=1 bits[1999]=1"},
    };
    check(rows);
}
} // namespace
