#ifndef JETTER_HOST_LINKS_SERIAL_LINK_H
#define JETTER_HOST_LINKS_SERIAL_LINK_H

// A controller on a serial line (or a pseudo-terminal standing in for one), in raw mode:
// no line editing, no echo, no translation of bytes, no flow control.

#include "links/descriptor_link.h"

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

class SerialLink : public DescriptorLink {
public:
    explicit SerialLink(const SerialSettings &settings) : settings_(settings) {}

    QString description() const override;
    bool open(QString &error) override;

private:
    SerialSettings settings_;
};

#endif
