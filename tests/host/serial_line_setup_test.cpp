// SPDX-License-Identifier: MIT
// From jetter-host's serial options to what the device is asked to take: the termios flags
// and the kernel's RS-485 record, whatever the device's termios held before; and what a device
// that took the RS-485 record changed is told.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/case_names.h"
#include "host/cli/host_options.h"
#include "hostcore/links/serial_line_setup.h"

namespace {
const ProgramText kProgram = {"jetter-host", "", "", "", true, "libjetter.so"};

SerialSettings serialOf(const std::vector<std::string> &options)
{
    std::vector<const char *> argv{"jetter-host", "--serial", "/dev/ttyS0"};
    for (const std::string &option : options)
        argv.push_back(option.c_str());
    const ParsedOptions parsed =
        parseHostOptions(static_cast<int>(argv.size()), argv.data(), kProgram);
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    return parsed.options.link.serial;
}

// A device left by another program with flow control, echo, odd parity and two stop bits.
termios usedTermios()
{
    termios current = {};
    current.c_cflag = CRTSCTS | PARENB | PARODD | CSTOPB | CS5 | HUPCL;
    current.c_iflag = IXON | IXOFF | IXANY | ICRNL;
    current.c_lflag = ECHO | ICANON;
    return current;
}

struct LineCase {
    const char *name;
    std::vector<std::string> options;
    tcflag_t cflags; // of CSIZE, PARENB, PARODD, CSTOPB and CRTSCTS
    speed_t speed;
    bool rs485;
    __u32 rs485Flags; // with SER_RS485_ENABLED
    __u32 delayBefore;
    __u32 delayAfter;
};

// clang-format off
const LineCase kLineCases[] = {
    {"Defaults",         {},                                       CS8,                    B9600,   false, 0, 0, 0},
    {"SevenEvenTwo",     {"--data-bits", "7", "--parity", "even", "--stop-bits", "2"},
                                                                   CS7 | PARENB | CSTOPB,  B9600,   false, 0, 0, 0},
    {"OddAtBaud",        {"--parity", "odd", "--baud", "19200"},   CS8 | PARENB | PARODD,  B19200,  false, 0, 0, 0},
    {"RtsCts",           {"--flow", "rtscts", "--baud", "115200"}, CS8 | CRTSCTS,          B115200, false, 0, 0, 0},
    {"FlowNone",         {"--flow", "none"},                       CS8,                    B9600,   false, 0, 0, 0},
    {"Rs485",            {"--rs485"},                              CS8,                    B9600,   true,  SER_RS485_RTS_ON_SEND, 0, 0},
    {"Rs485Delays",      {"--rs485", "--rs485-delays", "3,70"},    CS8,                    B9600,   true,  SER_RS485_RTS_ON_SEND, 3, 70},
    {"Rs485Inverted",    {"--rs485", "--rs485-rts", "after-send"}, CS8,                    B9600,   true,  SER_RS485_RTS_AFTER_SEND, 0, 0},
    {"Rs485OnSendAgain", {"--rs485-rts", "after-send", "--rs485-rts", "on-send", "--rs485"},
                                                                   CS8,                    B9600,   true,  SER_RS485_RTS_ON_SEND, 0, 0},
    {"Rs485AnyOrder",    {"--rs485-delays", "0,100", "--parity", "even", "--rs485-rts", "after-send", "--rs485"},
                                                                   CS8 | PARENB,           B9600,   true,  SER_RS485_RTS_AFTER_SEND, 0, 100},
};
// clang-format on

class SerialLineSetup : public ::testing::TestWithParam<LineCase> {};

TEST_P(SerialLineSetup, OptionsBecomeTheDevicesRecords)
{
    const LineCase &c = GetParam();
    const SerialSettings settings = serialOf(c.options);
    const termios line = lineTermios(usedTermios(), settings);
    constexpr tcflag_t kChosen = CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS;
    EXPECT_EQ(line.c_cflag & kChosen, c.cflags);
    EXPECT_EQ(line.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | IXANY | ICRNL), 0U)
        << "no software flow, no translation";
    EXPECT_EQ(line.c_lflag & (ECHO | ICANON), 0U) << "raw";
    EXPECT_EQ(line.c_cc[VMIN], 1);
    EXPECT_EQ(line.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetispeed(&line), c.speed);
    EXPECT_EQ(cfgetospeed(&line), c.speed);

    ASSERT_EQ(settings.rs485.has_value(), c.rs485);
    if (!c.rs485)
        return;
    const serial_rs485 record = rs485Record(*settings.rs485);
    EXPECT_EQ(record.flags, SER_RS485_ENABLED | c.rs485Flags);
    EXPECT_EQ(record.delay_rts_before_send, c.delayBefore);
    EXPECT_EQ(record.delay_rts_after_send, c.delayAfter);
    EXPECT_EQ(rs485DelaysMs(settings), static_cast<int>(c.delayBefore + c.delayAfter));
    EXPECT_EQ(rs485Changes(record, record).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Options, SerialLineSetup, ::testing::ValuesIn(kLineCases), CaseName());

// Linux writes back the record as the UART took it: delays clamped or dropped, RTS levels
// settled. Any difference is named, so the link can refuse a line that is not as configured.
TEST(SerialLineSetup, WhatTheDeviceChangedIsNamed)
{
    Rs485Settings settings;
    settings.delayBeforeMs = 5;
    settings.delayAfterMs = 50;
    const serial_rs485 asked = rs485Record(settings);

    serial_rs485 clamped = asked;
    clamped.delay_rts_after_send = 0;
    EXPECT_EQ(rs485Changes(asked, clamped).toStdString(), "the delay after send 0 ms, not 50");

    serial_rs485 settled = asked;
    settled.flags = SER_RS485_ENABLED | SER_RS485_RTS_AFTER_SEND;
    settled.delay_rts_before_send = 0;
    EXPECT_EQ(rs485Changes(asked, settled).toStdString(),
              "RTS on send off, not on, RTS after send on, not off, the delay before send 0 ms, "
              "not 5");

    serial_rs485 off = asked;
    off.flags = 0;
    EXPECT_NE(rs485Changes(asked, off).indexOf(QStringLiteral("RS-485 mode off, not on")), -1);
}
} // namespace
