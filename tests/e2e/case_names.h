// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_E2E_CASE_NAMES_H
#define JETTER_TESTS_E2E_CASE_NAMES_H

// Names of parameterised cases: a case record's own name, or the wire variant's.

#include <gtest/gtest.h>

#include <string>

struct CaseName {
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case> &c) const
    {
        return c.param.name;
    }
};

struct FramingName {
    std::string operator()(const ::testing::TestParamInfo<const char *> &c) const
    {
        return std::string(c.param) == "delimited" ? "Delimited" : "LengthPrefixed";
    }
};

#endif
