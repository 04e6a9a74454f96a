// What stops a run of ours from outside it: a signal (TerminationSignals)
// or a press of Cancel on another thread (StopSwitch). The runners poll
// Caught() between steps and wait on the wake descriptor beside a child's
// pipes, so that either kind of stop ends a child at once.
#pragma once

namespace quorvel::encode {

class EncodeStop {
public:
    // The stop's cause, a signal's number, or 0 while none came.
    virtual int Caught() const = 0;
    // Readable once a stop has come; -1 where none can be waited on.
    virtual int WakeDescriptor() const = 0;

protected:
    EncodeStop() = default;
    ~EncodeStop() = default;
    EncodeStop(const EncodeStop&) = delete;
    EncodeStop& operator=(const EncodeStop&) = delete;
};

}  // namespace quorvel::encode
