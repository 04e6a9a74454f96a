// The core's test runner; on 32-bit x86 it sets the x87 precision first, as
// every 32-bit program of ours does.
#include <gtest/gtest.h>

#include "core/FloatingPoint.h"

int main(int argc, char** argv) {
    quorvel::UseDoublePrecisionArithmetic();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
