// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_SERIAL_LINE_SETUP_H
#define JETTER_HOSTCORE_LINKS_SERIAL_LINE_SETUP_H

// What a serial line's settings ask of the device, as the records the kernel takes: the
// termios record (tcsetattr) and the RS-485 record (the TIOCSRS485 ioctl). Pure: the link
// (serial_link.h) hands them to the device.
//
//     settings                      termios                 serial_rs485
//     8 data bits, 7                CS8, CS7 (5, 6 too)
//     parity even, odd              PARENB, PARENB|PARODD
//     2 stop bits                   CSTOPB
//     flow rtscts                   CRTSCTS
//     rs485                                                 SER_RS485_ENABLED
//       RTS on while sending        (never CRTSCTS)         | SER_RS485_RTS_ON_SEND
//       RTS on after sending                                | SER_RS485_RTS_AFTER_SEND
//       delays before, after (ms)                           delay_rts_before_send, _after_send
//
// Always: raw (cfmakeraw: no line editing, no echo, no translation of bytes), CLOCAL and
// CREAD, no software flow control (IXON, IXOFF, IXANY off), VMIN 1 and VTIME 0.

#include <QString>

#include <linux/serial.h>
#include <termios.h>

#include "hostcore/links/serial_settings.h"

// The baud rates a serial link can be set to.
bool isSupportedBaud(int baud);

// The device's termios record `current` set up for `settings`.
termios lineTermios(const termios &current, const SerialSettings &settings);

// The RS-485 record that turns the mode on with `settings`.
serial_rs485 rs485Record(const Rs485Settings &settings);

// What the device changed in the RS-485 record it was asked to take and wrote back as it
// took it (Linux clamps delays, drops those its UART cannot make, settles the RTS levels):
// "the delay after send 100 ms, not 150"; empty when it took everything asked.
QString rs485Changes(const serial_rs485 &asked, const serial_rs485 &taken);

#endif
