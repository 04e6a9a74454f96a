// Runs a program as a child process and collects what it writes: an argument
// vector and no shell, so that no name becomes a command; standard input from
// /dev/null; every signal at its default action and none blocked, as a program
// expects to start (quorvel-cli ignores SIGPIPE for itself); both output
// streams read together, so that a child filling one cannot block. The child
// leads a process group of its own, so that stopping it stops whatever it
// started too: SIGTERM to the group, and SIGKILL after kStopGrace. Should we
// die without stopping it (SIGKILL), the kernel kills the child at once; a
// stop of ours (Ctrl-Z) stops its group too, and our continuing continues it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::encode {

class EncodeStop;

inline constexpr std::chrono::milliseconds kStopGrace{1000};

struct ChildOptions {
    // The descriptor the child writes its standard output (or error) to;
    // absent: collected into ChildResult::out (or err).
    std::optional<int> standardOutput;
    std::optional<int> standardError;
    // Past it, the child is stopped.
    std::optional<std::chrono::milliseconds> timeLimit;
    // Once the child has written nothing (to any stream or file) for this
    // long, it is stopped: a limit for work that takes as long as its input
    // is large, where only a hung child is to be stopped.
    std::optional<std::chrono::milliseconds> inactivityLimit;
    // More than this on either collected stream, and the child is stopped;
    // what it wrote up to the limit is kept.
    std::optional<std::size_t> outputLimit;
    // When given (and standardOutput is not), each piece of the standard
    // output goes here as it is read, instead of into ChildResult::out, and
    // outside outputLimit: for a child that reports as it goes.
    std::function<void(std::string_view)> onStandardOutput;
    // When given, a stop it reports (a signal, a Cancel) stops the child (before it starts, too).
    const EncodeStop* termination = nullptr;
};

enum class ChildStop {
    NONE,        // it ended by itself
    TIME_LIMIT,  // past timeLimit, or silent for inactivityLimit
    OUTPUT_LIMIT,
    TERMINATION,  // a signal to us: see interruptedBy
};

struct ChildResult {
    int spawnError = 0;  // the errno of starting it (ENOENT: not found); nothing ran
    std::string out;
    std::string err;
    bool exited = false;  // false when a signal ended it
    int exitCode = -1;
    int signal = 0;  // the signal that ended it
    ChildStop stoppedFor = ChildStop::NONE;
    int interruptedBy = 0;  // the cause reported by options.termination
};

// The program is looked up in PATH unless it holds a slash; it is the child's
// argv[0], followed by args. Returns once the child is reaped.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options = {});

}  // namespace quorvel::encode
