// SPDX-License-Identifier: MIT
#ifndef JETTER_DELIMITED_FRAME_H
#define JETTER_DELIMITED_FRAME_H

// What the delimited read and write frames share: the opening and closing bytes and the
// number of frames one variable may ask for.

#include <QByteArray>

#include <algorithm>
#include <cstdint>

#include "jetter/jetter_object.h"
#include "protocol/frame_bytes.h"

constexpr char kFrameStart = '\xDA';
constexpr char kFrameEnd = '\xDB';

// Every byte so far is covered by the checksum, then the frame closes.
template <typename Frame> void closeFrame(Frame &frame)
{
    appendChecksum(frame, frame.size());
    frame.append(kFrameEnd);
}

// A variable gets at most one frame per element of its image, so no descriptor makes one
// call queue without bound.
inline std::int32_t framesFor(std::int32_t wanted, int imageElements)
{
    return std::min(wanted, static_cast<std::int32_t>(imageElements));
}

#endif
