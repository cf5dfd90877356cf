// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_VALUE_CORRUPTION_H
#define JETTER_SIM_VALUE_CORRUPTION_H

// The --corrupt fault: a read reply keeps its length and its every byte but one element's
// value bytes, which are changed so that the value they carry is another one. Checksums are
// left as built, as line noise would leave them. A host that checks lengths alone takes such
// a reply as good; this is how a test sees it do so.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "sim/sim_request.h"

// Where the values of a read reply lie: `count` elements of `width` value bytes, the first at
// `offset`, one every `stride` bytes. Writes carry none (count 0).
struct SimValueSpan {
    std::size_t offset = 0;
    std::size_t width = 0;
    std::size_t stride = 0;
    std::size_t count = 0;
};

// The value span of the reply to `request` in each variant, `elements` values read.
SimValueSpan delimitedValueSpan(const SimRequest &request);
SimValueSpan lengthPrefixedValueSpan(const SimRequest &request, std::size_t elements);

// Changes one element of `reply` (chosen at random) to another value: a bit is flipped, a
// word's value bytes are XORed with a random mask that is not 0. Returns the element's
// index. The span must lie within the reply and count at least one element.
std::size_t corruptOneValue(std::vector<std::uint8_t> &reply, const SimValueSpan &span,
                            std::mt19937_64 &random);

#endif
