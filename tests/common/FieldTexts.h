// The ten texts of a calculator's fields, as every host's tests compare them:
// one type, one reader, one description of what differs.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "core/Fields.h"
#include "core/MemoryFieldSet.h"

namespace quorvel::test_support {

using FieldTexts = std::array<std::string, kFields.size()>;  // in kFields order

// The ten texts, each read by readField from its field's identifier.
FieldTexts ReadFieldTexts(const std::function<std::string(int id)>& readField);

FieldTexts TextsOf(CMemoryCalculator& calculator);

// Empty when the texts are equal, else each field that differs, as
// `key "actual" (want "expected")`, separated by commas.
std::string FieldDifferences(const FieldTexts& actual, const FieldTexts& expected);

}  // namespace quorvel::test_support
