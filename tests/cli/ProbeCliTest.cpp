// quorvel-cli --probe against a fake ffprobe on PATH, a shell script written
// here: what the child is started with, and what becomes of it when it hangs,
// floods, answers figures out of range, or speaks in escape sequences.
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encode/ChildProcess.h"

#include "tests/encode/ChildTestSupport.h"
#include "tests/encode/FakeFfmpeg.h"

using quorvel::encode::ChildResult;
using quorvel::encode::RunChild;
using quorvel::test_support::EndsSoon;
using quorvel::test_support::FakeFfprobe;

namespace {

// Path of the quorvel-cli binary under test, taken from the QUORVEL_CLI_PATH macro, which the
// build has to define for this file to compile.
const std::string kCli = QUORVEL_CLI_PATH;

// /usr/bin/env puts the fake's folder ahead of /usr/bin and /bin on PATH and then starts
// quorvel-cli, so the cli's lookup of ffprobe reaches the fake before any installed one.
ChildResult Probe(const FakeFfprobe& fake) {
    return RunChild("/usr/bin/env",
                    {"PATH=" + fake.Folder() + ":/usr/bin:/bin", kCli, "--json", "--probe", fake.Clip()});
}

// The whole standard error a failed probe is expected to leave: program name, clip path, cause,
// and a single line feed.
std::string ProbeFailure(const FakeFfprobe& fake, const std::string& cause) {
    return "quorvel-cli: " + fake.Clip() + ": " + cause + "\n";
}

// The fake reads SigIgn and SigBlk from its own /proc status, where each is a hexadecimal mask
// with bit n-1 standing for signal n, and reports both as its failure text.
TEST(QuorvelCliProbeChild, StartsFfprobeWithNoSignalIgnoredOrBlocked) {
    // The fake tells its own dispositions and mask, as its failure.
    const FakeFfprobe fake(
        "while read -r name mask; do case $name in SigIgn:) ignored=$mask;; SigBlk:) blocked=$mask;; esac; "
        "done "
        "</proc/$$/status\n"
        "echo \"ignored $ignored blocked $blocked\" >&2; exit 1");
    const ChildResult result = Probe(fake);
    EXPECT_EQ(result.exitCode, 1);
    const std::string said = "quorvel-cli: " + fake.Clip() + ": ffprobe failed: ignored ";
    ASSERT_TRUE(result.err.starts_with(said)) << result.err;
    // The SigIgn mask is 16 hex digits, so it is read straight from its fixed place after the
    // expected prefix.
    const unsigned long long ignored = std::stoull(result.err.substr(said.size(), 16), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << result.err;  // quorvel-cli ignores it for itself
    // Signals 32 and 33 belong to the C library, which keeps them as they are.
    EXPECT_EQ(ignored & ~((1ull << 31) | (1ull << 32)), 0u) << result.err;
    EXPECT_TRUE(result.err.ends_with(" blocked 0000000000000000\n")) << result.err;
}

// Each pass uses a new fake, so the pids file and the signal belong to that pass alone.
TEST(QuorvelCliProbeChild, EndedWhileFfprobeHangsItStopsFfprobeAndDiesByTheSignal) {
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        // The fake starts a child of its own, sends the signal to quorvel-cli, and hangs.
        const FakeFfprobe fake("sleep 60 & echo $$ $! >\"$(dirname \"$0\")/pids\"; kill -" +
                               std::to_string(signal) + " $PPID; wait");
        const ChildResult result = Probe(fake);
        EXPECT_FALSE(result.exited) << "exit status " << result.exitCode;
        EXPECT_EQ(result.signal, signal);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quorvel-cli: interrupted; no file written\n");
        // The fake writes its own pid and then the pid of its sleep child; both must end, not just
        // the process the cli started.
        std::ifstream pidsFile(fake.Folder() + "/pids");
        std::string pids[2];
        ASSERT_TRUE(pidsFile >> pids[0] >> pids[1]);
        for (const std::string& pid : pids) {
            const bool ended = EndsSoon(pid);
            EXPECT_TRUE(ended) << "pid " << pid << " left running";
            // Leftover processes are killed so that they cannot outlive the test or disturb the
            // next signal's pass.
            if (!ended) kill(std::stoi(pid), SIGKILL);
        }
    }
}

// yes never stops writing, on standard output in one case and on standard error in the other; the
// cli has to stop reading after 1048576 bytes either way.
TEST(QuorvelCliProbeChild, AnEndlessAnswerIsCutOffWithExit1) {
    for (const char* script : {"exec yes", "exec yes >&2"}) {
        SCOPED_TRACE(script);
        const FakeFfprobe fake(script);
        const ChildResult result = Probe(fake);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, ProbeFailure(fake, "ffprobe wrote more than 1048576 bytes; stopped"));
        EXPECT_EQ(result.exitCode, 1);
    }
}

// 4294968796 is 2^32 + 1500, so a 32-bit truncation would have left a plausible 1500 frames. In
// the second row the expected -1000 matches (0 + 2 - 42) s at 25 frames per second.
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
        // The answers contain no single quote, so the shell hands each one to printf unchanged,
        // line feeds included.
        const FakeFfprobe fake(std::string("printf '%s' '") + row.answer + "'");
        const ChildResult result = Probe(fake);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, ProbeFailure(fake, row.cause));
        EXPECT_EQ(result.exitCode, 1);
    }
}

// The stderr holds CSI and OSC sequences, a BEL, a two-byte C1 control and CR LF. In the expected
// cause each of these bytes appears as a \x escape, and the trailing line feed is dropped.
TEST(QuorvelCliProbeChild, ShowsFfprobesEscapeSequencesEscaped) {
    const FakeFfprobe fake("printf 'bad \\033[2J\\033]0;owned\\007 \\302\\233 end\\r\\n' >&2; exit 1");
    const ChildResult result = Probe(fake);
    EXPECT_EQ(result.err,
              ProbeFailure(fake, "ffprobe failed: bad \\x1b[2J\\x1b]0;owned\\x07 \\xc2\\x9b end\\x0d"));
    EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
