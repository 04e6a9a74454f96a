// The one JSON writer under each of its escaping policies, a table per
// policy: what each reader needs, byte for byte, for every kind of byte.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/JsonText.h"

using quorvel::AppendJsonList;
using quorvel::AppendJsonMember;
using quorvel::AppendJsonString;
using quorvel::AppendJsonValueMember;
using quorvel::JsonEscaping;
using quorvel::Utf8SequenceLength;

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

struct Row {
    std::string text;
    std::string expected;
};

template <std::size_t N>
void ExpectStrings(const Row (&rows)[N], JsonEscaping escaping) {
    for (const Row& row : rows) {
        SCOPED_TRACE("text " + Hex(row.text));
        std::string out = "prefix:";
        AppendJsonString(out, row.text, escaping);
        EXPECT_EQ(out, "prefix:" + row.expected);
    }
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
        {"\xC2\x80", 2},   // U+0080, the first two-byte value
        {"\xDF\xBF", 2},   // U+07FF
        {"\xC3\xA9x", 2},  // what follows is not part of it
        {"\xC0\x80", 0},   // overlong NUL
        {"\xC1\xBF", 0},   // overlong U+007F
        {"\xC2", 0},       // cut short
        {"\xC2\x41", 0},   // no continuation byte
        {"\xC2\xC0", 0},
        {"\xE0\xA0\x80", 3},  // U+0800
        {"\xE0\x9F\xBF", 0},  // overlong U+07FF
        {"\xE2\x82\xAC", 3},  // U+20AC
        {"\xED\x9F\xBF", 3},  // U+D7FF, just below the surrogates
        {"\xED\xA0\x80", 0},  // U+D800, a surrogate
        {"\xED\xBF\xBF", 0},  // U+DFFF
        {"\xEE\x80\x80", 3},  // U+E000
        {"\xEF\xBF\xBF", 3},  // U+FFFF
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
        {"\x80", 0},  // a lone continuation byte
        {"\xBF", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("bytes " + Hex(row.bytes));
        EXPECT_EQ(Utf8SequenceLength(row.bytes), row.expected);
    }
}

TEST(AppendJsonString, Utf8CheckedEscapesWhatJsonForbidsAndKeepsValidUtf8) {
    const Row rows[] = {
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
        {"\xC2\x80\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",
         "\"\xC2\x80\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\""},
        {"\xEF\xBB\xBF", "\"\xEF\xBB\xBF\""},
        // Latin-1 bytes that are not UTF-8: each one escaped.
        {"29\xA0"
         "97",
         R"("29\u00a097")"},
        {"\xE9t\xE9", R"("\u00e9t\u00e9")"},
        {"\xFF\xFE", R"("\u00ff\u00fe")"},
        // An invalid sequence is escaped byte by byte; what follows it is read afresh.
        {"\xC0\x80", R"("\u00c0\u0080")"},
        {"\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},
        {"\xF4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
        {"\xE2\x82", R"("\u00e2\u0082")"},
        {"\xE2\x82"
         "A",
         R"("\u00e2\u0082A")"},
        {"\xC3\xC3\xA9", "\"\\u00c3\xC3\xA9\""},
        {"\xF0\x9F\x98\"", R"("\u00f0\u009f\u0098\"")"},
        {"\x80\xBF", R"("\u0080\u00bf")"},
    };
    ExpectStrings(rows, JsonEscaping::UTF8_CHECKED);
}

TEST(AppendJsonString, HtmlSafeEscapesWhatCouldEndAScriptElement) {
    const Row rows[] = {
        {"", R"("")"},
        {"754.39 MB", R"("754.39 MB")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\clips", R"("C:\\clips")"},
        {"</script><!--", R"("\u003c/script\u003e\u003c!--")"},
        {"a & b", R"("a \u0026 b")"},
        {"/", R"("/")"},
        // A line break short; every other control character as \u00xx, NUL too.
        {"\n", R"("\n")"},
        {"\b\f\r\t", R"("\u0008\u000c\u000d\u0009")"},
        {std::string("\0\x1F", 2), R"("\u0000\u001f")"},
        // DEL and every byte from 0x80 pass as they are: the page's texts are UTF-8.
        {"\x7F", "\"\x7F\""},
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
        {"\xFF", "\"\xFF\""},
    };
    ExpectStrings(rows, JsonEscaping::HTML_SAFE);
}

TEST(AppendJsonString, Latin1WritesEveryByteAsItsOwnCharacter) {
    const Row rows[] = {
        {"", R"("")"},
        {"29,97 fps", R"("29,97 fps")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\clips", R"("C:\\clips")"},
        {"<&>~", R"("<&>~")"},
        // Control characters, DEL and every byte from 0x80 as \u00XX, capital
        // hex, even the parts of a valid UTF-8 sequence.
        {"\n\t", R"("\u000A\u0009")"},
        {std::string("\0\x1F", 2), R"("\u0000\u001F")"},
        {"\x7F\x80", R"("\u007F\u0080")"},
        {"\xE9t\xE9", R"("\u00E9t\u00E9")"},
        {"\xC3\xA9", R"("\u00C3\u00A9")"},
        {"\xFF", R"("\u00FF")"},
    };
    ExpectStrings(rows, JsonEscaping::LATIN1);
}

// A member's name is written alike under every policy; its text by the one given.
TEST(AppendJsonMember, FollowsAnObjectsFirstMember) {
    std::string out = "{\"a\":1";
    AppendJsonMember(out, "heading", "Fit <in> mp4\n", JsonEscaping::HTML_SAFE);
    AppendJsonMember(out, "name", "\xE9.mkv", JsonEscaping::UTF8_CHECKED);
    AppendJsonValueMember(out, "seconds", "null");
    AppendJsonValueMember(out, "list", "[]");
    out += '}';
    EXPECT_EQ(out,
              R"({"a":1,"heading":"Fit \u003cin\u003e mp4\n","name":"\u00e9.mkv","seconds":null,"list":[]})");
}

// Every item is written, an empty one too: absence is an empty list, never an
// empty text left out. Each item by the policy given.
TEST(AppendJsonList, WritesEveryItemInOrder) {
    const struct {
        const char* name;
        std::vector<std::string> texts;
        JsonEscaping escaping;
        std::string expected;
    } rows[] = {
        {"none", {}, JsonEscaping::UTF8_CHECKED, "[]"},
        {"one", {"a"}, JsonEscaping::UTF8_CHECKED, R"(["a"])"},
        {"an empty one kept", {"a", "", "b"}, JsonEscaping::HTML_SAFE, R"(["a","","b"])"},
        {"utf-8 checked",
         {"\"", "<\xC3\xA9\xFF"},
         JsonEscaping::UTF8_CHECKED,
         "[\"\\\"\",\"<\xC3\xA9\\u00ff\"]"},
        {"html safe", {"</", "&"}, JsonEscaping::HTML_SAFE, R"(["\u003c/","\u0026"])"},
        {"latin-1", {"\xC3\xA9", "\n"}, JsonEscaping::LATIN1, R"(["\u00C3\u00A9","\u000A"])"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string out = "x:";
        AppendJsonList(out, row.texts, row.escaping);
        EXPECT_EQ(out, "x:" + row.expected);
    }
    std::string out;
    AppendJsonList(out, std::array<std::string_view, 2>{"a", "b"}, JsonEscaping::LATIN1);
    EXPECT_EQ(out, R"(["a","b"])");
}

}  // namespace
