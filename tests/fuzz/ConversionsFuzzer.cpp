// The six conversions on arbitrary bytes, and on arbitrary doubles and
// integers read from those bytes. Beyond "no crash, no sanitizer report" it
// checks each conversion against the C library wherever the two must agree.
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/Conversions.h"

#include "tests/fuzz/FuzzChecks.h"

using namespace quorvel;
using quorvel::fuzz::Quoted;

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// ParseLong by its definition: digits accumulated modulo 2^32.
std::int32_t WrappingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t value = 0;
    for (; i < text.size() && fuzz::IsDigit(text[i]); ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

// The numeric prefix ParseReal reads, rewritten for strtod: the exponent
// letter as "e"; nothing when the text has no number.
std::string StrtodText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    std::string out;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
    std::size_t digits = 0;
    for (; i < text.size() && fuzz::IsDigit(text[i]); ++i, ++digits) out += text[i];
    if (i < text.size() && text[i] == '.') {
        out += text[i++];
        for (; i < text.size() && fuzz::IsDigit(text[i]); ++i, ++digits) out += text[i];
    }
    if (digits == 0) return {};
    if (i < text.size() && std::strchr("eEdD", text[i]) != nullptr && text[i] != '\0') {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        const std::size_t firstDigit = j;
        for (; j < text.size() && fuzz::IsDigit(text[j]); ++j) exponent += text[j];
        if (j > firstDigit) out += exponent;
    }
    return out;
}

std::string Show(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (%a)", value, value);
    return text;
}

void CheckParseLong(std::string_view text) {
    const std::int32_t value = ParseLong(text);
    FUZZ_CHECK(value == WrappingDecimal(text), Quoted(text));
}

void CheckParseReal(std::string_view text) {
    const double value = ParseReal(text);
    const std::string prefix = StrtodText(text);
    if (prefix.empty()) {
        FUZZ_CHECK(std::bit_cast<std::uint64_t>(value) == 0, Quoted(text) + " gave " + Show(value));
        return;
    }
    // The nearest double, or its neighbour on either side: texts with many
    // digits may round either way. Below the normal range two subnormal steps.
    const double nearest = std::strtod(prefix.c_str(), nullptr);
    const std::string detail = Quoted(text) + " gave " + Show(value) + ", nearest " + Show(nearest);
    FUZZ_CHECK(std::signbit(value) == std::signbit(nearest), detail);
    if (std::fabs(nearest) < DBL_MIN) {
        FUZZ_CHECK(std::fabs(value - nearest) <= 2 * std::numeric_limits<double>::denorm_min(), detail);
    } else {
        FUZZ_CHECK(value == nearest || value == std::nextafter(nearest, HUGE_VAL) ||
                       value == std::nextafter(nearest, -HUGE_VAL),
                   detail);
    }
}

// The prefix forms: the same value, bit for bit, and a count that marks
// exactly the part read: that part alone reads the same, and adding the
// rest of the text back changes nothing.
void CheckPrefixReaders(std::string_view text) {
    const LongPrefix longPrefix = ParseLongPrefix(text);
    FUZZ_CHECK(longPrefix.value == ParseLong(text), Quoted(text));
    FUZZ_CHECK(longPrefix.consumed <= text.size(), Quoted(text));
    FUZZ_CHECK(ParseLong(text.substr(0, longPrefix.consumed)) == longPrefix.value, Quoted(text));
    if (longPrefix.consumed == 0)
        FUZZ_CHECK(longPrefix.value == 0, Quoted(text));
    else
        FUZZ_CHECK(fuzz::IsDigit(text[longPrefix.consumed - 1]), Quoted(text));

    const RealPrefix realPrefix = ParseRealPrefix(text);
    const std::string detail = Quoted(text) + " gave " + Show(realPrefix.value);
    FUZZ_CHECK(
        std::bit_cast<std::uint64_t>(realPrefix.value) == std::bit_cast<std::uint64_t>(ParseReal(text)),
        detail);
    FUZZ_CHECK(realPrefix.consumed <= text.size(), detail);
    FUZZ_CHECK(std::bit_cast<std::uint64_t>(ParseReal(text.substr(0, realPrefix.consumed))) ==
                   std::bit_cast<std::uint64_t>(realPrefix.value),
               detail);
    FUZZ_CHECK((realPrefix.consumed == 0) == StrtodText(text).empty(), detail);
}

void CheckFormatLong(std::int32_t value) {
    const std::string text = FormatLong(value);
    FUZZ_CHECK(text == std::to_string(value), text);
    FUZZ_CHECK(ParseLong(text) == value, text);
}

void CheckFormatBytes(std::int64_t value) {
    const std::string text = FormatBytes(value);
    FUZZ_CHECK(text == std::to_string(value) + " Bytes", text);
    // ParseLong wraps, so it reads the count modulo 2^32.
    FUZZ_CHECK(ParseLong(text) == static_cast<std::int32_t>(static_cast<std::uint32_t>(value)), text);
}

void CheckTruncations(double value) {
    const std::int32_t narrow = TruncToLong(value);
    const std::int64_t wide = TruncToLongLong(value);
    const std::string detail = Show(value);
    if (!std::isfinite(value) || std::fabs(value) >= 0x1p63) {
        FUZZ_CHECK(narrow == 0 && wide == 0, detail);
        return;
    }
    const auto truncated = static_cast<std::int64_t>(value);
    FUZZ_CHECK(wide == truncated, detail);
    FUZZ_CHECK(narrow == static_cast<std::int32_t>(
                             static_cast<std::uint32_t>(static_cast<std::uint64_t>(truncated))),
               detail);
}

void CheckFormatMegabytes(double value) {
    const std::string text = FormatMegabytes(value);
    const std::string detail = Show(value) + " gave " + Quoted(text);
    FUZZ_CHECK(fuzz::IsMegabytesText(text), detail);
    // A NaN's sign is left open.
    if (!std::isnan(value)) FUZZ_CHECK(text.starts_with('-') == (value < 0), detail);
    if (!std::isfinite(value)) {
        FUZZ_CHECK(text.ends_with("overflow"), detail);
        return;
    }
    FUZZ_CHECK(!text.ends_with("overflow"), detail);
    // Two roundings, to 17 digits and to two decimals: within half a hundredth
    // plus a few units of the 17th digit.
    const double back = ParseReal(text);
    FUZZ_CHECK(std::fabs(back - value) <= 0.005 * (1 + 1e-9) + std::fabs(value) * 1e-15, detail);
    // Below 10^13 the text has at most 15 digits, so it survives a round trip;
    // all but "-0.00", which reads back as -0.0, and that is not negative.
    if (std::fabs(value) < 1e13 && text != "-0.00") FUZZ_CHECK(FormatMegabytes(back) == text, detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckParseLong(text);
    CheckParseReal(text);
    CheckPrefixReaders(text);
    CheckFormatLong(ParseLong(text));

    const double real = ParseReal(text);
    CheckTruncations(real);
    CheckFormatMegabytes(real);

    // The same bytes as raw figures reach NaN payloads, subnormals and the
    // far ends of both integer ranges, which no text reaches quickly.
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        CheckTruncations(raw);
        CheckFormatMegabytes(raw);
        std::int64_t wide = 0;
        std::memcpy(&wide, data, sizeof wide);
        CheckFormatBytes(wide);
        CheckFormatLong(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide))));
    }
    return 0;
}
