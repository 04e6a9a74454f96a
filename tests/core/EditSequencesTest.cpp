#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/common/EditSequences.h"

using namespace quorvel;

namespace {

// The mark is what the hosts' replay relies on: it must match the texts.
TEST(EditSequenceTable, MarksExactlyTheRowsAWindowCannotType) {
    const auto table = quorvel::test_support::LoadEditSequences();
    std::set<std::string> names;
    for (const auto& row : table.rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(names.insert(row.name).second) << "row name used twice";
        bool typeable = true;
        for (const auto& edit : row.edits)
            typeable = typeable && quorvel::test_support::IsTypeable(edit.text);
        EXPECT_EQ(row.typeable, typeable);
    }
}

TEST(EditSequenceTable, RejectsMalformedLinesNamingTheLine) {
    const std::string opening =
        "opening frames \"1\"\nopening fps \"1\"\nopening minutes \"1\"\nopening seconds \"1\"\n"
        "opening audio_kbyte \"1\"\nopening audio_kbit \"1\"\nopening video \"1\"\nopening gain \"1\"\n"
        "opening disk \"1\"\nopening bytes \"1\"\n";
    const struct {
        const char* name;
        std::string content;
        const char* message;
    } rows[] = {
        {"unknown field", opening + "row a\nset volume \"1\"\n", ":12: unknown field"},
        {"unquoted text", opening + "row a\nset frames 1\n", ":12: expected a quoted text"},
        {"bad escape", opening + "row a\nset frames \"\\q\"\n", ":12: expected a quoted text"},
        {"set outside a row", opening + "set frames \"1\"\n", ":11: 'set' outside a row"},
        {"edit of the label", opening + "row a\nset bytes \"1\"\n", ":12: the byte count cannot be edited"},
        {"missing opening", "opening frames \"1\"\n", "no opening text for fps"},
    };
    const std::string path = ::testing::TempDir() + "edit_sequences_malformed";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(row.content.data(), 1, row.content.size(), file);
        std::fclose(file);
        const auto read = quorvel::test_support::ReadEditSequences(path);
        EXPECT_NE(read.error.find(row.message), std::string::npos) << "error: \"" << read.error << '"';
        EXPECT_TRUE(read.table.rows.empty());
    }
    std::remove(path.c_str());
}

}  // namespace
