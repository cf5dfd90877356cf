// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_SYSTEM_ERROR_H
#define JETTER_HOSTCORE_LINKS_SYSTEM_ERROR_H

// The errno values the links meet, in words and in kinds.

#include <QString>

#include <cerrno>
#include <cstring>

inline QString errnoText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// The call would have blocked, or a signal came first: nothing is wrong with the link.
inline bool wouldBlock(int number)
{
    return number == EAGAIN || number == EWOULDBLOCK || number == EINTR;
}

#endif
