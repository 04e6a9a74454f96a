// Runs a program as a child process and collects what it writes, so that
// the tests see exactly what a shell would: bytes, exit status, signal.
#pragma once

#include <string>
#include <vector>

namespace quorvel::test_support {

enum class StandardOutput {
    PIPE,         // captured
    DEV_FULL,     // every write fails with ENOSPC
    CLOSED_PIPE,  // a pipe whose reading end is closed: EPIPE, or SIGPIPE
};

struct ChildResult {
    std::string out;
    std::string err;
    bool exited = false;  // false when a signal ended it
    int exitCode = -1;
    int signal = 0;
};

// The child starts with SIGPIPE at its default action whatever the test
// runner has set, so a program that does not guard against it dies of it.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     StandardOutput output = StandardOutput::PIPE);

}  // namespace quorvel::test_support
