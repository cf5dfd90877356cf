// SPDX-License-Identifier: MIT
// The exchange fuzzer: the input plays a host that drives the driver through its exports
// (list adds, rebuilds of the cyclic list, settings changes, register access and the
// ComCommunication/DataCom pair with fuzzed replies), and every step checks what a host may
// rely on. The driver object is rebuilt before each input, so every input runs alone.
//
// Input: a sequence of steps (at most kMaxSteps), each a kind byte (taken modulo the number
// of kinds) and the fields of its kind. Numbers are the compact form of fuzz_input.h.
//
//   kind | step           | fields
//   -----+----------------+---------------------------------------------------------------
//   0    | AddRead        | record
//   1    | AddWrite       | mode number, record
//   2    | AddOnceRead    | mode number, record
//   3    | RebuildReads   | tag count byte (0 to 4, modulo 5), per tag: type byte, text, count
//   4    | ChangeSettings | field byte (modulo 7: framing, checkCode, retryLimit,
//        |                | perVariableStation, defaultStation, setRegisterMode,
//        |                | callbackTag), value number; then SetComInfo
//   5    | SetRegisters   | type, text, station, count, hostId, data
//   6    | GetRegisters   | type, text, count, output size byte (the host's array before)
//   7    | Exchange       | ComCommunication, then DataCom with a reply
//   8    | Communicate    | ComCommunication alone: its request stays in flight over the
//        |                | steps that follow, which read it again before they run
//   9    | Reply          | DataCom alone, with a reply
//
//   record: hostId, hostSubId, frameCode, checkCode, dataType, address (numbers), text,
//           station, count, param1, param2 (numbers), data
//   text:   form byte (modulo 5), then 0: a number, in decimal; 1: a number with blanks
//           around; 2: a number followed by "x" (no number); 3: nothing, the empty text;
//           4: nothing, the decimal of the record's address (0 outside a record)
//   data:   length byte (0 to 255), then that many bytes
//   reply:  form byte (modulo 4), then 0: a content byte, a good reply to the request in
//           flight (its expected length, bytes content ^ index); 1: nothing, no reply
//           (length 0); 2: data, handed over with its own size; 3: data, then a length
//           number, which may be negative or larger than the data
//
// The reply's QByteArray holds exactly the bytes given, in an allocation of that size, so
// AddressSanitizer sees any read past them.
//
// The host's settings start at 0 (delimited frames, image-only register writes) with
// retryLimit 2, and a callback checks what it is told. The image starts with a pattern,
// written straight into the new driver object. At the end
// of every input the host clears the cyclic list, sets retryLimit to 0 and
// answers every request well (a request whose expected length no reply can meet gets none
// and is given up); the lists and the queue must then empty within a bound and
// ComCommunication must return null. Last, every image element that no step named must
// still hold the pattern.

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/driver_instance.h"
#include "fuzz/fuzz_input.h"
#include "jetter/jetter.h"

namespace {
// The step kinds, numbered as in the table above.
enum Step {
    AddRead,
    AddWrite,
    AddOnceRead,
    RebuildReads,
    ChangeSettings,
    SetRegisters,
    GetRegisters,
    Exchange,
    Communicate,
    Reply,
};
constexpr int kStepKinds = Reply + 1;
constexpr int kMaxSteps = 64;
constexpr int kTypes = 9; // data types 0 to 8
constexpr int kBitTypes = 3;
// No reply the drain builds is longer: a length-prefixed read of 65535 words is 262144 bytes.
constexpr std::int32_t kLongestReply = 1 << 19;
// No encoder queues more requests than a word image has elements.
constexpr long kMostFramesOfAVariable = 5000;

bool isBitType(int type)
{
    return type < kBitTypes;
}

int elementsOf(int type)
{
    return isBitType(type) ? Jetter::kBitElements : Jetter::kWordElements;
}

int formWidth(int type)
{
    return isBitType(type) ? 1 : 4;
}

// The image pattern written at the start: bits 0 or 1, words that tell type and element.
std::int32_t patternValue(int type, int element)
{
    if (isBitType(type))
        return (element * 7 + type) % 3 == 0 ? 1 : 0;
    return static_cast<std::int32_t>(0xA5000000u | static_cast<std::uint32_t>(type) << 16 |
                                     static_cast<std::uint32_t>(element));
}

// The whole image holding the pattern, in the driver's own layout.
struct PatternImage {
    PatternImage()
    {
        for (int type = 0; type < kBitTypes; ++type)
            for (int element = 0; element < Jetter::kBitElements; ++element)
                bits[type][element] = static_cast<std::uint8_t>(patternValue(type, element));
        for (int type = kBitTypes; type < kTypes; ++type)
            for (int element = 0; element < Jetter::kWordElements; ++element)
                words[type - kBitTypes][element] = patternValue(type, element);
    }

    std::uint8_t bits[kBitTypes][Jetter::kBitElements];
    std::int32_t words[kTypes - kBitTypes][Jetter::kWordElements];
};

const PatternImage &patternImage()
{
    static const PatternImage image;
    return image;
}

// One element of the driver's image, as a 32-bit value.
std::int32_t imageValue(const Jetter &driver, int type, int element)
{
    return isBitType(type) ? driver.bitImage[type][element]
                           : driver.wordImage[type - kBitTypes][element];
}

// Element `index` of GetRegisterData's byte form, least significant byte first.
std::int32_t formValue(const QByteArray &form, int type, int index)
{
    std::uint32_t value = 0;
    for (int b = formWidth(type); b-- > 0;)
        value = value << 8 | static_cast<std::uint8_t>(form.at(formWidth(type) * index + b));
    return static_cast<std::int32_t>(value);
}

// The image elements some step named, by data type: only those may change. A step names
// [address, address + n) of its type with n = count, at least 1 (a bit read stores one
// element whatever its count). A count whose length-prefixed reply size wraps at 32 bits
// (2^29 and more either way) names the rest of the image.
class NamedElements {
public:
    NamedElements()
    {
        for (int type = 0; type < kTypes; ++type)
            named_[type].assign(static_cast<std::size_t>(elementsOf(type)), 0);
    }

    void name(std::int32_t type, std::int64_t address, std::int64_t count)
    {
        if (type < 0 || type >= kTypes)
            return;
        constexpr std::int64_t kWraps = std::int64_t{1} << 29;
        const std::int64_t size = elementsOf(type);
        const std::int64_t n = count <= -kWraps || count >= kWraps ? size : count > 0 ? count : 1;
        const std::int64_t first = std::max<std::int64_t>(address, 0);
        const std::int64_t end = std::min(address + n, size);
        if (first < end)
            std::fill(named_[type].begin() + first, named_[type].begin() + end, 1);
    }

    // A record's elements, by its address field and by its address text: lists take one or
    // the other.
    void name(const VarInfo &var)
    {
        name(var.dataType, var.address, var.count);
        name(var.dataType, textAddress(var.addressText), var.count);
    }

    bool named(int type, int element) const
    {
        return named_[type][static_cast<std::size_t>(element)] != 0;
    }

    // The driver's reading of an address text: QString::toInt in base 10; text that is no
    // number is refused like a negative address (-1).
    static std::int32_t textAddress(const QString &text)
    {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        return ok ? value : -1;
    }

private:
    std::vector<std::uint8_t> named_[kTypes];
};

bool isDocumentedCode(std::int32_t code)
{
    return code == 0 || code == 1 || code == 100 || (code >= 41 && code <= 52) ||
           (code >= 71 && code <= 82) || (code >= 141 && code <= 152) ||
           (code >= 171 && code <= 182);
}

// The offset t of a given-up code, or -1 for the other codes.
std::int32_t givenUpOffset(std::int32_t code)
{
    for (const std::int32_t base : {41, 71, 141, 171})
        if (code >= base && code <= base + 11)
            return code - base;
    return -1;
}

// What the callback is told must match the settings, and its status is 1 or 2.
const ComInfo *callbackSettings = nullptr;

void JETTER_CALL onceReadFinished(std::int32_t callbackTag, std::int32_t, std::int32_t,
                                  std::int32_t status)
{
    FUZZ_CHECK(status == 1 || status == 2, "callback status %d", status);
    FUZZ_CHECK(callbackTag == callbackSettings->callbackTag, "callback tag %d, settings %d",
               callbackTag, callbackSettings->callbackTag);
}

// Bytes handed to DataCom, in an allocation of exactly their size.
class ReplyBytes {
public:
    explicit ReplyBytes(std::int32_t size)
        : size_(size), storage_(new char[static_cast<std::size_t>(size)])
    {
    }

    char *data() { return storage_.get(); }
    std::int32_t size() const { return size_; }
    QByteArray array() const { return QByteArray::fromRawData(storage_.get(), size_); }

private:
    std::int32_t size_;
    std::unique_ptr<char[]> storage_;
};

struct PlannedReply {
    std::unique_ptr<ReplyBytes> bytes;
    std::int32_t length;
};

class Host {
public:
    explicit Host(FuzzInput &input) : input_(input)
    {
        settings_.retryLimit = 2;
        callbackSettings = &settings_;
        SetComInfo(&settings_);
        RegistCallBackFuncIntf(onceReadFinished, 0);
        writePattern();
    }

    void run()
    {
        for (int step = 0; step < kMaxSteps && !input_.atEnd(); ++step) {
            rereadInFlight();
            runStep(static_cast<Step>(input_.below(kStepKinds)));
        }
        rereadInFlight();
        drain();
        checkPattern();
    }

private:
    void runStep(Step step)
    {
        switch (step) {
        case AddRead:
            addRead();
            break;
        case AddWrite:
            addWrite();
            break;
        case AddOnceRead:
            addOnceRead();
            break;
        case RebuildReads:
            rebuildReads();
            break;
        case ChangeSettings:
            changeSettings();
            break;
        case SetRegisters:
            setRegisters();
            break;
        case GetRegisters:
            getRegisters();
            break;
        case Exchange:
            communicate();
            reply(plannedReply());
            break;
        case Communicate:
            communicate();
            break;
        case Reply:
            reply(plannedReply());
            break;
        }
    }

    // --- what the input says ---

    QString text(std::int32_t recordAddress)
    {
        switch (input_.below(5)) {
        case 0:
            return QString::number(input_.number());
        case 1:
            return QStringLiteral(" %1 ").arg(input_.number());
        case 2:
            return QString::number(input_.number()) + QLatin1Char('x');
        case 3:
            return QString();
        default:
            return QString::number(recordAddress);
        }
    }

    QByteArray data()
    {
        std::size_t size = 0;
        const std::uint8_t *bytes = input_.bytes(255, size);
        return QByteArray(reinterpret_cast<const char *>(bytes), static_cast<int>(size));
    }

    VarInfo record()
    {
        VarInfo var;
        var.hostId = input_.number();
        var.hostSubId = input_.number();
        var.frameCode = input_.number();
        var.checkCode = input_.number();
        var.dataType = input_.number();
        var.address = input_.number();
        var.addressText = text(var.address);
        var.name = QStringLiteral("fuzz");
        var.station = input_.number();
        var.count = input_.number();
        var.param1 = input_.number();
        var.param2 = input_.number();
        var.data = data();
        named_.name(var);
        return var;
    }

    PlannedReply plannedReply()
    {
        const int form = input_.below(4);
        switch (form) {
        case 0:
            return goodReply(input_.byte());
        case 1:
            return {std::unique_ptr<ReplyBytes>(new ReplyBytes(0)), 0};
        default: {
            const bool ownLength = form == 2;
            std::size_t size = 0;
            const std::uint8_t *given = input_.bytes(255, size);
            std::unique_ptr<ReplyBytes> bytes(new ReplyBytes(static_cast<std::int32_t>(size)));
            std::copy(given, given + size, bytes->data());
            const std::int32_t length = ownLength ? bytes->size() : input_.number();
            return {std::move(bytes), length};
        }
        }
    }

    // A reply of the length the request in flight expects; none when no reply can have it.
    PlannedReply goodReply(std::uint8_t content) const
    {
        const RequestFrame *head = queueHead();
        std::int32_t length = 0;
        if (head != nullptr) {
            const std::int32_t expected = head->expectedReplyLength;
            if (expected >= 0 && expected <= kLongestReply)
                length = expected;
            else if (expected == -1)
                length = std::max(0, std::min(kLongestReply, head->valueOffset + 8));
        }
        std::unique_ptr<ReplyBytes> bytes(new ReplyBytes(length));
        for (std::int32_t i = 0; i < length; ++i)
            bytes->data()[i] = static_cast<char>(content ^ (i & 0xFF));
        return {std::move(bytes), length};
    }

    // --- the steps ---

    void addRead()
    {
        VarInfo var = record();
        const int before = driverInstance().readVarList.size();
        const std::int32_t size = AddListReadVar(&var);
        FUZZ_CHECK(size == before + 1, "AddListReadVar gave %d after %d", size, before);
    }

    void addWrite()
    {
        const std::int32_t mode = input_.number();
        VarInfo var = record();
        const std::int32_t size = AddListWriteVar(&var, mode);
        FUZZ_CHECK(size >= 1, "AddListWriteVar gave %d", size);
    }

    void addOnceRead()
    {
        const std::int32_t mode = input_.number();
        VarInfo var = record();
        const std::int32_t address = NamedElements::textAddress(var.addressText);
        const std::int32_t size = AddListOnceReadVar(&var, mode);
        if (mode == 1) {
            FUZZ_CHECK(size >= 1, "AddListOnceReadVar mode 1 gave %d", size);
        } else if (address < 0) {
            FUZZ_CHECK(size == 0, "AddListOnceReadVar took the address %d: %d", address, size);
        } else {
            FUZZ_CHECK(size >= 1 && var.address == address,
                       "AddListOnceReadVar gave %d, address %d for %d", size, var.address, address);
        }
    }

    void rebuildReads()
    {
        const int count = input_.below(5);
        std::vector<TagRecord> records(static_cast<std::size_t>(count));
        TagList tags;
        std::int32_t accepted = 0;
        for (TagRecord &tag : records) {
            tag.dataType = input_.byte();
            tag.addressText = text(0);
            tag.name = QStringLiteral("tag");
            tag.count = input_.number();
            const std::int32_t address = NamedElements::textAddress(tag.addressText);
            named_.name(tag.dataType, address, tag.count);
            if (address >= 0)
                ++accepted;
            tags.append(&tag);
        }
        const std::int32_t size = ReCreatReadVarList(&tags);
        FUZZ_CHECK(size == accepted, "ReCreatReadVarList gave %d for %d tags taken", size,
                   accepted);
    }

    void changeSettings()
    {
        std::int32_t *fields[] = {&settings_.framing,        &settings_.checkCode,
                                  &settings_.retryLimit,     &settings_.perVariableStation,
                                  &settings_.defaultStation, &settings_.setRegisterMode,
                                  &settings_.callbackTag};
        std::int32_t *field = fields[input_.below(7)];
        *field = input_.number();
        settings_.resetOnSet1 = 11;
        settings_.resetOnSet2 = 14;
        SetComInfo(&settings_);
        FUZZ_CHECK(settings_.resetOnSet1 == 0 && settings_.resetOnSet2 == 0,
                   "SetComInfo left fields 11 and 14 at %d and %d", settings_.resetOnSet1,
                   settings_.resetOnSet2);
    }

    void setRegisters()
    {
        const std::int32_t type = input_.number();
        const QString address = text(0);
        const std::int32_t station = input_.number();
        const std::int32_t count = input_.number();
        const std::int32_t hostId = input_.number();
        const QByteArray values = data();
        named_.name(type, NamedElements::textAddress(address), count);
        const std::int32_t result = SetRegisterData(QStringLiteral("fuzz"), type, address, station,
                                                    values, count, hostId, 0);
        FUZZ_CHECK(result >= 0, "SetRegisterData gave %d", result);
        if (NamedElements::textAddress(address) < 0)
            FUZZ_CHECK(result == 0, "SetRegisterData took a refused address: %d", result);
    }

    void getRegisters()
    {
        const std::int32_t type = input_.number();
        const QString address = text(0);
        const std::int32_t count = input_.number();
        QByteArray output(input_.byte() % 64, '\xEE');
        const QByteArray before = output;
        const std::int32_t result =
            GetRegisterData(QStringLiteral("fuzz"), type, address, 0, output, count);
        FUZZ_CHECK(result == 0 || result == 1, "GetRegisterData gave %d", result);
        if (NamedElements::textAddress(address) < 0)
            FUZZ_CHECK(result == 0, "GetRegisterData took a refused address: %d", result);
        FUZZ_CHECK(output.size() >= before.size(), "GetRegisterData shortened the output");
        if (result == 0 || type < 0 || type >= kTypes || count <= 0) {
            FUZZ_CHECK(output == before, "GetRegisterData changed the output, result %d", result);
            return;
        }
        const std::int32_t start = NamedElements::textAddress(address);
        FUZZ_CHECK(start >= 0 && std::int64_t{start} + count <= elementsOf(type),
                   "GetRegisterData read %d elements from %d", count, start);
        FUZZ_CHECK(output.size() >= formWidth(type) * count,
                   "GetRegisterData gave %d bytes for %d elements", output.size(), count);
        for (std::int32_t i = 0; i < count; ++i) {
            if (isBitType(type))
                FUZZ_CHECK(output.at(i) == 0 || output.at(i) == 1,
                           "type %d element %d reads as the byte %d", type, start + i,
                           output.at(i));
            if (!named_.named(type, start + i))
                FUZZ_CHECK(formValue(output, type, i) == patternValue(type, start + i),
                           "type %d element %d reads %d, never named", type, start + i,
                           formValue(output, type, i));
        }
    }

    void communicate()
    {
        const bool encodes = queueHead() == nullptr;
        RequestFrame *request = ComCommunication();
        if (inFlight_ != nullptr)
            FUZZ_CHECK(request == inFlight_, "handed out %p while %p waits for DataCom",
                       static_cast<void *>(request), static_cast<void *>(inFlight_));
        inFlight_ = request;
        if (request == nullptr)
            return;
        FUZZ_CHECK(request == queueHead() && request->frameLength == request->frame.size(),
                   "ComCommunication handed out a request of %d bytes, frameLength %d",
                   request->frame.size(), request->frameLength);
        // framing is read afresh for every variable, so its requests have the variant the
        // settings had when the first of them was handed out.
        if (encodes)
            lengthPrefixed_ = settings_.framing != 0;
        checkFrame(*request);
    }

    // A length-prefixed frame: its length first, its checksum last. A delimited one: DA, a
    // command's length, the checksum (of the first 8 bytes in a 15-byte write) and DB.
    void checkFrame(const RequestFrame &request) const
    {
        const QByteArray &frame = request.frame;
        const int n = frame.size();
        auto byteAt = [&](int i) { return static_cast<std::uint8_t>(frame.at(i)); };
        auto sum = [&](int covered) {
            unsigned total = 0;
            for (int i = 0; i < covered; ++i)
                total += byteAt(i);
            return static_cast<std::uint8_t>(total);
        };
        if (lengthPrefixed_) {
            FUZZ_CHECK(n >= 22 && n <= 255 && byteAt(0) == n && byteAt(n - 1) == sum(n - 1),
                       "a length-prefixed frame of %d bytes", n);
            return;
        }
        FUZZ_CHECK((n == 6 || n == 7 || n == 10 || n == 15) && byteAt(0) == 0xDA &&
                       byteAt(n - 1) == 0xDB && byteAt(n - 2) == sum(n == 15 ? 8 : n - 2),
                   "a delimited frame of %d bytes", n);
        const std::int32_t e = request.expectedReplyLength;
        FUZZ_CHECK(e == 4 || e == 7 || e == 9, "a delimited request expects %d bytes", e);
    }

    // Reads every field of the request in flight, so a freed one shows under ASan.
    void rereadInFlight() const
    {
        if (inFlight_ == nullptr)
            return;
        const RequestFrame &r = *inFlight_;
        std::uint32_t sum = 0;
        for (const std::int32_t field :
             {r.frameLength, r.expectedReplyLength, r.valueOffset, r.replyKind, r.var.hostId,
              r.var.dataType, r.var.address, r.var.count})
            sum += static_cast<std::uint32_t>(field);
        for (const char c : r.frame)
            sum += static_cast<std::uint8_t>(c);
        for (const char c : r.var.data)
            sum += static_cast<std::uint8_t>(c);
        for (const QString &text : {r.var.name, r.var.addressText})
            for (const QChar c : text)
                sum += c.unicode();
        FUZZ_CHECK(r.frameLength == r.frame.size(), "the request in flight changed (%u)", sum);
    }

    void reply(const PlannedReply &planned)
    {
        const RequestFrame *head = queueHead();
        if (inFlight_ != nullptr)
            FUZZ_CHECK(head == inFlight_, "the request in flight is no longer the head");
        const int queued = driverInstance().requestQueue.size();
        // DataCom may free the head: what is checked afterwards is copied now.
        const RequestFrame request = head != nullptr ? *head : RequestFrame();

        const VarInfo *result = DataCom(planned.bytes->array(), planned.length);
        inFlight_ = nullptr;
        FUZZ_CHECK(result == &driverInstance().resultVar, "DataCom gave another record");
        const std::int32_t code = result->spare;
        FUZZ_CHECK(isDocumentedCode(code), "DataCom gave the result code %d", code);
        FUZZ_CHECK(result->data.isEmpty(), "the result record carries %d data bytes",
                   result->data.size());
        if (head == nullptr) {
            FUZZ_CHECK(code == 1, "DataCom with nothing in flight gave %d", code);
            return;
        }

        const std::int32_t length = planned.length;
        const std::int32_t expected = request.expectedReplyLength;
        const bool held = length >= 0 && length <= planned.bytes->size();
        const bool good =
            held && !(length == 0 && expected != 0) && (length == expected || expected == -1);
        FUZZ_CHECK(good == (code == 1 || code == 100),
                   "length %d of %d bytes, %d expected: code %d", length, planned.bytes->size(),
                   expected, code);
        const std::int32_t hostId = request.var.hostId;
        const std::int32_t t = givenUpOffset(code);
        const int left = driverInstance().requestQueue.size();
        const std::int32_t failures = settings_.failureCount;
        bool finished = false;
        if (code == 0) {
            FUZZ_CHECK(queueHead() == head, "a retried request left the head");
            FUZZ_CHECK(failures >= 1 && failures <= settings_.retryLimit,
                       "retried with failureCount %d, retryLimit %d", failures,
                       settings_.retryLimit);
        } else if (t >= 0) {
            FUZZ_CHECK(t == (hostId >= 0 && hostId <= 11 ? hostId : 0), "code %d for hostId %d",
                       code, hostId);
            FUZZ_CHECK(left == 0 && failures == 0,
                       "%d requests left after giving up, failureCount %d", left, failures);
            finished = true;
        } else {
            FUZZ_CHECK(left == queued - 1, "%d of %d requests left after a good reply", left,
                       queued);
            // The variable is complete when its last request is answered.
            finished = settings_.receivedReplies >= settings_.expectedReplies;
            FUZZ_CHECK(finished == (left == 0), "%d of %d replies counted, %d requests left",
                       settings_.receivedReplies, settings_.expectedReplies, left);
            checkDecoded(request, planned);
        }
        if (finished)
            FUZZ_CHECK(result->hostId == hostId && result->hostSubId == request.var.hostSubId &&
                           result->dataType == request.var.dataType &&
                           result->station == request.var.station,
                       "the result record names hostId %d type %d, not %d type %d", result->hostId,
                       result->dataType, hostId, request.var.dataType);
    }

    // After a good reply to a read, the image holds the value of its first element: the low
    // bit of the byte at valueOffset for bit types; 3 (types 3 to 5) or 4 (types 6 to 8)
    // bytes most significant first, sign-extended, for word types.
    void checkDecoded(const RequestFrame &request, const PlannedReply &reply) const
    {
        const std::int32_t type = request.var.dataType;
        const std::int32_t address = request.var.address;
        if (request.replyKind <= 0 || type < 0 || type >= kTypes || address < 0 ||
            address >= elementsOf(type))
            return;
        const int width = isBitType(type) ? 1 : type <= 5 ? 3 : 4;
        const std::int64_t offset = request.valueOffset;
        if (offset < 0 || offset + width > reply.length)
            return;
        std::uint32_t bits = 0;
        for (int i = 0; i < width; ++i)
            bits = bits << 8 | static_cast<std::uint8_t>(reply.bytes->data()[offset + i]);
        std::int32_t value = static_cast<std::int32_t>(bits);
        if (isBitType(type))
            value = static_cast<std::int32_t>(bits & 1);
        else if (width == 3 && (bits & 0x800000u) != 0)
            value = static_cast<std::int32_t>(bits | 0xFF000000u);
        const std::int32_t stored = imageValue(driverInstance(), type, address);
        FUZZ_CHECK(stored == value, "type %d element %d holds %d after a reply of %d", type,
                   address, stored, value);
    }

    // --- start and end ---

    // Straight into the new driver object's image: the exports would take as long as the
    // rest of a run.
    static void writePattern()
    {
        Jetter &driver = driverInstance();
        std::memcpy(driver.bitImage, patternImage().bits, sizeof driver.bitImage);
        std::memcpy(driver.wordImage, patternImage().words, sizeof driver.wordImage);
    }

    void checkPattern() const
    {
        const Jetter &driver = driverInstance();
        for (int type = 0; type < kBitTypes; ++type)
            for (int element = 0; element < Jetter::kBitElements; ++element)
                FUZZ_CHECK(driver.bitImage[type][element] <= 1, "bit %d of type %d holds %d",
                           element, type, driver.bitImage[type][element]);
        if (std::memcmp(driver.bitImage, patternImage().bits, sizeof driver.bitImage) == 0 &&
            std::memcmp(driver.wordImage, patternImage().words, sizeof driver.wordImage) == 0)
            return;
        for (int type = 0; type < kTypes; ++type) {
            for (int element = 0; element < elementsOf(type); ++element) {
                const std::int32_t value = imageValue(driver, type, element);
                if (!named_.named(type, element))
                    FUZZ_CHECK(value == patternValue(type, element),
                               "type %d element %d is %d, never named", type, element, value);
            }
        }
    }

    // Clears the cyclic list and answers every request well, within a bound on the calls.
    void drain()
    {
        settings_.retryLimit = 0;
        SetComInfo(&settings_);
        TagList none;
        FUZZ_CHECK(ReCreatReadVarList(&none) == 0, "an empty rebuild kept entries");
        const Jetter &driver = driverInstance();
        long budget = 64 + driver.requestQueue.size() +
                      (driver.writeVarList.size() + driver.onceReadVarList.size()) *
                          (kMostFramesOfAVariable + 2);
        for (;;) {
            FUZZ_CHECK(budget-- > 0, "no drain: %d writes, %d once-reads, %d requests left",
                       driver.writeVarList.size(), driver.onceReadVarList.size(),
                       driver.requestQueue.size());
            communicate();
            if (inFlight_ != nullptr) {
                reply(goodReply(0x5A));
                continue;
            }
            if (driver.writeVarList.isEmpty() && driver.onceReadVarList.isEmpty() &&
                driver.readVarList.isEmpty() && driver.requestQueue.isEmpty())
                break;
        }
        FUZZ_CHECK(ComCommunication() == nullptr, "a request after the drain");
    }

    static const RequestFrame *queueHead()
    {
        const QList<RequestFrame *> &queue = driverInstance().requestQueue;
        return queue.isEmpty() ? nullptr : queue.first();
    }

    FuzzInput &input_;
    ComInfo settings_{};
    NamedElements named_;
    RequestFrame *inFlight_ = nullptr; // from ComCommunication until the next DataCom
    bool lengthPrefixed_ = false;      // the variant of the requests queued
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    rebuildDriverInstance();
    FuzzInput input(data, size);
    Host host(input);
    host.run();
    return 0;
}
