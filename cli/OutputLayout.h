// What quorvel-cli prints: the ten fields as the dialog shows them, the same
// as one JSON object, and the usage text.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/Fields.h"

namespace quorvel::cli {

using FieldTexts = std::array<std::string, kFields.size()>;  // in kFields order

// Two fields a line, in dialog order, each after its dialog label; the byte
// count, which has no label, stands in place of the second label and value.
std::string FormatTable(const FieldTexts& texts);

// One line: {"frames":"...",...,"bytes":"..."}, the keys of kFields, and
// after them more members, when given, already written ("fit":{...}).
std::string FormatJson(const FieldTexts& texts, std::string_view moreMembers = {});

std::string HelpText();

}  // namespace quorvel::cli
