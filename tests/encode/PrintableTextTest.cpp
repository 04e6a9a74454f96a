#include <string>

#include <gtest/gtest.h>

#include "encode/PrintableText.h"

using quorvel::encode::PrintableText;

namespace {

TEST(PrintableText, EscapesWhatATerminalWouldObeyAndKeepsTheRest) {
    const struct {
        const char* name;
        std::string text;
        std::string shown;
    } rows[] = {
        {"plain", "Invalid data found when processing input", "Invalid data found when processing input"},
        {"a colour and a title", "\x1b[31mred\x1b]0;owned\x07", "\\x1b[31mred\\x1b]0;owned\\x07"},
        {"every C0 edge, DEL", std::string("\0\t\r\x1f ~\x7f", 7), "\\x00\\x09\\x0d\\x1f ~\\x7f"},
        {"UTF-8 kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac \xc2\xa0",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xac \xc2\xa0"},
        {"C1 controls in UTF-8 (CSI, NEL)",
         "\xc2\x9b"
         "2J\xc2\x85",
         "\\xc2\\x9b2J\\xc2\\x85"},
        {"bytes that are no UTF-8", "\x9b\xff\xc0\xaf\xed\xa0\x80", "\\x9b\\xff\\xc0\\xaf\\xed\\xa0\\x80"},
        {"a sequence cut short", "ab\xe2\x82", "ab\\xe2\\x82"},
        {"the largest and past it", "\xf4\x8f\xbf\xbf\xf4\x90\x80\x80",
         "\xf4\x8f\xbf\xbf\\xf4\\x90\\x80\\x80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PrintableText(row.text), row.shown);
    }
}

}  // namespace
