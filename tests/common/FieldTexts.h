// The ten texts of a calculator's fields (core/Fields.h), as every host's
// tests compare them: read from a window, and one description of what differs.
#pragma once

#include <functional>
#include <string>

#include "core/Fields.h"

namespace quorvel::test_support {

using quorvel::FieldTexts;

// The ten texts of a window, each read by readField from its field's
// identifier. The in-memory field set has its own: CMemoryCalculator::Texts.
FieldTexts ReadFieldTexts(const std::function<std::string(int id)>& readField);

// Empty when the texts are equal, else each field that differs, as
// `key "actual" (want "expected")`, separated by commas.
std::string FieldDifferences(const FieldTexts& actual, const FieldTexts& expected);

}  // namespace quorvel::test_support
