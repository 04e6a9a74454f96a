// What the tests of child processes share: a scratch folder, what has become
// of a process they started, and a shell's part on a pseudo-terminal. The
// fakes of ffmpeg and ffprobe are in tests/encode/FakeFfmpeg.h.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include <dirent.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test_support {

// A fresh folder under /tmp, named for its purpose, removed with all it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& purpose) {
        std::string pattern = "/tmp/quorvel-" + purpose + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return m_path; }

    std::set<std::string> Names() const {
        std::set<std::string> names;
        if (DIR* folder = opendir(m_path.c_str())) {
            while (const dirent* entry = readdir(folder)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") names.insert(name);
            }
            closedir(folder);
        }
        return names;
    }

private:
    std::string m_path;
};

// The state letter of /proc/PID/stat (R, S, T for stopped, Z for a zombie),
// or 0 where there is no such process.
inline char ProcessState(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    const std::size_t state = line.rfind(") ");
    return state != std::string::npos && state + 2 < line.size() ? line[state + 2] : 0;
}

// Alive and not a zombie waiting for a parent that does not reap it.
inline bool IsRunning(const std::string& pid) {
    const char state = ProcessState(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

// Waits a few seconds at most for a test on processes to hold.
template <typename Test>
bool HoldsSoon(Test test) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!test()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// What a child wrote into a file once it is there whole (written under
// another name, then renamed), or "" after a few seconds.
inline std::string WhenWritten(const std::string& file) {
    std::string text;
    (void)HoldsSoon([&] {
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), {});
        return !text.empty();
    });
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// A grandchild is not ours to reap: once SIGKILL is sent to its group, it
// ends a moment later.
inline bool EndsSoon(const std::string& pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (IsRunning(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The parent's pid of a process, from /proc/PID/stat, or "".
inline std::string ParentOf(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t state = line.rfind(") ");
    if (state == std::string::npos) return "";
    const std::size_t begin = line.find(' ', state + 2);
    const std::size_t end = begin == std::string::npos ? begin : line.find(' ', begin + 1);
    return end == std::string::npos ? "" : line.substr(begin + 1, end - begin - 1);
}

// A shell's part, for tests of job control: a session on a pseudo-terminal
// whose foreground job, in a process group of its own, runs job (and then
// ends); the test types on the terminal as a user would (^Z, ^C).
class TerminalJob {
public:
    explicit TerminalJob(const std::function<void()>& job) {
        m_session = forkpty(&m_terminal, nullptr, nullptr, nullptr);
        if (m_session != 0) return;
        int ready[2];
        if (pipe(ready) != 0) _exit(1);
        const pid_t worker = fork();
        if (worker == 0) {
            char byte = 0;
            (void)!read(ready[0], &byte, 1);  // once in the foreground
            job();
            _exit(0);
        }
        signal(SIGTTOU, SIG_IGN);
        setpgid(worker, worker);
        tcsetpgrp(STDIN_FILENO, worker);
        (void)!write(ready[1], "", 1);
        while (waitpid(worker, nullptr, 0) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    ~TerminalJob() {
        if (m_session > 0) {
            kill(m_session, SIGKILL);
            waitpid(m_session, nullptr, 0);
        }
        if (m_terminal >= 0) close(m_terminal);
    }
    TerminalJob(const TerminalJob&) = delete;
    TerminalJob& operator=(const TerminalJob&) = delete;

    bool Started() const { return m_session > 0; }
    bool Type(std::string_view keys) const {
        return write(m_terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    }

private:
    int m_terminal = -1;
    pid_t m_session = -1;
};

}  // namespace quorvel::test_support
