// SPDX-License-Identifier: MIT
// The small exports: settings record, address conversion, finish flag, stored values.

#include <gtest/gtest.h>

#include <climits>

#include "loaded_driver.h"

namespace {
struct AddressCase {
    const char *name;
    const char *text;
    std::int32_t value;
};

const AddressCase addressCases[] = {
    {"Plain", "123", 123},
    {"Zero", "0", 0},
    {"Negative", "-45", -45},
    {"PlusSign", "+5", 5},
    {"SurroundingBlanks", "  77  ", 77},
    {"TabsAndNewline", "\t-8\n", -8},
    {"Largest", "2147483647", INT_MAX},
    {"Smallest", "-2147483648", INT_MIN},
    {"AboveLargest", "2147483648", 0},   // beyond 32 bits
    {"BelowSmallest", "-2147483649", 0}, // beyond 32 bits
    {"FarBeyond", "99999999999", 0},
    {"TrailingLetter", "12a", 0},
    {"Letters", "abc", 0},
    {"Empty", "", 0},
    {"Hexadecimal", "0x10", 0}, // base 10 only
    {"InnerBlank", "1 2", 0},
    {"Fraction", "1.5", 0},
};
} // namespace

class AddressConversion : public DriverTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(AddressConversion, ReadsBaseTenWhateverTheFirstArgument)
{
    QString text = QString::fromLatin1(GetParam().text);
    for (std::int32_t ignored : {0, -7, 99, INT_MIN})
        EXPECT_EQ(driver.PLCAddressChangeIntef(ignored, text), GetParam().value) << ignored;
    EXPECT_EQ(text, QString::fromLatin1(GetParam().text)) << "the host's text is not changed";
}

INSTANTIATE_TEST_SUITE_P(Texts, AddressConversion, ::testing::ValuesIn(addressCases), CaseName());

TEST_F(DriverTest, QueryFinishFlagIsAlwaysOne)
{
    EXPECT_EQ(driver.QueryFinishFlag(), 1);
    useSettings();
    VarInfo var = sampleVar(3, 10);
    driver.AddListWriteVar(&var, 0);
    EXPECT_EQ(driver.QueryFinishFlag(), 1);
}

TEST_F(DriverTest, SetComInfoClearsFieldsElevenAndFourteenOnly)
{
    std::int32_t *fields = reinterpret_cast<std::int32_t *>(&settings);
    const int fieldCount = sizeof settings / sizeof(std::int32_t);
    for (int i = 0; i < fieldCount; ++i)
        fields[i] = 1000 + i;

    useSettings();

    for (int i = 0; i < fieldCount; ++i) {
        const int field = i + 1;
        const std::int32_t expected = (field == 11 || field == 14) ? 0 : 1000 + i;
        EXPECT_EQ(fields[i], expected) << "field " << field;
    }
}

TEST_F(DriverTest, SetComInfoSwitchesRecordsAndIgnoresNull)
{
    // The once-read preparation shows which record the driver reads.
    auto stationUsed = [&](std::int32_t hostId) {
        VarInfo var = sampleVar(3, 10);
        var.hostId = hostId;
        driver.AddListOnceReadVar(&var, 0);
        return var.station;
    };
    HostSettings second{};
    settings.info.defaultStation = 21;
    second.info.defaultStation = 42;

    useSettings();
    EXPECT_EQ(stationUsed(1), 21);
    driver.SetComInfo(&second.info);
    EXPECT_EQ(stationUsed(2), 42);
    driver.SetComInfo(nullptr);
    EXPECT_EQ(stationUsed(3), 42);
}

TEST_F(DriverTest, FlashLocalRegisterAndCallbackRegistrationChangeNoResult)
{
    useSettings();
    driver.FlashLocalRegister(INT_MIN, -1, INT_MAX);
    driver.RegistCallBackFuncIntf(nullptr, 5);
    VarInfo var = sampleVar(3, 10);
    EXPECT_EQ(driver.AddListReadVar(&var), 1);
    EXPECT_EQ(driver.AddListOnceReadVar(&var, 0), 1);
    QString text = QStringLiteral("31");
    EXPECT_EQ(driver.PLCAddressChangeIntef(0, text), 31);
    EXPECT_EQ(driver.QueryFinishFlag(), 1);
}
