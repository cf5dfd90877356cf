// SPDX-License-Identifier: MIT
#include "hostcore/links/serial_link.h"

#include <QFile>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "hostcore/links/system_error.h"

namespace {
struct BaudRate {
    int baud;
    speed_t speed;
};

constexpr BaudRate kBaudRates[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

speed_t speedOf(int baud)
{
    for (const BaudRate &rate : kBaudRates) {
        if (rate.baud == baud)
            return rate.speed;
    }
    return B9600;
}

// Raw mode with the line settings. VMIN 1 with O_NONBLOCK: a read with nothing there fails
// with EAGAIN instead of returning 0, so 0 keeps meaning "hung up".
bool configure(int fd, const SerialSettings &settings, QString &error)
{
    termios line = {};
    if (tcgetattr(fd, &line) != 0) {
        error = QStringLiteral("not a terminal: %1").arg(errnoText(errno));
        return false;
    }
    cfmakeraw(&line);
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    line.c_cflag |= CLOCAL | CREAD | (settings.dataBits == 7 ? CS7 : CS8);
    if (settings.parity != Parity::None)
        line.c_cflag |= PARENB | (settings.parity == Parity::Odd ? PARODD : 0);
    if (settings.stopBits == 2)
        line.c_cflag |= CSTOPB;
    line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    cfsetispeed(&line, speedOf(settings.baud));
    cfsetospeed(&line, speedOf(settings.baud));
    if (tcsetattr(fd, TCSANOW, &line) != 0) {
        error = errnoText(errno);
        return false;
    }
    tcflush(fd, TCIOFLUSH);
    return true;
}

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

bool isSupportedBaud(int baud)
{
    for (const BaudRate &rate : kBaudRates) {
        if (rate.baud == baud)
            return true;
    }
    return false;
}

int bitsPerCharacter(const SerialSettings &settings)
{
    return 1 + settings.dataBits + (settings.parity == Parity::None ? 0 : 1) + settings.stopBits;
}

QString lineText(const SerialSettings &settings)
{
    return QStringLiteral("%1 %2%3%4")
        .arg(settings.baud)
        .arg(settings.dataBits)
        .arg(parityLetter(settings.parity))
        .arg(settings.stopBits);
}

QString SerialLink::description() const
{
    return QStringLiteral("serial %1 %2").arg(settings_.device, lineText(settings_));
}

bool SerialLink::open(QString &error)
{
    const QByteArray path = QFile::encodeName(settings_.device);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = QStringLiteral("cannot open %1: %2").arg(settings_.device, errnoText(errno));
        return false;
    }
    QString reason;
    if (!configure(fd, settings_, reason)) {
        ::close(fd);
        error = QStringLiteral("cannot set up %1: %2").arg(settings_.device, reason);
        return false;
    }
    adopt(fd);
    return true;
}
