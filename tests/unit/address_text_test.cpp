// SPDX-License-Identifier: MIT
// The address conversion shared by the list and register functions reads base 10 only and
// tells text that is no number from the number 0.

#include <gtest/gtest.h>

#include <optional>

#include "core/address_text.h"

namespace {
struct TextCase {
    const char *text;
    std::optional<std::int32_t> decimal; // none: not a decimal number
    std::optional<std::int32_t> address; // none: refused as a start address
};

const TextCase kTexts[] = {
    {"4999", 4999, 4999},
    {" 250 ", 250, 250},
    {"+7", 7, 7},
    {"010", 10, 10}, // a leading zero is not octal
    {"0", 0, 0},
    {"-0", 0, 0},
    {"2147483647", 2147483647, 2147483647},
    {"123456789", 123456789, 123456789}, // the longest text read digit by digit
    {"0000000007", 7, 7},
    {"1234567890", 1234567890, 1234567890},
    {" -1 ", -1, std::nullopt},
    {"-2147483648", -2147483647 - 1, std::nullopt},
    {"abc", std::nullopt, std::nullopt},
    {"12a", std::nullopt, std::nullopt},
    {"1 2", std::nullopt, std::nullopt},
    {"1e3", std::nullopt, std::nullopt},
    {"0x10", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {" ", std::nullopt, std::nullopt},
    {"2147483648", std::nullopt, std::nullopt},
    {"-2147483649", std::nullopt, std::nullopt},
    {"99999999999", std::nullopt, std::nullopt},
};
} // namespace

TEST(AddressText, RefusesTextThatIsNoNumberOrNegative)
{
    for (const TextCase &c : kTexts) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(decimalFromText(text), c.decimal) << '"' << c.text << '"';
        EXPECT_EQ(addressFromText(text), c.address) << '"' << c.text << '"';
    }
    EXPECT_EQ(addressFromText(QString()), std::nullopt) << "a null text";
}
