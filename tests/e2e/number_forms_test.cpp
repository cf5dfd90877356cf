// SPDX-License-Identifier: MIT
// jetter-host and jetter-sim read the numbers of their options alike: the same texts are
// taken and the same are refused, with exit status 2.

#include <gtest/gtest.h>

#include <csignal>

#include "host_program.h"

namespace {
using std::chrono::seconds;

struct NumberForm {
    const char *text;
    bool taken;
};

// --drop takes a percentage; --delay a whole number of milliseconds.
// clang-format off
const NumberForm kDropForms[] = {
    {"12.5", true}, {"0", true}, {"100", true}, {"100.0", true},
    {"1e2", false}, {"0x10", false}, {"+5", false}, {" 5", false}, {".5", false}, {"5.", false},
    {"101", false}, {"-1", false}, {"inf", false},
};
const NumberForm kDelayForms[] = {
    {"0", true}, {"15", true}, {"2.5", false}, {"1e1", false}, {"0x5", false}, {"+5", false},
    {"-5", false}, {"600001", false},
};
// clang-format on

// The host's exit status and jetter-sim's for `--OPTION TEXT`; jetter-sim is stopped once it
// listens.
std::pair<int, int> statuses(const char *option, const char *text)
{
    const HostResult host = runHost({"--tag", "a:6:1", option, text, "--once", "--timeout", "20"});
    ChildProcess sim(JETTER_SIM_PATH, {option, text, "--listen", "127.0.0.1:0"});
    if (sim.readLineStartingWith("listening ", seconds(10)))
        sim.signal(SIGTERM);
    return {host.exitStatus, sim.wait(seconds(10)).value_or(-1)};
}

TEST(NumberForms, BothProgramsTakeAndRefuseTheSameTexts)
{
    for (const auto &[option, forms] :
         {std::pair<const char *, std::vector<NumberForm>>{
              "--drop", {std::begin(kDropForms), std::end(kDropForms)}},
          {"--delay", {std::begin(kDelayForms), std::end(kDelayForms)}}}) {
        for (const NumberForm &form : forms) {
            const auto [host, sim] = statuses(option, form.text);
            if (form.taken) {
                EXPECT_TRUE(host == 0 || host == 1) << option << " '" << form.text << "': " << host;
                EXPECT_EQ(sim, 0) << option << " '" << form.text << "'";
            } else {
                EXPECT_EQ(host, 2) << option << " '" << form.text << "'";
                EXPECT_EQ(sim, 2) << option << " '" << form.text << "'";
            }
        }
    }
}
} // namespace
