// The upload limits as JSON, for the page's preset picker: each row as the
// page offers it, with the text its Target field gets when it is picked.
#pragma once

#include <string>

#include "core/JsonText.h"

namespace quorvel::fit {

// [{"key","label","target","bytes","limit","source","checked"},...] in the
// table's order: "target" is the key, which the target reader takes as the
// preset's name; "bytes" the file size offered (fit::OfferedFileBytes);
// "limit" the limit as published; "source" and "checked" where and when it
// was read.
std::string UploadLimitsJson(JsonEscaping escaping);

}  // namespace quorvel::fit
