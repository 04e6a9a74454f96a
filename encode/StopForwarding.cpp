#include "encode/StopForwarding.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>
#include <mutex>

#include <pthread.h>
#include <time.h>

namespace quorvel::encode {

namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Children run one at a time per thread; a few threads at most.
constexpr std::size_t kMostGroups = 16;
std::atomic<pid_t> g_groups[kMostGroups];  // 0: free
static_assert(std::atomic<pid_t>::is_always_lock_free, "read by a signal handler");

std::atomic<long long> g_pausedNanoseconds{0};
static_assert(std::atomic<long long>::is_always_lock_free, "written by a signal handler");

std::mutex g_installing;
int g_alive = 0;
struct sigaction g_previous[std::size(kStopSignals)];
bool g_installed[std::size(kStopSignals)] = {};

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void SignalEachGroup(int signal) {
    for (const std::atomic<pid_t>& group : g_groups)
        if (const pid_t pid = group.load(); pid > 0) kill(-pid, signal);
}

// SIGSTOP rather than the signal caught: no child can catch or ignore it, and
// the kernel drops a terminal's stop signals sent to an orphaned group.
extern "C" void StopWithTheChildren(int signal) {
    const int saved = errno;
    SignalEachGroup(SIGSTOP);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    struct sigaction ours {};
    sigaction(signal, &byDefault, &ours);
    // Blocked while its handler runs: pending until unblocked, then it stops
    // us as if uncaught; we go on from here once continued.
    const long long stopped = MonotonicNanoseconds();
    raise(signal);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    pthread_sigmask(SIG_BLOCK, &just, nullptr);
    g_pausedNanoseconds.fetch_add(MonotonicNanoseconds() - stopped);
    sigaction(signal, &ours, nullptr);
    SignalEachGroup(SIGCONT);
    errno = saved;
}

}  // namespace

StopForwarding::StopForwarding(pid_t group) : m_slot(-1) {
    const std::lock_guard<std::mutex> lock(g_installing);
    for (std::size_t i = 0; i < kMostGroups && m_slot < 0; ++i) {
        pid_t free = 0;
        if (g_groups[i].compare_exchange_strong(free, group)) m_slot = static_cast<int>(i);
    }
    if (g_alive++ > 0) return;
    struct sigaction action {};
    action.sa_handler = StopWithTheChildren;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        g_installed[i] = false;
        if (sigaction(kStopSignals[i], nullptr, &g_previous[i]) != 0 || g_previous[i].sa_handler == SIG_IGN)
            continue;
        g_installed[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
    }
}

std::chrono::nanoseconds StopForwarding::Paused() {
    return std::chrono::nanoseconds(g_pausedNanoseconds.load());
}

StopForwarding::~StopForwarding() {
    const std::lock_guard<std::mutex> lock(g_installing);
    if (m_slot >= 0) g_groups[m_slot].store(0);
    if (--g_alive > 0) return;
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
        if (g_installed[i]) sigaction(kStopSignals[i], &g_previous[i], nullptr);
}

}  // namespace quorvel::encode
