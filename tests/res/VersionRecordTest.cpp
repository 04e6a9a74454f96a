// The version record RT_VERSION 1 read back from the compiled resources:
// its fixed part, its one string table and its Translation pair.
#include <string>

#include <gtest/gtest.h>

#include "tests/res/ResTestFiles.h"

namespace quorvel::restest {
namespace {

struct ExpectedString {
    const char* key;
    const char* value;
    std::uint16_t length;  // in characters, the terminating null counted
};

constexpr ExpectedString kStrings[] = {
    {"CompanyName", "", 0},
    {"FileDescription", "MFC-Anwendung Quorvel", 22},
    {"FileVersion", "1, 0, 0, 1", 11},
    {"InternalName", "Quorvel", 8},
    {"LegalTrademarks", "", 0},
    {"OriginalFilename", "Quorvel.EXE", 12},
    {"ProductName", "Anwendung Quorvel", 18},
    {"ProductVersion", "1, 0, 0, 1", 11},
};

struct ExpectedField {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
};

constexpr ExpectedField kFixedFields[] = {
    {"dwSignature", 0, 0xFEEF04BD},
    {"dwStrucVersion", 4, 0x00010000},
    {"dwFileVersionMS", 8, 0x00010000},   // 1.0
    {"dwFileVersionLS", 12, 0x00000001},  // 0.1
    {"dwProductVersionMS", 16, 0x00010000},
    {"dwProductVersionLS", 20, 0x00000001},
    {"dwFileFlagsMask", 24, 0x3F},  // VS_FFI_FILEFLAGSMASK
    {"dwFileFlags", 28, 0},
    {"dwFileOS", 32, 4},    // VOS__WINDOWS32
    {"dwFileType", 36, 1},  // VFT_APP
    {"dwFileSubtype", 40, 0},
    {"dwFileDateMS", 44, 0},
    {"dwFileDateLS", 48, 0},
};

class CompiledVersionRecord : public ::testing::Test {
protected:
    void SetUp() override {
        const ResEntry* entry = FindResource(CompiledResources(), 16, 1);
        ASSERT_NE(entry, nullptr) << "no RT_VERSION 1";
        size_ = entry->data.size();
        record_ = ParseVersionRecord(entry->data);
        ASSERT_EQ(record_.error, "");
    }
    const VersionNode& Root() const { return record_.root; }
    VersionRecord record_;
    std::size_t size_ = 0;
};

TEST_F(CompiledVersionRecord, RootHoldsTheFixedPartAndTwoBlocks) {
    EXPECT_EQ(Root().key, "VS_VERSION_INFO");
    EXPECT_EQ(Root().length, size_);
    EXPECT_EQ(Root().type, 0);
    ASSERT_EQ(Root().valueLength, 52);
    ASSERT_EQ(Root().children.size(), 2u);
    EXPECT_EQ(Root().children[0].key, "StringFileInfo");
    EXPECT_EQ(Root().children[1].key, "VarFileInfo");
}

TEST_F(CompiledVersionRecord, FixedPart) {
    ASSERT_EQ(Root().value.size(), 52u);
    for (const ExpectedField& field : kFixedFields) {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(U32At(Root().value, field.offset), field.value);
    }
}

TEST_F(CompiledVersionRecord, OneGermanStringTableWithTheValuesInOrder) {
    ASSERT_EQ(Root().children.size(), 2u);
    const VersionNode& stringFileInfo = Root().children[0];
    ASSERT_EQ(stringFileInfo.children.size(), 1u);
    const VersionNode& table = stringFileInfo.children[0];
    EXPECT_EQ(table.key, "040704B0");
    ASSERT_EQ(table.children.size(), std::size(kStrings));
    for (std::size_t i = 0; i < std::size(kStrings); ++i) {
        const ExpectedString& want = kStrings[i];
        const VersionNode& got = table.children[i];
        SCOPED_TRACE(want.key);
        EXPECT_EQ(got.key, want.key);
        EXPECT_EQ(got.type, 1);  // text
        EXPECT_EQ(got.valueLength, want.length);
        EXPECT_EQ(VersionText(got), want.value);
        if (want.length > 0) {  // the counted null is really there
            ASSERT_EQ(got.value.size(), 2u * want.length);
            EXPECT_EQ(got.value[got.value.size() - 2], 0);
            EXPECT_EQ(got.value[got.value.size() - 1], 0);
            EXPECT_TRUE(got.tail.empty());
        } else {  // and an empty value's uncounted one
            EXPECT_EQ(got.tail, (Bytes{0, 0}));
        }
        // The node ends right after the value and its null, which an empty
        // value stores too: header, key with its null, padding, value.
        const std::size_t keyEnd = (6 + 2 * (std::string(want.key).size() + 1) + 3) / 4 * 4;
        EXPECT_EQ(got.length, keyEnd + 2 * (want.length > 0 ? want.length : 1u));
        EXPECT_TRUE(got.children.empty());
    }
}

TEST_F(CompiledVersionRecord, TranslationIsGermanUnicode) {
    ASSERT_EQ(Root().children.size(), 2u);
    const VersionNode& varFileInfo = Root().children[1];
    ASSERT_EQ(varFileInfo.children.size(), 1u);
    const VersionNode& translation = varFileInfo.children[0];
    EXPECT_EQ(translation.key, "Translation");
    EXPECT_EQ(translation.type, 0);  // binary
    EXPECT_EQ(translation.valueLength, 4);
    EXPECT_EQ(translation.value, (Bytes{0x07, 0x04, 0xB0, 0x04}));  // 0x0407, code page 1200
}

}  // namespace
}  // namespace quorvel::restest
