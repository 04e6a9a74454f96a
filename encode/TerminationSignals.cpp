#include "encode/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace quorvel::encode {

namespace {

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// As a shell reports a death by a signal.
constexpr int kExitSignalBase = 128;

volatile std::sig_atomic_t g_caught = 0;
// The self-pipe: the handler writes a byte, a poll loop sees it.
int g_wakeRead = -1;
int g_wakeWrite = -1;
int g_alive = 0;
struct sigaction g_previous[std::size(kSignals)];
bool g_installed[std::size(kSignals)] = {};

extern "C" void NoteSignal(int signal) {
    if (g_caught == 0) g_caught = signal;
    const int saved = errno;
    const char byte = 1;
    (void)!write(g_wakeWrite, &byte, 1);  // full pipe: already readable
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals() {
    if (g_alive++ > 0) return;
    g_caught = 0;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_wakeRead = fds[0];
        g_wakeWrite = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        g_installed[i] = false;
        if (sigaction(kSignals[i], nullptr, &g_previous[i]) != 0 || g_previous[i].sa_handler == SIG_IGN)
            continue;
        g_installed[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals() {
    if (--g_alive > 0) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (g_installed[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
    if (g_wakeRead >= 0) close(g_wakeRead);
    if (g_wakeWrite >= 0) close(g_wakeWrite);
    g_wakeRead = g_wakeWrite = -1;
}

int TerminationSignals::Caught() const {
    return g_caught;
}

int TerminationSignals::WakeDescriptor() const {
    return g_wakeRead;
}

int TerminationSignals::EndRun(int status, std::string_view line) {
    const int signal = g_caught;
    if (signal == 0 || status != kExitSignalBase + signal) return status;
    for (std::string_view rest = line; !rest.empty();) {
        const ssize_t written = write(STDERR_FILENO, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // The stop was ours and clean: a core of it would only be a file left.
    (void)prctl(PR_SET_DUMPABLE, 0);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    raise(signal);
    return status;  // not reached: the signal ends the process
}

}  // namespace quorvel::encode
