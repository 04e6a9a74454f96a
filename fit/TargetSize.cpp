#include "fit/TargetSize.h"

#include <cmath>

#include "core/Conversions.h"
#include "core/Units.h"

namespace quorvel::fit {

namespace {

constexpr bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

struct SizeUnit {
    std::string_view symbol;
    double bytes;
};

// kTargetUnits lists these; the empty unit is the dialog's MB.
constexpr SizeUnit kSizeUnits[] = {
    {"", kBytesPerMegabyte}, {"B", 1.0},     {"KiB", 1024.0}, {"MiB", kBytesPerMegabyte},
    {"GiB", 1073741824.0},   {"kB", 1000.0}, {"MB", 1e6},     {"GB", 1e9},
};

// The size in whole bytes, in range or not; nothing without a number and a unit.
std::optional<double> ReadSize(std::string_view text) {
    const RealPrefix number = ParseRealPrefix(text);
    if (number.consumed == 0) return std::nullopt;
    const std::string_view unit = TrimWhiteSpace(text.substr(number.consumed));
    for (const SizeUnit& candidate : kSizeUnits)
        if (candidate.symbol == unit) return std::floor(number.value * candidate.bytes);
    return std::nullopt;
}

}  // namespace

std::optional<double> ParseTargetSize(std::string_view text) {
    const std::optional<double> bytes = ReadSize(text);
    if (!bytes || !(*bytes >= 1.0 && *bytes <= kLargestTargetBytes)) return std::nullopt;  // NaN fails too
    return bytes;
}

std::string_view TargetRefusal(std::string_view text) {
    const std::optional<double> bytes = ReadSize(text);
    if (bytes && *bytes > kLargestTargetBytes) return kTargetTooLargeRefusal;
    const RealPrefix number = ParseRealPrefix(text);
    const std::string_view unit = TrimWhiteSpace(text.substr(number.consumed));
    if (number.consumed > 0 && number.value > 0)
        for (const std::string_view larger : {"TB", "TiB", "PB", "PiB", "EB", "EiB"})
            if (unit == larger) return kTargetUnitTooLargeRefusal;
    return kTargetRefusal;
}

}  // namespace quorvel::fit
