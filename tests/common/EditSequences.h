// The shared table of edit sequences (tests/data/edit_sequences): each row a
// few whole-text changes from the opening state and the ten texts they give,
// after the last change and after any other the row states them for.
// The core's tests apply them to the in-memory field set; the hosts' tests
// replay them through their real windows by typing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/FieldTexts.h"

namespace quorvel::test_support {

struct Edit {
    int id;
    std::string text;
    // The ten texts after this edit at a checkpoint (an edit followed by
    // wants, and a row's last edit); nothing elsewhere.
    std::optional<FieldTexts> expected;
};

struct EditSequence {
    std::string name;
    // False for a row whose texts hold a byte a window cannot take by typing:
    // a control character below 0x20 or DEL (they move the focus, press a
    // button or close the dialog) or a byte of 0x80 and above.
    bool typeable = true;
    std::vector<Edit> edits;  // at least one; the last one a checkpoint

    const FieldTexts& FinalTexts() const { return *edits.back().expected; }
};

struct EditSequenceTable {
    FieldTexts opening;
    std::vector<EditSequence> rows;
};

struct EditSequenceFile {
    EditSequenceTable table;
    std::string error;  // empty, or the line of a malformed file and what is wrong there
};

EditSequenceFile ReadEditSequences(const std::string& path = QUORVEL_EDIT_SEQUENCES_FILE);

// The table, or for a malformed file std::runtime_error naming the line (where
// there are no exceptions, that message on stderr and an abort).
EditSequenceTable LoadEditSequences(const std::string& path = QUORVEL_EDIT_SEQUENCES_FILE);

// Whether a window can be given this text key by key.
bool IsTypeable(std::string_view text);

}  // namespace quorvel::test_support
