#include "encode/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/pidfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encode/EncodeStop.h"
#include "encode/StopForwarding.h"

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

int MillisecondsUntil(Clock::time_point deadline, Clock::time_point now = Clock::now()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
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
    kill(-pid, SIGCONT);  // a stopped group would keep the SIGTERM pending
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

// Whether the child still writes: what we read of it, and the kernel's count
// of the bytes it has written anywhere (a stream handed to another reader, a
// file), looked at a few times per limit.
class Silence {
public:
    Silence(pid_t pid, std::chrono::milliseconds limit, Clock::time_point now)
        : m_io("/proc/" + std::to_string(pid) + "/io"),
          m_limit(limit),
          m_look(std::clamp(limit / 10, std::chrono::milliseconds(10), std::chrono::milliseconds(1000))),
          m_heard(now),
          m_nextLook(now + m_look),
          m_written(WrittenBytes()) {}

    void Heard(Clock::time_point now) { m_heard = now; }
    // Looks at the count when due; true once nothing has come for the limit.
    bool Over(Clock::time_point now) {
        if (now >= m_nextLook) {
            const long long written = WrittenBytes();
            if (written != m_written) m_heard = now;
            m_written = written;
            m_nextLook = now + m_look;
        }
        return now - m_heard >= m_limit;
    }
    Clock::time_point NextLook() const { return m_nextLook; }

private:
    // -1 where the kernel does not tell: then only what we read counts.
    long long WrittenBytes() const {
        const Descriptor io(open(m_io.c_str(), O_RDONLY | O_CLOEXEC));
        if (!io.IsOpen()) return -1;
        char text[512];
        const ssize_t got = read(io.Get(), text, sizeof text - 1);
        if (got <= 0) return -1;
        text[got] = '\0';
        const char* field = strstr(text, "wchar: ");
        return field != nullptr ? strtoll(field + 7, nullptr, 10) : -1;
    }

    std::string m_io;
    std::chrono::milliseconds m_limit;
    std::chrono::milliseconds m_look;
    Clock::time_point m_heard;
    Clock::time_point m_nextLook;
    long long m_written;
};

// What the child needs between fork and exec, made before the fork: after
// it, the child may call only what is safe in a signal handler.
struct ChildStart {
    std::vector<std::string> paths;  // tried in order, as execvp does
    char* const* argv;
    char* const* environment;
    int standardOutput;
    int standardError;
    pid_t parent;
};

// The places to look for the program: itself where it holds a slash, else
// each folder of PATH (an empty one being the current folder).
std::vector<std::string> ProgramPaths(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return {program};
    const char* variable = getenv("PATH");
    const std::string path = variable != nullptr ? variable : "/bin:/usr/bin";
    std::vector<std::string> paths;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = std::min(path.find(':', begin), path.size());
        const std::string folder = path.substr(begin, end - begin);
        paths.push_back((folder.empty() ? "." : folder) + "/" + program);
        if (end == path.size()) break;
        begin = end + 1;
    }
    return paths;
}

// Onto target, and open across exec even where it is target already.
void Place(int fd, int target) {
    if (fd == target)
        (void)fcntl(fd, F_SETFD, 0);
    else
        (void)dup2(fd, target);
}

[[noreturn]] void FailStart(int failure, int error) {
    (void)!write(failure, &error, sizeof error);
    _exit(127);
}

[[noreturn]] void StartChild(const ChildStart& start, int failure) {
    (void)setpgid(0, 0);
    // Should we die without stopping it (SIGKILL), it dies too, at once, as
    // nobody is left to wait for a graceful end. The kernel sends it when the
    // thread that forked ends, which RunChild outlives. A parent gone before
    // this was set would never send it: look.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) FailStart(failure, errno);
    if (getppid() != start.parent) _exit(127);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) (void)sigaction(signal, &byDefault, nullptr);
    // Above the standard three, so that placing them cannot overwrite it.
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int input = nothing >= 0 ? fcntl(nothing, F_DUPFD_CLOEXEC, STDERR_FILENO + 1) : -1;
    if (input < 0) FailStart(failure, errno);
    Place(start.standardOutput, STDOUT_FILENO);
    Place(start.standardError, STDERR_FILENO);
    Place(input, STDIN_FILENO);
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    int error = ENOENT;
    bool denied = false;
    for (const std::string& path : start.paths) {
        execve(path.c_str(), start.argv, start.environment);
        error = errno;
        if (error == EACCES)
            denied = true;
        else if (error != ENOENT && error != ENOTDIR && error != ESTALE && error != ENODEV &&
                 error != ETIMEDOUT)
            break;
    }
    if (denied && (error == ENOENT || error == ENOTDIR)) error = EACCES;
    FailStart(failure, error);
}

// 0 once the child has run its program, else the errno of its start.
int StartError(int failure) {
    int error = 0;
    for (;;) {
        const ssize_t got = read(failure, &error, sizeof error);
        if (got < 0 && errno == EINTR) continue;
        return got == static_cast<ssize_t>(sizeof error) ? error : 0;
    }
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildOptions& options) {
    ChildResult result;
    const EncodeStop* termination = options.termination;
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

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const ChildStart start{.paths = ProgramPaths(program),
                           .argv = argv.data(),
                           .environment = environ,
                           .standardOutput = options.standardOutput.value_or(outPipe.write.Get()),
                           .standardError = options.standardError.value_or(errPipe.write.Get()),
                           .parent = getpid()};
    Pipe failure;  // the errno of a failed start; closed unwritten by a successful exec
    result.spawnError = MakePipe(failure);
    if (result.spawnError != 0) return result;

    // Blocked until the child's group is followed, so that no handler of
    // ours runs in the child and no stop of ours misses the child.
    sigset_t every;
    sigfillset(&every);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &every, &previousMask);
    const pid_t pid = fork();
    if (pid == 0) StartChild(start, failure.write.Get());
    if (pid < 0) {
        result.spawnError = errno;
        pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
        return result;
    }
    // Done by both, so that the group exists whichever runs first.
    (void)setpgid(pid, pid);
    std::optional<StopForwarding> stops;
    stops.emplace(pid);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    // Our copies of the writing ends would keep the pipes open forever.
    outPipe.write.Close();
    errPipe.write.Close();
    failure.write.Close();
    result.spawnError = StartError(failure.read.Get());
    if (result.spawnError != 0) {
        stops.reset();
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return result;
    }

    const Descriptor pidfd(pidfd_open(pid, 0));
    const std::function<void(std::string_view)>* outPieces =
        options.onStandardOutput ? &options.onStandardOutput : nullptr;
    Collected streams[] = {{std::move(outPipe.read), &result.out, outPieces},
                           {std::move(errPipe.read), &result.err, nullptr}};
    // Time spent stopped by a Ctrl-Z does not count against the limits.
    const std::chrono::nanoseconds pausedBefore = StopForwarding::Paused();
    const auto running = [pausedBefore] {
        return Clock::now() -
               std::chrono::duration_cast<Clock::duration>(StopForwarding::Paused() - pausedBefore);
    };
    const Clock::time_point deadline =
        options.timeLimit ? running() + *options.timeLimit : Clock::time_point::max();
    std::optional<Silence> silence;
    if (options.inactivityLimit) silence.emplace(pid, *options.inactivityLimit, running());
    bool childEnded = false;
    for (;;) {
        if (termination != nullptr && termination->Caught() != 0) {
            result.stoppedFor = ChildStop::TERMINATION;
            result.interruptedBy = termination->Caught();
            break;
        }
        const bool streamsOpen = streams[0].read.IsOpen() || streams[1].read.IsOpen();
        if (childEnded && !streamsOpen) break;
        const Clock::time_point now = running();
        if ((options.timeLimit && now >= deadline) || (silence && silence->Over(now))) {
            result.stoppedFor = ChildStop::TIME_LIMIT;
            break;
        }
        const Clock::time_point wake = silence ? std::min(deadline, silence->NextLook()) : deadline;
        const int timeout = wake == Clock::time_point::max() ? -1 : std::max(MillisecondsUntil(wake, now), 1);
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
        for (nfds_t i = 0; i < streamCount && withinLimit; ++i) {
            if (fds[i].revents == 0) continue;
            const ReadOutcome outcome = Collect(*polled[i], options.outputLimit);
            withinLimit = outcome != ReadOutcome::OVER_LIMIT;
            if (silence && outcome == ReadOutcome::DATA) silence->Heard(running());
        }
        if (!withinLimit) {
            result.stoppedFor = ChildStop::OUTPUT_LIMIT;
            break;
        }
        if (!childEnded) childEnded = HasEnded(pid);
    }
    if (result.stoppedFor != ChildStop::NONE) Stop(pid, pidfd.Get());
    // Before the reaping frees the group's number for a stranger.
    stops.reset();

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
