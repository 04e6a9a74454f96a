/*
 * Writes arbitrary bytes as quoted JSON under three escaping policies, along with the member
 * prefixes used after an object's first member. Each policy walks the text byte by byte and shares
 * one short-escape table. Only the UTF-8 policy checks multi-byte sequences, against the lead-byte
 * table, and member names always go through that policy. Every function appends to the caller's
 * string and never clears it.
 */
#include "core/JsonText.h"

namespace quorvel {

namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The second byte's range depends on the lead byte; it is what rules out
// overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
struct LeadByte {
    unsigned char low, high;  // lead byte range
    std::size_t length;
    unsigned char secondLow, secondHigh;
};

// Rows are tried in order; a lead byte in no row (80 to C1, F5 to FF) starts no sequence. Example:
// E0 9F 80 is rejected because E0 needs a second byte from A0 up, which excludes that overlong
// form.
constexpr LeadByte kLeadBytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// The tests' table was first written with capital hex digits; the hosts'
// outputs with small ones. Each stays as its readers have it.
constexpr char kSmallHex[] = "0123456789abcdef";
constexpr char kCapitalHex[] = "0123456789ABCDEF";

void AppendEscapedByte(std::string& out, unsigned char byte, const char* hex) {
    out += "\\u00";
    out += hex[byte >> 4];
    out += hex[byte & 0x0F];
}

// The short escape JSON has for a byte, or nothing.
const char* ShortEscape(unsigned char byte) {
    switch (byte) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return nullptr;
    }
}

void AppendUtf8Checked(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (const char* escape = ShortEscape(byte)) {
            out += escape;
            ++i;
            continue;
        }
        const std::size_t length = byte < 0x20 || byte == 0x7F ? 0 : Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            AppendEscapedByte(out, byte, kSmallHex);
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
}

void AppendHtmlSafe(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '\n')
            out += ShortEscape(byte);
        else if (byte < 0x20 || c == '<' || c == '>' || c == '&')
            AppendEscapedByte(out, byte, kSmallHex);
        else
            out += c;
    }
}

void AppendLatin1(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += ShortEscape(byte);
        else if (byte < 0x20 || byte >= 0x7F)
            AppendEscapedByte(out, byte, kCapitalHex);
        else
            out += c;
    }
}

}  // namespace

// Gives 0 for an empty view, for a view shorter than its lead byte demands, and for any
// continuation byte out of range; ASCII counts as 1.
std::size_t Utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return 1;
    for (const LeadByte& form : kLeadBytes) {
        if (!InRange(lead, form.low, form.high)) continue;
        if (bytes.size() < form.length) return 0;
        if (!InRange(static_cast<unsigned char>(bytes[1]), form.secondLow, form.secondHigh)) return 0;
        for (std::size_t i = 2; i < form.length; ++i)
            if (!InRange(static_cast<unsigned char>(bytes[i]), 0x80, 0xBF)) return 0;
        return form.length;
    }
    return 0;
}

void AppendJsonString(std::string& out, std::string_view text, JsonEscaping escaping) {
    out += '"';
    switch (escaping) {
        case JsonEscaping::UTF8_CHECKED:
            AppendUtf8Checked(out, text);
            break;
        case JsonEscaping::HTML_SAFE:
            AppendHtmlSafe(out, text);
            break;
        case JsonEscaping::LATIN1:
            AppendLatin1(out, text);
            break;
    }
    out += '"';
}

void AppendJsonMember(std::string& out, std::string_view name, std::string_view text, JsonEscaping escaping) {
    AppendJsonMemberName(out, name);
    AppendJsonString(out, text, escaping);
}

void AppendJsonValueMember(std::string& out, std::string_view name, std::string_view json) {
    AppendJsonMemberName(out, name);
    out += json;
}

// The leading comma means the caller writes the opening brace and the first member itself.
void AppendJsonMemberName(std::string& out, std::string_view name) {
    out += ",\"";
    AppendUtf8Checked(out, name);
    out += "\":";
}

}  // namespace quorvel
