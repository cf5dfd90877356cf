// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_EXCHANGE_FIXTURE_H
#define JETTER_TESTS_EXCHANGE_FIXTURE_H

// Drives the exchange loop through the loaded library as a host does: ComCommunication
// hands out a request, the test answers it (by default with a good reply from the reply
// generator), DataCom reports how it ended. Entries are told apart by their hostId.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "common/reply_generator.h"
#include "loaded_driver.h"

// One call of the host callback.
struct CallbackCall {
    std::int32_t tag;
    std::int32_t hostId;
    std::int32_t hostSubId;
    std::int32_t status;

    bool operator==(const CallbackCall &other) const
    {
        return tag == other.tag && hostId == other.hostId && hostSubId == other.hostSubId &&
               status == other.status;
    }
};

inline void PrintTo(const CallbackCall &call, std::ostream *out)
{
    *out << "{tag " << call.tag << ", hostId " << call.hostId << ", hostSubId " << call.hostSubId
         << ", status " << call.status << "}";
}

// One exchange as the host saw it: what went out and the result record it got back. Both
// are copies, since the driver's pointers are valid only until the next DataCom.
struct Exchange {
    bool sent = false;    // ComCommunication handed out a request (else DataCom not called)
    RequestFrame request; // the request sent
    VarInfo result;       // resultVar after DataCom

    std::int32_t code() const { return result.spare; }
};

// The three variable lists.
enum class List { write, onceRead, cyclic };

inline const char *listName(List list)
{
    return list == List::write ? "write" : list == List::onceRead ? "onceRead" : "cyclic";
}

// Names each case of a test parameterised by a list.
struct ListCaseName {
    std::string operator()(const ::testing::TestParamInfo<List> &param) const
    {
        return listName(param.param);
    }
};

class ExchangeTest : public DriverTest {
public:
    // The check code of the settings and of every entry made here: the matched-code check.
    static constexpr std::int32_t kCheckCode = 5;
    static constexpr std::int32_t kOtherCheckCode = 6;
    static constexpr std::int32_t kCallbackTag = 4242;
    static constexpr std::int32_t kStation = 1;
    // In a send order: a ComCommunication call that handed out nothing.
    static constexpr std::int32_t kNothingSent = std::numeric_limits<std::int32_t>::min();

    // A read of `count` elements; hostSubId is hostId + 1000.
    static VarInfo readVar(std::int32_t hostId, std::int32_t dataType = 6,
                           std::int32_t address = 100, std::int32_t count = 1)
    {
        VarInfo var;
        var.hostId = hostId;
        var.hostSubId = hostId + 1000;
        var.checkCode = kCheckCode;
        var.name = QStringLiteral("var %1").arg(hostId);
        var.addressText = QString::number(address);
        var.dataType = dataType;
        var.address = address;
        var.station = kStation;
        var.count = count;
        return var;
    }

    // A write of `value` to one element, in the form SetRegisterData queues it: bit
    // types one value byte, word types four bytes least significant first and a count of
    // two 16-bit halves.
    static VarInfo writeVar(std::int32_t hostId, std::int32_t dataType = 6,
                            std::int32_t address = 100, std::int32_t value = 0)
    {
        VarInfo var = readVar(hostId, dataType, address, dataType <= 2 ? 1 : 2);
        const auto bits = static_cast<std::uint32_t>(value);
        const int width = dataType <= 2 ? 1 : 4;
        for (int b = 0; b < width; ++b)
            var.data.append(static_cast<char>(bits >> (8 * b) & 0xFF));
        return var;
    }

    // The entry a test puts on `list`: a write or a read of one type 6 element at 100.
    static VarInfo entryFor(List list, std::int32_t hostId)
    {
        return list == List::write ? writeVar(hostId) : readVar(hostId);
    }

    // A variable of three frames in the delimited variant: three elements from 100.
    static VarInfo threeFrameEntry(List list, std::int32_t hostId)
    {
        if (list != List::write)
            return readVar(hostId, 6, 100, 3);
        VarInfo write = writeVar(hostId);
        write.count = 6;
        write.data = bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
        return write;
    }

protected:
    // Delimited variant, matched check code, two retries, one station for all; the
    // recording callback is registered.
    void SetUp() override
    {
        DriverTest::SetUp();
        calls().clear();
        settings.info.defaultStation = kStation;
        settings.info.retryLimit = 2;
        settings.info.framing = 0;
        settings.info.checkCode = kCheckCode;
        settings.info.callbackTag = kCallbackTag;
        useSettings();
        driver.RegistCallBackFuncIntf(&recordCall, 0);
    }

    // The calls of the host callback so far, in order.
    static std::vector<CallbackCall> &calls()
    {
        static std::vector<CallbackCall> recorded;
        return recorded;
    }

    static void JETTER_CALL recordCall(std::int32_t tag, std::int32_t hostId,
                                       std::int32_t hostSubId, std::int32_t status)
    {
        calls().push_back({tag, hostId, hostSubId, status});
    }

    // Appends to a list as it is (the add modes without merging or preparing); each
    // returns the list's size.
    std::int32_t addWrite(const VarInfo &var)
    {
        VarInfo copy = var;
        return driver.AddListWriteVar(&copy, 1);
    }
    std::int32_t addOnceRead(const VarInfo &var)
    {
        VarInfo copy = var;
        return driver.AddListOnceReadVar(&copy, 1);
    }
    std::int32_t addCyclic(const VarInfo &var)
    {
        VarInfo copy = var;
        return driver.AddListReadVar(&copy);
    }
    std::int32_t addTo(List list, const VarInfo &var)
    {
        return list == List::write      ? addWrite(var)
               : list == List::onceRead ? addOnceRead(var)
                                        : addCyclic(var);
    }
    void addWrites(std::initializer_list<std::int32_t> hostIds)
    {
        for (const std::int32_t id : hostIds)
            addWrite(writeVar(id));
    }
    void addOnceReads(std::initializer_list<std::int32_t> hostIds)
    {
        for (const std::int32_t id : hostIds)
            addOnceRead(readVar(id));
    }
    void addCyclics(std::initializer_list<std::int32_t> hostIds)
    {
        for (const std::int32_t id : hostIds)
            addCyclic(readVar(id));
    }

    // List sizes, read without changing a list (a null record adds nothing).
    std::int32_t writeListSize() { return driver.AddListWriteVar(nullptr, 0); }
    std::int32_t cyclicListSize() { return driver.AddListReadVar(nullptr); }

    // A good reply to `request`, its values from `valueAt`.
    QByteArray goodReply(const RequestFrame &request) const { return replyTo(request, valueAt); }

    // One exchange answered well.
    Exchange exchange()
    {
        return exchangeWith([this](const RequestFrame &request) {
            const QByteArray reply = goodReply(request);
            return driver.DataCom(reply, static_cast<std::int32_t>(reply.size()));
        });
    }

    // One exchange answered by `reply`, reported with its size.
    Exchange exchange(const QByteArray &reply)
    {
        return exchange(reply, static_cast<std::int32_t>(reply.size()));
    }

    // One exchange answered by `reply`, reported with `length` bytes received.
    Exchange exchange(const QByteArray &reply, std::int32_t length)
    {
        return exchangeWith([&](const RequestFrame &) { return driver.DataCom(reply, length); });
    }

    // One exchange with nothing received.
    Exchange noReply() { return exchange(QByteArray(), 0); }

    // One exchange answered by a good reply one byte short.
    Exchange shortReply()
    {
        return exchangeWith([this](const RequestFrame &request) {
            QByteArray reply = goodReply(request);
            reply.chop(1);
            return driver.DataCom(reply, static_cast<std::int32_t>(reply.size()));
        });
    }

    // One exchange answered by a good reply with one byte more.
    Exchange longReply()
    {
        return exchangeWith([this](const RequestFrame &request) {
            const QByteArray reply = goodReply(request) + QByteArray(1, '\0');
            return driver.DataCom(reply, static_cast<std::int32_t>(reply.size()));
        });
    }

    // The hostId of the request each of `callCount` ComCommunication calls handed out
    // (kNothingSent for none), every request answered well. A variable of several frames
    // appears once per frame.
    std::vector<std::int32_t> sendOrder(int callCount)
    {
        std::vector<std::int32_t> order;
        for (int i = 0; i < callCount; ++i) {
            const Exchange done = exchange();
            order.push_back(done.sent ? done.request.var.hostId : kNothingSent);
        }
        return order;
    }

    // One element of the register image: 0 or 1 for bit types, the 32-bit value for word
    // types.
    std::int32_t imageValue(std::int32_t dataType, std::int32_t address)
    {
        QByteArray out;
        driver.GetRegisterData(QString(), dataType, QString::number(address), 0, out, 1);
        if (dataType <= 2)
            return out.isEmpty() ? -1 : out.at(0);
        std::uint32_t value = 0;
        for (int b = 0; b < 4 && b < out.size(); ++b)
            value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(out.at(b))) << (8 * b);
        return static_cast<std::int32_t>(value);
    }

    // Values the reply generator answers reads with.
    ValueAt valueAt = [](std::int32_t address) { return address * 7 + 3; };

private:
    template <typename Answer> Exchange exchangeWith(const Answer &answer)
    {
        Exchange done;
        RequestFrame *request = driver.ComCommunication();
        if (request == nullptr)
            return done;
        done.sent = true;
        done.request = *request;
        const VarInfo *result = answer(done.request);
        if (result == nullptr)
            ADD_FAILURE() << "DataCom returned no result record";
        else
            done.result = *result;
        return done;
    }
};

#endif
