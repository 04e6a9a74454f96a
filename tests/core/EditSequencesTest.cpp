/*
 * Checks the edit-sequence loader. One test checks that the shipped table marks a row as typeable
 * exactly when IsTypeable accepts every edit text in it. The other tests write a fixture text
 * through ReadContent, which writes a temporary file, reads it back and deletes it. They then
 * check how a checkpoint's expected texts carry forward, and that each malformed file gives an
 * error naming its line and leaves no rows.
 */
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/EditSequences.h"

using namespace quorvel;

namespace {

// The mark is what the hosts' replay relies on: it must match the texts.
TEST(EditSequenceTable, MarksExactlyTheRowsAWindowCannotType) {
    const auto table = quorvel::test_support::LoadEditSequences();
    std::set<std::string> names;
    for (const auto& row : table.rows) {
        SCOPED_TRACE(row.name);
        // std::set::insert returns false in .second when the name is already present, so a
        // duplicate row name fails here.
        EXPECT_TRUE(names.insert(row.name).second) << "row name used twice";
        bool typeable = true;
        for (const auto& edit : row.edits)
            typeable = typeable && quorvel::test_support::IsTypeable(edit.text);
        EXPECT_EQ(row.typeable, typeable);
    }
}

const std::string kOpening =
    "opening frames \"1\"\nopening fps \"1\"\nopening minutes \"1\"\nopening seconds \"1\"\n"
    "opening audio_kbyte \"1\"\nopening audio_kbit \"1\"\nopening video \"1\"\nopening gain \"1\"\n"
    "opening disk \"1\"\nopening bytes \"1\"\n";

quorvel::test_support::EditSequenceFile ReadContent(const std::string& content) {
    const std::string path = ::testing::TempDir() + "edit_sequences_fixture";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A file that cannot be created comes back as an empty table with an error, just like a failed
    // read.
    if (!file) return {{}, "cannot write " + path};
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    auto read = quorvel::test_support::ReadEditSequences(path);
    // The file is removed after every read, so each call can reuse the same fixture path.
    std::remove(path.c_str());
    return read;
}

// A checkpoint starts from the one before: its wants stay, later sets apply,
// and a set without wants in between is no checkpoint unless it ends the row.
TEST(EditSequenceTable, CheckpointsCarryTheTextsOfThePreviousOne) {
    // Row a gives four edits. The first set has wants, so it is a checkpoint. "set fps" is
    // followed by another set, so it is not one. "set frames 4" is a checkpoint that keeps minutes
    // 20 and fps 3. "set gain" ends the row, so it is a checkpoint too.
    const auto read = ReadContent(kOpening +
                                  "row a\n"
                                  "set frames \"2\"\nwant minutes \"20\"\nwant bytes \"B2\"\n"
                                  "set fps \"3\"\n"
                                  "set frames \"4\"\nwant bytes \"B4\"\n"
                                  "set gain \"5\"\n"
                                  "row b\nset video \"6\"\n");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.table.rows.size(), 2u);
    const auto& steps = read.table.rows[0].edits;
    ASSERT_EQ(steps.size(), 4u);
    using quorvel::FieldTexts;
    EXPECT_EQ(steps[0].expected, (FieldTexts{"2", "1", "20", "1", "1", "1", "1", "1", "1", "B2"}));
    // The set with no wants before the next set carries no expected texts.
    EXPECT_FALSE(steps[1].expected.has_value());
    EXPECT_EQ(steps[2].expected, (FieldTexts{"4", "3", "20", "1", "1", "1", "1", "1", "1", "B4"}));
    EXPECT_EQ(steps[3].expected, (FieldTexts{"4", "3", "20", "1", "1", "1", "1", "5", "1", "B4"}));
    // Each row starts from the opening texts again.
    EXPECT_EQ(read.table.rows[1].FinalTexts(), (FieldTexts{"1", "1", "1", "1", "1", "1", "6", "1", "1", "1"}));
}

TEST(EditSequenceTable, RejectsMalformedLinesNamingTheLine) {
    const std::string& opening = kOpening;
    const struct {
        const char* name;
        std::string content;
        const char* message;
    } rows[] = {
        {"unknown keyword", opening + "row a\nput frames \"1\"\n", ":12: unknown keyword 'put'"},
        {"unknown field", opening + "row a\nset volume \"1\"\n", ":12: unknown field"},
        {"unquoted text", opening + "row a\nset frames 1\n", ":12: expected a quoted text"},
        {"bad escape", opening + "row a\nset frames \"\\q\"\n", ":12: expected a quoted text"},
        {"row without a name", opening + "row\n", ":11: expected: row NAME [untypeable]"},
        {"set outside a row", opening + "set frames \"1\"\n", ":11: 'set' outside a row"},
        {"want before a set", opening + "row a\nwant frames \"1\"\nset frames \"1\"\n",
         ":12: 'want' before a set of its row"},
        {"row without a set", opening + "row a\nrow b\nset frames \"1\"\n", ":11: row a has no set"},
        {"edit of the label", opening + "row a\nset bytes \"1\"\n", ":12: the byte count cannot be edited"},
        {"opening after a row", opening + "row a\nset frames \"1\"\nopening fps \"2\"\n",
         ":13: opening texts come before the rows"},
        {"missing opening", "opening frames \"1\"\n", "no opening text for fps"},
    };
    // Every malformed file must give an error containing the message and leave no rows, not a
    // partly loaded table.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto read = ReadContent(row.content);
        EXPECT_NE(read.error.find(row.message), std::string::npos) << "error: \"" << read.error << '"';
        EXPECT_TRUE(read.table.rows.empty());
    }
    // A path that cannot be opened is reported as an error, not thrown.
    EXPECT_NE(quorvel::test_support::ReadEditSequences("/nonexistent/edit_sequences").error.find("cannot open"),
              std::string::npos);
}

}  // namespace
