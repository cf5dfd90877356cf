// SPDX-License-Identifier: MIT
#include "hostcore/links/serial_link.h"

#include <QFile>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hostcore/links/serial_line_setup.h"
#include "hostcore/links/system_error.h"

namespace {
// Opens a serial device and brings it to the wanted settings before the link takes the descriptor.
// open() applies the termios record through setLine(), then the RS-485 record through setRs485()
// when there is one. Each helper leaves its reason in `error`, which open() wraps with the
// device's name.
bool setLine(int fd, const SerialSettings &settings, QString &error)
{
    termios current = {};
    if (tcgetattr(fd, &current) != 0) {
        error = QStringLiteral("not a terminal: %1").arg(errnoText(errno));
        return false;
    }
    const termios line = lineTermios(current, settings);
    if (tcsetattr(fd, TCSANOW, &line) != 0) {
        error = errnoText(errno);
        return false;
    }
    return true;
}

// The device writes back the record as it took it.
bool setRs485(int fd, const Rs485Settings &settings, QString &error)
{
    const serial_rs485 asked = rs485Record(settings);
    // The ioctl overwrites its argument, so `asked` stays untouched for the comparison.
    serial_rs485 taken = asked;
    if (ioctl(fd, TIOCSRS485, &taken) != 0) {
        error = QStringLiteral("RS-485 mode (TIOCSRS485): %1").arg(errnoText(errno));
        return false;
    }
    const QString changes = rs485Changes(asked, taken);
    if (!changes.isEmpty()) {
        error = QStringLiteral("RS-485 mode: the device took %1").arg(changes);
        return false;
    }
    return true;
}
} // namespace

QString SerialLink::description() const
{
    return QStringLiteral("serial %1 %2%3")
        .arg(settings_.device, lineText(settings_), lineControlText(settings_));
}

bool SerialLink::open(QString &error)
{
    refusedSettings_ = false;
    const QByteArray path = QFile::encodeName(settings_.device);
    // O_NONBLOCK also keeps the open from waiting for a carrier; O_NOCTTY keeps the device from
    // becoming the process's controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("cannot open %1: %2").arg(settings_.device, errnoText(errno));
        return false;
    }
    QString reason;
    bool set = setLine(fd, settings_, reason);
    if (set && settings_.rs485) {
        set = setRs485(fd, *settings_.rs485, reason);
        // Set for an RS-485 failure alone: a failed open or termios setup leaves it false.
        refusedSettings_ = !set;
    }
    if (!set) {
        ::close(fd);
        error = QStringLiteral("cannot set up %1: %2").arg(settings_.device, reason);
        return false;
    }
    // Discards bytes that came in before the new settings were in force.
    tcflush(fd, TCIOFLUSH);
    adopt(fd);
    return true;
}
