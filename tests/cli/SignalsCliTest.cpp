// quorvel-cli --encode ended by a signal while ffmpeg runs (a fake first on
// PATH that notes its pid and sleeps): ffmpeg never outlives it, a signal it
// can catch ends it as that signal would after it has cleaned up, and a
// shell's loop interrupted once stops.
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/encode/ChildTestSupport.h"
#include "tests/encode/FakeFfmpeg.h"

using quorvel::test_support::EndsSoon;
using quorvel::test_support::FakeFfmpeg;
using quorvel::test_support::HoldsSoon;
using quorvel::test_support::kFfprobeOfAShortClip;
using quorvel::test_support::ParentOf;
using quorvel::test_support::ProcessState;
using quorvel::test_support::ScratchFolder;
using quorvel::test_support::TerminalJob;
using quorvel::test_support::WhenWritten;

namespace {

const std::string kCli = QUORVEL_CLI_PATH;
const std::string kInterrupted = "quorvel-cli: interrupted; no file written\n";

// Notes its pid (renamed into place whole), then runs until stopped.
const std::string kHangingFfmpeg =
    "echo $$ >\"$here/pid.part\" && mv \"$here/pid.part\" \"$here/pid\"; exec sleep 60";

// Reaps pid; false where it has not ended within a few seconds.
bool Reaped(pid_t pid, int& status) {
    return quorvel::test_support::HoldsSoon([&] { return waitpid(pid, &status, WNOHANG) == pid; });
}

std::string Contents(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class QuorvelCliSignals : public ::testing::Test {
protected:
    // Starts a program in a process group of its own (as a shell's job),
    // its standard output and error into files; returns its pid.
    pid_t Start(const std::vector<std::string>& words) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, OutFile().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, ErrFile().c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        std::vector<char*> argv;
        for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }
    std::vector<std::string> EncodeWords() const {
        return {"/usr/bin/env",
                "PATH=" + m_fake.Path(),
                "TMPDIR=" + m_temporary.Path(),
                kCli,
                "--target",
                "100000B",
                "--encode",
                m_source,
                Output()};
    }
    std::string Output() const { return m_folder.Path() + "/out.mp4"; }
    std::string OutFile() const { return m_logs.Path() + "/out"; }
    std::string ErrFile() const { return m_logs.Path() + "/err"; }
    // ffmpeg's pid once it runs.
    std::string Ffmpeg() const { return WhenWritten(m_fake.Folder() + "/pid"); }
    void ExpectFfmpegEnds(const std::string& ffmpeg) const {
        const bool ended = EndsSoon(ffmpeg);
        EXPECT_TRUE(ended) << "ffmpeg, pid " << ffmpeg << ", left running";
        if (!ended) kill(std::stoi(ffmpeg), SIGKILL);
    }

    ScratchFolder m_folder{"cli-signals"};
    ScratchFolder m_temporary{"cli-signals-tmpdir"};
    ScratchFolder m_logs{"cli-signals-logs"};
    std::string m_source = m_folder.Path() + "/source.mkv";
    const FakeFfmpeg m_fake{kHangingFfmpeg, kFfprobeOfAShortClip};
    void SetUp() override { std::ofstream(m_source) << "read by the fake only"; }
};

TEST_F(QuorvelCliSignals, EndedWhileFfmpegRunsItLeavesNoFfmpegAndDiesByTheSignal) {
    const struct {
        int signal;
        bool caught;  // else it cannot clean up: only ffmpeg's end is asked
    } rows[] = {
        {SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGQUIT, true}, {SIGKILL, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(strsignal(row.signal));
        std::remove((m_fake.Folder() + "/pid").c_str());
        const pid_t cli = Start(EncodeWords());
        ASSERT_GT(cli, 0);
        const std::string ffmpeg = Ffmpeg();
        kill(cli, row.signal);
        int status = 0;
        ASSERT_TRUE(Reaped(cli, status));
        ASSERT_FALSE(ffmpeg.empty()) << Contents(ErrFile());
        ExpectFfmpegEnds(ffmpeg);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal && !WCOREDUMP(status))
            << "exit status " << WEXITSTATUS(status) << ", signal " << WTERMSIG(status);
        if (!row.caught) continue;
        EXPECT_TRUE(Contents(ErrFile()).ends_with(kInterrupted)) << Contents(ErrFile());
        EXPECT_EQ(m_folder.Names(), std::set<std::string>{"source.mkv"});
        EXPECT_EQ(m_temporary.Names(), std::set<std::string>{});
    }
}

TEST_F(QuorvelCliSignals, AShellLoopInterruptedOnceStops) {
    std::string loop = "for round in 1 2; do";
    for (const std::string& word : EncodeWords()) loop += " '" + word + "'";
    loop += "; echo next; done";
    // Ctrl-C signals the terminal's foreground group: the shell and quorvel-cli.
    const pid_t shell = Start({"/bin/bash", "-c", loop});
    ASSERT_GT(shell, 0);
    const std::string ffmpeg = Ffmpeg();
    ASSERT_FALSE(ffmpeg.empty()) << Contents(ErrFile());
    std::remove((m_fake.Folder() + "/pid").c_str());
    kill(-shell, SIGINT);
    int status = 0;
    const bool ended = Reaped(shell, status);
    ExpectFfmpegEnds(ffmpeg);
    EXPECT_TRUE(ended) << "the loop went on: " << Contents(OutFile());
    if (!ended) {
        kill(-shell, SIGKILL);
        waitpid(shell, &status, 0);
        const std::string next = Ffmpeg();
        if (!next.empty()) kill(std::stoi(next), SIGKILL);
        return;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(Contents(OutFile()).find("next"), std::string::npos) << Contents(OutFile());
}

// On a terminal, as its user: ^Z pauses ffmpeg with quorvel-cli, fg (SIGCONT
// to the job) resumes both, and ^C then ends both.
TEST_F(QuorvelCliSignals, OnATerminalCtrlZPausesFfmpegTooAndCtrlCEndsIt) {
    std::vector<char*> argv;
    const std::vector<std::string> words = EncodeWords();
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const TerminalJob job([&] { execv(argv[0], argv.data()); });
    ASSERT_TRUE(job.Started());
    const std::string ffmpeg = Ffmpeg();
    ASSERT_FALSE(ffmpeg.empty());
    const std::string cli = ParentOf(ffmpeg);
    ASSERT_FALSE(cli.empty());

    ASSERT_TRUE(job.Type("\x1a"));  // ^Z
    EXPECT_TRUE(HoldsSoon([&] { return ProcessState(cli) == 'T'; })) << "quorvel-cli was not stopped";
    EXPECT_TRUE(HoldsSoon([&] { return ProcessState(ffmpeg) == 'T'; })) << "ffmpeg was not stopped";
    kill(-std::stoi(cli), SIGCONT);
    EXPECT_TRUE(HoldsSoon([&] { return ProcessState(ffmpeg) == 'S'; })) << "ffmpeg did not go on";
    EXPECT_NE(ProcessState(cli), 'T');

    ASSERT_TRUE(job.Type("\x03"));  // ^C
    ExpectFfmpegEnds(ffmpeg);
    EXPECT_TRUE(EndsSoon(cli)) << "quorvel-cli, pid " << cli << ", left running";
    EXPECT_EQ(m_folder.Names(), std::set<std::string>{"source.mkv"});
}

}  // namespace
