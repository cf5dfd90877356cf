#ifndef JETTER_ADDRESS_TEXT_H
#define JETTER_ADDRESS_TEXT_H

#include <QString>

#include <cstdint>

// An address text as a base-10 integer, with QString::toInt's rules: an optional sign and
// surrounding white space are accepted; anything else, or a value beyond 32 bits, gives 0.
std::int32_t addressFromText(const QString &text);

#endif
