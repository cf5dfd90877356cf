// SPDX-License-Identifier: MIT
#include "gateway/tags/write_range.h"

#include "gateway/tags/engineering_value.h"

// Checks a write's raw values against the tag: first that there is at least one and no more than
// the tag has elements, then each against wireRange(), stopping at the first one outside, which
// the returned text names.
std::string writeRangeProblem(const HostTag &tag, WireFraming framing,
                              const std::vector<std::int64_t> &values)
{
    if (values.empty())
        return "no value";
    if (values.size() > static_cast<std::size_t>(tag.count))
        return std::to_string(values.size()) + " values for " + std::to_string(tag.count) +
               " elements";
    const auto [lowest, highest] = wireRange(tag, framing);
    for (const std::int64_t value : values) {
        if (value < lowest || value > highest)
            return std::to_string(value) + " is outside " + std::to_string(lowest) + " to " +
                   std::to_string(highest);
    }
    return {};
}
