// A stop that another thread raises: a window's Cancel for an encode running
// on a worker thread, where a signal would reach the whole process.
#pragma once

#include <atomic>

#include "encode/EncodeStop.h"

namespace quorvel::encode {

class StopSwitch final : public EncodeStop {
public:
    // The cause a raise reports, as the user's interrupt from a terminal
    // would: the run cleans up and ends as it does for that signal.
    static constexpr int kRaisedCause = 2;  // SIGINT

    StopSwitch();
    ~StopSwitch();

    // From any thread, any number of times; safe in a signal handler too.
    void Raise();

    int Caught() const override;
    int WakeDescriptor() const override;

private:
    std::atomic<int> m_caught{0};
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
};

}  // namespace quorvel::encode
