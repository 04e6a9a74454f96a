#include "Conversions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include <fast_float/fast_float.h>

namespace quorvel {
namespace {

// Exactly these six count as white space; the no-break space does not.
constexpr bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipWhiteSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    return i;
}

// Beyond any decimal exponent a text can reach (digits count included), yet
// far from int64 overflow: a longer exponent saturates here.
constexpr std::int64_t kExponentLimit = 100'000'000'000'000'000;

// A number read off a text: the mantissa's digits before and after the
// point, the exponent, and the value of the first 19 significant digits.
struct DecimalText {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    std::int64_t exponent = 0;
    std::uint64_t significand = 0;
    std::size_t significantDigits = 0;

    void AddDigit(char c) {
        if (significantDigits > 0 || c != '0') ++significantDigits;
        if (significantDigits <= 19) significand = significand * 10 + static_cast<std::uint64_t>(c - '0');
    }
};

// The longest numeric prefix; false when the text has none.
bool ScanDecimal(std::string_view text, DecimalText& number) {
    std::size_t i = SkipWhiteSpace(text);
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';

    const std::size_t integerBegin = i;
    for (; i < n && IsDigit(text[i]); ++i) number.AddDigit(text[i]);
    number.integerDigits = text.substr(integerBegin, i - integerBegin);

    if (i < n && text[i] == '.') {
        std::size_t j = i + 1;
        for (; j < n && IsDigit(text[j]); ++j) number.AddDigit(text[j]);
        // "5." is a number, "." alone is not.
        if (!number.integerDigits.empty() || j > i + 1) {
            number.fractionDigits = text.substr(i + 1, j - i - 1);
            i = j;
        }
    }
    if (number.integerDigits.empty() && number.fractionDigits.empty()) return false;

    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) exponentNegative = text[j++] == '-';
        std::int64_t exponent = 0;
        const std::size_t digitsBegin = j;
        for (; j < n && IsDigit(text[j]); ++j)
            if (exponent < kExponentLimit) exponent = exponent * 10 + (text[j] - '0');
        // A letter without digits after it is not part of the number.
        if (j > digitsBegin) number.exponent = exponentNegative ? -exponent : exponent;
    }
    return true;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Exact powers of ten, as doubles.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The magnitude of a scanned number, as the nearest double.
double DecimalValue(const DecimalText& number) {
    const std::string_view integer = number.integerDigits;
    const std::string_view fraction = number.fractionDigits;

    // Everyday texts: the digits fit 2^53 and the power of ten is exact, so
    // one multiplication or division rounds once, to the nearest double.
    if (number.significantDigits == 0) return 0.0;
    const std::int64_t scale = number.exponent - static_cast<std::int64_t>(fraction.size());
    if (number.significantDigits <= 19 && number.significand <= (std::uint64_t{1} << 53) && scale >= -22 &&
        scale <= 22) {
        const auto digits = static_cast<double>(number.significand);
        return scale >= 0 ? digits * kPowersOfTen[scale] : digits / kPowersOfTen[-scale];
    }

    // Otherwise the significant digits, first to last non-zero, point
    // ignored, go to fast_float, one correctly rounding reader for every host.
    const std::size_t length = integer.size() + fraction.size();
    auto digitAt = [&](std::size_t k) { return k < integer.size() ? integer[k] : fraction[k - integer.size()]; };
    std::size_t first = 0;
    while (digitAt(first) == '0') ++first;
    std::size_t last = length - 1;
    while (digitAt(last) == '0') --last;

    // Decimal exponent of the leading significant digit. Settle the far
    // ranges here, whatever the number of digits or exponent digits, so that
    // the reader only ever sees an exponent of a few digits.
    const auto pointPosition = static_cast<std::int64_t>(integer.size());
    const std::int64_t leading = pointPosition - static_cast<std::int64_t>(first) - 1 + number.exponent;
    if (leading > 309) return kInfinity;
    if (leading < -325) return 0.0;

    // Re-written as "<significant digits>e<exponent>": no sign, no white
    // space, no word such as "inf" or "nan", just what the reader takes.
    const std::int64_t exponent = pointPosition - static_cast<std::int64_t>(last) - 1 + number.exponent;
    std::string buffer;
    buffer.reserve(last - first + 1 + 24);
    for (std::size_t k = first; k <= last; ++k) buffer.push_back(digitAt(k));
    buffer.push_back('e');
    char exponentText[24];
    const auto written = std::to_chars(exponentText, exponentText + sizeof exponentText, exponent);
    buffer.append(exponentText, written.ptr);

    // Out of range the reader reports success with infinity or zero, the
    // values wanted here.
    double value = 0.0;
    fast_float::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return value;
}

// A magnitude's exact decimal value shortened to 17 significant digits,
// rounded half up: the digits d.dddddddddddddddd and the decimal exponent of
// the first.
void ShortenTo17Digits(double magnitude, char (&digits)[17], int& exponent) {
    // magnitude = significand / 2^shift exactly, the significand below 2^53.
    int binaryExponent = 0;
    const double mantissa = std::frexp(magnitude, &binaryExponent);
    const auto significand = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int shift = 53 - binaryExponent;

    // Sizes of everyday files: the integer and fraction parts fit 64 bits, so
    // their decimal digits come out exactly, without a general formatter.
    if (magnitude != 0.0 && shift >= -11 && shift <= 60) {
        const int fractionBits = shift > 0 ? shift : 0;
        const std::uint64_t integer = shift >= 0 ? significand >> shift : significand << -shift;
        const std::uint64_t mask = (std::uint64_t{1} << fractionBits) - 1;
        std::uint64_t fraction = significand & mask;

        char exact[24];  // 18 significant digits and the integer part's extra ones
        int count = 0;
        exponent = -1;
        if (integer > 0) {
            count = static_cast<int>(std::to_chars(exact, exact + sizeof exact, integer).ptr - exact);
            exponent = count - 1;
        }
        while (count < 18) {
            fraction *= 10;  // below 2^64: fraction < 2^60
            const auto digit = static_cast<char>('0' + (fraction >> fractionBits));
            fraction &= mask;
            if (count == 0 && digit == '0') {
                --exponent;  // a leading zero of the fraction
                continue;
            }
            exact[count++] = digit;
        }
        for (int k = 0; k < 17; ++k) digits[k] = exact[k];
        if (exact[17] >= '5') {  // the remainder is half a unit or more
            int k = 16;
            while (k >= 0 && digits[k] == '9') digits[k--] = '0';
            if (k >= 0) {
                ++digits[k];
            } else {
                digits[0] = '1';
                ++exponent;
            }
        }
        return;
    }

    // Elsewhere the standard formatter, d.dddddddddddddddde+XX. It breaks an
    // exact tie to even, which a 17-digit step only meets from 10^14 up.
    char scientific[32];
    const auto end =
        std::to_chars(scientific, scientific + sizeof scientific, magnitude, std::chars_format::scientific, 16).ptr;
    digits[0] = scientific[0];
    for (int k = 1; k < 17; ++k) digits[k] = scientific[k + 1];
    std::from_chars(scientific + 19 + (scientific[19] == '+'), end, exponent);
}

}  // namespace

std::int32_t ParseLong(std::string_view text) {
    std::size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t value = 0;  // unsigned: the digits wrap modulo 2^32 by design
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

double ParseReal(std::string_view text) {
    DecimalText number;
    if (!ScanDecimal(text, number)) return 0.0;
    const double magnitude = DecimalValue(number);
    return number.negative ? -magnitude : magnitude;  // "-0" gives -0.0
}

std::int64_t TruncToLongLong(double value) {
    constexpr double kTwoToThe63 = 9223372036854775808.0;
    if (!(std::fabs(value) < kTwoToThe63)) return 0;  // NaN fails the test too
    return static_cast<std::int64_t>(value);
}

std::int32_t TruncToLong(double value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(TruncToLongLong(value)));
}

std::string FormatLong(std::int32_t value) {
    char text[16];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string FormatBytes(std::int64_t value) {
    char text[32];
    std::string result(text, std::to_chars(text, text + sizeof text, value).ptr);
    result += " Bytes";
    return result;
}

std::string FormatMegabytes(double value) {
    if (!std::isfinite(value)) return value < 0 ? "-overflow" : "overflow";  // NaN is not < 0

    // Step one: the exact value shortened to 17 significant digits.
    char digits[17];
    int exponent = 0;
    ShortenTo17Digits(std::fabs(value), digits, exponent);

    // Step two: keep the digits down to the hundredths, rounding half up on
    // the first digit dropped; positions past the 17th read as zero. The
    // kept digits are the value in hundredths.
    const int kept = exponent + 3;
    char hundredths[320];  // 309 integer digits, 2 decimals, one carry
    int count = 0;
    if (kept <= 0) {
        hundredths[count++] = (kept == 0 && digits[0] >= '5') ? '1' : '0';
    } else {
        for (int k = 0; k < kept; ++k) hundredths[count++] = k < 17 ? digits[k] : '0';
        if (kept < 17 && digits[kept] >= '5') {
            int k = count - 1;
            while (k >= 0 && hundredths[k] == '9') hundredths[k--] = '0';
            if (k >= 0) {
                ++hundredths[k];
            } else {
                for (int m = count; m > 0; --m) hundredths[m] = hundredths[m - 1];
                hundredths[0] = '1';
                ++count;
            }
        }
    }

    std::string result;
    result.reserve(static_cast<std::size_t>(count) + 4);
    if (value < 0) result.push_back('-');
    if (count < 3) {
        result.append("0.");
        result.append(static_cast<std::size_t>(2 - count), '0');
        result.append(hundredths, static_cast<std::size_t>(count));
    } else {
        result.append(hundredths, static_cast<std::size_t>(count - 2));
        result.push_back('.');
        result.append(hundredths + count - 2, 2);
    }
    return result;
}

}  // namespace quorvel
