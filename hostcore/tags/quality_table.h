// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_QUALITY_TABLE_H
#define JETTER_HOSTCORE_TAGS_QUALITY_TABLE_H

// What a tag's value is worth, and what every output makes of it. One table, here, that
// jetter-host's text and JSON, the gateway's Modbus answers, MQTT payloads and Sparkplug
// metrics use, and that later outputs (a status page) map from:
//
// clang-format off
// | quality    | when                                   | word (JSON, MQTT) | Modbus read  | text | page      | Sparkplug Quality |
// |------------|----------------------------------------|-------------------|--------------|------|-----------|-------------------|
// | good       | read well, the line not in doubt, not  | good              | the value    |      | good      | GOOD (192)        |
// |            | older than the maximum age             |                   |              |      |           |                   |
// | uncertain  | read well while the line was in doubt  | uncertain         | exception 11 | *    | uncertain | STALE (500)       |
// |            | (after a timeout, until a late window) |                   |              |      |           |                   |
// | stale      | older than the maximum age, its        | stale             | exception 11 | ~    | stale     | STALE (500)       |
// |            | station silent or the link down        |                   |              |      |           |                   |
// | given up   | its last read was given up             | given-up          | exception 11 | ?    | failed    | BAD (0)           |
// | never read | no good read yet                       | never-read        | exception 11 |      | not read  | BAD (0)           |
// clang-format on
//
// Sparkplug has three quality codes only: an uncertain value, which may not be the
// controller's current one, is STALE there, never GOOD.
//
// In jetter-host's text a tag without a value shows "-" in its place ("-?" when given up).
// Modbus carries no quality: a value it serves is taken for the controller's current one, so
// only a good value is served. A value that is not good keeps the values of its last good
// read (none when it never had one) and their time.

#include <cstddef>

enum class ValueQuality { Good, Uncertain, Stale, GivenUp, NeverRead };

struct QualityEntry {
    ValueQuality quality;
    const char *word;       // JSON "quality" of jetter-host and the MQTT payloads
    bool modbusServesValue; // false: a read of it gets exception 11
    const char *textMark;   // after the value in jetter-host's text: "1234~", "-?"
    const char *pageWord;   // the status page's word
    const char *sparkplug;  // the Sparkplug metric's quality
    int sparkplugCode;      // its Quality property: 192 good, 500 stale, 0 bad
    const char *meaning;    // for legends
};

// Every quality, in the order of the enum.
extern const QualityEntry kQualityTable[5];

const QualityEntry &qualityEntry(ValueQuality quality);

// The word for a quality in JSON and MQTT: "good", "uncertain", "stale", "given-up",
// "never-read".
inline const char *qualityName(ValueQuality quality)
{
    return qualityEntry(quality).word;
}

#endif
