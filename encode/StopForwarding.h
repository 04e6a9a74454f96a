// A child that leads a process group of its own is out of reach of the
// terminal: Ctrl-Z (SIGTSTP) and a background job's terminal access (SIGTTIN,
// SIGTTOU) stop only our group. While a StopForwarding lives for a child's
// group, such a stop of ours stops that group first, and our continuing
// continues it, so that a paused encode pauses whole.
#pragma once

#include <chrono>

#include <sys/types.h>

namespace quorvel::encode {

class StopForwarding {
public:
    // The stop signals are caught while any lives (those the process was
    // started with ignored stay ignored); the last one gone restores them.
    // Make it with every signal blocked, before the child can be stopped,
    // so that no stop falls between the child's start and this.
    explicit StopForwarding(pid_t group);
    ~StopForwarding();
    StopForwarding(const StopForwarding&) = delete;
    StopForwarding& operator=(const StopForwarding&) = delete;

    // How long this process has spent stopped through these, in all: time
    // that a child's limits do not count, as its group was stopped too.
    static std::chrono::nanoseconds Paused();

private:
    int m_slot;  // -1: more groups at once than are followed
};

}  // namespace quorvel::encode
