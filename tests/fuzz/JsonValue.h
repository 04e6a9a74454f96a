// A strict JSON reader (RFC 8259) for the fuzz targets: it refuses every
// text that is not exactly one JSON value, and gives strings back as the
// bytes they were written from, so that a writer's escaping can be checked
// to lose nothing: raw bytes are kept as they are, and an escape below
// U+0100 gives that one byte (the Latin-1 reading every escaping policy of
// core/JsonText.h uses for a byte it cannot pass through); above it, the
// character's UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::fuzz {

// One node of a parsed JSON tree; kind tells which fields carry data. An object keeps its member
// names and values in two parallel vectors, so names[i] names items[i], while an array fills items
// and leaves names empty.
struct JsonValue {
    enum class Kind { NULL_VALUE, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT };
    Kind kind = Kind::NULL_VALUE;
    std::string text;                // a number's own text, a string's bytes, "true" or "false"
    std::vector<JsonValue> items;    // an array's, or an object's members in their order
    std::vector<std::string> names;  // an object's member names, one per item

    // Searches in document order, so where the reader kept duplicate names the first member wins;
    // nullptr when no name matches. The pointer is into items and goes stale if items later grows.
    const JsonValue* Member(std::string_view name) const {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return &items[i];
        return nullptr;
    }
};

// A recursive-descent parser over one string_view: each instance reads one text, moving m_at
// forward only, and the first failure fills m_error. Only Read constructs one.
class JsonReader {
public:
    // The value, or an error that says where the text stops being JSON.
    static bool Read(std::string_view text, JsonValue& value, std::string& error) {
        JsonReader reader(text);
        if (!reader.Value(value, 0)) {
            error = reader.m_error;
            return false;
        }
        // The value must reach the end apart from trailing blanks, so "01" fails here: Number
        // stops after the "0" and the "1" is text after the value at 1.
        reader.SkipBlanks();
        if (reader.m_at != text.size()) {
            error = "text after the value at " + std::to_string(reader.m_at);
            return false;
        }
        return true;
    }

private:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    // Always returns false, so a caller can return it directly; the position is wherever m_at
    // stopped when the fault was seen.
    bool Fail(std::string message) {
        m_error = message + " at " + std::to_string(m_at);
        return false;
    }
    bool AtEnd() const { return m_at >= m_text.size(); }
    // Past the end this yields '\0', which no case accepts, so running out of text turns into a
    // failure; a real NUL byte in the text is refused the same way.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }
    // Only the four JSON blank bytes; a form feed or vertical tab is not skipped and so is
    // refused.
    void SkipBlanks() {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++m_at;
    }
    bool Literal(std::string_view word) {
        // substr clips at the end of the text, so a cut-off "tru" fails just as "trux" does.
        if (m_text.substr(m_at, word.size()) != word) return Fail("not a value");
        m_at += word.size();
        return true;
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    bool Value(JsonValue& value, int depth) {
        // depth counts the arrays and objects around a value, 0 for the top one; a value inside
        // more than 64 of them fails, which bounds the recursion.
        if (depth > 64) return Fail("nested too deep");
        SkipBlanks();
        switch (Peek()) {
            case '{':
                value.kind = JsonValue::Kind::OBJECT;
                return Object(value, depth);
            case '[':
                value.kind = JsonValue::Kind::ARRAY;
                return Array(value, depth);
            case '"':
                value.kind = JsonValue::Kind::STRING;
                return String(value.text);
            case 't':
                value.kind = JsonValue::Kind::BOOLEAN;
                value.text = "true";
                return Literal("true");
            case 'f':
                value.kind = JsonValue::Kind::BOOLEAN;
                value.text = "false";
                return Literal("false");
            case 'n':
                value.kind = JsonValue::Kind::NULL_VALUE;
                return Literal("null");
            default:
                // Any other first byte, a digit, '-' or anything else, goes to Number, which turns
                // away what is not a number with "not a value".
                value.kind = JsonValue::Kind::NUMBER;
                return Number(value.text);
        }
    }

    // Expects m_at on '{'. After a ',' another quoted name must follow, so {"a":1,} fails with "a
    // member without a quoted name".
    bool Object(JsonValue& value, int depth) {
        ++m_at;
        SkipBlanks();
        if (Peek() == '}') return ++m_at, true;
        for (;;) {
            SkipBlanks();
            if (Peek() != '"') return Fail("a member without a quoted name");
            std::string name;
            if (!String(name)) return false;
            SkipBlanks();
            if (Peek() != ':') return Fail("a member without ':'");
            ++m_at;
            JsonValue member;
            if (!Value(member, depth + 1)) return false;
            // Name and value are stored together only once both have parsed, which keeps names and
            // items the same length.
            value.names.push_back(std::move(name));
            value.items.push_back(std::move(member));
            SkipBlanks();
            if (Peek() == ',') {
                ++m_at;
                continue;
            }
            if (Peek() == '}') return ++m_at, true;
            return Fail("an object not closed");
        }
    }

    // Expects m_at on '['. After a ',' Value sees ']' and fails, so [1,] is refused.
    bool Array(JsonValue& value, int depth) {
        ++m_at;
        SkipBlanks();
        if (Peek() == ']') return ++m_at, true;
        for (;;) {
            JsonValue item;
            if (!Value(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
            SkipBlanks();
            if (Peek() == ',') {
                ++m_at;
                continue;
            }
            if (Peek() == ']') return ++m_at, true;
            return Fail("an array not closed");
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool Number(std::string& text) {
        // The text is kept as written, not converted, so "-0.50e+3" comes back exactly; a lone
        // "-", "1." or "1e" fails.
        const std::size_t start = m_at;
        if (Peek() == '-') ++m_at;
        // A leading zero takes no more digits, so "007" stops after its first 0.
        if (Peek() == '0') {
            ++m_at;
        } else if (IsDigit(Peek())) {
            while (IsDigit(Peek())) ++m_at;
        } else {
            return Fail("not a value");
        }
        if (Peek() == '.') {
            ++m_at;
            if (!IsDigit(Peek())) return Fail("a point without digits");
            while (IsDigit(Peek())) ++m_at;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_at;
            if (Peek() == '+' || Peek() == '-') ++m_at;
            if (!IsDigit(Peek())) return Fail("an exponent without digits");
            while (IsDigit(Peek())) ++m_at;
        }
        text = std::string(m_text.substr(start, m_at - start));
        return true;
    }

    bool Hex4(std::uint32_t& code) {
        // Fewer than four bytes left fails before any is read; m_at never passes the end, so the
        // subtraction cannot wrap. Each digit shifts code by four bits: "20AC" gives 0x20AC.
        if (m_text.size() - m_at < 4) return Fail("a short \\u escape");
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_text[m_at++];
            const int digit = IsDigit(c)               ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (digit < 0) return Fail("not a hex digit in \\u");
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    // Only reached for codes from 0x100 up to 0x10FFFF, so the two-byte branch covers 0x100 to
    // 0x7FF. For U+20AC: 0xE2, then 0x82, then 0xAC.
    static void AppendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
        } else {
            if (code < 0x10000) {
                out += static_cast<char>(0xE0 | (code >> 12));
            } else {
                out += static_cast<char>(0xF0 | (code >> 18));
                out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            }
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        }
        out += static_cast<char>(0x80 | (code & 0x3F));
    }

    // Expects m_at on the opening quote and appends to out rather than replacing it. Bytes from
    // 0x80 up are copied unchecked, so text that is not UTF-8 comes through as it was; 0x7F
    // passes, bytes below 0x20 fail.
    bool String(std::string& out) {
        ++m_at;
        for (;;) {
            if (AtEnd()) return Fail("a string not closed");
            const char c = m_text[m_at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return Fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd()) return Fail("a string not closed");
            const char escape = m_text[m_at++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!Hex4(code)) return false;
                    // A low surrogate cannot open a pair, so one on its own is refused.
                    if (code >= 0xDC00 && code < 0xE000) return Fail("a lone low surrogate");
                    if (code >= 0xD800 && code < 0xDC00) {
                        std::uint32_t low = 0;
                        if (m_text.substr(m_at, 2) != "\\u") return Fail("a lone high surrogate");
                        m_at += 2;
                        if (!Hex4(low)) return false;
                        if (!(low >= 0xDC00 && low < 0xE000)) return Fail("a lone high surrogate");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    if (code < 0x100)
                        out += static_cast<char>(code);
                    else
                        AppendUtf8(out, code);
                    break;
                }
                default:
                    return Fail("an unknown escape");
            }
        }
    }

    std::string_view m_text;
    // Index of the next unread byte; it only grows.
    std::size_t m_at = 0;
    std::string m_error;
};

}  // namespace quorvel::fuzz
