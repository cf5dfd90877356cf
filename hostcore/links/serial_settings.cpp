// SPDX-License-Identifier: MIT
#include "hostcore/links/serial_settings.h"

namespace {
// Describes serial settings in words and numbers and checks which of them go together. The
// functions keep no state and read only the record passed in. The texts rely on the rules in
// serialSettingsProblem(), which leaves it to the caller to ask before using the settings.
QChar parityLetter(Parity parity)
{
    switch (parity) {
    case Parity::Even:
        return QLatin1Char('E');
    case Parity::Odd:
        return QLatin1Char('O');
    case Parity::None:
        break;
    }
    return QLatin1Char('N');
}
} // namespace

// 7N2, for example, gives 1 + 7 + 0 + 2 = 10 bits.
int bitsPerCharacter(const SerialSettings &settings)
{
    return 1 + settings.dataBits + (settings.parity == Parity::None ? 0 : 1) + settings.stopBits;
}

int rs485DelaysMs(const SerialSettings &settings)
{
    return settings.rs485 ? settings.rs485->delayBeforeMs + settings.rs485->delayAfterMs : 0;
}

QString lineText(const SerialSettings &settings)
{
    return QStringLiteral("%1 %2%3%4")
        .arg(settings.baud)
        .arg(settings.dataBits)
        .arg(parityLetter(settings.parity))
        .arg(settings.stopBits);
}

QString lineControlText(const SerialSettings &settings)
{
    // Flow control is looked at first and hides any RS-485 part; serialSettingsProblem() rejects
    // the two together.
    if (settings.flow == FlowControl::RtsCts)
        return QStringLiteral(", RTS/CTS flow control");
    if (!settings.rs485)
        return {};
    const Rs485Settings &rs485 = *settings.rs485;
    // `rtsOnSend` alone decides the word, because valid settings have the opposite level after
    // sending.
    return QStringLiteral(", RS-485 (RTS on %1 sending; %2 ms before, %3 ms after)")
        .arg(QLatin1String(rs485.rtsOnSend ? "while" : "after"))
        .arg(rs485.delayBeforeMs)
        .arg(rs485.delayAfterMs);
}

// Returns the first problem found. Without RS-485 there is nothing to conflict, and baud rate,
// data bits and stop bits are not looked at here.
QString serialSettingsProblem(const SerialSettings &settings)
{
    if (!settings.rs485)
        return {};
    const Rs485Settings &rs485 = *settings.rs485;
    if (settings.flow == FlowControl::RtsCts)
        return QStringLiteral("RTS drives the RS-485 transceiver, so it cannot also be the "
                              "flow control's");
    if (rs485.rtsOnSend == rs485.rtsAfterSend)
        return QStringLiteral("RTS must change when a send ends, to turn the transceiver "
                              "around: its level on send and after send cannot be the same");
    // Both ends are allowed: 0 and 100 pass, -1 and 101 do not.
    if (rs485.delayBeforeMs < 0 || rs485.delayBeforeMs > kLongestRs485DelayMs ||
        rs485.delayAfterMs < 0 || rs485.delayAfterMs > kLongestRs485DelayMs)
        return QStringLiteral("an RS-485 delay lies from 0 to %1 ms").arg(kLongestRs485DelayMs);
    return {};
}

QString softwareFlowRefusal()
{
    return QStringLiteral("software flow control (XON/XOFF) takes the bytes 0x11 and 0x13 out "
                          "of what it receives and sends, and checksums and values can be "
                          "either: use none or rtscts");
}
