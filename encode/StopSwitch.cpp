#include "encode/StopSwitch.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel::encode {

static_assert(StopSwitch::kRaisedCause == SIGINT);
static_assert(std::atomic<int>::is_always_lock_free, "Raise must be safe in a signal handler");

StopSwitch::StopSwitch() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    }
}

StopSwitch::~StopSwitch() {
    if (m_wakeRead >= 0) close(m_wakeRead);
    if (m_wakeWrite >= 0) close(m_wakeWrite);
}

void StopSwitch::Raise() {
    int none = 0;
    (void)m_caught.compare_exchange_strong(none, kRaisedCause);
    const char byte = 1;
    if (m_wakeWrite >= 0) (void)!write(m_wakeWrite, &byte, 1);  // full pipe: already readable
}

int StopSwitch::Caught() const {
    return m_caught.load();
}

int StopSwitch::WakeDescriptor() const {
    return m_wakeRead;
}

}  // namespace quorvel::encode
