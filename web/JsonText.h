// JSON for the page: strings that are also safe inside a <script> element,
// for the data block written at build time and the fit section's block that
// the module writes at run time.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::web {

// A JSON string: "<", ">" and "&" are escaped too, so no text can end the
// element or open a comment; so is every control character, NUL included.
void AppendJsonString(std::string& out, std::string_view text);

// ,"name":"text" and ,"name":number, to follow an object's first member.
void AppendJsonMember(std::string& out, std::string_view name, std::string_view text);
void AppendJsonMember(std::string& out, std::string_view name, long long number);

// ,"name":["text",...]; empty texts are left out.
template <typename Texts>
void AppendJsonList(std::string& out, std::string_view name, const Texts& texts) {
    out += ',';
    AppendJsonString(out, name);
    out += ":[";
    bool first = true;
    for (const auto& text : texts) {
        if (std::string_view(text).empty()) continue;
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, text);
    }
    out += ']';
}

}  // namespace quorvel::web
