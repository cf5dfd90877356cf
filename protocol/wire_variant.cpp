// SPDX-License-Identifier: MIT
#include "protocol/wire_variant.h"

#include "protocol/delimited_read_encoder.h"
#include "protocol/delimited_write_encoder.h"
#include "protocol/length_prefixed_encoder.h"

namespace {
// Both encoder pairs are constants with static storage, so the reference handed out by wireVariant
// stays valid for the program's whole run.
constexpr WireVariant kLengthPrefixed{EncodeLengthPrefixedRead, EncodeLengthPrefixedWrite};
constexpr WireVariant kDelimited{EncodeDelimitedRead, EncodeDelimitedWrite};
} // namespace

const WireVariant &wireVariant(std::int32_t framing)
{
    return framing != 0 ? kLengthPrefixed : kDelimited;
}
