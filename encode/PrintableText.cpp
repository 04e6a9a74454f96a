#include "encode/PrintableText.h"

#include <cstddef>

#include "core/JsonText.h"

namespace quorvel::encode {

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

}  // namespace

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto lead = static_cast<unsigned char>(text.front());
        if (lead < 0x20 || lead == 0x7F) {
            AppendEscaped(out, lead);
            text.remove_prefix(1);
            continue;
        }
        if (lead < 0x80) {
            out += text.front();
            text.remove_prefix(1);
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text);
        // U+0080 to U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
        const bool control = length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F;
        if (length == 0 || control) {
            for (std::size_t i = 0; i < (control ? 2 : 1); ++i)
                AppendEscaped(out, static_cast<unsigned char>(text[i]));
            text.remove_prefix(control ? 2 : 1);
            continue;
        }
        out += text.substr(0, length);
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace quorvel::encode
