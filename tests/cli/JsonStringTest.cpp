#include <string>

#include <gtest/gtest.h>

#include "cli/JsonString.h"

using quorvel::cli::AppendJsonString;
using quorvel::cli::Utf8SequenceLength;

namespace {

std::string Hex(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
        text += ' ';
    }
    return text;
}

TEST(Utf8SequenceLength, AcceptsOnlyShortestFormScalarValues) {
    const struct {
        std::string bytes;
        std::size_t expected;
    } rows[] = {
        {"", 0},
        {"A", 1},
        {std::string(1, '\0'), 1},
        {"\x7F", 1},
        {"\xC2\x80", 2},          // U+0080, the first two-byte value
        {"\xDF\xBF", 2},          // U+07FF
        {"\xC3\xA9x", 2},         // what follows is not part of it
        {"\xC0\x80", 0},          // overlong NUL
        {"\xC1\xBF", 0},          // overlong U+007F
        {"\xC2", 0},              // cut short
        {"\xC2\x41", 0},          // no continuation byte
        {"\xC2\xC0", 0},
        {"\xE0\xA0\x80", 3},      // U+0800
        {"\xE0\x9F\xBF", 0},      // overlong U+07FF
        {"\xE2\x82\xAC", 3},      // U+20AC
        {"\xED\x9F\xBF", 3},      // U+D7FF, just below the surrogates
        {"\xED\xA0\x80", 0},      // U+D800, a surrogate
        {"\xED\xBF\xBF", 0},      // U+DFFF
        {"\xEE\x80\x80", 3},      // U+E000
        {"\xEF\xBF\xBF", 3},      // U+FFFF
        {"\xE2\x82", 0},
        {"\xE2\x82\x41", 0},
        {"\xF0\x90\x80\x80", 4},  // U+10000
        {"\xF0\x8F\xBF\xBF", 0},  // overlong U+FFFF
        {"\xF0\x9F\x98\x80", 4},  // U+1F600
        {"\xF4\x8F\xBF\xBF", 4},  // U+10FFFF, the last
        {"\xF4\x90\x80\x80", 0},  // U+110000
        {"\xF0\x9F\x98", 0},
        {"\xF0\x9F\x98\x41", 0},
        {"\xF5\x80\x80\x80", 0},  // no lead byte from F5 on
        {"\xFF", 0},
        {"\x80", 0},              // a lone continuation byte
        {"\xBF", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("bytes " + Hex(row.bytes));
        EXPECT_EQ(Utf8SequenceLength(row.bytes), row.expected);
    }
}

TEST(AppendJsonString, EscapesWhatJsonForbidsAndKeepsValidUtf8) {
    const struct {
        std::string text;
        std::string expected;
    } rows[] = {
        {"", R"("")"},
        {"754.39", R"("754.39")"},
        {"791040000 Bytes", R"("791040000 Bytes")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\clips", R"("C:\\clips")"},
        {"/", R"("/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1F", 3), R"("\u0000\u0001\u001f")"},
        {"\x0B", R"("\u000b")"},
        {"\x7F", R"("\u007f")"},
        {"~ ", R"("~ ")"},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"\xC2\x80\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", "\"\xC2\x80\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\""},
        {"\xEF\xBB\xBF", "\"\xEF\xBB\xBF\""},
        // Latin-1 bytes that are not UTF-8: each one escaped.
        {"29\xA0" "97", R"("29\u00a097")"},
        {"\xE9t\xE9", R"("\u00e9t\u00e9")"},
        {"\xFF\xFE", R"("\u00ff\u00fe")"},
        // An invalid sequence is escaped byte by byte; what follows it is read afresh.
        {"\xC0\x80", R"("\u00c0\u0080")"},
        {"\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},
        {"\xF4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
        {"\xE2\x82", R"("\u00e2\u0082")"},
        {"\xE2\x82" "A", R"("\u00e2\u0082A")"},
        {"\xC3\xC3\xA9", "\"\\u00c3\xC3\xA9\""},
        {"\xF0\x9F\x98\"", R"("\u00f0\u009f\u0098\"")"},
        {"\x80\xBF", R"("\u0080\u00bf")"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("text " + Hex(row.text));
        std::string out = "prefix:";
        AppendJsonString(out, row.text);
        EXPECT_EQ(out, "prefix:" + row.expected);
    }
}

}  // namespace
