// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_TEST_RECORDS_H
#define JETTER_TESTS_TEST_RECORDS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "jetter/records.h"

// Bytes given by their values, 0 to 255.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(static_cast<char>(value));
    return out;
}

// setRegisterMode 2: SetRegisterData queues writes for the controller; 0 changes only the
// image.
constexpr std::int32_t kWriteToController = 2;
constexpr std::int32_t kImageOnly = 0;

// Address texts that every export refuses: negative, not a decimal number, or beyond 32
// bits. None of them may be read as element 0.
constexpr const char *kRefusedAddressTexts[] = {"-1",  "-2147483648", "abc", "12a",
                                                 "1 2", "",            " ",   "2147483648"};

// A record with every field set, each to a value of its own.
inline VarInfo sampleVar(std::int32_t dataType, std::int32_t address, std::int32_t count = 1)
{
    VarInfo var;
    var.hostId = 7;
    var.hostSubId = 8;
    var.frameCode = 9;
    var.framing = 1;
    var.checkCode = 11;
    var.spare = 12;
    var.name = QStringLiteral("motor speed");
    var.addressText = QString::number(address);
    var.dataType = dataType;
    var.address = address;
    var.station = 3;
    var.count = count;
    var.param1 = 13;
    var.param2 = 14;
    var.data = QByteArray("\x01\x02\x03\x04", 4);
    return var;
}

// A tag as the host's list holds it; the host's own bytes around the type byte are set, to
// show that nothing reads them.
inline TagRecord hostTag(std::uint8_t dataType, const char *addressText, std::int32_t count,
                         const char *name = "tag")
{
    TagRecord record{};
    record.tagFlags = 0xFF;
    record.dataType = dataType;
    record.tagSpare[0] = 0xFF;
    record.tagSpare[1] = 0xFF;
    record.tagWord2 = -1;
    record.addressText = QString::fromLatin1(addressText);
    record.name = QString::fromLatin1(name);
    record.count = count;
    return record;
}

// All fifteen fields equal.
inline void expectSameVar(const VarInfo &actual, const VarInfo &expected)
{
    EXPECT_EQ(actual.hostId, expected.hostId);
    EXPECT_EQ(actual.hostSubId, expected.hostSubId);
    EXPECT_EQ(actual.frameCode, expected.frameCode);
    EXPECT_EQ(actual.framing, expected.framing);
    EXPECT_EQ(actual.checkCode, expected.checkCode);
    EXPECT_EQ(actual.spare, expected.spare);
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.addressText, expected.addressText);
    EXPECT_EQ(actual.dataType, expected.dataType);
    EXPECT_EQ(actual.address, expected.address);
    EXPECT_EQ(actual.station, expected.station);
    EXPECT_EQ(actual.count, expected.count);
    EXPECT_EQ(actual.param1, expected.param1);
    EXPECT_EQ(actual.param2, expected.param2);
    EXPECT_EQ(actual.data, expected.data);
}

// Names each case of a parameterised test by its `name` field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case> &param) const
    {
        return param.param.name;
    }
};

// gtest prints QString values readably.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

#endif
