// The bash completion of quorvel-cli, written from the option table the
// argument reading uses, so that the two name the same options.
#pragma once

#include <string>

namespace quorvel::cli {

// A script for bash's completion directory: defines the completion function
// and registers it for quorvel-cli.
std::string BashCompletionScript();

}  // namespace quorvel::cli
