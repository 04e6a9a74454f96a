// While one of these lives, SIGHUP, SIGINT and SIGTERM do not end the process
// at once: the first one is noted, so that a child-process runner can stop its
// child and the caller can clean up and exit 128 + the signal itself. Without
// this, the process would die and leave its child running as an orphan.
#pragma once

namespace quorvel::encode {

class TerminationSignals {
public:
    // Catches the signals (those the process was started with ignored stay
    // ignored); a second one alive at the same time shares the first's state,
    // and the last one gone restores the previous actions.
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The first signal caught since the outermost one was made, or 0.
    int Caught() const;
    // Readable once a signal has been caught: a wait loop polls it.
    int WakeDescriptor() const;
};

}  // namespace quorvel::encode
