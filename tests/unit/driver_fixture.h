// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_DRIVER_FIXTURE_H
#define JETTER_TESTS_DRIVER_FIXTURE_H

// A driver object of the test's own, with a settings record handed over, for looking at
// what the list operations leave inside it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/test_records.h"
#include "jetter/jetter_object.h"

class DriverObjectTest : public ::testing::Test {
protected:
    DriverObjectTest() { driver->comInfo = &settings; }

    // The hostId of every entry, in list order.
    static std::vector<std::int32_t> hostIds(const QList<VarInfo *> &list)
    {
        std::vector<std::int32_t> ids;
        for (const VarInfo *entry : list)
            ids.push_back(entry->hostId);
        return ids;
    }

    std::unique_ptr<Jetter> driver{new Jetter};
    ComInfo settings{};
};

#endif
