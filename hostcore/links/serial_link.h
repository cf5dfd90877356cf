// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_SERIAL_LINK_H
#define JETTER_HOSTCORE_LINKS_SERIAL_LINK_H

// A controller on a serial line (or a pseudo-terminal standing in for one), in raw mode:
// no line editing, no echo, no translation of bytes, no flow control.

#include "hostcore/links/descriptor_link.h"

enum class Parity { None, Even, Odd };

struct SerialSettings {
    QString device;
    int baud = 9600;
    int dataBits = 8;
    Parity parity = Parity::None;
    int stopBits = 1;
};

// The baud rates a serial link can be set to.
bool isSupportedBaud(int baud);

// The bits a character takes on the line: a start bit, the data bits, a parity bit when the
// line has parity, and the stop bits. 8E1 is 11 bits, 8N1 10.
int bitsPerCharacter(const SerialSettings &settings);

// "9600 8N1": the baud rate and the character's form.
QString lineText(const SerialSettings &settings);

class SerialLink : public DescriptorLink {
public:
    explicit SerialLink(const SerialSettings &settings) : settings_(settings) {}

    QString description() const override;
    bool open(QString &error) override;

private:
    SerialSettings settings_;
};

#endif
