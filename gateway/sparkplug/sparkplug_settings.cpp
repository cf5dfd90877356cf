// SPDX-License-Identifier: MIT
#include "gateway/sparkplug/sparkplug_settings.h"

// Supplies the names that go into Sparkplug topics: a station's device name, with a default built
// from its number, and the check that an id can stand as one topic level.
std::string SparkplugSettings::deviceName(int station) const
{
    const auto found = devices.find(station);
    return found != devices.end() ? found->second : "station-" + std::to_string(station);
}

bool isValidSparkplugId(const std::string &id)
{
    if (id.empty())
        return false;
    std::size_t i = 0;
    while (i < id.size()) {
        const auto byte = static_cast<unsigned char>(id[i]);
        if (byte == '/' || byte == '+' || byte == '#' || byte < 0x20 || byte == 0x7F)
            return false;
        // The length of a UTF-8 sequence from its first byte; its other bytes are 10xxxxxx.
        std::size_t length = byte < 0x80           ? 1
                             : (byte >> 5) == 0x6  ? 2
                             : (byte >> 4) == 0xE  ? 3
                             : (byte >> 3) == 0x1E ? 4
                                                   : 0;
        // Refuses a stray continuation byte as a start and a sequence cut off by the end of the
        // string, which also keeps id[i + k] in bounds. C3 A9 passes as one two-byte character.
        if (length == 0 || i + length > id.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(id[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}
