#include "fit/TargetSize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Conversions.h"
#include "core/DecimalText.h"
#include "core/Units.h"

#include "fit/FitReport.h"
#include "fit/MediaPresets.h"
#include "fit/UploadLimits.h"

namespace quorvel::fit {

namespace {

constexpr bool IsWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimWhiteSpace(std::string_view text) {
    while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (!IsDigit(c)) return false;
    return true;
}

struct SizeUnit {
    std::string_view spelling;  // lower case; matched whatever the case typed
    double bytes;
    std::string_view symbol;  // as a note writes it
};

// Every spelling taken after a number. "Mb" and "kb" are bytes here, as
// people mean them when they type a file size.
constexpr SizeUnit kSizeUnits[] = {
    {"b", 1.0, "B"},           {"byte", 1.0, "B"},     {"bytes", 1.0, "B"}, {"k", 1e3, "kB"},
    {"kb", 1e3, "kB"},         {"kib", 1024.0, "KiB"}, {"m", 1e6, "MB"},    {"mb", 1e6, "MB"},
    {"mib", 1048576.0, "MiB"}, {"g", 1e9, "GB"},       {"gb", 1e9, "GB"},   {"gib", 1073741824.0, "GiB"},
};

// Units above those taken, refused as too large a unit rather than as no size.
constexpr std::string_view kLargerUnits[] = {"t", "tb", "tib", "p", "pb", "pib", "eb", "eib"};

enum class CommaReading { NONE, THOUSANDS, DECIMAL_MARK, AMBIGUOUS, UNREADABLE };

struct CommasRead {
    CommaReading reading;
    std::string text;  // the text with the number's commas resolved
};

// The commas of the number that starts the text: thousands separators where
// they group by three before a point or come more than once; a decimal mark
// where the one comma cannot separate thousands; ambiguous where it can
// ("1,500"); unreadable otherwise ("1,00,000", "1.000,5").
CommasRead ReadCommas(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && (IsDigit(text[end]) || text[end] == '.' || text[end] == ',' ||
                                 (end == 0 && (text[end] == '+' || text[end] == '-'))))
        ++end;
    const std::string_view number = text.substr(0, end);
    if (number.find(',') == std::string_view::npos) return {CommaReading::NONE, std::string(text)};
    const std::size_t sign = number.front() == '+' || number.front() == '-' ? 1 : 0;
    const std::string_view mantissa = number.substr(sign);
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    if (point != std::string_view::npos && mantissa.substr(point).find(',') != std::string_view::npos)
        return {CommaReading::UNREADABLE, {}};

    std::size_t commas = 0;
    std::string_view rest = whole;
    const std::size_t first = rest.find(',');
    bool grouped = first >= 1 && first <= 3 && AllDigits(rest.substr(0, first));
    for (rest.remove_prefix(first); !rest.empty();) {
        ++commas;
        const std::string_view group = rest.substr(1, rest.find(',', 1) - 1);
        grouped = grouped && group.size() == 3 && AllDigits(group);
        rest.remove_prefix(std::min(rest.size(), group.size() + 1));
    }
    const std::string head(number.substr(0, sign));
    const std::string tail(text.substr(end));
    if (grouped && (commas > 1 || point != std::string_view::npos)) {
        std::string digits;
        for (const char c : mantissa)
            if (c != ',') digits += c;
        return {CommaReading::THOUSANDS, head + digits + tail};
    }
    if (commas == 1 && point == std::string_view::npos) {
        const std::string_view before = whole.substr(0, first);
        const std::string_view after = whole.substr(first + 1);
        if (AllDigits(before) && AllDigits(after)) {
            if (after.size() == 3) return {CommaReading::AMBIGUOUS, {}};
            return {CommaReading::DECIMAL_MARK, head + std::string(before) + "." + std::string(after) + tail};
        }
    }
    return {CommaReading::UNREADABLE, {}};
}

enum class TargetForm {
    SIZE,
    BARE_NUMBER,
    PRESET,
    NOT_A_SIZE,
    UNIT_TOO_LARGE,
    AMBIGUOUS_COMMA,
    UNREADABLE_COMMA
};

struct TargetRead {
    TargetForm form = TargetForm::NOT_A_SIZE;
    double bytes = 0.0;  // whole bytes, in range or not
    double number = 0.0;
    std::string_view symbol;  // the unit's, for a SIZE
    bool decimalComma = false;
    std::string presetNote;
};

std::string PresetNote(const UploadLimit& limit) {
    const std::string bytes = GroupedDigits(OfferedFileBytes(limit)) + " bytes";
    const std::string label = std::string(limit.label) + " (" + std::string(limit.publishedLimit);
    switch (limit.carriage) {
        case UploadCarriage::AS_IS:
            return label + " limit): " + bytes;
        case UploadCarriage::BASE64_MAIL:
            return label + " limit for the whole message): " + bytes + ", what fits once encoded for mail";
    }
    return {};
}

TargetRead ReadTarget(std::string_view typed) {
    const std::string_view text = TrimWhiteSpace(typed);
    TargetRead read;
    for (const UploadLimit& limit : kUploadLimits)
        if (EqualsIgnoringCase(text, limit.key) || EqualsIgnoringCase(text, limit.label)) {
            read.form = TargetForm::PRESET;
            read.bytes = static_cast<double>(OfferedFileBytes(limit));
            read.presetNote = PresetNote(limit);
            return read;
        }
    for (const MediaPreset& medium : kMediaPresets)
        if (EqualsIgnoringCase(text, medium.key) || EqualsIgnoringCase(text, medium.name)) {
            read.form = TargetForm::PRESET;
            read.bytes = static_cast<double>(medium.largestFileBytes);
            read.presetNote = std::string(medium.name) + ": " + GroupedDigits(medium.largestFileBytes) +
                              " bytes, the largest single file that fits on the blank";
            return read;
        }

    const CommasRead commas = ReadCommas(text);
    if (commas.reading == CommaReading::AMBIGUOUS) {
        read.form = TargetForm::AMBIGUOUS_COMMA;
        return read;
    }
    if (commas.reading == CommaReading::UNREADABLE) {
        read.form = TargetForm::UNREADABLE_COMMA;
        return read;
    }
    const std::string_view number = commas.text;
    const RealPrefix prefix = ParseRealPrefix(number);
    if (prefix.consumed == 0) return read;
    read.number = prefix.value;
    read.decimalComma = commas.reading == CommaReading::DECIMAL_MARK;
    const std::string_view unit = TrimWhiteSpace(number.substr(prefix.consumed));
    if (unit.empty()) {
        read.form = TargetForm::BARE_NUMBER;
        read.bytes = std::floor(prefix.value * kBytesPerMegabyte);
        return read;
    }
    for (const SizeUnit& candidate : kSizeUnits)
        if (EqualsIgnoringCase(unit, candidate.spelling)) {
            read.form = TargetForm::SIZE;
            read.bytes = std::floor(prefix.value * candidate.bytes);
            read.symbol = candidate.symbol;
            return read;
        }
    if (prefix.value > 0)
        for (const std::string_view larger : kLargerUnits)
            if (EqualsIgnoringCase(unit, larger)) read.form = TargetForm::UNIT_TOO_LARGE;
    return read;
}

bool IsTaken(const TargetRead& read) {
    const bool size = read.form == TargetForm::SIZE || read.form == TargetForm::BARE_NUMBER ||
                      read.form == TargetForm::PRESET;
    return size && read.bytes >= 1.0 && read.bytes <= kLargestTargetBytes;  // NaN fails too
}

std::string Bytes(double bytes) {
    return GroupedDigits(static_cast<std::int64_t>(bytes)) + " bytes";
}

}  // namespace

std::optional<double> ParseTargetSize(std::string_view text) {
    const TargetRead read = ReadTarget(text);
    if (!IsTaken(read)) return std::nullopt;
    return read.bytes;
}

std::string TargetReadingNote(std::string_view text) {
    const TargetRead read = ReadTarget(text);
    if (!IsTaken(read)) return {};
    const std::string typed(TrimWhiteSpace(text));
    const std::string number = ShortestFixedDecimalText(read.number);
    switch (read.form) {
        case TargetForm::PRESET:
            return read.presetNote;
        case TargetForm::BARE_NUMBER:
            return typed + " read as " + number + " MB as the calculator counts them: " + Bytes(read.bytes) +
                   "; \"" + number + " MB\" is " +
                   GroupedDigits(static_cast<std::int64_t>(read.number * 1e6));
        case TargetForm::SIZE:
            if (read.decimalComma)
                return typed + " read as " + number + " " + std::string(read.symbol) + ": " +
                       Bytes(read.bytes);
            return {};
        default:
            return {};
    }
}

std::string TargetRefusal(std::string_view text) {
    const TargetRead read = ReadTarget(text);
    switch (read.form) {
        case TargetForm::AMBIGUOUS_COMMA: {
            const std::string typed(TrimWhiteSpace(text));
            const std::size_t comma = typed.find(',');
            const std::string point = typed.substr(0, comma) + "." + typed.substr(comma + 1);
            const std::string none = typed.substr(0, comma) + typed.substr(comma + 1);
            return "has a comma that may be a decimal mark or a thousands separator: write \"" + point +
                   "\" or \"" + none + "\", whichever is meant";
        }
        case TargetForm::UNREADABLE_COMMA:
            return std::string(kTargetCommaRefusal);
        case TargetForm::UNIT_TOO_LARGE:
            return std::string(kTargetUnitTooLargeRefusal);
        case TargetForm::SIZE:
        case TargetForm::BARE_NUMBER:
        case TargetForm::PRESET:
            if (read.bytes > kLargestTargetBytes) return std::string(kTargetTooLargeRefusal);
            return std::string(kTargetRefusal);
        case TargetForm::NOT_A_SIZE:
            return std::string(kTargetRefusal);
    }
    return std::string(kTargetRefusal);
}

}  // namespace quorvel::fit
