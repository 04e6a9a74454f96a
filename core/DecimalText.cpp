#include "core/DecimalText.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "core/Conversions.h"

namespace quorvel {

namespace {

// |value| = significand * 2^exponent exactly, the significand below 2^53.
struct Binary {
    std::uint64_t significand;
    int exponent;
};
Binary Decompose(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & 0xF'FFFF'FFFF'FFFFu;
    if (biased == 0) return {fraction, -1074};
    return {fraction | (std::uint64_t{1} << 52), biased - 1075};
}

void AppendUnsigned(std::string& out, std::uint64_t value) {
    char digits[40];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    while (count > 0) out += digits[--count];
}

// significand * 2^exponent, exponent >= 0, in decimal: beyond 64 bits in
// limbs of nine digits, least significant first, up to 2^1024.
void AppendExactInteger(std::string& out, std::uint64_t significand, int exponent) {
    if (exponent <= 11) {
        AppendUnsigned(out, significand << exponent);
        return;
    }
    constexpr std::uint32_t kBillion = 1'000'000'000;
    std::uint32_t limbs[40] = {static_cast<std::uint32_t>(significand % kBillion),
                               static_cast<std::uint32_t>(significand / kBillion % kBillion),
                               static_cast<std::uint32_t>(significand / kBillion / kBillion)};
    int size = 3;
    while (exponent > 0) {
        const int step = exponent < 29 ? exponent : 29;
        exponent -= step;
        std::uint64_t carry = 0;
        for (int k = 0; k < size; ++k) {
            const std::uint64_t current = (std::uint64_t{limbs[k]} << step) + carry;
            limbs[k] = static_cast<std::uint32_t>(current % kBillion);
            carry = current / kBillion;
        }
        if (carry != 0) limbs[size++] = static_cast<std::uint32_t>(carry);
    }
    while (size > 1 && limbs[size - 1] == 0) --size;
    AppendUnsigned(out, limbs[size - 1]);
    for (int k = size - 2; k >= 0; --k) {
        char digits[9];
        std::uint32_t limb = limbs[k];
        for (int d = 8; d >= 0; --d) {
            digits[d] = static_cast<char>('0' + limb % 10);
            limb /= 10;
        }
        out.append(digits, 9);
    }
}

// The leading significant digits of a positive finite magnitude, exactly:
// at least 18 of them unless the value ends sooner, the decimal exponent of
// the first, and whether anything but zeros follows them.
struct ExactDigits {
    std::string digits;
    int exponent;
    bool more;
};
ExactDigits ExactDigitsOf(double magnitude) {
    const Binary binary = Decompose(magnitude);
    ExactDigits exact{{}, 0, false};
    if (binary.exponent >= 0) {
        AppendExactInteger(exact.digits, binary.significand, binary.exponent);
        exact.exponent = static_cast<int>(exact.digits.size()) - 1;
        return exact;
    }
    // The fraction, below 2^shift, in 32-bit limbs, least significant
    // first; each times ten gives the next digit above bit shift.
    const int shift = -binary.exponent;
    const std::uint64_t integer = shift < 64 ? binary.significand >> shift : 0;
    std::uint32_t limbs[36] = {};
    const std::uint64_t fraction =
        shift < 64 ? binary.significand & ((std::uint64_t{1} << shift) - 1) : binary.significand;
    limbs[0] = static_cast<std::uint32_t>(fraction);
    limbs[1] = static_cast<std::uint32_t>(fraction >> 32);
    const int top = shift / 32;  // the limb holding bit shift
    const int size = top + 2;
    int exponent = -1;
    if (integer > 0) {
        AppendUnsigned(exact.digits, integer);
        exponent = static_cast<int>(exact.digits.size()) - 1;
    }
    bool left = fraction != 0;
    while (left && exact.digits.size() < 18) {
        std::uint64_t carry = 0;
        for (int k = 0; k < size; ++k) {
            const std::uint64_t current = std::uint64_t{limbs[k]} * 10 + carry;
            limbs[k] = static_cast<std::uint32_t>(current);
            carry = current >> 32;
        }
        const std::uint64_t window = limbs[top] | (std::uint64_t{limbs[top + 1]} << 32);
        const auto digit = static_cast<char>('0' + static_cast<int>(window >> (shift % 32)));
        limbs[top] &= (std::uint32_t{1} << (shift % 32)) - 1;
        limbs[top + 1] = 0;
        if (exact.digits.empty() && digit == '0') {
            --exponent;  // a leading zero of the fraction
        } else {
            exact.digits += digit;
        }
        left = false;
        for (int k = 0; k <= top; ++k) left = left || limbs[k] != 0;
    }
    exact.exponent = exponent;
    exact.more = left;
    return exact;
}

// d.ddde±XX, as to_chars writes the scientific form.
std::string ScientificText(bool negative, const std::string& digits, int exponent) {
    std::string text = negative ? "-" : "";
    text += digits[0];
    if (digits.size() > 1) {
        text += '.';
        text.append(digits, 1);
    }
    text += exponent < 0 ? "e-" : "e+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) text += '0';
    AppendUnsigned(text, static_cast<std::uint64_t>(magnitude));
    return text;
}

// Digits and exponent as a text that reads back as the value.
bool ReadsBack(const std::string& digits, int exponent, double magnitude) {
    return ParseReal(ScientificText(false, digits, exponent)) == magnitude;
}

// digits + 1 in the last place; a carry out of the first adds a digit.
std::string Incremented(std::string digits, int& exponent) {
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exponent;
    } else {
        ++digits[k - 1];
    }
    return digits;
}

}  // namespace

namespace {

// The shortest digits that read back, in the shorter form or always fixed.
std::string ShortestText(double value, bool fixedOnly) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0.0) return std::signbit(value) ? "-0" : "0";
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);

    // The fewest significant digits that read back: of that many, the
    // nearest to the value, or else the one on its other side.
    const ExactDigits exact = ExactDigitsOf(magnitude);
    std::string digits;
    int exponent = exact.exponent;
    for (std::size_t count = 1; count <= 17; ++count) {
        std::string lower = exact.digits.substr(0, count);
        lower.resize(count, '0');
        const std::string rest = count < exact.digits.size() ? exact.digits.substr(count) : std::string();
        const bool inexact = exact.more || rest.find_first_not_of('0') != std::string::npos;
        if (!inexact) {
            digits = lower;
            break;
        }
        int upperExponent = exact.exponent;
        const std::string upper = Incremented(lower, upperExponent);
        // Above half: a first digit beyond 5, or 5 and more after it.
        const bool aboveHalf =
            !rest.empty() &&
            (rest[0] > '5' ||
             (rest[0] == '5' && (exact.more || rest.find_first_not_of('0', 1) != std::string::npos)));
        const bool half = !rest.empty() && rest[0] == '5' && !aboveHalf &&
                          rest.find_first_not_of('0', 1) == std::string::npos && !exact.more;
        const bool upperNearer = aboveHalf || (half && (lower.back() - '0') % 2 != 0);
        if (upperNearer ? ReadsBack(upper, upperExponent, magnitude)
                        : ReadsBack(lower, exact.exponent, magnitude)) {
            digits = upperNearer ? upper : lower;
            exponent = upperNearer ? upperExponent : exact.exponent;
            break;
        }
        if (upperNearer ? ReadsBack(lower, exact.exponent, magnitude)
                        : ReadsBack(upper, upperExponent, magnitude)) {
            digits = upperNearer ? lower : upper;
            exponent = upperNearer ? exact.exponent : upperExponent;
            break;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const std::string scientific = ScientificText(negative, digits, exponent);
    const int count = static_cast<int>(digits.size());
    const int lastDigitExponent = exponent - (count - 1);

    // The fixed form: an integer is written with its exact digits, as the
    // nearest of all texts of that length.
    std::string fixed = negative ? "-" : "";
    if (lastDigitExponent >= 0) {
        if (lastDigitExponent > 6 && !fixedOnly) return scientific;  // longer than the scientific form anyway
        const Binary binary = Decompose(magnitude);
        if (binary.exponent >= 0)
            AppendExactInteger(fixed, binary.significand, binary.exponent);
        else
            AppendUnsigned(fixed, binary.significand >> -binary.exponent);  // an integer: nothing is cut
    } else if (exponent >= 0) {
        fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1));
        fixed += '.';
        fixed += digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        fixed += "0.";
        fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
        fixed += digits;
    }
    return fixedOnly || fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace

std::string ShortestDecimalText(double value) {
    return ShortestText(value, false);
}

std::string ShortestFixedDecimalText(double value) {
    return ShortestText(value, true);
}

std::string FixedDecimalText(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0 || decimals > 3) return ShortestDecimalText(value);
    std::string out = std::signbit(value) ? "-" : "";
    const Binary binary = Decompose(value);
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;

    if (binary.exponent >= 0) {
        AppendExactInteger(out, binary.significand, binary.exponent);
        if (decimals > 0) {
            out += '.';
            out.append(static_cast<std::size_t>(decimals), '0');
        }
        return out;
    }
    // |value| = integer + fraction / 2^shift; the decimals are
    // fraction * 10^decimals / 2^shift, rounded half to even.
    const int shift = -binary.exponent;
    std::uint64_t integer = shift < 64 ? binary.significand >> shift : 0;
    const std::uint64_t fraction =
        shift < 64 ? binary.significand & ((std::uint64_t{1} << shift) - 1) : binary.significand;
    const std::uint64_t scaled = fraction * scale;  // below 2^53 * 10^3 < 2^63
    std::uint64_t quotient = 0;
    int comparison = -1;  // of the remainder with half a unit of the last decimal; from
                          // shift 64 on the remainder, below 2^63, is below half
    if (shift < 64) {
        quotient = scaled >> shift;
        const std::uint64_t remainder = scaled - (quotient << shift);
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        comparison = remainder > half ? 1 : remainder == half ? 0 : -1;
    }
    const std::uint64_t lastDigit = decimals > 0 ? quotient : integer;
    if (comparison > 0 || (comparison == 0 && (lastDigit & 1) != 0)) ++quotient;
    if (quotient == scale) {
        quotient = 0;
        ++integer;
    }
    AppendUnsigned(out, integer);
    if (decimals > 0) {
        out += '.';
        std::string tail;
        AppendUnsigned(tail, quotient);
        out.append(static_cast<std::size_t>(decimals) - tail.size(), '0');
        out += tail;
    }
    return out;
}

std::string IntegerText(std::int64_t value) {
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace quorvel
