#include "tests/cli/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test_support {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) Fail("pipe2");
        read = fds[0];
        write = fds[1];
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    void CloseRead() {
        if (read >= 0) close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
};

// Reads both pipes together, so that a child filling one cannot block.
void Drain(Pipe* outPipe, std::string& out, Pipe& errPipe, std::string& err) {
    struct Source {
        Pipe* pipe;
        std::string* text;
    } sources[2] = {{outPipe, &out}, {&errPipe, &err}};
    for (;;) {
        pollfd fds[2];
        Source* polled[2];
        nfds_t count = 0;
        for (Source& source : sources) {
            if (source.pipe == nullptr || source.pipe->read < 0) continue;
            fds[count] = {source.pipe->read, POLLIN, 0};
            polled[count++] = &source;
        }
        if (count == 0) return;
        if (poll(fds, count, -1) < 0) {
            if (errno == EINTR) continue;
            Fail("poll");
        }
        for (nfds_t i = 0; i < count; ++i) {
            if (fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                polled[i]->text->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                polled[i]->pipe->CloseRead();
            }
        }
    }
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args,
                     StandardOutput output) {
    Pipe outPipe;
    Pipe errPipe;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (output) {
        case StandardOutput::PIPE:
        case StandardOutput::CLOSED_PIPE:
            posix_spawn_file_actions_adddup2(&actions, outPipe.write, STDOUT_FILENO);
            break;
        case StandardOutput::DEV_FULL:
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
            break;
    }
    posix_spawn_file_actions_adddup2(&actions, errPipe.write, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output == StandardOutput::CLOSED_PIPE) outPipe.CloseRead();

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawnError = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0) {
        errno = spawnError;
        Fail("posix_spawn " + program);
    }
    // Our copies of the writing ends would keep the pipes open forever.
    outPipe.CloseWrite();
    errPipe.CloseWrite();

    ChildResult result;
    Drain(output == StandardOutput::PIPE ? &outPipe : nullptr, result.out, errPipe, result.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) Fail("waitpid");
    result.exited = WIFEXITED(status);
    if (result.exited) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

}  // namespace quorvel::test_support
