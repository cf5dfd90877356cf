// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_SERIAL_SETTINGS_H
#define JETTER_HOSTCORE_LINKS_SERIAL_SETTINGS_H

// A serial line as a program's options or configuration describe it: the character's form,
// the flow control and the kernel's RS-485 mode, with the rules of which go together. How
// they become the device's termios record and RS-485 record is serial_line_setup.h's.

#include <QString>

#include <optional>

enum class Parity { None, Even, Odd };

// Software flow control (XON/XOFF) is none of them: see softwareFlowRefusal().
enum class FlowControl { None, RtsCts };

// The kernel's RS-485 mode: the UART drives RTS, wired to the transceiver's driver enable,
// on for each send and off after it (or the other way round, for an inverting transceiver).
struct Rs485Settings {
    bool rtsOnSend = true;     // RTS's logical level while a frame goes out
    bool rtsAfterSend = false; // and once it has gone out
    int delayBeforeMs = 0;     // RTS at its send level this long before the first byte
    int delayAfterMs = 0;      // and kept there this long after the last
};

// The longest RS-485 delay taken: Linux's serial core holds each to 100 ms.
constexpr int kLongestRs485DelayMs = 100;

struct SerialSettings {
    QString device;
    int baud = 9600;
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 1;
    FlowControl flow = FlowControl::None;
    std::optional<Rs485Settings> rs485; // none: the device's RS-485 mode is left as it is
};

// The bits a character takes on the line: a start bit, the data bits, a parity bit when the
// line has parity, and the stop bits. 8E1 is 11 bits, 8N1 10.
int bitsPerCharacter(const SerialSettings &settings);

// The time every exchange spends on the RS-485 delays, in ms: the delay before the request's
// first byte and the one after its last. 0 without RS-485 mode.
int rs485DelaysMs(const SerialSettings &settings);

// "9600 8N1": the baud rate and the character's form.
QString lineText(const SerialSettings &settings);

// What drives the line besides its form, for descriptions: "" , ", RTS/CTS flow control" or
// ", RS-485 (RTS on while sending; 1 ms before, 2 ms after)".
QString lineControlText(const SerialSettings &settings);

// Why the settings cannot go together, in words without an option's or a key's name; empty
// when they can.
QString serialSettingsProblem(const SerialSettings &settings);

// Why XON/XOFF is refused.
QString softwareFlowRefusal();

#endif
