// SPDX-License-Identifier: MIT
// The names and settings the bridge takes, as the gateway's configuration check sees them,
// and start() refusing the rest without starting anything.

#include "bridge_test_support.h"

#include <gtest/gtest.h>

namespace {

// Tries the name check, the prefix check and start() on tables of good and bad input, with no
// broker running. The two checks are plain functions that give a yes or no. The start() test takes
// usable settings and tags and spoils one thing per row, so a refusal can be put down to that one
// thing.
TEST(MqttNames, TagNamesAreOneTopicLevelOfTheAllowedCharacters)
{
    // "status2" and "my.stats" pass because only the exact names status and stats are reserved.
    for (const char *good : {"temp", "Line_1.motor-2", "0", "status2", "my.stats"}) {
        EXPECT_TRUE(isValidMqttTagName(good)) << good;
    }
    for (const char *bad : {"", "status", "stats", "a/b", "a+", "#", "a b", "temp\n", "ä"}) {
        EXPECT_FALSE(isValidMqttTagName(bad)) << bad;
    }
}

TEST(MqttNames, PrefixIsTopicLevelsWithoutWildcards)
{
    for (const char *good : {"", "plant", "plant/line 1", "a/b/c", "werk-ä"}) {
        EXPECT_TRUE(isValidMqttPrefix(good)) << good;
    }
    // "\xff" is not valid UTF-8, while the two-byte letter in "werk-ä" above is accepted.
    for (const char *bad : {"/plant", "plant/", "a//b", "a/+/b", "a/#", "$SYS", "a\tb", "\xff"}) {
        EXPECT_FALSE(isValidMqttPrefix(bad)) << bad;
    }
}

TEST(MqttSettingsCheck, StartRefusesUnusableSettings)
{
    struct Case {
        const char *what;
        // Applied to a fresh copy of the settings. Rows that test the tags leave the settings
        // alone and bring their own list.
        std::function<void(MqttSettings &)> change;
        std::vector<MqttTag> tags;
    };
    const std::vector<MqttTag> good = {{"a", true}};
    const std::vector<Case> cases = {
        {"tag named status", [](MqttSettings &) {}, {{"status", false}}},
        {"tag with a slash", [](MqttSettings &) {}, {{"a/b", true}}},
        {"tag twice", [](MqttSettings &) {}, {{"a", true}, {"a", false}}},
        {"wildcard prefix", [](MqttSettings &s) { s.prefix = "plant/#"; }, good},
        {"no host", [](MqttSettings &s) { s.host.clear(); }, good},
        {"port 0", [](MqttSettings &s) { s.port = 0; }, good},
        {"port 65536", [](MqttSettings &s) { s.port = 65536; }, good},
        {"keep-alive 2 s", [](MqttSettings &s) { s.keepAliveSeconds = 2; }, good},
        {"pauses reversed", [](MqttSettings &s) { s.reconnectMaxMs = 10; }, good},
        {"no pause", [](MqttSettings &s) { s.reconnectMinMs = 0; }, good},
        {"certificate without key",
         [](MqttSettings &s) {
             s.tls = true;
             s.certFile = "client.crt";
         },
         good},
        {"CA file missing",
         [](MqttSettings &s) {
             s.tls = true;
             s.caFile = "/nonexistent/ca.crt";
         },
         good},
    };
    for (const Case &c : cases) {
        BridgeLog log;
        // Nothing has to listen on this port, since start() must refuse before any connection
        // matters.
        MqttSettings settings = testSettings(1883, "plant", log);
        c.change(settings);
        MqttBridge bridge(settings, c.tags, nullptr);
        std::string error;
        EXPECT_FALSE(bridge.start(error)) << c.what;
        // A refusal must also give its reason in error.
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(bridge.connected()) << c.what;
    }
}

} // namespace
