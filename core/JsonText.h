// JSON text for every host and tool: the string literal with the escaping
// its reader needs, and the few members and lists they write. Texts are
// arbitrary bytes, so every policy stays valid JSON for any of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// How a string's bytes become JSON. Each use names its own; none is a default.
enum class JsonEscaping {
    // quorvel-cli's --json: valid UTF-8 passes through; control characters
    // and DEL are escaped (\b \f \n \r \t short, the others as \u00xx), and
    // every byte outside a valid sequence is written as \u00xx, its Latin-1
    // reading.
    UTF8_CHECKED,
    // The page's blocks, inside a <script> element: "<", ">" and "&" are
    // escaped too, so no text can end the element or open a comment, and so
    // is every control character (\n short, the others as \u00xx); all other
    // bytes pass through.
    HTML_SAFE,
    // The tests' JavaScript, which reads a text's bytes as Latin-1: every
    // byte is one character of the same code, everything outside printable
    // ASCII written as \u00XX.
    LATIN1,
};

// Length of the well-formed UTF-8 sequence at the start of bytes (shortest
// form, no surrogate, at most U+10FFFF), or 0 when it does not start with one.
std::size_t Utf8SequenceLength(std::string_view bytes);

// Appends text as a quoted JSON string.
void AppendJsonString(std::string& out, std::string_view text, JsonEscaping escaping);

// ,"name": to follow an object's first member. A member's name is ours,
// plain ASCII, which every policy writes alike.
void AppendJsonMemberName(std::string& out, std::string_view name);

// ,"name":"text" and ,"name":json (a number, true, null or a whole value
// written already).
void AppendJsonMember(std::string& out, std::string_view name, std::string_view text, JsonEscaping escaping);
void AppendJsonValueMember(std::string& out, std::string_view name, std::string_view json);

// ["text",...], every text in it, an empty one too.
template <typename Texts>
void AppendJsonList(std::string& out, const Texts& texts, JsonEscaping escaping) {
    out += '[';
    bool first = true;
    for (const auto& text : texts) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, text, escaping);
    }
    out += ']';
}

// ,"name":["text",...].
template <typename Texts>
void AppendJsonListMember(std::string& out, std::string_view name, const Texts& texts,
                          JsonEscaping escaping) {
    AppendJsonMemberName(out, name);
    AppendJsonList(out, texts, escaping);
}

}  // namespace quorvel
