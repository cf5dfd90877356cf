// SPDX-License-Identifier: MIT
// jetter-gateway --check-config on the tags' units, the register formats and the stations: the
// resolved formats, scales, stations and unit map of a good file, and the combinations that
// cannot work refused with the file, line and field.

#include <gtest/gtest.h>

#include "gateway/gateway_process.h"

namespace {
// Checks the parts of a configuration that depend on one another: a tag's scale and unit, its
// register format, its station, and the Modbus units through which stations are reached. Two tests
// read the resolved lines of good texts, one with several stations and one with a single station
// named by its tag. The rest are rows of refused combinations, each put behind this two-line link
// and run through one shared body. The helpers wordTag and stationTag have a fixed number of
// lines, from which the expected line numbers are counted.
const char *const kBuiltinLink = "[link]\nkind = \"builtin\"\n";
const char *const kLengthPrefixed = "[driver]\nframing = \"length-prefixed\"\n";

// Two stations on one line, each tag with another mix of keys, so that the printed mapping shows
// which key had which effect.
TEST(CheckUnitsConfig, PrintsFormatsScalesStationsAndTheUnitMap)
{
    // The tag temp names no station and comes out at station 1. Both temp and flow are at address
    // 500 of their controller and at Modbus address 0; they stay apart by station, and so by unit.
    const HostResult result = checkConfig(
        std::string(kBuiltinLink) + kLengthPrefixed +
        "[modbus]\nport = 1502\n[[modbus.unit]]\nunit = 20\nstation = 2\n"
        "[[tag]]\nname = \"temp\"\ntype = 6\naddress = 500\nscale = 0.1\noffset = -40\n"
        "decimals = 1\nunit = \"°C\"\nmodbus = { address = 0, format = \"int16\", scaled = true, "
        "byte_order = \"low-first\" }\n"
        "[[tag]]\nname = \"flow\"\ntype = 6\naddress = 500\nstation = 2\nscale = 0.5\n"
        "modbus = { address = 0, format = \"float32\", table = \"holding\" }\n"
        "[[tag]]\nname = \"count\"\ntype = 6\naddress = 502\nstation = 2\n"
        "modbus = { address = 2, format = \"uint32\", word_order = \"low-first\" }\n");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The format sets the size: int16 takes one register, so 0 to 0, float32 and uint32 take two.
    // The word engineering stands with temp, which asks for scaled, and with flow, a float32 with
    // a scale, but not with count, which has no scale. The tag flow is not writable and still sits
    // in the holding table, because its table key says so; the line marks it read-only.
    for (const char *line :
         {"tag temp type 6 address 500 count 1 read-only station 1 scale 0.1 offset -40 "
          "decimals 1 unit °C\n",
          "tag flow type 6 address 500 count 1 read-only station 2 scale 0.5\n",
          "stations 1 2 (per-variable stations)\n", "  unit 1 -> station 1\n",
          "  unit 20 -> station 2\n", "  any other unit: exception 0x0A\n",
          "station 1 input 0-0 temp type 6 address 500 count 1 registers 1 format int16 bytes "
          "low-first engineering\n",
          "station 2 holding 0-1 flow type 6 address 500 count 1 registers 2 high-first format "
          "float32 engineering read-only\n",
          "station 2 input 2-3 count type 6 address 502 count 1 registers 2 low-first format "
          "uint32\n"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    // Station 2 answers at unit 20 only: a [[modbus.unit]] names it.
    EXPECT_EQ(result.out.find("unit 2 -> station 2"), std::string::npos) << result.out;
}

// One station named by every tag, other than [driver] station: the line runs as one of one
// station, and the unit identifier stays unread.
TEST(CheckUnitsConfig, OneStationNamedByTheTagsIsTheLinesOnlyStation)
{
    // Station 3 is named by the tag alone and no framing is given. With a second station in the
    // tags this would be refused (SeveralStationsDelimited below).
    const HostResult result =
        checkConfig(std::string(kBuiltinLink) + "[modbus]\nport = 1502\n" +
                    "[[tag]]\nname = \"a\"\ntype = 6\naddress = 500\nstation = 3\nmodbus = 0\n");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("tag a type 6 address 500 count 1 read-only station 3\n"),
              std::string::npos)
        << result.out;
    // Looks for the plural, which begins the list of several stations. The "station 3" of the
    // tag's own line does not contain it.
    EXPECT_EQ(result.out.find("stations"), std::string::npos) << result.out;
    // The range follows the indent directly: with several stations a "station 2" would stand
    // before the table's name.
    EXPECT_NE(result.out.find("  input 0-1 a type 6"), std::string::npos) << result.out;
}

// One refused combination. Unlike the rows of a table with links of their own, the body here
// always goes behind kBuiltinLink and so must not open [link] again.
struct RefusedConfig {
    // Ends the test's name, so it must be unique and hold letters, digits or underscores only.
    const char *name;
    std::string body;  // after the link
    // Begins with a line number, or with a space where the error is about the tags as a whole and
    // has no line.
    const char *error; // after "FILE:"
};

// Carries no state; each row reaches the test body through GetParam.
class CheckUnitsConfigErrors : public ::testing::TestWithParam<RefusedConfig> {};

// The path, the line and the start of the message are looked for as one piece, so an error
// reported at another line fails even if its words are right.
TEST_P(CheckUnitsConfigErrors, NameFileLineAndField)
{
    std::string path;
    const HostResult result = checkConfig(kBuiltinLink + GetParam().body, &path);
    EXPECT_EQ(result.exitStatus, 2) << result.out;
    EXPECT_NE(result.err.find(path + ":" + GetParam().error), std::string::npos)
        << "wanted " << GetParam().error << "\ngot " << result.err;
}

// A tag from line 3: [[tag]], name, type, address, then the key under test on line 7.
std::string wordTag(const std::string &keys)
{
    // The keys have to end with a newline, as more text may follow. With an empty string this is a
    // valid tag, used by the rows whose mistake is in [mqtt] so that the tag adds no error of its
    // own.
    return "[[tag]]\nname = \"w\"\ntype = 6\naddress = 500\n" + keys;
}

// Six lines a tag, and two registers from the given Modbus address on, as type 6 takes by default.
// The address in the controller is the same for all; station and Modbus address tell them apart.
std::string stationTag(const std::string &name, int station, int modbus)
{
    return "[[tag]]\nname = \"" + name +
           "\"\ntype = 6\naddress = 500\nstation = " + std::to_string(station) +
           "\nmodbus = " + std::to_string(modbus) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckUnitsConfigErrors,
    ::testing::Values(
        RefusedConfig{"ScaleOfZero", wordTag("scale = 0\n"), "7: tag[0].scale: 0 maps every raw"},
        RefusedConfig{"ScaleNotANumber", wordTag("scale = \"x\"\n"),
                      "7: tag[0].scale: expected a finite number"},
        RefusedConfig{"DecimalsPastFifteen", wordTag("decimals = 16\n"),
                      "7: tag[0].decimals: 16 is outside 0 to 15"},
        RefusedConfig{"ScaledBit", "[[tag]]\nname = \"b\"\ntype = 1\naddress = 101\nscale = 2\n",
                      "3: tag[0].scale: a bit tag is 0 or 1"},
        RefusedConfig{"Float32OfABit",
                      "[[tag]]\nname = \"b\"\ntype = 1\naddress = 101\n"
                      "modbus = { address = 0, format = \"float32\" }\n",
                      "7: tag[0].modbus.format: a bit tag sits in coils or discrete inputs"},
        RefusedConfig{"UnknownFormat", wordTag("modbus = { address = 0, format = \"float64\" }\n"),
                      "7: tag[0].modbus.format: 'float64' is not one of int16, uint16, int32, "
                      "uint32, float32"},
        RefusedConfig{"RegistersAgainstTheFormat",
                      wordTag("modbus = { address = 0, format = \"int32\", registers = 1 }\n"),
                      "7: tag[0].modbus.registers: int32 takes 2 registers an element"},
        RefusedConfig{"ByteOrder", wordTag("modbus = { address = 0, byte_order = \"middle\" }\n"),
                      "7: tag[0].modbus.byte_order: 'middle' is not one of high-first, low-first"},
        RefusedConfig{"WritableInTheInputTable",
                      wordTag("writable = true\nmodbus = { address = 0, table = \"input\" }\n"),
                      "8: tag[0].modbus.table: a writable tag is written in the holding table"},
        RefusedConfig{"SeveralStationsDelimited", stationTag("a", 1, 0) + stationTag("b", 2, 0),
                      " station: the tags name several stations (1, 2): the delimited frames "
                      "carry no station"},
        RefusedConfig{"TwoStationsAtOneUnit",
                      std::string(kLengthPrefixed) +
                          "[modbus]\nport = 0\n[[modbus.unit]]\nunit = 2\nstation = 1\n" +
                          stationTag("a", 1, 0) + stationTag("b", 2, 0),
                      " modbus.unit: unit 2: stations 1 and 2 at one unit identifier"},
        RefusedConfig{"UnitOfAStationWithoutTags",
                      std::string(kLengthPrefixed) +
                          "[modbus]\nport = 0\n[[modbus.unit]]\nunit = 9\nstation = 7\n" +
                          stationTag("a", 1, 0) + stationTag("b", 2, 0),
                      "7: modbus.unit: station 7 has no tags (1, 2 have)"},
        RefusedConfig{
            "OverlapWithinOneUnit",
            std::string(kLengthPrefixed) + "[modbus]\nport = 0\n" + stationTag("a", 1, 0) +
                stationTag("b", 2, 0) + stationTag("c", 2, 1),
            "19: modbus (c): addresses 1 to 2 of the input table overlap those of b (0 to 1)"},
        RefusedConfig{"DiscoveryOfAnotherKind",
                      "[mqtt]\nprefix = \"p\"\ndiscovery = \"zigbee\"\n" + wordTag(""),
                      "5: mqtt.discovery: 'zigbee' is not one of homeassistant"},
        RefusedConfig{"BitsForm", "[mqtt]\nprefix = \"p\"\nbits = \"onoff\"\n" + wordTag(""),
                      "5: mqtt.bits: 'onoff' is not one of number, bool"}),
    [](const ::testing::TestParamInfo<RefusedConfig> &param) { return param.param.name; });
} // namespace
