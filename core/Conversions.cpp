#include "core/Conversions.h"

#include <bit>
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

// The longest numeric prefix: its length, 0 when the text has none.
std::size_t ScanDecimal(std::string_view text, DecimalText& number) {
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
    if (number.integerDigits.empty() && number.fractionDigits.empty()) return 0;

    if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        bool exponentNegative = false;
        if (j < n && (text[j] == '+' || text[j] == '-')) exponentNegative = text[j++] == '-';
        std::int64_t exponent = 0;
        const std::size_t digitsBegin = j;
        for (; j < n && IsDigit(text[j]); ++j)
            if (exponent < kExponentLimit) exponent = exponent * 10 + (text[j] - '0');
        // A letter without digits after it is not part of the number.
        if (j > digitsBegin) {
            number.exponent = exponentNegative ? -exponent : exponent;
            i = j;
        }
    }
    return i;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Exact powers of ten, as doubles.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The magnitude of a scanned number with a significant digit, as the
// nearest double, when the everyday path of DecimalValue cannot give it: the
// significant digits, first to last non-zero, point ignored, go to
// fast_float, one correctly rounding reader for every host. Kept out of line
// and given the parts by value, so that the everyday path stays small and
// keeps the scanned number in registers.
[[gnu::noinline]] double HardDecimalValue(std::string_view integer, std::string_view fraction,
                                          std::int64_t decimalExponent) {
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
    const std::int64_t leading = pointPosition - static_cast<std::int64_t>(first) - 1 + decimalExponent;
    if (leading > 309) return kInfinity;
    if (leading < -325) return 0.0;

    // Re-written as "<significant digits>e<exponent>": no sign, no white
    // space, no word such as "inf" or "nan", just what the reader takes.
    const std::int64_t exponent = pointPosition - static_cast<std::int64_t>(last) - 1 + decimalExponent;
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

// The magnitude of a scanned number, as the nearest double.
double DecimalValue(const DecimalText& number) {
    // Everyday texts: the digits fit 2^53 and the power of ten is exact, so
    // one multiplication or division rounds once, to the nearest double.
    if (number.significantDigits == 0) return 0.0;
    const std::int64_t scale = number.exponent - static_cast<std::int64_t>(number.fractionDigits.size());
    if (number.significantDigits <= 19 && number.significand <= (std::uint64_t{1} << 53) && scale >= -22 &&
        scale <= 22) {
        const auto digits = static_cast<double>(number.significand);
        return scale >= 0 ? digits * kPowersOfTen[scale] : digits / kPowersOfTen[-scale];
    }
    return HardDecimalValue(number.integerDigits, number.fractionDigits, number.exponent);
}

// Below this magnitude a value shows as zero hundredths: even shortened to 17
// digits it stays under 0.004, short of the half hundredth that rounds up.
constexpr double kZeroHundredthsBelow = 0x1p-8;

// The first 18 significant digits of a huge magnitude's exact value, which is
// the integer significand * 2^bits (bits from 12 to 971, so 20 to 309 decimal
// digits), and the decimal exponent of the first. The integer is held in
// 32-bit limbs, least significant first, and divided by 10^9 until nothing
// is left; the last three remainders hold the leading digits. Out of line,
// away from the everyday path.
[[gnu::noinline]] void LeadingDigitsOfInteger(std::uint64_t significand, int bits, char (&exact)[24], int& exponent) {
    std::uint32_t limbs[33] = {};  // 971 + 53 bits
    const int low = bits / 32;
    const int offset = bits % 32;
    const std::uint64_t significandLow = significand & 0xFFFF'FFFFu;
    const std::uint64_t significandHigh = significand >> 32;
    limbs[low] = static_cast<std::uint32_t>(significandLow << offset);
    limbs[low + 1] = static_cast<std::uint32_t>((significandLow >> (32 - offset)) | (significandHigh << offset));
    limbs[low + 2] = static_cast<std::uint32_t>(significandHigh >> (32 - offset));
    int size = low + 3;
    while (limbs[size - 1] == 0) --size;

    constexpr std::uint32_t kBillion = 1'000'000'000;
    std::uint32_t chunks[36];  // nine digits each, least significant first
    int chunkCount = 0;
    while (size > 0) {
        std::uint64_t remainder = 0;
        for (int k = size - 1; k >= 0; --k) {
            const std::uint64_t current = (remainder << 32) | limbs[k];  // below 10^9 * 2^32
            limbs[k] = static_cast<std::uint32_t>(current / kBillion);
            remainder = current % kBillion;
        }
        chunks[chunkCount++] = static_cast<std::uint32_t>(remainder);
        while (size > 0 && limbs[size - 1] == 0) --size;
    }

    // The top chunk without its leading zeros, then the next two in full:
    // at least 19 digits, as the integer has 20 or more.
    char text[27];
    char* end = std::to_chars(text, text + 9, chunks[chunkCount - 1]).ptr;
    for (int c = chunkCount - 2; c >= chunkCount - 3; --c) {
        std::uint32_t chunk = chunks[c];
        for (int k = 8; k >= 0; --k) {
            end[k] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
        end += 9;
    }
    const auto topDigits = static_cast<int>(end - text) - 18;
    exponent = topDigits + 9 * (chunkCount - 1) - 1;
    for (int k = 0; k < 18; ++k) exact[k] = text[k];
}

// A magnitude's exact decimal value shortened to 17 significant digits,
// rounded half up: the digits d.dddddddddddddddd and the decimal exponent of
// the first. For magnitudes from kZeroHundredthsBelow up.
void ShortenTo17Digits(double magnitude, char (&digits)[17], int& exponent) {
    // magnitude = significand / 2^shift exactly, the significand below 2^53.
    // From kZeroHundredthsBelow up the magnitude is a normal double, its
    // significand the stored 52 bits and the implicit leading one, and the
    // shift at most 60.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const std::uint64_t significand = (bits & 0xF'FFFF'FFFF'FFFFu) | (std::uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52);

    char exact[24];  // the first 18 significant digits of the exact value, and room for more
    if (shift >= -11) {
        // Sizes of everyday files: the integer and fraction parts fit 64
        // bits, so their decimal digits come out exactly and at once.
        const int fractionBits = shift > 0 ? shift : 0;
        const std::uint64_t integer = shift >= 0 ? significand >> shift : significand << -shift;
        const std::uint64_t mask = (std::uint64_t{1} << fractionBits) - 1;
        std::uint64_t fraction = significand & mask;

        int count = 0;  // up to 20 integer digits, or 18 significant ones
        if (integer > 0) {
            count = static_cast<int>(std::to_chars(exact, exact + sizeof exact, integer).ptr - exact);
            exponent = count - 1;
        } else {
            exponent = 0;
            std::uint64_t digit = 0;
            do {  // the fraction's leading zeros, then its first digit (tenths: exponent -1)
                fraction *= 10;  // below 2^64: fraction < 2^60
                digit = fraction >> fractionBits;
                fraction &= mask;
                --exponent;
            } while (digit == 0);
            exact[count++] = static_cast<char>('0' + digit);
        }
        while (count < 18) {
            fraction *= 10;
            exact[count++] = static_cast<char>('0' + (fraction >> fractionBits));
            fraction &= mask;
        }
    } else {
        // From 2^64 up: an integer of 20 digits or more.
        LeadingDigitsOfInteger(significand, -shift, exact, exponent);
    }

    // Half up: the remainder is half a unit or more exactly when the 18th
    // digit is 5 or more.
    for (int k = 0; k < 17; ++k) digits[k] = exact[k];
    if (exact[17] >= '5') {
        int k = 16;
        while (k >= 0 && digits[k] == '9') digits[k--] = '0';
        if (k >= 0) {
            ++digits[k];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
}

}  // namespace

LongPrefix ParseLongPrefix(std::string_view text) {
    std::size_t i = SkipWhiteSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t digitsBegin = i;
    std::uint32_t value = 0;  // unsigned: the digits wrap modulo 2^32 by design
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return {static_cast<std::int32_t>(value), i > digitsBegin ? i : 0};
}

std::int32_t ParseLong(std::string_view text) { return ParseLongPrefix(text).value; }

RealPrefix ParseRealPrefix(std::string_view text) {
    DecimalText number;
    const std::size_t consumed = ScanDecimal(text, number);
    if (consumed == 0) return {0.0, 0};
    const double magnitude = DecimalValue(number);
    return {number.negative ? -magnitude : magnitude, consumed};  // "-0" gives -0.0
}

double ParseReal(std::string_view text) { return ParseRealPrefix(text).value; }

bool IsBlank(std::string_view text) { return SkipWhiteSpace(text) == text.size(); }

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

std::int64_t ParseByteCount(std::string_view text) {
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::string FormatMegabytes(double value) {
    if (!std::isfinite(value)) return value < 0 ? "-overflow" : "overflow";  // NaN is not < 0

    const double magnitude = std::fabs(value);
    if (magnitude < kZeroHundredthsBelow) return value < 0 ? "-0.00" : "0.00";  // -0.0 is not < 0

    // Step one: the exact value shortened to 17 significant digits.
    char digits[17];
    int exponent = 0;
    ShortenTo17Digits(magnitude, digits, exponent);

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
