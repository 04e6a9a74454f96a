// Which resources the executable carries and in which language: the
// dialog, the icon group with its two images, the version record and our
// window layer's one string block with its two messages, all German
// (Germany), and nothing else.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/res/ResTestFiles.h"

namespace quorvel::restest {
namespace {

constexpr std::uint16_t kGerman = 0x0407;

struct ExpectedResource {
    const char* what;
    std::uint16_t type;
    std::uint16_t name;
};

// RT_ICON 3, RT_DIALOG 5, RT_STRING 6, RT_GROUP_ICON 14, RT_VERSION 16. A
// string block n holds the identifiers 16 (n - 1) to 16 n - 1, so 0xF107
// lives in block 0xF11.
constexpr ExpectedResource kResources[] = {
    {"icon image 1", 3, 1},
    {"icon image 2", 3, 2},
    {"icon group IDI_APPICON", 14, 128},
    {"dialog IDD_CALCULATOR", 5, 102},
    {"version record", 16, 1},
    {"string block of 0xF107", 6, 0xF11},
};

TEST(ResourceList, FileStartsWithTheEmptyMarkerEntry) {
    const ResFile& file = CompiledResources();
    ASSERT_EQ(file.error, "");
    ASSERT_FALSE(file.entries.empty());
    const ResEntry& marker = file.entries.front();
    EXPECT_EQ(marker.type.ordinal, 0);
    EXPECT_EQ(marker.name.ordinal, 0);
    EXPECT_TRUE(marker.data.empty());
}

TEST(ResourceList, HoldsExactlyTheExpectedResources) {
    const ResFile& file = CompiledResources();
    ASSERT_EQ(file.error, "");
    std::set<std::pair<int, int>> found;
    for (std::size_t i = 1; i < file.entries.size(); ++i) {
        const ResEntry& entry = file.entries[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        ASSERT_TRUE(entry.type.ordinal.has_value()) << "type named \"" << entry.type.text << "\"";
        ASSERT_TRUE(entry.name.ordinal.has_value()) << "name \"" << entry.name.text << "\"";
        EXPECT_TRUE(found.emplace(*entry.type.ordinal, *entry.name.ordinal).second) << "twice";
    }
    std::set<std::pair<int, int>> expected;
    for (const ExpectedResource& resource : kResources) expected.emplace(resource.type, resource.name);
    EXPECT_EQ(found, expected);
}

TEST(ResourceList, EveryResourceIsGerman) {
    for (const ExpectedResource& resource : kResources) {
        SCOPED_TRACE(resource.what);
        const ResEntry* entry = FindResource(CompiledResources(), resource.type, resource.name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->language, kGerman);
    }
}

// A string block is 16 counted UTF-16 strings; only 0xF107 (index 7, the
// help viewer cannot be started) and 0xF108 (index 8, a message handler
// failed) are ours.
TEST(ResourceList, StringBlockHoldsOnlyTheLayersTwoMessages) {
    auto expected = [](int index) -> std::string {
        if (index == 7) return "Die Hilfe konnte nicht aufgerufen werden.";
        if (index == 8)
            return "Der Vorgang wurde abgebrochen: zu wenig Arbeitsspeicher oder ein interner Fehler.";
        return "";
    };
    const ResEntry* block = FindResource(CompiledResources(), 6, 0xF11);
    ASSERT_NE(block, nullptr);
    std::size_t pos = 0;
    for (int index = 0; index < 16; ++index) {
        SCOPED_TRACE("string 0xF10" + std::string(1, "0123456789ABCDEF"[index]));
        ASSERT_LE(pos + 2, block->data.size());
        const std::size_t length = block->data[pos] | std::size_t{block->data[pos + 1]} << 8;
        pos += 2;
        ASSERT_LE(pos + 2 * length, block->data.size());
        std::string text;
        for (std::size_t i = 0; i < length; ++i, pos += 2)
            text.push_back(block->data[pos + 1] == 0 ? static_cast<char>(block->data[pos]) : '?');
        EXPECT_EQ(text, expected(index));
    }
    EXPECT_EQ(pos, block->data.size());
}

}  // namespace
}  // namespace quorvel::restest
