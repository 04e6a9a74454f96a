// While one of these lives, SIGHUP, SIGINT, SIGQUIT and SIGTERM do not end
// the process at once: the first one is noted, so that a child-process runner
// can stop its child and the caller can clean up and return 128 + the signal.
// Without this, the process would die and leave its files behind. At the end,
// EndRun lets the signal end the process after all.
#pragma once

#include <string_view>

#include "encode/EncodeStop.h"

namespace quorvel::encode {

class TerminationSignals final : public EncodeStop {
public:
    // Catches the signals (those the process was started with ignored stay
    // ignored); a second one alive at the same time shares the first's state,
    // and the last one gone restores the previous actions.
    TerminationSignals();
    ~TerminationSignals();

    // The first signal caught since the outermost one was made, or 0.
    int Caught() const override;
    // Readable once a signal has been caught: a wait loop polls it.
    int WakeDescriptor() const override;

    // For the end of a program: where status is 128 + the signal caught (the
    // run stopped for it and cleaned up), writes line on stderr and dies
    // by that signal at its default action, without a core, so that a shell
    // sees the death (a loop of it stops as the user meant); else returns
    // status.
    static int EndRun(int status, std::string_view line);
};

}  // namespace quorvel::encode
