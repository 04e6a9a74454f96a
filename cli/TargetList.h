// What --list-targets prints: the upload limits that --target takes by key or
// name, each with the file size it offers, the limit as the service publishes
// it, how the file is carried, when and where the limit was read; then
// the discs, with the largest single file each takes.
#pragma once

#include <string>

namespace quorvel::cli {

// Two tables of aligned columns, each under a heading and a line naming its columns.
std::string TargetListText();

}  // namespace quorvel::cli
