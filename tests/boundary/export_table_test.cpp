// SPDX-License-Identifier: MIT
// The dynamic symbol table of libjetter.so holds the interface and nothing else: a host
// finds every export by its name, and no internal or Qt template symbol leaks out to clash
// with the host's own. The names are written out here, not taken from jetter/exports.h, so
// that a changed entry there fails this test.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {
std::set<std::string> definedDynamicSymbols(const std::string &library)
{
    const std::string command = std::string(JETTER_NM) + " -D --defined-only " + library;
    std::set<std::string> names;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0) << command;
    return names;
}
} // namespace

TEST(ExportTable, HoldsExactlyTheInterfaceFunctionsAndTheConstructor)
{
    const std::set<std::string> expected = {
        "SetComInfo",
        "FlashLocalRegister",
        "RegistCallBackFuncIntf",
        "PLCAddressChangeIntef",
        "QueryFinishFlag",
        "AddListReadVar",
        "AddListWriteVar",
        "AddListOnceReadVar",
        "ReCreatReadVarList",
        "GetRegisterData",
        "SetRegisterData",
        "ComCommunication",
        "DataCom",
        "_ZN6JetterC1Ev",
        "_ZN6JetterC2Ev",
    };
    EXPECT_EQ(definedDynamicSymbols(JETTER_LIBRARY_PATH), expected);
}
