// SPDX-License-Identifier: MIT
// jetter-gateway --check-config with the Sparkplug side: [mqtt] mode and [sparkplug], good and
// bad, each error with its file, line and field.

#include <gtest/gtest.h>

#include "gateway/gateway_process.h"

namespace {
// Runs checkConfig on small configurations and compares exit status and output. One good
// configuration must print the node's topic filter; each bad one must end with status 2 and an
// error at the expected place. The bad files are joined from kSparkplugHead, the case's body and
// kSparkplugTag, so the expected line numbers rest on the head having exactly four lines.
const std::string kSparkplugHead = "[link]\nkind = \"builtin\"\n[mqtt]\nprefix = \"line1\"\n";
const std::string kSparkplugTag = "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\n";

TEST(SparkplugConfig, PrintsTheNodesTopics)
{
    // Written out instead of using kSparkplugHead, which sets the prefix this configuration has to
    // do without.
    const HostResult result =
        checkConfig("[link]\nkind = \"builtin\"\n[mqtt]\nmode = \"sparkplug\"\n"
                    "[sparkplug]\ngroup_id = \"plant\"\nedge_node_id = \"gw1\"\n"
                    "primary_host_id = \"scada\"\ndevices = { 1 = \"press\" }\n" +
                    kSparkplugTag);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("sparkplug spBv1.0/plant/+/gw1\n"), std::string::npos) << result.out;
    // Sparkplug alone: no JSON topic and no prefix needed.
    EXPECT_EQ(result.out.find(" mqtt "), std::string::npos) << result.out;
}

struct BadSparkplugConfig {
    const char *name;
    std::string body;  // after the link and [mqtt]
    const char *error; // after "FILE:"
};

class SparkplugConfigErrors : public ::testing::TestWithParam<BadSparkplugConfig> {};

TEST_P(SparkplugConfigErrors, NameFileLineAndField)
{
    std::string path;
    // The path comes back through the second argument, because the expected error begins with it.
    const HostResult result = checkConfig(kSparkplugHead + GetParam().body + kSparkplugTag, &path);
    EXPECT_EQ(result.exitStatus, 2) << result.out;
    EXPECT_NE(result.err.find(path + ":" + GetParam().error), std::string::npos)
        << "wanted " << GetParam().error << "\ngot " << result.err;
}

const std::string kNode = "[sparkplug]\ngroup_id = \"plant\"\nedge_node_id = \"gw1\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SparkplugConfigErrors,
    ::testing::Values(
        BadSparkplugConfig{"Mode", "mode = \"xml\"\n", "5: mqtt.mode: expected \"json\""},
        BadSparkplugConfig{"TableMissing", "mode = \"sparkplug\"\n", " sparkplug: missing"},
        BadSparkplugConfig{"TableWithoutMode", kNode, "5: sparkplug: not used"},
        BadSparkplugConfig{"GroupMissing", "mode = \"both\"\n[sparkplug]\nedge_node_id = \"gw1\"\n",
                           "6: sparkplug.group_id: missing"},
        BadSparkplugConfig{"WildcardInId",
                           "mode = \"both\"\n" + kNode + "primary_host_id = \"a/b\"\n",
                           "9: sparkplug.primary_host_id: expected a name"},
        BadSparkplugConfig{"UnknownKey", "mode = \"both\"\n" + kNode + "group = \"x\"\n",
                           "9: sparkplug.group: unknown key"},
        BadSparkplugConfig{"DeviceStation",
                           "mode = \"both\"\n" + kNode + "devices = { x = \"a\" }\n",
                           "9: sparkplug.devices.x: a station number"},
        BadSparkplugConfig{"DeviceTwice",
                           "mode = \"both\"\n" + kNode + "devices = { 1 = \"a\", 2 = \"a\" }\n",
                           "9: sparkplug.devices.2: 'a' is given twice"},
        BadSparkplugConfig{"OneClientIdForBoth",
                           "mode = \"both\"\nclient_id = \"gw\"\n" + kNode + "client_id = \"gw\"\n",
                           "10: sparkplug.client_id: the same as mqtt.client_id"}),
    [](const ::testing::TestParamInfo<BadSparkplugConfig> &parameter) {
        // GoogleTest builds the test's name from this, so each name must be unique and made of
        // letters, digits or underscores.
        return parameter.param.name;
    });
} // namespace
