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
//   10   | StoreValues    | type, station, address numbers, count byte (1 to 64), first
//        |                | value and step numbers: the simulated controllers' registers
//        |                | (both variants) from address on hold first + i * step
//   11   | BulkAdd        | list byte (modulo 3: write, once-read, cyclic), mode number,
//        |                | entries number (0 to 1100), record: that many copies at
//        |                | consecutive addresses, count cut to -1 to 3, past the limit of 1024
//   12   | SwitchSettings | field byte, value number as ChangeSettings, into a copy of the
//        |                | settings record that SetComInfo then hands over in its place
//   13   | PlanCallback   | times byte (0 to 3), action byte (modulo 4, then its fields):
//        |                | 0 nothing; 1 AddListOnceReadVar: mode, record; 2 AddListWriteVar:
//        |                | mode, record; 3 ReCreatReadVarList of one tag: type byte, text,
//        |                | count. The next callbacks (that many) do it from inside
//   14   | HostObject     | fill byte: the exported constructor on the fuzzer's own storage,
//        |                | filled with it first; the new object must start empty and the
//        |                | library's own must be untouched; then it is destroyed
//
//   record: hostId, hostSubId, frameCode, checkCode, dataType, address (numbers), text,
//           station, count, param1, param2 (numbers), data
//   text:   form byte (modulo 5), then 0: a number, in decimal; 1: a number with blanks
//           around; 2: a number followed by "x" (no number); 3: nothing, the empty text;
//           4: nothing, the decimal of the record's address (0 outside a record)
//   data:   length byte (0 to 255), then that many bytes
//   reply:  form byte (modulo 5), then 0: a content byte, a good reply to the request in
//           flight (its expected length, bytes content ^ index); 1: nothing, no reply
//           (length 0); 2: data, handed over with its own size; 3: data, then a length
//           number, which may be negative or larger than the data; 4: nothing, the
//           simulated controller's reply to the frame in flight (none when it takes no
//           such frame)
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
//
// The oracle: every variable's frames are read back by the simulated controller's parsers
// and compared with the variable (frame_oracle.h); after every good read reply the image
// holds, for each element the reply carries, the controller's register (a simulated reply)
// or the value of the reply's bytes in the type's read layout; the callback's reports and
// the writes sent are accounted for after every call (work_ledger.h).

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/driver_instance.h"
#include "core/exchange_state.h"
#include "driver/list_kind.h"
#include "fuzz/frame_oracle.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/work_ledger.h"
#include "jetter/jetter.h"
#include "sim/sim_request.h"
#include "sim/simulated_controller.h"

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
    StoreValues,
    BulkAdd,
    SwitchSettings,
    PlanCallback,
    HostObject,
};
constexpr int kStepKinds = HostObject + 1;
constexpr int kMostBulkEntries = 1100;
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

class Host;
// The host the callback reports to.
Host *callbackHost = nullptr;

void JETTER_CALL onceReadFinished(std::int32_t callbackTag, std::int32_t hostId,
                                  std::int32_t hostSubId, std::int32_t status);

SimOptions simulatorOptions(SimFraming framing)
{
    SimOptions options;
    options.framing = framing;
    return options;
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
    bool fromSimulator = false;
};

// What the next callbacks do from inside.
struct CallbackPlan {
    enum Action { DoNothing, AddsOnceRead, AddsWrite, Rebuilds };
    int times = 0;
    Action action = DoNothing;
    std::int32_t mode = 0;
    VarInfo var;
};

// What a host-made driver object must leave alone in the library's own.
struct LibrarySnapshot {
    explicit LibrarySnapshot(const Jetter &driver)
        : comInfo(driver.comInfo.load()), callback(driver.callback.load()),
          queueHead(driver.requestQueue.isEmpty() ? nullptr : driver.requestQueue.first()),
          lists{driver.readVarList.size(), driver.writeVarList.size(),
                driver.onceReadVarList.size(), driver.requestQueue.size()},
          kind(driver.kindInFlight), scheduledHostId(exchangeStateOf(driver).scheduled.hostId),
          scheduledName(exchangeStateOf(driver).scheduled.name),
          scheduledStation(exchangeStateOf(driver).scheduledStation),
          imageSum(sumOf(driver))
    {
    }

    static std::uint64_t sumOf(const Jetter &driver)
    {
        std::uint64_t sum = 0;
        for (const auto &bits : driver.bitImage)
            for (const std::uint8_t bit : bits)
                sum = sum * 3 + bit;
        for (const auto &words : driver.wordImage)
            for (const std::int32_t word : words)
                sum = sum * 31 + static_cast<std::uint32_t>(word);
        return sum;
    }

    bool operator==(const LibrarySnapshot &o) const
    {
        return comInfo == o.comInfo && callback == o.callback && queueHead == o.queueHead &&
               std::equal(std::begin(lists), std::end(lists), std::begin(o.lists)) &&
               kind == o.kind && scheduledHostId == o.scheduledHostId &&
               scheduledName == o.scheduledName && scheduledStation == o.scheduledStation &&
               imageSum == o.imageSum;
    }

    const ComInfo *comInfo;
    JetterCallback callback;
    const RequestFrame *queueHead;
    int lists[4];
    std::int32_t kind;
    std::int32_t scheduledHostId;
    QString scheduledName;
    std::int32_t scheduledStation;
    std::uint64_t imageSum;
};

class Host {
public:
    explicit Host(FuzzInput &input) : input_(input)
    {
        settings().retryLimit = 2;
        callbackHost = this;
        SetComInfo(&settings());
        RegistCallBackFuncIntf(onceReadFinished, 0);
        writePattern();
    }

    void run()
    {
        for (int step = 0; step < kMaxSteps && !input_.atEnd(); ++step) {
            rereadInFlight();
            outcome_ = CallOutcome();
            runStep(static_cast<Step>(input_.below(kStepKinds)));
            settle();
        }
        rereadInFlight();
        drain();
        checkPattern();
    }

    // The callback: what it is told must match the settings, its status is 1 or 2, and the
    // ledger hears of it; then it does what the plan says.
    void callbackCalled(std::int32_t callbackTag, std::int32_t hostId, std::int32_t hostSubId,
                        std::int32_t status)
    {
        FUZZ_CHECK(status == 1 || status == 2, "callback status %d", status);
        FUZZ_CHECK(callbackTag == settings().callbackTag, "callback tag %d, settings %d",
                   callbackTag, settings().callbackTag);
        ledger_.reported(hostId, hostSubId, status);
        if (plan_.times <= 0)
            return;
        --plan_.times;
        VarInfo var = plan_.var;
        var.name = ledger_.nextName();
        switch (plan_.action) {
        case CallbackPlan::DoNothing:
            break;
        case CallbackPlan::AddsOnceRead:
            outcome_.isAdd = true;
            FUZZ_CHECK(AddListOnceReadVar(&var, plan_.mode) >= 0, "a negative list size");
            break;
        case CallbackPlan::AddsWrite:
            outcome_.isAdd = true;
            FUZZ_CHECK(AddListWriteVar(&var, plan_.mode) >= 1, "AddListWriteVar added nothing");
            break;
        case CallbackPlan::Rebuilds: {
            TagRecord tag;
            tag.dataType = static_cast<std::uint8_t>(var.dataType);
            tag.addressText = var.addressText;
            tag.name = var.name;
            tag.count = var.count;
            TagList tags;
            tags.append(&tag);
            const std::int32_t size = ReCreatReadVarList(&tags);
            FUZZ_CHECK(size == (NamedElements::textAddress(var.addressText) >= 0 ? 1 : 0),
                       "a rebuild of one tag from the callback gave %d", size);
            break;
        }
        }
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
        case StoreValues:
            storeValues();
            break;
        case BulkAdd:
            bulkAdd();
            break;
        case SwitchSettings:
            switchSettings();
            break;
        case PlanCallback:
            planCallback();
            break;
        case HostObject:
            hostObject();
            break;
        }
    }

    ComInfo &settings() { return records_[active_]; }
    const ComInfo &settings() const { return records_[active_]; }

    void settle()
    {
        outcome_.lengthPrefixed = settings().framing != 0;
        ledger_.settle(driverInstance(), settings(), outcome_);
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
        var.name = ledger_.nextName();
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
        const int form = input_.below(5);
        switch (form) {
        case 0:
            return goodReply(input_.byte());
        case 1:
            return {std::unique_ptr<ReplyBytes>(new ReplyBytes(0)), 0};
        case 4:
            return simulatorReply();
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

    // The simulated controller's reply to the frame in flight, in the variant of the requests
    // queued; none when nothing is in flight or the controller takes no such frame.
    PlannedReply simulatorReply()
    {
        const RequestFrame *head = queueHead();
        std::vector<SimReply> replies;
        if (head != nullptr) {
            SimController &controller = simulator(lengthPrefixed_);
            replies = controller.receive(reinterpret_cast<const std::uint8_t *>(head->frame.constData()),
                                         static_cast<std::size_t>(head->frame.size()));
            controller.resetInput();
        }
        const std::vector<std::uint8_t> none;
        const std::vector<std::uint8_t> &bytes = replies.empty() ? none : replies.front().bytes;
        const auto size = static_cast<std::int32_t>(bytes.size());
        std::unique_ptr<ReplyBytes> reply(new ReplyBytes(size));
        std::copy(bytes.begin(), bytes.end(), reply->data());
        return {std::move(reply), size, true};
    }

    SimController &simulator(bool lengthPrefixed)
    {
        return lengthPrefixed ? lengthPrefixedSimulator_ : delimitedSimulator_;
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

    void storeValues()
    {
        const std::int32_t type = input_.number();
        const std::int32_t station = input_.number();
        const std::int32_t address = input_.number();
        const int count = 1 + input_.below(64);
        const auto first = static_cast<std::uint32_t>(input_.number());
        const auto step = static_cast<std::uint32_t>(input_.number());
        if (type < 0 || type >= kTypes)
            return;
        for (int i = 0; i < count; ++i) {
            const auto value = static_cast<std::int32_t>(first + step * static_cast<std::uint32_t>(i));
            VarInfo element;
            element.dataType = type;
            element.address = static_cast<std::int32_t>(static_cast<std::uint32_t>(address) +
                                                        static_cast<std::uint32_t>(i));
            lengthPrefixedSimulator_.setRegister(station & 0xFF, type,
                                                 static_cast<std::uint32_t>(element.address), value);
            delimitedSimulator_.setRegister(SimNoStation, delimitedSpace(type),
                                            delimitedReadAddress(element, 0), value);
        }
    }

    // Many entries at once, at consecutive addresses, to meet the 1024-entry limits.
    void bulkAdd()
    {
        const int list = input_.below(3);
        const std::int32_t mode = input_.number();
        const std::int32_t entries = std::min(std::max(input_.number(), 0), kMostBulkEntries);
        VarInfo var = record();
        var.count = std::min(std::max(var.count, -1), 3);
        const bool fromText = NamedElements::textAddress(var.addressText) == var.address;
        Jetter &driver = driverInstance();
        outcome_.isAdd = true;
        for (std::int32_t i = 0; i < entries; ++i) {
            VarInfo entry = var;
            entry.address = static_cast<std::int32_t>(static_cast<std::uint32_t>(var.address) +
                                                      static_cast<std::uint32_t>(i));
            if (fromText)
                entry.addressText = QString::number(entry.address);
            entry.name = ledger_.nextName();
            named_.name(entry);
            if (list == 0) {
                const int before = driver.writeVarList.size();
                const std::int32_t size = AddListWriteVar(&entry, mode);
                FUZZ_CHECK(mode == 1 ? size == before + 1 : size <= std::max(before, 1024),
                           "AddListWriteVar mode %d gave %d after %d", mode, size, before);
            } else if (list == 1) {
                const int before = driver.onceReadVarList.size();
                const std::int32_t size = AddListOnceReadVar(&entry, mode);
                FUZZ_CHECK(mode == 1 ? size == before + 1 : size <= std::max(before, 1024),
                           "AddListOnceReadVar mode %d gave %d after %d", mode, size, before);
            } else {
                const int before = driver.readVarList.size();
                FUZZ_CHECK(AddListReadVar(&entry) == before + 1, "AddListReadVar after %d",
                           before);
            }
        }
    }

    // Hands the driver a copy of its settings record, one field changed, as a host that moves
    // its record does; the old record is no longer the driver's.
    void switchSettings()
    {
        const int next = 1 - active_;
        records_[next] = records_[active_];
        active_ = next;
        changeSettings();
    }

    void planCallback()
    {
        plan_.times = input_.below(4);
        plan_.action = static_cast<CallbackPlan::Action>(input_.below(4));
        switch (plan_.action) {
        case CallbackPlan::DoNothing:
            break;
        case CallbackPlan::AddsOnceRead:
        case CallbackPlan::AddsWrite:
            plan_.mode = input_.number();
            plan_.var = record();
            break;
        case CallbackPlan::Rebuilds:
            plan_.var = VarInfo();
            plan_.var.dataType = input_.byte();
            plan_.var.addressText = text(0);
            plan_.var.count = input_.number();
            named_.name(plan_.var.dataType, NamedElements::textAddress(plan_.var.addressText),
                        plan_.var.count);
            break;
        }
    }

    // The exported constructor run on storage of the fuzzer's own, as a host that lays the
    // object out from its own declaration does.
    void hostObject()
    {
        static unsigned char storage alignas(Jetter)[sizeof(Jetter)];
        std::memset(storage, input_.byte(), sizeof storage);
        const Jetter &library = driverInstance();
        const LibrarySnapshot before(library);
        Jetter *made = new (storage) Jetter;
        FUZZ_CHECK(made->comInfo.load() == nullptr && made->callback.load() == nullptr &&
                       made->callbackContext.load() == 0 && made->readVarList.isEmpty() &&
                       made->writeVarList.isEmpty() && made->onceReadVarList.isEmpty() &&
                       made->requestQueue.isEmpty(),
                   "a host-made driver object does not start empty");
        FUZZ_CHECK(made->kindInFlight == Jetter::kNoKindInFlight && made->writeStreak == 0 &&
                       made->onceReadStreak == 0 && made->cycleCount == 0 &&
                       !made->lastFailed.load() && made->resultVar.spare == 0,
                   "a host-made driver object starts with kindInFlight %d, streaks %d %d",
                   made->kindInFlight, made->writeStreak, made->onceReadStreak);
        static const unsigned char zeros[sizeof made->wordImage] = {};
        FUZZ_CHECK(std::memcmp(made->bitImage, zeros, sizeof made->bitImage) == 0 &&
                       std::memcmp(made->wordImage, zeros, sizeof made->wordImage) == 0,
                   "a host-made driver object's image is not cleared");
        FUZZ_CHECK(&exchangeStateOf(*made) != &exchangeStateOf(library),
                   "a host-made driver object shares the library's exchange state");
        made->~Jetter();
        FUZZ_CHECK(LibrarySnapshot(library) == before,
                   "a host-made driver object changed the library's own");
    }

    void addWrite()
    {
        const std::int32_t mode = input_.number();
        VarInfo var = record();
        outcome_.isAdd = true;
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
        std::int32_t *fields[] = {&settings().framing,        &settings().checkCode,
                                  &settings().retryLimit,     &settings().perVariableStation,
                                  &settings().defaultStation, &settings().setRegisterMode,
                                  &settings().callbackTag};
        std::int32_t *field = fields[input_.below(7)];
        *field = input_.number();
        settings().resetOnSet1 = 11;
        settings().resetOnSet2 = 14;
        SetComInfo(&settings());
        FUZZ_CHECK(settings().resetOnSet1 == 0 && settings().resetOnSet2 == 0,
                   "SetComInfo left fields 11 and 14 at %d and %d", settings().resetOnSet1,
                   settings().resetOnSet2);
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
        outcome_.isAdd = true;
        const std::int32_t result = SetRegisterData(ledger_.nextName(), type, address, station,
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
        const Jetter &driver = driverInstance();
        if (encodes) {
            lengthPrefixed_ = settings().framing != 0;
            // The variable the requests were built for is the head of its list until its
            // reply finishes it.
            const ListKind kind = kindInFlight(driver);
            const QList<VarInfo *> &list = kind == ListKind::Write      ? driver.writeVarList
                                           : kind == ListKind::OnceRead ? driver.onceReadVarList
                                                                        : driver.readVarList;
            FUZZ_CHECK(!list.isEmpty(), "requests queued for a variable of an empty list");
            checkVariableFrames(*list.first(), lengthPrefixed_, kind == ListKind::Write,
                                driver.requestQueue);
        }
        if (kindInFlight(driver) == ListKind::Write && !driver.writeVarList.isEmpty())
            ledger_.writeSent(*driver.writeVarList.first());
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
        outcome_.isDataCom = true;
        outcome_.code = result->spare;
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
        const std::int32_t failures = settings().failureCount;
        bool finished = false;
        if (code == 0) {
            FUZZ_CHECK(queueHead() == head, "a retried request left the head");
            FUZZ_CHECK(failures >= 1 && failures <= settings().retryLimit,
                       "retried with failureCount %d, retryLimit %d", failures,
                       settings().retryLimit);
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
            finished = settings().receivedReplies >= settings().expectedReplies;
            FUZZ_CHECK(finished == (left == 0), "%d of %d replies counted, %d requests left",
                       settings().receivedReplies, settings().expectedReplies, left);
            checkValues(request, planned);
        }
        if (finished)
            FUZZ_CHECK(result->hostId == hostId && result->hostSubId == request.var.hostSubId &&
                           result->dataType == request.var.dataType &&
                           result->station == request.var.station,
                       "the result record names hostId %d type %d, not %d type %d", result->hostId,
                       result->dataType, hostId, request.var.dataType);
    }

    // After a good reply to a read, the image holds, for every element the reply carries
    // wholly, the controller's register (a simulated reply) or the value of the reply's bytes
    // in the type's read layout: a bit as the low bit of its byte, 3 (types 3 to 5) or 4
    // (types 6 to 8) bytes most significant first, sign-extended. A delimited reply carries
    // one element at offset 2 (3 for types 6 to 8); a length-prefixed one element j at
    // 1 + j x slot, the slot 2 bytes for bit types and 4 for word types.
    void checkValues(const RequestFrame &request, const PlannedReply &reply)
    {
        const std::int32_t type = request.var.dataType;
        if (request.replyKind <= 0 || type < 0 || type >= kTypes)
            return;
        const int width = isBitType(type) ? 1 : type <= 5 ? 3 : 4;
        const int slot = isBitType(type) ? 2 : 4;
        const std::int64_t carried = lengthPrefixed_ ? std::min<std::int64_t>(request.var.count, elementsOf(type)) : 1;
        const std::int64_t first = lengthPrefixed_ ? 1 : type <= 5 ? 2 : 3;
        const std::int64_t length = std::min(reply.length, reply.bytes->size());
        for (std::int64_t j = 0; j < carried; ++j) {
            const std::int64_t offset = first + slot * j;
            const std::int64_t element = std::int64_t{request.var.address} + j;
            if (offset + width > length)
                break;
            if (element < 0 || element >= elementsOf(type))
                continue;
            std::int32_t value = 0;
            if (reply.fromSimulator) {
                value = storedValue(request, j);
            } else {
                std::uint32_t bits = 0;
                for (int i = 0; i < width; ++i)
                    bits = bits << 8 | static_cast<std::uint8_t>(reply.bytes->data()[offset + i]);
                value = static_cast<std::int32_t>(bits);
            }
            if (isBitType(type))
                value = reply.fromSimulator ? (value != 0 ? 1 : 0) : value & 1;
            else if (width == 3)
                value = static_cast<std::int32_t>((static_cast<std::uint32_t>(value) & 0xFFFFFFu) ^ 0x800000u) - 0x800000;
            const std::int32_t stored = imageValue(driverInstance(), type, static_cast<int>(element));
            FUZZ_CHECK(stored == value,
                       "type %d element %lld holds %d after a reply of %d (element %lld of it)",
                       type, static_cast<long long>(element), stored, value,
                       static_cast<long long>(j));
        }
    }

    // The register element j of a read asks the simulated controller for.
    std::int32_t storedValue(const RequestFrame &request, std::int64_t j)
    {
        if (lengthPrefixed_)
            return lengthPrefixedSimulator_.registerValue(
                request.var.station & 0xFF, request.var.dataType,
                static_cast<std::uint32_t>(request.var.address) + static_cast<std::uint32_t>(j));
        return delimitedSimulator_.registerValue(SimNoStation, delimitedSpace(request.var.dataType),
                                                 delimitedReadAddress(request.var, 0));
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
        plan_.times = 0; // a callback that rebuilt the cyclic list would keep it going
        settings().retryLimit = 0;
        SetComInfo(&settings());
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
            outcome_ = CallOutcome();
            communicate();
            settle();
            if (inFlight_ != nullptr) {
                outcome_ = CallOutcome();
                reply(goodReply(0x5A));
                settle();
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
    ComInfo records_[2]{}; // the settings; SwitchSettings moves between the two
    int active_ = 0;
    CallOutcome outcome_;
    WorkLedger ledger_;
    CallbackPlan plan_;
    SimController lengthPrefixedSimulator_{simulatorOptions(SimFraming::LengthPrefixed)};
    SimController delimitedSimulator_{simulatorOptions(SimFraming::Delimited)};
    NamedElements named_;
    RequestFrame *inFlight_ = nullptr; // from ComCommunication until the next DataCom
    bool lengthPrefixed_ = false;      // the variant of the requests queued
};
void JETTER_CALL onceReadFinished(std::int32_t callbackTag, std::int32_t hostId,
                                  std::int32_t hostSubId, std::int32_t status)
{
    callbackHost->callbackCalled(callbackTag, hostId, hostSubId, status);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    rebuildDriverInstance();
    FuzzInput input(data, size);
    Host host(input);
    host.run();
    return 0;
}
