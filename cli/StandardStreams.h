// quorvel-cli's writes to its standard output and error: whole, retried
// where a signal cut them short, and a failure said rather than lost.
#pragma once

#include <string_view>

namespace quorvel::cli {

// Returns 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view data);

// "quorvel-cli: " and the message, a line on stderr; nothing more can be done
// if stderr fails too.
void Complain(std::string_view message);

// The output, then stdout closed (a file system may report a failed write
// only then); kExitSuccess, or kExitWriteFailure with the cause complained of.
int WriteOutput(std::string_view output);

}  // namespace quorvel::cli
