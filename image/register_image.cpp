// SPDX-License-Identifier: MIT
#include "image/register_image.h"

#include <algorithm>

#include "core/scoped_lock.h"
#include "image/data_types.h"

namespace {
// The positions i in [0, count) whose element start + i lies inside an array of
// `elements`. Worked in 64 bits, so no start or count can overflow.
struct Positions {
    std::int64_t first;
    std::int64_t end;
};

Positions insideImage(std::int32_t start, std::int64_t count, int elements)
{
    const std::int64_t first = std::max<std::int64_t>(0, -std::int64_t{start});
    const std::int64_t end = std::min<std::int64_t>(count, std::int64_t{elements} - start);
    return {first, std::max(first, end)};
}

// Grows the host's array to `size` bytes when it is shorter; never shortens it.
void growTo(QByteArray &output, std::int64_t size)
{
    if (output.size() < size)
        output.resize(static_cast<int>(size));
}

std::uint8_t byteAt(const QByteArray &data, std::int64_t index)
{
    return static_cast<std::uint8_t>(data.at(static_cast<int>(index)));
}
} // namespace

void UpdateRegisterImage(Jetter &driver, const VarInfo &var)
{
    const TypeGroup group = typeGroup(var.dataType);
    if (group == TypeGroup::None)
        return;
    ScopedLock lock(driver.imageMutex);
    if (group == TypeGroup::Bit)
        StoreBitValues(var.address, driver.bitImage[var.dataType], var.data, var.count);
    else
        StoreWordValues(var.address, driver.wordImage[var.dataType - kFirstWordType], var.data,
                        var.count);
}

void StoreBitValues(std::int32_t start, BitImage &image, const QByteArray &data, std::int32_t count)
{
    const std::int64_t given = std::min<std::int64_t>(count, data.size());
    const Positions at = insideImage(start, given, Jetter::kBitElements);
    for (std::int64_t i = at.first; i < at.end; ++i)
        image[start + i] = byteAt(data, i) == 1 ? 1 : 0;
}

void StoreWordValues(std::int32_t start, WordImage &image, const QByteArray &data,
                     std::int32_t count)
{
    const std::int64_t given = std::min<std::int64_t>(count / 2, data.size() / 4);
    const Positions at = insideImage(start, given, Jetter::kWordElements);
    for (std::int64_t k = at.first; k < at.end; ++k) {
        const std::uint32_t value = std::uint32_t{byteAt(data, 4 * k)} |
                                    std::uint32_t{byteAt(data, 4 * k + 1)} << 8 |
                                    std::uint32_t{byteAt(data, 4 * k + 2)} << 16 |
                                    std::uint32_t{byteAt(data, 4 * k + 3)} << 24;
        image[start + k] = static_cast<std::int32_t>(value);
    }
}

void ReadBitValues(QByteArray &output, const BitImage &image, std::int32_t start,
                   std::int32_t count)
{
    const Positions at = insideImage(start, count, Jetter::kBitElements);
    if (at.first == at.end)
        return;
    growTo(output, at.end);
    char *out = output.data();
    for (std::int64_t i = at.first; i < at.end; ++i)
        out[i] = static_cast<char>(image[start + i] & 1);
}

void ReadWordValues(QByteArray &output, const WordImage &image, std::int32_t start,
                    std::int32_t count)
{
    const Positions at = insideImage(start, count, Jetter::kWordElements);
    if (at.first == at.end)
        return;
    growTo(output, 4 * at.end);
    char *out = output.data();
    for (std::int64_t j = at.first; j < at.end; ++j) {
        const auto value = static_cast<std::uint32_t>(image[start + j]);
        for (int b = 0; b < 4; ++b)
            out[4 * j + b] = static_cast<char>(value >> (8 * b) & 0xFF);
    }
}
