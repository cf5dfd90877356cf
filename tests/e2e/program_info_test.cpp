// SPDX-License-Identifier: MIT
// What the programs tell about themselves: --version and -V, --help and -h, the short forms
// of the common options, and the manual pages made from the help.

#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host_program.h"

namespace {
using std::chrono::seconds;

struct Program {
    const char *name;
    const char *path;
};

const Program kPrograms[] = {
    {"jetter-host", JETTER_HOST_PATH},
    {"jetter-soak", JETTER_SOAK_PATH},
    {"jetter-sim", JETTER_SIM_PATH},
};

TEST(ProgramInfo, VersionAndHelpInBothForms)
{
    for (const Program &program : kPrograms) {
        for (const char *version : {"--version", "-V"}) {
            const HostResult result = runProgram(program.path, {version});
            EXPECT_EQ(result.exitStatus, 0) << program.name << " " << version;
            EXPECT_EQ(result.out, std::string(program.name) + " 0.3.0\n");
        }
        for (const char *help : {"--help", "-h"}) {
            const HostResult result = runProgram(program.path, {help});
            EXPECT_EQ(result.exitStatus, 0) << program.name << " " << help;
            EXPECT_EQ(result.out.rfind(std::string("Usage: ") + program.name + " [OPTION]...", 0),
                      0u)
                << result.out;
            EXPECT_NE(result.out.find("-V, --version"), std::string::npos) << result.out;
        }
    }
}

// The help of each program shows its short forms beside the long ones, and jetter-soak has
// no link options.
TEST(ProgramInfo, HelpShowsTheShortForms)
{
    const std::string host = runHost({"--help"}).out;
    for (const char *form : {"-d, --driver PATH", "-f, --framing VARIANT", "-t, --tags FILE",
                             "-w, --write TARGET", "-r, --read-once TARGET", "-c, --cycles N",
                             "-q, --quiet", "-j, --json", "-h, --help", "--tcp HOST:PORT"})
        EXPECT_NE(host.find(form), std::string::npos) << form;
    const std::string soak = runSoak({"--help"}).out;
    EXPECT_NE(soak.find("-t, --tags FILE"), std::string::npos);
    EXPECT_EQ(soak.find("--tcp"), std::string::npos);
    EXPECT_NE(soak.find("3 when the check found a mismatch"), std::string::npos);
    const std::string sim = runProgram(JETTER_SIM_PATH, {"-h"}).out;
    for (const char *form : {"-f, --framing VARIANT", "-l, --listen HOST:PORT"})
        EXPECT_NE(sim.find(form), std::string::npos) << form;
}

// Every short form does what its long form does: a length-prefixed run of two quiet cycles
// from a tag file, with a write and a once-read, as JSON lines; and jetter-sim started with
// its short forms serves it.
TEST(ShortForms, DoWhatTheLongFormsDo)
{
    SimProgram sim;
    sim.process = std::make_unique<ChildProcess>(
        JETTER_SIM_PATH, std::vector<std::string>{"-f", "length-prefixed", "-l", "127.0.0.1:0"});
    const std::optional<std::string> line =
        sim.process->readLineStartingWith("listening ", seconds(10));
    ASSERT_TRUE(line) << sim.process->errors();
    const std::string address = line->substr(std::string("listening ").size());

    const TemporaryFile tags("speed 6 500\nlamp 1 101\n");
    const HostResult result = runHost({"-t", tags.path(), "-f", "length-prefixed", "-c", "2", "-q",
                                       "-j", "-w", "speed=77", "-r", "speed", "--tcp", address});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<QJsonObject> start = result.eventsOf("start");
    ASSERT_EQ(start.size(), 1u) << result.out;
    EXPECT_EQ(start[0].value(QLatin1String("framing")).toString(),
              QLatin1String("length-prefixed"));
    EXPECT_EQ(number(start[0], "tags"), 2);
    EXPECT_TRUE(result.eventsOf("cycle").empty()) << "quiet: no values after each cycle";
    EXPECT_EQ(number(result.summary(), "cycles"), 2);
    const std::vector<QJsonObject> reads = result.eventsOf("once-read");
    ASSERT_EQ(reads.size(), 1u) << result.out;
    EXPECT_EQ(number(reads[0], "values"), 77);
}

TEST(ManualPages, AreMadeFromTheHelp)
{
#ifdef JETTER_MAN_DIR
    for (const Program &program : kPrograms) {
        std::ifstream file(std::string(JETTER_MAN_DIR) + "/" + program.name + ".1");
        ASSERT_TRUE(file) << program.name;
        std::stringstream page;
        page << file.rdbuf();
        EXPECT_NE(page.str().find(".TH "), std::string::npos) << program.name;
        EXPECT_NE(page.str().find(std::string(program.name) + " 0.3.0"), std::string::npos)
            << page.str();
        EXPECT_NE(page.str().find("\\-\\-help"), std::string::npos) << program.name;
    }
#else
    GTEST_SKIP() << "help2man was not found; no manual pages were made";
#endif
}
} // namespace
