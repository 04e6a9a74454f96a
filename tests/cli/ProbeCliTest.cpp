// quorvel-cli --probe against a fake ffprobe on PATH, a shell script written
// here: what the child is started with, and what becomes of it when it hangs,
// floods, answers figures out of range, or speaks in escape sequences.
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "encode/ChildProcess.h"

using quorvel::encode::ChildResult;
using quorvel::encode::RunChild;

namespace {

const std::string kCli = QUORVEL_CLI_PATH;

// A folder holding a fake ffprobe and a file to probe, removed with them.
class FakeFfprobe {
public:
    explicit FakeFfprobe(const std::string& script) {
        char pattern[] = "/tmp/quorvel-fake-ffprobe-XXXXXX";
        if (mkdtemp(pattern) != nullptr) m_folder = pattern;
        std::ofstream(m_folder + "/ffprobe") << "#!/bin/sh\n" << script << "\n";
        chmod((m_folder + "/ffprobe").c_str(), 0755);
        std::ofstream(Clip()) << "not read by the fake";
    }
    ~FakeFfprobe() { std::filesystem::remove_all(m_folder); }
    FakeFfprobe(const FakeFfprobe&) = delete;
    FakeFfprobe& operator=(const FakeFfprobe&) = delete;

    const std::string& Folder() const { return m_folder; }
    std::string Clip() const { return m_folder + "/clip.mp4"; }
    ChildResult Probe() const {
        return RunChild("/usr/bin/env",
                        {"PATH=" + m_folder + ":/usr/bin:/bin", kCli, "--json", "--probe", Clip()});
    }

private:
    std::string m_folder;
};

std::string ProbeFailure(const FakeFfprobe& fake, const std::string& cause) {
    return "quorvel-cli: " + fake.Clip() + ": " + cause + "\n";
}

// Alive and not a zombie waiting for a parent that does not reap it.
bool IsRunning(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t state = line.rfind(") ");
    return state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z' &&
           line[state + 2] != 'X';
}

TEST(QuorvelCliProbeChild, StartsFfprobeWithNoSignalIgnoredOrBlocked) {
    // The fake tells its own dispositions and mask, as its failure.
    const FakeFfprobe fake(
        "while read -r name mask; do case $name in SigIgn:) ignored=$mask;; SigBlk:) blocked=$mask;; esac; "
        "done "
        "</proc/$$/status\n"
        "echo \"ignored $ignored blocked $blocked\" >&2; exit 1");
    const ChildResult result = fake.Probe();
    EXPECT_EQ(result.exitCode, 1);
    const std::string said = "quorvel-cli: " + fake.Clip() + ": ffprobe failed: ignored ";
    ASSERT_TRUE(result.err.starts_with(said)) << result.err;
    const unsigned long long ignored = std::stoull(result.err.substr(said.size(), 16), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << result.err;  // quorvel-cli ignores it for itself
    // Signals 32 and 33 belong to the C library, which keeps them as they are.
    EXPECT_EQ(ignored & ~((1ull << 31) | (1ull << 32)), 0u) << result.err;
    EXPECT_TRUE(result.err.ends_with(" blocked 0000000000000000\n")) << result.err;
}

TEST(QuorvelCliProbeChild, EndedWhileFfprobeHangsItStopsFfprobeAndExits128PlusTheSignal) {
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        // The fake starts a child of its own, sends the signal to quorvel-cli, and hangs.
        const FakeFfprobe fake("sleep 60 & echo $$ $! >\"$(dirname \"$0\")/pids\"; kill -" +
                               std::to_string(signal) + " $PPID; wait");
        const ChildResult result = fake.Probe();
        EXPECT_TRUE(result.exited) << "killed by signal " << result.signal;
        EXPECT_EQ(result.exitCode, 128 + signal);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        std::ifstream pidsFile(fake.Folder() + "/pids");
        std::string pids[2];
        ASSERT_TRUE(pidsFile >> pids[0] >> pids[1]);
        for (const std::string& pid : pids) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (IsRunning(pid) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_FALSE(IsRunning(pid)) << "pid " << pid << " left running";
            if (IsRunning(pid)) kill(std::stoi(pid), SIGKILL);
        }
    }
}

TEST(QuorvelCliProbeChild, AnEndlessAnswerIsCutOffWithExit1) {
    for (const char* script : {"exec yes", "exec yes >&2"}) {
        SCOPED_TRACE(script);
        const FakeFfprobe fake(script);
        const ChildResult result = fake.Probe();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, ProbeFailure(fake, "ffprobe wrote more than 1048576 bytes; stopped"));
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(QuorvelCliProbeChild, FiguresOutOfRangeFailNamingTheFile) {
    const struct {
        const char* name;
        const char* answer;  // ffprobe's flat answer
        const char* cause;
    } rows[] = {
        {"2^32 + 1500 frames",
         "streams.stream.0.avg_frame_rate=\"25/1\"\nstreams.stream.0.nb_frames=\"4294968796\"\n",
         "the video stream's frame count 4294968796 is out of range (1 to 2147483647)"},
        {"a video starting past the file's end",
         "streams.stream.0.avg_frame_rate=\"25/1\"\nstreams.stream.0.start_time=\"42.000000\"\n"
         "streams.stream.0.nb_frames=\"N/A\"\nformat.start_time=\"0.000000\"\nformat.duration=\"2.000000\"\n",
         "the video stream's frame count -1000 is out of range (1 to 2147483647)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FakeFfprobe fake(std::string("printf '%s' '") + row.answer + "'");
        const ChildResult result = fake.Probe();
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, ProbeFailure(fake, row.cause));
        EXPECT_EQ(result.exitCode, 1);
    }
}

TEST(QuorvelCliProbeChild, ShowsFfprobesEscapeSequencesEscaped) {
    const FakeFfprobe fake("printf 'bad \\033[2J\\033]0;owned\\007 \\302\\233 end\\r\\n' >&2; exit 1");
    const ChildResult result = fake.Probe();
    EXPECT_EQ(result.err,
              ProbeFailure(fake, "ffprobe failed: bad \\x1b[2J\\x1b]0;owned\\x07 \\xc2\\x9b end\\x0d"));
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
