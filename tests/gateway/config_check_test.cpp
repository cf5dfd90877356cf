// SPDX-License-Identifier: MIT
// jetter-gateway --check-config: the resolved mapping of a good file, and for a bad one exit
// status 2 with the file, line and field of each error.

#include <gtest/gtest.h>

#include "gateway/gateway_process.h"

namespace {
const char *const kLink = "[link]\nkind = \"builtin\"\n";

// The three tags take different ways to a mapping: speed is wholly inline, level takes its type,
// address and count from the tag file and its place in Modbus from the inline table, and lamps is
// a row of bits kept off MQTT. The writable ones land in coils or holding registers, the read-only
// one in the input table.
TEST(CheckConfig, PrintsTheResolvedMapping)
{
    // Gives level its type 3, address 100 and 4 elements. The inline tag of the same name has no
    // type or address of its own, so it can only add to this one; a name without them that the
    // tags don't know is refused (UnknownTagOfFile below).
    TemporaryFile tagFile("level 3 100 4\n");
    // Top-level keys before the first table.
    const HostResult result = checkConfig("tag_file = \"" + tagFile.path() + "\"\n" + kLink +
                                          "[modbus]\nport = 1502\n"
                                          "[mqtt]\nprefix = \"plant/line1\"\n"
                                          "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\n"
                                          "writable = true\nmodbus = 10\n"
                                          "[[tag]]\nname = \"level\"\n"
                                          "modbus = { address = 0, word_order = \"low-first\" }\n"
                                          "[[tag]]\nname = \"lamps\"\ntype = 2\naddress = 3\n"
                                          "count = 8\nwritable = true\nmodbus = 0\nmqtt = false\n"
                                          "[driver]\nframing = \"length-prefixed\"\n");
    // Stops here on a refusal, so that the error text is shown once and not followed by a miss for
    // each line searched below.
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    // The ranges are elements times registers: level has 4 elements of 2 registers, so input 0 to
    // 7; speed has one element, so holding 10 to 11; lamps has 8 bits, so coils 0 to 7. Coil 0 and
    // input register 0 don't clash, as each table has addresses of its own. The newline right
    // after the writable of lamps shows that mqtt = false leaves it without a topic.
    for (const char *line :
         {"link the built-in simulated controller\n",
          "tag level type 3 address 100 count 4 read-only mqtt plant/line1/level",
          "tag speed type 6 address 500 count 1 writable mqtt plant/line1/speed",
          "tag lamps type 2 address 3 count 8 writable\n", "modbus 127.0.0.1:1502",
          "coils 0-7 lamps",
          "holding 10-11 speed type 6 address 500 count 1 registers 2 high-first",
          "input 0-7 level type 3 address 100 count 4 registers 2 low-first"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
}

// The length-prefixed frames carry a bit's address as it is, so 117 is a bit of its own
// there (the delimited variant refuses it: NoBitCode below).
TEST(CheckConfig, TakesLengthPrefixedBitAddressesThatAreNoCodes)
{
    // The driver table has to name the framing, because without it the same address is refused in
    // the NoBitCode row. Tag y adds a type 1 bit at address 0; the exit status alone speaks for
    // it, as the search below is for x.
    const HostResult result = checkConfig(std::string(kLink) +
                                          "[driver]\nframing = \"length-prefixed\"\n"
                                          "[[tag]]\nname = \"x\"\ntype = 0\naddress = 117\n"
                                          "[[tag]]\nname = \"y\"\ntype = 1\naddress = 0\n");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("tag x type 0 address 117 count 1"), std::string::npos)
        << result.out;
}

// The line behind a serial-to-Ethernet converter, given with its baud rate, is timed.
TEST(CheckConfig, TakesTheLineBehindATcpLink)
{
    const HostResult result = checkConfig("[link]\nkind = \"tcp\"\nport = 5020\nbaud = 19200\n"
                                          "parity = \"even\"\n"
                                          "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\n");
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("link TCP 127.0.0.1:5020; the line behind it 19200 8E1, timed\n"),
              std::string::npos)
        << result.out;
}

// A serial link's flow control and RS-485 mode, as the link line says them.
TEST(CheckConfig, TakesASerialLinksFlowControlAndRs485Mode)
{
    // Each pair is the keys added to the link table and the end of the link line they must give.
    // The second case spells out "no flow control, no RS-485" and must read like a plain line. In
    // the last one both RTS levels are swapped and both delays set, so that a key that is ignored
    // or mixed up with its neighbour changes the text.
    const std::pair<const char *, const char *> cases[] = {
        {"flow = \"rtscts\"\n", "9600 8N1, RTS/CTS flow control\n"},
        {"flow = \"none\"\nrs485 = false\n", "9600 8N1\n"},
        {"rs485 = true\n", "9600 8N1, RS-485 (RTS on while sending; 0 ms before, 0 ms after)\n"},
        {"rs485 = { rts_on_send = false, rts_after_send = true, delay_before_ms = 2, "
         "delay_after_ms = 100 }\n",
         "9600 8N1, RS-485 (RTS on after sending; 2 ms before, 100 ms after)\n"},
    };
    for (const auto &[keys, line] : cases) {
        // The keys under test go between the device and the tag's header: in TOML a key belongs to
        // the table opened last, so behind [[tag]] they would be read as keys of the tag.
        const HostResult result =
            checkConfig(std::string("[link]\nkind = \"serial\"\ndevice = \"/dev/ttyS7\"\n") + keys +
                        "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\n");
        ASSERT_EQ(result.exitStatus, 0) << keys << result.err;
        // The newline that ends each expected text is part of the check: without it "9600 8N1"
        // would also be found in a line that goes on with flow control or RS-485.
        EXPECT_NE(result.out.find(std::string("link serial /dev/ttyS7 ") + line), std::string::npos)
            << keys << result.out;
    }
}

// One mistake and the error it must give. Rows are plain data, so a new refusal needs a new row
// and no new test body.
struct BadConfig {
    // Becomes the end of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores, as GoogleTest asks.
    const char *name;
    std::string body; // after the link, unless it has its own
    // Starts with the line number, or with a space where the error belongs to no line: path + ":"
    // + " tag: no tags". It is compared as a piece of the output, so it may stop before the
    // message does.
    const char *error; // after "FILE:"
};

// Has no state of its own; it only ties the rows to the test body below, which gets its row from
// GetParam.
class CheckConfigErrors : public ::testing::TestWithParam<BadConfig> {};

// Writes one row out as a file, runs the check and looks for the file's path, a colon and the
// row's error as one piece. A right message with a wrong line or file therefore fails.
TEST_P(CheckConfigErrors, NameFileLineAndField)
{
    // Filled in by checkConfig, as the path is not known before the file is written and the
    // expected error begins with it.
    std::string path;
    const std::string body = GetParam().body;
    // With position 0, rfind can match at the very start only, so this asks whether the row brings
    // its own link table. If it does, kLink stays out: its two lines would move every expected
    // line number and open [link] twice.
    const HostResult result =
        checkConfig(body.rfind("[link]", 0) == 0 ? body : kLink + body, &path);
    EXPECT_EQ(result.exitStatus, 2) << result.out;
    // The row's text is shown next to the whole error output, since a miss can come from the line
    // number as well as from the words.
    EXPECT_NE(result.err.find(path + ":" + GetParam().error), std::string::npos)
        << "wanted " << GetParam().error << "\ngot " << result.err;
    // No message names an option of jetter-host.
    EXPECT_EQ(result.err.find(" --"), std::string::npos) << result.err;
}

const std::string kSpeed = "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\n";
const std::string kSerial = "[link]\nkind = \"serial\"\ndevice = \"/dev/ttyS7\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckConfigErrors,
    ::testing::Values(
        BadConfig{"Syntax", "[modbus\nport = 1\n", "3: "},
        BadConfig{"UnknownKey", kSpeed + "writeable = true\n", "7: tag[0].writeable: unknown key"},
        BadConfig{"NoTags", "[modbus]\n", " tag: no tags"},
        BadConfig{"LinkKind", "[link]\nkind = \"udp\"\n" + kSpeed, "2: link.kind"},
        BadConfig{"TcpWithoutPort", "[link]\nkind = \"tcp\"\n" + kSpeed, "2: link.port: missing"},
        BadConfig{"Framing", "[driver]\nframing = \"fast\"\n" + kSpeed,
                  "4: driver.framing: 'fast' is not one of delimited, length-prefixed"},
        BadConfig{"DataType", "[[tag]]\nname = \"x\"\ntype = 9\naddress = 1\n",
                  "3: tag[0].data type"},
        BadConfig{"AddressPastImage",
                  "[[tag]]\nname = \"x\"\ntype = 6\naddress = 4999\ncount = 2\n",
                  "3: tag[0].count"},
        BadConfig{"NoBitCode", "[[tag]]\nname = \"x\"\ntype = 0\naddress = 117\n", "3: address"},
        BadConfig{"DelimitedBitTagOfSeveral",
                  "[[tag]]\nname = \"x\"\ntype = 2\naddress = 1\ncount = 2\n",
                  "3: count: the delimited wire reads one bit a request"},
        BadConfig{"DuplicateName", kSpeed + kSpeed, "7: tag[1].name"},
        BadConfig{"OwnTopicName", "[[tag]]\nname = \"status\"\ntype = 6\naddress = 1\n",
                  "3: tag[0].name: 'status' is a topic"},
        BadConfig{"LineTopicName", "[[tag]]\nname = \"link\"\ntype = 6\naddress = 1\n",
                  "3: tag[0].name: 'link' is a topic"},
        BadConfig{"BaudOfTheLineBehindTcp",
                  "[link]\nkind = \"tcp\"\nport = 5020\nbaud = 1000\n" + kSpeed,
                  "4: link.baud: 1000 is not a supported baud rate"},
        BadConfig{"LineWithoutBaudBehindTcp",
                  "[link]\nkind = \"tcp\"\nport = 5020\nparity = \"even\"\n" + kSpeed,
                  "4: link.parity: describes the line behind the converter: give its baud too"},
        BadConfig{"MaxAge", "[driver]\nmax_age_ms = 0\n" + kSpeed,
                  "4: driver.max_age_ms: outside 1 to"},
        BadConfig{"RetainExpiry", "[mqtt]\nprefix = \"p\"\nretain_expiry_s = 1\n" + kSpeed,
                  "5: mqtt.retain_expiry_s: 1 is outside 2 to"},
        BadConfig{"UnknownTagOfFile", "[[tag]]\nname = \"nowhere\"\nmodbus = 1\n",
                  "3: tag[0].name: 'nowhere' is no tag"},
        BadConfig{"WordOrder", kSpeed + "modbus = { address = 0, word_order = \"middle\" }\n",
                  "7: tag[0].modbus.word_order"},
        BadConfig{"Overlap",
                  kSpeed + "modbus = 10\n[[tag]]\nname = \"other\"\ntype = 7\naddress = 1\n"
                           "modbus = 11\n",
                  "8: modbus (other): addresses 11 to 12 of the input table overlap those of "
                  "speed (10 to 11)"},
        BadConfig{"PastLastAddress", kSpeed + "modbus = 65535\n", "3: modbus (speed)"},
        BadConfig{"DelimitedType0Writable",
                  "[[tag]]\nname = \"x\"\ntype = 0\naddress = 101\nwritable = true\nmodbus = 0\n",
                  "3: modbus (x): writable, but the delimited wire has no write frame for type 0"},
        BadConfig{"DelimitedType8Writable",
                  "[[tag]]\nname = \"x\"\ntype = 8\naddress = 1\nwritable = true\nmodbus = 0\n",
                  "3: modbus (x): writable, but the delimited wire has no write frame for type 8"},
        BadConfig{"DelimitedShortWordTwoRegisters",
                  "[[tag]]\nname = \"x\"\ntype = 4\naddress = 1\nwritable = true\nmodbus = 0\n",
                  "3: modbus (x): writable type 4 over the delimited wire carries 16 bits"},
        BadConfig{"RegistersOfLongWord", kSpeed + "modbus = { address = 0, registers = 1 }\n",
                  "7: tag[0].modbus.registers"},
        BadConfig{"MqttPrefix", "[mqtt]\nprefix = \"plant/#\"\n" + kSpeed, "4: mqtt.prefix"},
        BadConfig{"ListenDoesNotResolve", "[modbus]\nlisten = \"no such host\"\n" + kSpeed,
                  "4: modbus.listen: 'no such host' does not resolve"},
        BadConfig{"RequestTimeout", "[modbus]\nrequest_timeout_ms = 0\n" + kSpeed,
                  "4: modbus.request_timeout_ms: outside 1 to 3600000 ms"},
        BadConfig{"KeyOfAnotherLinkKind", "[link]\nkind = \"builtin\"\nbaud = 9600\n" + kSpeed,
                  "3: link.baud: not used by a builtin link"},
        BadConfig{"SerialKeyOnATcpLink",
                  "[link]\nkind = \"tcp\"\nport = 5020\ndevice = \"/dev/ttyS0\"\n" + kSpeed,
                  "4: link.device: not used by a tcp link"},
        BadConfig{
            "SoftwareFlowControl", kSerial + "flow = \"xonxoff\"\n" + kSpeed,
            "4: link.flow: software flow control (XON/XOFF) takes the bytes 0x11 and 0x13 out "
            "of what it receives and sends, and checksums and values can be either"},
        BadConfig{"UnknownFlowControl", kSerial + "flow = \"dtr\"\n" + kSpeed,
                  "4: link.flow: 'dtr' is not one of none, rtscts"},
        BadConfig{"RtsCtsWithRs485", kSerial + "flow = \"rtscts\"\nrs485 = true\n" + kSpeed,
                  "4: link.flow: rtscts with rs485: RTS drives the RS-485 transceiver"},
        BadConfig{"Rs485RtsLevelsAlike", kSerial + "rs485 = { rts_after_send = true }\n" + kSpeed,
                  "4: link.rs485: RTS must change when a send ends"},
        BadConfig{"Rs485DelayPastTheKernels",
                  kSerial + "rs485 = { delay_before_ms = 101 }\n" + kSpeed,
                  "4: link.rs485.delay_before_ms: 101 is outside 0 to 100"},
        BadConfig{"Rs485UnknownKey", kSerial + "rs485 = { delay_ms = 1 }\n" + kSpeed,
                  "4: link.rs485.delay_ms: unknown key"},
        BadConfig{"Rs485NeitherFlagNorTable", kSerial + "rs485 = \"yes\"\n" + kSpeed,
                  "4: link.rs485: expected true, false or a table"},
        BadConfig{"Rs485OnATcpLink",
                  "[link]\nkind = \"tcp\"\nport = 5020\nbaud = 9600\nrs485 = true\n" + kSpeed,
                  "5: link.rs485: not used by a tcp link"},
        BadConfig{"FlowOnTheBuiltinLink",
                  "[link]\nkind = \"builtin\"\nflow = \"rtscts\"\n" + kSpeed,
                  "3: link.flow: not used by a builtin link"},
        BadConfig{"DriverNotLoadable", "[driver]\npath = \"/nonexistent/libjetter.so\"\n" + kSpeed,
                  " driver.path: cannot load the driver /nonexistent/libjetter.so"},
        BadConfig{"MqttTlsFileMissing",
                  "[mqtt]\nprefix = \"p\"\ntls = true\nca_file = \"/nonexistent/ca.pem\"\n" +
                      kSpeed,
                  " mqtt: TLS files (CA '/nonexistent/ca.pem'"},
        BadConfig{"PasswordInTheClear",
                  "[mqtt]\nprefix = \"p\"\nhost = \"broker.plant\"\nusername = \"u\"\n"
                  "password = \"secret\"\n" +
                      kSpeed,
                  "7: mqtt.password: a password goes to a broker off this machine only over tls"}),
    [](const ::testing::TestParamInfo<BadConfig> &parameter) { return parameter.param.name; });

// Every error of a file is reported, not just the first.
TEST(CheckConfig, ReportsEveryError)
{
    // Both mistakes sit in one table and are of different kinds: 300 is an integer outside its
    // range, "two" is no integer at all. A reader that gave up at the first would report the
    // station and miss the retry limit.
    const HostResult result =
        checkConfig(std::string(kLink) + "[driver]\nstation = 300\nretry_limit = \"two\"\n" + kSpeed);
    EXPECT_EQ(result.exitStatus, 2);
    // The searches leave out the file and line, which the table above checks; here it counts that
    // both messages come from a single run.
    EXPECT_NE(result.err.find("driver.station: 300 is outside 0 to 255"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("driver.retry_limit: expected an integer"), std::string::npos)
        << result.err;
}

// A duplicate name names the line of the tag it repeats, in the configuration's terms.
TEST(CheckConfig, ADuplicateInlineNameNamesTheLineOfTheFirst)
{
    // Needed twice below: the message names the file once for the repeated tag and once for the
    // first.
    std::string path;
    const HostResult result = checkConfig(kLink + kSpeed + kSpeed, &path);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(
        result.err.find(path + ":7: tag[1].name: 'speed' is already the tag of " + path + ":3"),
        std::string::npos)
        << result.err;
    // Any double dash counts here, where the check in NameFileLineAndField wants a space before
    // it: the first tag must not be described as one given by a command line option.
    EXPECT_EQ(result.err.find("--"), std::string::npos) << result.err;
}

// Every bad line of a tag file, each with its file and line, up to 20; then how many more.
TEST(CheckConfig, TagFileReportsEveryBadLineUpToABound)
{
    // The second line repeats the name ok and is the first bad one, so a duplicate counts towards
    // the bound like a line that cannot be read.
    std::string lines = "ok 6 1\nok 6 2\n";
    for (int i = 0; i < 24; ++i)
        lines += "bad" + std::to_string(i) + " 6 x\n";
    TemporaryFile tagFile(lines);
    const HostResult result = checkConfig("tag_file = \"" + tagFile.path() + "\"\n" + kLink);
    EXPECT_EQ(result.exitStatus, 2);
    // The expected messages begin with the tag file's path, not that of the configuration that
    // refers to it.
    const std::string &file = tagFile.path();
    EXPECT_NE(result.err.find(file + ":2: name: 'ok' is already the tag of " + file + ":1"),
              std::string::npos)
        << result.err;
    for (int line = 3; line <= 21; ++line)
        EXPECT_NE(result.err.find(file + ":" + std::to_string(line) + ": address: 'x'"),
                  std::string::npos)
            << line << "\n"
            << result.err;
    EXPECT_EQ(result.err.find(file + ":22:"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(file + ": and 5 more bad lines"), std::string::npos) << result.err;
}

// listen takes IPv6 literals and host names, resolved as the start resolves them.
TEST(CheckConfig, ListenTakesIpv6AndHostNames)
{
    // Both spellings of the IPv6 address print with brackets, which keep its colons apart from the
    // one before the port. A host name prints as it was given, not as the address it resolves to.
    // A name that does not resolve is refused (ListenDoesNotResolve above), so the last case needs
    // a machine that knows localhost.
    for (const auto &[listen, printed] :
         std::vector<std::pair<std::string, std::string>>{{"::1", "modbus [::1]:1502"},
                                                          {"[::1]", "modbus [::1]:1502"},
                                                          {"localhost", "modbus localhost:1502"}}) {
        const HostResult result = checkConfig(std::string(kLink) + "[modbus]\nlisten = \"" +
                                              listen + "\"\nport = 1502\n" + kSpeed);
        // Expected rather than asserted, so that one spelling refused does not keep the others
        // from being tried.
        EXPECT_EQ(result.exitStatus, 0) << listen << result.err;
        EXPECT_NE(result.out.find(printed), std::string::npos) << result.out;
    }
}

TEST(CheckConfig, TagFileErrorsNameTheTagFile)
{
    TemporaryFile tagFile("ok 6 1\nbad 6 x\n");
    const HostResult result =
        checkConfig("tag_file = \"" + tagFile.path() + "\"\n" + kLink);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find(tagFile.path() + ":2: address"), std::string::npos) << result.err;
}
} // namespace
