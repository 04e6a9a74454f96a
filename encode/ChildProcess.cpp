#include "encode/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encode/TerminationSignals.h"

extern char** environ;

namespace quorvel::encode {

namespace {

using Clock = std::chrono::steady_clock;

// How often to look at the child where the kernel gives no descriptor for its end.
constexpr int kTickMilliseconds = 10;

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Close() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

struct Pipe {
    Descriptor read;
    Descriptor write;
};

// Returns 0 or the errno.
int MakePipe(Pipe& pipe) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    pipe.read = Descriptor(fds[0]);
    pipe.write = Descriptor(fds[1]);
    return 0;
}

// Without reaping it: a zombie keeps its pid, so its group can still be
// signalled without reaching a stranger that took the number.
bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

// Waits for the child's end, a descriptor or the timeout (-1: none).
void PollFor(pollfd* fds, nfds_t count, int timeout, bool childEnded, int pidfd) {
    if (!childEnded && pidfd < 0)
        timeout = timeout < 0 ? kTickMilliseconds : std::min(timeout, kTickMilliseconds);
    (void)poll(fds, count, timeout);  // EINTR: the caller looks again
}

// SIGTERM to the child's group; SIGKILL to what is left of it once the child
// has ended or after the grace.
void Stop(pid_t pid, int pidfd) {
    kill(-pid, SIGTERM);
    const Clock::time_point deadline = Clock::now() + kStopGrace;
    while (!HasEnded(pid)) {
        const int left = MillisecondsUntil(deadline);
        if (left == 0) break;
        pollfd end{pidfd, POLLIN, 0};
        PollFor(&end, pidfd >= 0 ? 1 : 0, left, false, pidfd);
    }
    kill(-pid, SIGKILL);
}

struct Collected {
    Descriptor read;
    std::string* text;
    const std::function<void(std::string_view)>* pieces;  // when set, in place of text
};

enum class ReadOutcome { DATA, NONE_YET, END, OVER_LIMIT };

// Appends what one read gives; over the limit, only what fits.
ReadOutcome Collect(Collected& stream, const std::optional<std::size_t>& limit) {
    char buffer[65536];
    const ssize_t got = read(stream.read.Get(), buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return ReadOutcome::NONE_YET;
    if (got <= 0) {
        stream.read.Close();
        return ReadOutcome::END;
    }
    const std::size_t size = static_cast<std::size_t>(got);
    if (stream.pieces != nullptr) {
        (*stream.pieces)(std::string_view(buffer, size));
        return ReadOutcome::DATA;
    }
    if (limit && size > *limit - stream.text->size()) {
        stream.text->append(buffer, *limit - stream.text->size());
        return ReadOutcome::OVER_LIMIT;
    }
    stream.text->append(buffer, size);
    return ReadOutcome::DATA;
}

// What a stopped child wrote before it ended and is still in the pipe.
void CollectTheRest(Collected& stream, const std::optional<std::size_t>& limit) {
    if (!stream.read.IsOpen()) return;
    (void)fcntl(stream.read.Get(), F_SETFL, O_NONBLOCK);
    while (Collect(stream, limit) == ReadOutcome::DATA) {
    }
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options) {
    ChildResult result;
    const TerminationSignals* termination = options.termination;
    if (termination != nullptr && termination->Caught() != 0) {
        result.stoppedFor = ChildStop::TERMINATION;
        result.interruptedBy = termination->Caught();
        return result;
    }
    Pipe outPipe;
    Pipe errPipe;
    if (!options.standardOutput) result.spawnError = MakePipe(outPipe);
    if (result.spawnError == 0 && !options.standardError) result.spawnError = MakePipe(errPipe);
    if (result.spawnError != 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, options.standardOutput.value_or(outPipe.write.Get()),
                                     STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, options.standardError.value_or(errPipe.write.Get()),
                                     STDERR_FILENO);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t every;
    sigfillset(&every);
    posix_spawnattr_setsigdefault(&attributes, &every);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    result.spawnError = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Our copies of the writing ends would keep the pipes open forever.
    outPipe.write.Close();
    errPipe.write.Close();
    if (result.spawnError != 0) return result;

    const Descriptor pidfd(pidfd_open(pid, 0));
    const std::function<void(std::string_view)>* outPieces =
        options.onStandardOutput ? &options.onStandardOutput : nullptr;
    Collected streams[] = {{std::move(outPipe.read), &result.out, outPieces},
                           {std::move(errPipe.read), &result.err, nullptr}};
    const Clock::time_point deadline =
        options.timeLimit ? Clock::now() + *options.timeLimit : Clock::time_point::max();
    bool childEnded = false;
    for (;;) {
        if (termination != nullptr && termination->Caught() != 0) {
            result.stoppedFor = ChildStop::TERMINATION;
            result.interruptedBy = termination->Caught();
            break;
        }
        const bool streamsOpen = streams[0].read.IsOpen() || streams[1].read.IsOpen();
        if (childEnded && !streamsOpen) break;
        const int timeout = options.timeLimit ? MillisecondsUntil(deadline) : -1;
        if (timeout == 0) {
            result.stoppedFor = ChildStop::TIME_LIMIT;
            break;
        }
        pollfd fds[4];
        Collected* polled[2];
        nfds_t count = 0;
        for (Collected& stream : streams) {
            if (!stream.read.IsOpen()) continue;
            polled[count] = &stream;
            fds[count++] = {stream.read.Get(), POLLIN, 0};
        }
        const nfds_t streamCount = count;
        if (!childEnded && pidfd.IsOpen()) fds[count++] = {pidfd.Get(), POLLIN, 0};
        if (termination != nullptr && termination->WakeDescriptor() >= 0)
            fds[count++] = {termination->WakeDescriptor(), POLLIN, 0};
        PollFor(fds, count, timeout, childEnded, pidfd.Get());
        bool withinLimit = true;
        for (nfds_t i = 0; i < streamCount && withinLimit; ++i)
            if (fds[i].revents != 0)
                withinLimit = Collect(*polled[i], options.outputLimit) != ReadOutcome::OVER_LIMIT;
        if (!withinLimit) {
            result.stoppedFor = ChildStop::OUTPUT_LIMIT;
            break;
        }
        if (!childEnded) childEnded = HasEnded(pid);
    }
    if (result.stoppedFor != ChildStop::NONE) Stop(pid, pidfd.Get());

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    for (Collected& stream : streams) CollectTheRest(stream, options.outputLimit);
    result.exited = WIFEXITED(status);
    if (result.exited) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace quorvel::encode
