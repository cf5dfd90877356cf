// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_SERIAL_LINK_H
#define JETTER_HOSTCORE_LINKS_SERIAL_LINK_H

// A controller on a serial line (or a pseudo-terminal standing in for one), in raw mode: no
// line editing, no echo, no translation of bytes, no software flow control; RTS/CTS and the
// kernel's RS-485 mode when the settings ask for them (serial_line_setup.h).

#include "hostcore/links/descriptor_link.h"
#include "hostcore/links/serial_settings.h"

class SerialLink : public DescriptorLink {
public:
    explicit SerialLink(const SerialSettings &settings) : settings_(settings) {}

    // "serial /dev/ttyUSB0 9600 8N1", with the flow control or the RS-485 mode after it.
    QString description() const override;
    // Opens the device and sets it up: the termios record, then the RS-485 record. A device
    // that refuses the RS-485 record, or takes it changed, is closed again with the reason.
    bool open(QString &error) override;
    bool refusedSettings() const override { return refusedSettings_; }

private:
    SerialSettings settings_;
    bool refusedSettings_ = false;
};

#endif
