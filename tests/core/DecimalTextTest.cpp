// The decimal texts against std::to_chars itself, which they stand in
// for: edge cases (ties, powers of two, the ends of the range, integers
// beyond 2^53) and a few hundred thousand drawn doubles.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DecimalText.h"

namespace {

std::string Shortest(double value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Fixed(double value, int decimals) {
    char text[400];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

std::string ShortestFixed(double value) {
    char text[1100];
    return std::string(text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

void ExpectSameAsToChars(double value) {
    EXPECT_EQ(quorvel::ShortestDecimalText(value), Shortest(value)) << std::hexfloat << value;
    EXPECT_EQ(quorvel::ShortestFixedDecimalText(value), ShortestFixed(value)) << std::hexfloat << value;
    for (int decimals = 0; decimals <= 3; ++decimals)
        EXPECT_EQ(quorvel::FixedDecimalText(value, decimals), Fixed(value, decimals))
            << std::hexfloat << value << " at " << decimals;
}

TEST(DecimalText, EdgeCasesAsToChars) {
    const double cases[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.125, 0.375, 2.5, 3.5, 2.675, 0.0005, 0.0015, 0.0025,
                            1e-7, 1e-5, 1234e-7, 123456.0, 1234567.0, 12345678.0, 1e15, 1e16, 1e21, 1e22, 1e23,
                            0x1p53, 0x1p53 + 2, 0x1p60, 0x1p63, 0x1p64, 0x1p70, 0x1p74, 0x1p75, 12345678901234567890.0,
                            0x1p1023, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(), 29.97002997002997, 1.0 / 3, 2.0 / 3, 0.1,
                            999.9995, 999.9994999, 9.9995, 99999.5, 4503599627370495.5, 4503599627370496.5};
    for (const double value : cases) {
        ExpectSameAsToChars(value);
        ExpectSameAsToChars(-value);
    }
    // Every power of two, where the values below lie closer than those above,
    // and its neighbours.
    for (int exponent = -1074; exponent <= 1023; ++exponent) {
        const double power = std::ldexp(1.0, exponent);
        ExpectSameAsToChars(power);
        ExpectSameAsToChars(std::nextafter(power, 0.0));
        ExpectSameAsToChars(std::nextafter(power, 2 * power));
    }
}

// Spelled as the C++ standard library on Linux spells them; the libraries
// differ here (the WebAssembly one writes "-nan(ind)"), and every host of
// ours shows the same text.
TEST(DecimalText, NotFiniteSpelledOneWayEverywhere) {
    const struct {
        double value;
        const char* text;
    } kRows[] = {
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const auto& row : kRows) EXPECT_EQ(quorvel::ShortestDecimalText(row.value), row.text);
}

TEST(DecimalText, DrawnDoublesAsToChars) {
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 40000; ++i) {
        // Any bit pattern; integers of every size; and figures with few
        // decimals or halves and eighths, where the ties lie.
        double bits = 0;
        const std::uint64_t pattern = random();
        std::memcpy(&bits, &pattern, sizeof bits);
        if (std::isfinite(bits)) ExpectSameAsToChars(bits);
        ExpectSameAsToChars(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 90) - 10));
        ExpectSameAsToChars(static_cast<double>(random() % 100000000) / 1000.0);
        ExpectSameAsToChars(static_cast<double>(random() % 100000000) / 8.0);
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
