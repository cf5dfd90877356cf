// SPDX-License-Identifier: MIT
// Nothing thrown inside an export reaches the host: the export answers with its neutral
// result instead.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "core/export_guard.h"

TEST(ExportGuard, AnswersWithTheNeutralResultWhenTheBodyThrows)
{
    EXPECT_EQ(guardedExport<int>([] { return 5; }, [] { return 0; }), 5);
    EXPECT_EQ(guardedExport<int>([]() -> int { throw std::bad_alloc(); }, [] { return 7; }), 7);
    EXPECT_EQ(guardedExport<int>([]() -> int { throw 42; }, [] { return 7; }), 7);
    EXPECT_EQ(guardedExport<int>([]() -> int { throw std::bad_alloc(); },
                                 []() -> int { throw std::runtime_error("again"); }),
              0)
        << "a neutral result that throws too gives 0";
}
