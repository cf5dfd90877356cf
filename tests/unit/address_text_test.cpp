// The address conversion shared by the list and register functions reads base 10 only.

#include <gtest/gtest.h>

#include "driver/address_text.h"

TEST(AddressText, ConvertsLikeTheHostsAddressExport)
{
    EXPECT_EQ(addressFromText(QStringLiteral("4999")), 4999);
    EXPECT_EQ(addressFromText(QStringLiteral(" -1 ")), -1);
    EXPECT_EQ(addressFromText(QStringLiteral("010")), 10) << "a leading zero is not octal";
    EXPECT_EQ(addressFromText(QStringLiteral("1e3")), 0);
    EXPECT_EQ(addressFromText(QString()), 0);
}
