// What every fuzz target asserts with: a failed check prints what it saw and
// aborts, which libFuzzer records as a crash with its input.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/Conversions.h"
#include "core/Fields.h"

#define FUZZ_CHECK(condition, detail)                                                               \
    do {                                                                                            \
        if (!(condition)) {                                                                         \
            std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", __FILE__, __LINE__, #condition, \
                         std::string(detail).c_str());                                              \
            std::abort();                                                                           \
        }                                                                                           \
    } while (false)

namespace quorvel::fuzz {

inline std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        }
    }
    return out + "\"";
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The edit field an edit's first byte picks: '0' to '8' in dialog order
// (frames, fps, minutes, seconds, audio_kbyte, audio_kbit, video, gain,
// disk), other bytes wrapping around; never the byte count.
inline constexpr std::size_t kEditFieldCount = kFields.size() - 1;
static_assert(!IsEditField(kFields[kEditFieldCount].id));
inline int EditFieldFor(char selector) {
    return kFields[static_cast<unsigned char>(selector - '0') % kEditFieldCount].id;
}

// The text FormatLong gives: ParseLong reads it back as the same value, and
// writing that value again gives the same text.
inline bool IsLongText(std::string_view text) {
    return !text.empty() && FormatLong(ParseLong(text)) == text;
}

// "-"? integer part without leading zeros, ".", two digits; or the overflow
// word for a value that is not finite.
inline bool IsMegabytesText(std::string_view text) {
    if (text == "overflow" || text == "-overflow") return true;
    if (text.starts_with('-')) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0 || text.size() != point + 3) return false;
    if (text[0] == '0' && point != 1) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && !IsDigit(text[i])) return false;
    return true;
}

// A 64-bit count and " Bytes"; gives the count.
inline bool ReadBytesText(std::string_view text, std::int64_t& count) {
    constexpr std::string_view kUnit = " Bytes";
    if (!text.ends_with(kUnit)) return false;
    const std::string number(text.substr(0, text.size() - kUnit.size()));
    if (number.empty() || number.size() > 20) return false;
    char* end = nullptr;
    errno = 0;
    count = std::strtoll(number.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && std::to_string(count) == number;
}

}  // namespace quorvel::fuzz
