#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/Conversions.h"

using namespace quorvel;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Bit-exact, so that -0.0 and +0.0 differ.
::testing::AssertionResult SameDouble(double expected, double actual) {
    if (std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " (signbit " << std::signbit(expected)
                                         << "), got " << actual << " (signbit " << std::signbit(actual) << ")";
}

TEST(ParseLong, ReadsTheLongestDigitPrefixModulo2To32) {
    const struct {
        std::string text;
        std::int32_t expected;
    } rows[] = {
        {"150000", 150000}, {" \t+42", 42}, {"007", 7}, {"12abc", 12}, {"3.9", 3}, {"1e3", 1},
        {"\n\v\f\r 5", 5}, {"-15", -15},
        {"", 0}, {"abc", 0}, {"-", 0}, {"- 7", 0}, {"+-7", 0}, {"\xA0" "7", 0},
        {"2147483647", 2147483647}, {"2147483648", -2147483647 - 1}, {"-2147483648", -2147483647 - 1},
        {"4294967297", 1}, {"99999999999", 1215752191}, {"-4294967295", 1},
        {std::string(1000, '9'), -1},  // 10^1000 - 1 is 2^32 - 1 modulo 2^32
        {std::string("12\0" "34", 5), 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("text \"" + row.text + "\"");
        EXPECT_EQ(ParseLong(row.text), row.expected);
    }
}

TEST(ParseReal, ReadsTheLongestNumericPrefix) {
    const struct {
        std::string text;
        double expected;
    } rows[] = {
        {"25", 25.0}, {"29.97", 29.97}, {"23.976", 23.976}, {"29,97", 29.0},
        {".5", 0.5}, {"+.5", 0.5}, {"5.", 5.0}, {".", 0.0}, {"-.", 0.0}, {"-.e5", 0.0},
        {"1e3", 1000.0}, {"1E3", 1000.0}, {"1d3", 1000.0}, {"1D3", 1000.0}, {"2.5e-1", 0.25},
        {"1e0005", 100000.0}, {"1e", 1.0}, {"1e+", 1.0}, {"1ex", 1.0}, {"1.5ex", 1.5}, {"2+3", 2.0},
        {"12.5%", 12.5}, {"inf", 0.0}, {"infinity", 0.0}, {"nan", 0.0}, {"-nan", 0.0}, {"0x1A", 0.0},
        {"1e400", kInf}, {"-1e400", -kInf}, {"1e-400", 0.0}, {"-1e-400", -0.0}, {"-0", -0.0}, {"-", 0.0},
        {" \t 7.5 MB", 7.5}, {"", 0.0}, {"   ", 0.0}, {"\xA0" "5", 0.0},
        {"1e99999", kInf}, {"-1e-99999", -0.0}, {"1e99999999999999999999999", kInf},
        {"0e99999999999999999999", 0.0}, {"-0.000e400", -0.0},
        // Many digits: the leading digit's place decides, not the exponent alone.
        {"1" + std::string(400, '0') + "e-10", kInf},
        {"1" + std::string(400, '0') + "e-395", 1e5},
        {"0." + std::string(500, '0') + "1e501", 1.0},
        {"1.7976931348623157e308", 1.7976931348623157e308}, {"1.8e308", kInf},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"1e-320", 1e-320}, {"2e-324", 0.0}, {"3e-324", std::numeric_limits<double>::denorm_min()},
        {"9007199254740993", 9007199254740992.0},
        {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
        {std::string("7\0" "5", 3), 7.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("text \"" + row.text.substr(0, 60) + "\"");
        EXPECT_TRUE(SameDouble(row.expected, ParseReal(row.text)));
    }
}

// The prefix forms give the plain readers' results, bit for bit, and count
// the white space, sign and number they took; nothing read counts 0.
TEST(ParsePrefix, CountsWhatItReadAndReadsTheSame) {
    const struct {
        std::string text;
        std::size_t longConsumed;
        std::size_t realConsumed;
    } rows[] = {
        {"25", 2, 2}, {"29,97", 2, 2}, {"29.97", 2, 5}, {" \t+42 ", 5, 5}, {"7.5 MB", 1, 3}, {"1e3", 1, 3},
        {"1e", 1, 1}, {"1e+", 1, 1}, {"1.5ex", 1, 3}, {"2.5e-1x", 1, 6}, {"5.", 1, 2}, {".5", 0, 2},
        {".", 0, 0}, {"-", 0, 0}, {"- 7", 0, 0}, {"abc", 0, 0}, {"", 0, 0}, {"   ", 0, 0}, {"inf", 0, 0},
        {"-7", 2, 2}, {"4294967297", 10, 10}, {"1e99999", 1, 7}, {std::string("12\0" "34", 5), 2, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("text \"" + row.text + "\"");
        const LongPrefix longPrefix = ParseLongPrefix(row.text);
        EXPECT_EQ(longPrefix.value, ParseLong(row.text));
        EXPECT_EQ(longPrefix.consumed, row.longConsumed);
        const RealPrefix realPrefix = ParseRealPrefix(row.text);
        EXPECT_TRUE(SameDouble(ParseReal(row.text), realPrefix.value));
        EXPECT_EQ(realPrefix.consumed, row.realConsumed);
    }
}

// Against the C library's correctly rounded reader on random everyday and
// not so everyday texts, "d" exponents included.
TEST(ParseReal, AgreesWithTheNearestDoubleOnRandomTexts) {
    std::mt19937_64 random(20261215);
    auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + random() % 10));
        return text;
    };
    for (int i = 0; i < 200000; ++i) {
        std::string text = (random() % 4 == 0) ? "-" : "";
        text += digits(1 + static_cast<int>(random() % 12));
        if (random() % 2) text += "." + digits(static_cast<int>(random() % 12));
        if (random() % 3 == 0) {
            text += "eEdD"[random() % 4];
            text += std::to_string(static_cast<int>(random() % 700) - 350);
        }
        std::string forLibc = text;
        for (char& c : forLibc)
            if (c == 'd' || c == 'D') c = 'e';
        const double expected = std::strtod(forLibc.c_str(), nullptr);
        if (!SameDouble(expected, ParseReal(text))) {
            ADD_FAILURE() << "text " << text << ": " << SameDouble(expected, ParseReal(text)).message();
            break;
        }
    }
}

// Texts at the ends of the double range and at halfway points, where the
// reader of the hard cases must round exactly as the C library does.
TEST(ParseReal, AgreesWithTheNearestDoubleAtTheEdges) {
#ifdef _WIN32
    // MinGW's strtod misrounds long texts near the subnormal range (it gives
    // the smallest normal double for 1.5 times the smallest subnormal), so it
    // is no reference; the same reader is held to glibc's on Linux, on i386
    // and through the other builds of this suite.
    GTEST_SKIP() << "the C library's strtod is not correctly rounded at the edges here";
#endif
    const std::string halfAboveOne = "1.00000000000000011102230246251565404236316680908203125";  // 1 + 2^-53
    const std::string halfAboveDenormMin =  // 1.5 times the smallest subnormal, exactly
        "7.41098468761869816264853189302332058547589703921487146638378523751013260905313127797949754542453988"
        "5696948470431685765963899850655339096945981621940161728171894510697854671067917687257517734731555330"
        "7795408549809608457500958111373034747658096871009590975442271004757307809711118935784838675653998783"
        "5030152280559340465937397917907387238682993958184816601691220194564999312897984113620624844986787135"
        "7218035220901702390328579173252022052897402080290685402160661237554998340267130003581248647904138574"
        "3401875520901590172592547146296175134159774938718574737870961645638908718119841271673056017045493004"
        "7052695901657637768849082679869725733665217655679410725087643375608460039849049721491174630855395563"
        "54188641513168478436313080237596295773983001708984375"
        "e-324";
    const std::string texts[] = {
        "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "-1.7976931348623159e308",
        "179769313486231580793728971405301e276", "179769313486231580793728971405304e276",
        "9.99999999999999e308", "1e309", "1e310", "0.0001e313",
        "2.2250738585072011e-308", "2.2250738585072012e-308", "2.2250738585072014e-308",
        "2.4703282292062327e-324", "2.4703282292062328e-324", "-2.4703282292062328e-324",
        "4.9406564584124654e-324", "7.4109846876186982e-324", "1e-324", "9e-325", "1e-325", "1e-326",
        halfAboveOne, halfAboveOne + std::string(1000, '0') + "1", halfAboveOne + "000e0",
        halfAboveOne + "0001",
        halfAboveDenormMin, halfAboveDenormMin.substr(0, 700) + "e-324",
        halfAboveDenormMin.substr(0, halfAboveDenormMin.size() - 5) + std::string(900, '0') + "1e-324",
        "9007199254740993", "9007199254740993.0000000000000000001", "18014398509481993",
        "123456789012345678901234567890", "0.000000000000000000000000000000123456789012345678901234567890",
        "8.98846567431158e307", "1" + std::string(308, '0'), "1" + std::string(309, '0'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE("text \"" + text.substr(0, 60) + "\"");
        // Rounding to nearest is symmetric, so a negative text is the
        // negated magnitude: WASI's C library loses the sign of a negative
        // text that rounds up to the smallest subnormal.
        const double expected = text.front() == '-' ? -std::strtod(text.c_str() + 1, nullptr)
                                                    : std::strtod(text.c_str(), nullptr);
        EXPECT_TRUE(SameDouble(expected, ParseReal(text)));
    }
}

TEST(TruncToLong, DropsTheFractionTowardZero) {
    const struct {
        double value;
        std::int32_t expected;
    } rows[] = {
        {6000.0, 6000}, {6000.96, 6000}, {-2.9, -2}, {-0.5, 0}, {-0.0, 0},
        {2147483647.9, 2147483647}, {-2147483648.5, -2147483647 - 1},
        {kInf, 0}, {-kInf, 0}, {kNaN, 0}, {-kNaN, 0},
        // Beyond 32 bits: the low 32 bits of the 64-bit truncation.
        {2147483648.0, -2147483647 - 1}, {4294967301.0, 5}, {-4294967301.0, -5},
        {9.2e18, static_cast<std::int32_t>(static_cast<std::uint32_t>(9200000000000000000LL))},
        {9.3e18, 0}, {1e19, 0}, {-9223372036854775808.0, 0}, {1e300, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("value " + std::to_string(row.value));
        EXPECT_EQ(TruncToLong(row.value), row.expected);
    }
}

TEST(TruncToLongLong, KeepsEveryFigureBelow2To63) {
    const struct {
        double value;
        std::int64_t expected;
    } rows[] = {
        {4699717632.0, 4699717632LL}, {-2396160000.9, -2396160000LL}, {19776000000.5, 19776000000LL},
        {9223372036854774784.0, 9223372036854774784LL}, {-9223372036854774784.0, -9223372036854774784LL},
        {9223372036854775808.0, 0}, {-9223372036854775808.0, 0}, {1e19, 0}, {kInf, 0}, {-kInf, 0}, {kNaN, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("value " + std::to_string(row.value));
        EXPECT_EQ(TruncToLongLong(row.value), row.expected);
    }
}

TEST(FormatLong, WritesPlainDecimal) {
    EXPECT_EQ(FormatLong(0), "0");
    EXPECT_EQ(FormatLong(-15), "-15");
    EXPECT_EQ(FormatLong(150000), "150000");
    EXPECT_EQ(FormatLong(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(FormatLong(2147483647), "2147483647");
}

TEST(FormatBytes, AppendsTheUnit) {
    EXPECT_EQ(FormatBytes(791040000), "791040000 Bytes");
    EXPECT_EQ(FormatBytes(0), "0 Bytes");
    EXPECT_EQ(FormatBytes(-5), "-5 Bytes");
    EXPECT_EQ(FormatBytes(4699717632LL), "4699717632 Bytes");
    EXPECT_EQ(FormatBytes(-9223372036854775807LL - 1), "-9223372036854775808 Bytes");
}

TEST(FormatMegabytes, RoundsHalvesUpInTwoSteps) {
    const struct {
        double value;
        std::string expected;
    } rows[] = {
        {791040000.0 / 1048576.0, "754.39"}, {87.890625, "87.89"}, {0.0, "0.00"},
        {0.125, "0.13"}, {0.625, "0.63"}, {703.125, "703.13"}, {-0.005, "-0.01"}, {0.005, "0.01"},
        {3894.915, "3894.92"}, {2.675, "2.67"}, {1.005, "1.00"}, {99.995, "100.00"}, {9.995, "9.99"},
        {0.995, "1.00"}, {999999.995, "1000000.00"},
        {-0.001, "-0.00"}, {-0.0, "0.00"}, {std::numeric_limits<double>::denorm_min(), "0.00"},
        {-754.39453125, "-754.39"}, {0.0049, "0.00"}, {0.05, "0.05"}, {0.5, "0.50"}, {1.0, "1.00"},
        {1e20, "100000000000000000000.00"}, {22222222222222228.0, "22222222222222228.00"},
        {9007199254740993.0, "9007199254740992.00"}, {18446744073709549568.0, "18446744073709550000.00"},
        {1180591620717411303424.0, "1180591620717411300000.00"},
        {1000000000000000.125, "1000000000000000.10"},
        // Past 64 bits: the 18th digit rounds the 17th, zeros follow.
        {0x1p64, "18446744073709552000.00"}, {1e23, "99999999999999992000000.00"},
        {-1e300, "-10000000000000001" + std::string(284, '0') + ".00"},  // 1.00000000000000005250...e300
        // Below 2^-8 every value shows zero hundredths.
        {0x1p-7, "0.01"}, {0x1p-8, "0.00"}, {-0x1p-8, "-0.00"}, {-std::numeric_limits<double>::denorm_min(), "-0.00"},
        {18859.86328125, "18859.86"}, {-270008313.46191406, "-270008313.46"},
        {kInf, "overflow"}, {-kInf, "-overflow"}, {kNaN, "overflow"}, {-kNaN, "overflow"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("value " + std::to_string(row.value));
        EXPECT_EQ(FormatMegabytes(row.value), row.expected);
    }
}

TEST(FormatMegabytes, WritesEveryIntegerDigitOfTheLargestDouble) {
    const std::string text = FormatMegabytes(std::numeric_limits<double>::max());
    ASSERT_EQ(text.size(), 309u + 3u);
    EXPECT_EQ(text.substr(0, 17), "17976931348623157");
    EXPECT_EQ(text.find_first_not_of('0', 17), 309u);  // zeros past the 17th digit
    EXPECT_EQ(text.substr(309), ".00");
    EXPECT_EQ(FormatMegabytes(-std::numeric_limits<double>::max()), "-" + text);
}

}  // namespace

namespace {

// The two rounding steps done the slow way, on the exact decimal expansion
// the C library prints: halves up to 17 significant digits, then halves up
// to hundredths.
std::string TwoStepReference(double value) {
    char exact[1500];  // 309 integer digits, the point, 1100 decimals (1074 are the most a double has)
    std::snprintf(exact, sizeof exact, "%.1100f", std::fabs(value));
    std::string digits;
    int pointAt = 0;  // digits before the point
    for (const char* c = exact; *c; ++c) {
        if (*c == '.') pointAt = static_cast<int>(digits.size());
        else digits.push_back(*c);
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0.00";
    auto roundUpAt = [&](std::size_t end) {  // keep digits[0, end), add one unit at end - 1
        std::size_t k = end;
        while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
        if (k == 0) {
            digits.insert(digits.begin(), '1');
            ++pointAt;
            return 1;
        }
        ++digits[k - 1];
        return 0;
    };
    std::size_t keep = first + 17;
    if (keep < digits.size()) {
        const bool up = digits[keep] >= '5';
        for (std::size_t k = keep; k < digits.size(); ++k) digits[k] = '0';
        if (up) keep += static_cast<std::size_t>(roundUpAt(keep));
    }
    const std::size_t hundredths = static_cast<std::size_t>(pointAt) + 2;
    const bool up = digits[hundredths] >= '5';
    digits.resize(hundredths);
    if (up) roundUpAt(hundredths);
    std::string text = value < 0 ? "-" : "";
    const std::string integer = digits.substr(0, digits.size() - 2);
    const std::size_t nonZero = integer.find_first_not_of('0');
    text += nonZero == std::string::npos ? "0" : integer.substr(nonZero);
    return text + "." + digits.substr(digits.size() - 2);
}

// A random double of one of seven kinds, either sign.
double RandomMegabytes(std::mt19937_64& random, int kind) {
    auto below = [&](std::uint64_t n) { return random() % n; };
    auto withExponentField = [&](std::uint64_t field) {  // a random significand
        return std::bit_cast<double>((field << 52) | (random() & 0xF'FFFF'FFFF'FFFFu));
    };
    double value = 0.0;
    switch (kind) {
    case 0:  // everyday sizes and their neighbours, 10^-7 to 10^14
        value = std::pow(10.0, std::uniform_real_distribution<double>(-7.0, 14.0)(random));
        break;
    case 1:  // the same near the halves of the hundredths
        value = std::round(std::pow(10.0, std::uniform_real_distribution<double>(-3.0, 14.0)(random)) * 1000.0) /
                1000.0;
        break;
    case 2:  // any finite double: every binary exponent alike
        value = withExponentField(below(2047));
        break;
    case 3:  // huge: 2^64 up to the largest double
        value = withExponentField(1087 + below(2047 - 1087));
        break;
    case 4:  // tiny, subnormals included: below 2^-8
        value = below(4) == 0 ? withExponentField(0) : withExponentField(below(1016));
        break;
    case 5:  // exact ties: n + 1/8, 3/8, ... at the hundredths; odd eighths of 15 integer digits
             // and odd quarters of 16 at the 18th significant digit
        switch (below(3)) {
        case 0: value = static_cast<double>(8 * below(1u << 20) + 2 * below(4) + 1) / 8.0; break;
        case 1: value = static_cast<double>(800'000'000'000'000 + 2 * below(3'600'000'000'000'000) + 1) / 8.0; break;
        default: value = static_cast<double>(4'000'000'000'000'000 + 2 * below(2'500'000'000'000'000) + 1) / 4.0;
        }
        break;
    default: {  // a few steps from an edge: 2^-8, 0.005, 2^64, a power of ten, the largest double
        const double edges[] = {0x1p-8, 0.005, 0.0005, 0x1p64, std::pow(10.0, static_cast<double>(below(309))),
                                std::numeric_limits<double>::max()};
        value = edges[below(std::size(edges))];
        const double toward = below(2) ? 0.0 : std::numeric_limits<double>::infinity();
        for (std::uint64_t steps = below(4); steps > 0; --steps) value = std::nextafter(value, toward);
        if (!std::isfinite(value)) value = std::numeric_limits<double>::max();
        break;
    }
    }
    return below(2) ? -value : value;
}

TEST(FormatMegabytes, MatchesTheTwoStepRoundingOfTheExactValue) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 42000; ++i) {
        const double value = RandomMegabytes(random, i % 7);
        const std::string expected = TwoStepReference(value);
        if (FormatMegabytes(value) != expected) {
            ADD_FAILURE() << "value " << std::hexfloat << value << ": expected " << expected << ", got "
                          << FormatMegabytes(value);
            break;
        }
    }
}

}  // namespace
