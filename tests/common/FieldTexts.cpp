/*
 * Reads and compares the ten texts in kFields order, so index i of a FieldTexts pairs with
 * kFields[i].
 */
#include "tests/common/FieldTexts.h"

namespace quorvel::test_support {

FieldTexts ReadFieldTexts(const std::function<std::string(int id)>& readField) {
    FieldTexts texts;
    for (std::size_t i = 0; i < kFields.size(); ++i) texts[i] = readField(kFields[i].id);
    return texts;
}

std::string FieldDifferences(const FieldTexts& actual, const FieldTexts& expected) {
    std::string differences;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (actual[i] == expected[i]) continue;
        if (!differences.empty()) differences += ", ";
        // Two differing fields give A "x" (want "y"), B "u" (want "v"), with no trailing
        // separator.
        differences += std::string(kFields[i].key) + " \"" + actual[i] + "\" (want \"" + expected[i] + "\")";
    }
    return differences;
}

}  // namespace quorvel::test_support
