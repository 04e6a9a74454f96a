// What quorvel-cli prints: the ten fields as the dialog shows them, the same
// as one JSON object, and the usage text.
#pragma once

#include <string>

#include "core/Fields.h"

namespace quorvel::cli {

// Two fields a line, in dialog order, each after its dialog label; the byte
// count, which has no label, stands in place of the second label and value.
std::string FormatTable(const FieldTexts& texts);

// One line: {"frames":"...",...,"bytes":"..."}, the keys of kFields.
std::string FormatJson(const FieldTexts& texts);

std::string HelpText();

}  // namespace quorvel::cli
