/*
 * Writes JSON strings and object members into a caller's buffer, escaping each byte as it is
 * copied.
 */
#include "web/JsonText.h"

namespace quorvel::web {

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

void AppendJsonMember(std::string& out, std::string_view name, std::string_view text) {
    // The leading comma means the caller must already have written the object's opening brace and
    // its first member.
    out += ',';
    AppendJsonString(out, name);
    out += ':';
    AppendJsonString(out, text);
}

void AppendJsonMember(std::string& out, std::string_view name, long long number) {
    out += ',';
    AppendJsonString(out, name);
    out += ':';
    out += std::to_string(number);
}

}  // namespace quorvel::web
