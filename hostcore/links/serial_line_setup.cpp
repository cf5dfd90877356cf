// SPDX-License-Identifier: MIT
#include "hostcore/links/serial_line_setup.h"

#include <QStringList>

namespace {
// Translates serial settings into kernel records and compares such records, touching no device
// itself. One baud table serves both isSupportedBaud() and speedOf(), so a rate added there is
// accepted and translated together. lineTermios() edits a copy of the device's present record,
// whereas rs485Record() starts from zeros; rs485Changes() then sets the asked record against the
// one written back.
struct BaudRate {
    int baud;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// A rate missing from the table becomes B9600 without an error, so callers ask isSupportedBaud()
// first if they need to know.
speed_t speedOf(int baud)
{
    for (const BaudRate &rate : kBaudRates) {
        if (rate.baud == baud)
            return rate.speed;
    }
    return B9600;
}

tcflag_t characterSize(int dataBits)
{
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        break;
    }
    return CS8;
}

QString levelText(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}
} // namespace

bool isSupportedBaud(int baud)
{
    for (const BaudRate &rate : kBaudRates) {
        if (rate.baud == baud)
            return true;
    }
    return false;
}

termios lineTermios(const termios &current, const SerialSettings &settings)
{
    termios line = current;
    cfmakeraw(&line);
    // The character size is a field of several bits, so it is cleared before a new one is ORed in:
    // CS7 over a leftover CS8 would still read as CS8.
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    line.c_cflag |= CLOCAL | CREAD | characterSize(settings.dataBits);
    if (settings.parity != Parity::None)
        line.c_cflag |= PARENB | (settings.parity == Parity::Odd ? PARODD : 0);
    if (settings.stopBits == 2)
        line.c_cflag |= CSTOPB;
    if (settings.flow == FlowControl::RtsCts)
        line.c_cflag |= CRTSCTS;
    // cfmakeraw() clears IXON but leaves IXOFF and IXANY as the device had them.
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With O_NONBLOCK, a read with nothing there fails with EAGAIN instead of returning 0, so
    // 0 keeps meaning "hung up".
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    cfsetispeed(&line, speedOf(settings.baud));
    cfsetospeed(&line, speedOf(settings.baud));
    return line;
}

// The casts expect delays that are not negative, which serialSettingsProblem() checks; -1 would
// turn into a huge unsigned delay.
serial_rs485 rs485Record(const Rs485Settings &settings)
{
    serial_rs485 record = {};
    record.flags = SER_RS485_ENABLED;
    if (settings.rtsOnSend)
        record.flags |= SER_RS485_RTS_ON_SEND;
    if (settings.rtsAfterSend)
        record.flags |= SER_RS485_RTS_AFTER_SEND;
    record.delay_rts_before_send = static_cast<__u32>(settings.delayBeforeMs);
    record.delay_rts_after_send = static_cast<__u32>(settings.delayAfterMs);
    return record;
}

QString rs485Changes(const serial_rs485 &asked, const serial_rs485 &taken)
{
    QStringList changes;
    // A flag has two states, so a mismatch means the device holds the opposite of `want`: asked
    // off and taken on gives "RTS after send on, not off".
    const auto flag = [&](__u32 bit, const char *what) {
        const bool want = (asked.flags & bit) != 0;
        if (want != ((taken.flags & bit) != 0))
            changes.append(QStringLiteral("%1 %2, not %3")
                               .arg(QLatin1String(what), levelText(!want), levelText(want)));
    };
    flag(SER_RS485_ENABLED, "RS-485 mode");
    flag(SER_RS485_RTS_ON_SEND, "RTS on send");
    flag(SER_RS485_RTS_AFTER_SEND, "RTS after send");
    const auto delay = [&](__u32 want, __u32 got, const char *what) {
        if (want != got)
            changes.append(QStringLiteral("the delay %1 %2 ms, not %3")
                               .arg(QLatin1String(what))
                               .arg(got)
                               .arg(want));
    };
    delay(asked.delay_rts_before_send, taken.delay_rts_before_send, "before send");
    delay(asked.delay_rts_after_send, taken.delay_rts_after_send, "after send");
    return changes.join(QStringLiteral(", "));
}
