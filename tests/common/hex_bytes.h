// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_HEX_BYTES_H
#define JETTER_TESTS_HEX_BYTES_H

// Frames as hex text ("DA 47 00 D1 F2 DB"), so that a failed comparison shows the bytes.

#include <QByteArray>

#include <string>

// "DA 47 00" as bytes; blanks are skipped.
inline QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex));
}

inline std::string hexText(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes.at(i));
        if (i > 0)
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

#endif
