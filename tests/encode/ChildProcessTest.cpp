// The runner with real children: sh and the tools beside it.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encode/ChildProcess.h"
#include "encode/TerminationSignals.h"
#include "encode/VideoProbe.h"

#include "tests/encode/ChildTestSupport.h"
#include "tests/encode/FakeFfmpeg.h"

using quorvel::encode::ChildOptions;
using quorvel::encode::ChildResult;
using quorvel::encode::ChildStop;
using quorvel::encode::kStopGrace;
using quorvel::encode::RunChild;
using quorvel::encode::TerminationSignals;
using quorvel::test_support::EndsSoon;
using quorvel::test_support::FakeFfprobe;
using quorvel::test_support::FakeOnPath;
using quorvel::test_support::HoldsSoon;
using quorvel::test_support::ParentOf;
using quorvel::test_support::ProcessState;
using quorvel::test_support::ScratchFolder;
using quorvel::test_support::TerminalJob;
using quorvel::test_support::WhenWritten;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Runs the script through sh -c, so the shell's own exit or death is what the result reports;
// options default to none.
ChildResult Shell(const std::string& script, const ChildOptions& options = {}) {
    return RunChild("sh", {"-c", script}, options);
}

// A script's first line of output, the pid of what it started.
std::string FirstLine(const std::string& out) {
    // With no newline, find gives npos and substr keeps the whole string; an empty output gives an
    // empty line, which the callers assert against.
    return out.substr(0, out.find('\n'));
}

// A child that exits reports its code with signal 0; one killed reports exitCode -1 and the
// signal. Neither is marked as stopped by the runner.
TEST(ChildProcess, ReportsTheExitStatusOrTheSignal) {
    const struct {
        const char* script;
        bool exited;
        int exitCode;
        int signal;
    } rows[] = {
        {"exit 0", true, 0, 0},
        {"exit 3", true, 3, 0},
        {"kill -KILL $$", false, -1, SIGKILL},
        {"kill -PIPE $$", false, -1, SIGPIPE},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        const ChildResult result = Shell(row.script);
        EXPECT_EQ(result.spawnError, 0);
        EXPECT_EQ(result.exited, row.exited);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(result.signal, row.signal);
        EXPECT_EQ(result.stoppedFor, ChildStop::NONE);
    }
    // A program missing from PATH reports the errno from starting it, ENOENT, and never counts as
    // exited.
    const ChildResult missing = RunChild("quorvel-no-such-program", {});
    EXPECT_EQ(missing.spawnError, ENOENT);
    EXPECT_FALSE(missing.exited);
}

TEST(ChildProcess, PassesEachArgumentAsItIsWithoutAShell) {
    // printf repeats "%s|" for each argument, so the output shows each one as received: the space,
    // $( ), ;, * and quotes come through unexpanded, and the empty argument gives the final "||".
    const ChildResult result = RunChild("printf", {"%s|", "a b", "$(touch x)", ";", "*", "'\"", ""});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "a b|$(touch x)|;|*|'\"||");
}

TEST(ChildProcess, ReadsBothStreamsTogetherAndGivesAnEmptyInput) {
    ChildOptions guarded;
    // If the runner read one stream to its end before the other, the child would block writing the
    // full pipe and the run would wait forever; the limit turns that into a failure.
    guarded.timeLimit = milliseconds(20000);  // a deadlock fails instead of hanging the suite
    // Far more than a pipe holds, first on the stream a sequential reader reads second.
    const ChildResult flood = Shell("head -c 1000000 /dev/zero >&2; head -c 700000 /dev/zero; cat", guarded);
    EXPECT_EQ(flood.stoppedFor, ChildStop::NONE);
    EXPECT_EQ(flood.exitCode, 0);
    EXPECT_EQ(flood.err.size(), 1000000u);
    EXPECT_EQ(flood.out.size(), 700000u);  // and cat read an empty input at once
}

TEST(ChildProcess, StartsWithEverySignalAtItsDefaultAndNoneBlocked) {
    // SIGPIPE and SIGUSR2 are ignored and SIGUSR1 is blocked here, because an exec keeps both
    // ignored actions and the mask; the child sees them only if the runner passes them on.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousPipe {};
    struct sigaction previousUser2 {};
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previousPipe), 0);
    ASSERT_EQ(sigaction(SIGUSR2, &ignore, &previousUser2), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t previousMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &blocked, &previousMask), 0);

    // The shell reads its own /proc status and prints just the SigBlk and SigIgn lines, each a
    // 16-digit hex mask. SigBlk is expected to come out first.
    const ChildResult result = Shell(
        "while read -r name mask; do case $name in SigIgn:|SigBlk:) echo $name $mask;; esac; done "
        "</proc/$$/status");

    // The actions and mask are put back before any ASSERT can return early, so later tests start
    // from the process's usual state.
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    sigaction(SIGUSR2, &previousUser2, nullptr);
    // Signals 32 and 33 belong to the C library, which keeps them as they are.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "SigBlk: 0000000000000000") << result.err;
    const std::size_t ignored = result.out.find("SigIgn: ");
    ASSERT_NE(ignored, std::string::npos) << result.out;
    // The mask's 16 hex digits start 8 characters after the match, the length of "SigIgn: ". Bit
    // n-1 stands for signal n.
    const unsigned long long mask = std::stoull(result.out.substr(ignored + 8, 16), nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << result.out;
    // Bits 31 and 32 are signals 32 and 33; every other bit, SIGPIPE's included, must be clear.
    EXPECT_EQ(mask & ~((1ull << 31) | (1ull << 32)), 0u) << result.out;
}

// The first shell ends on SIGTERM. The second ignores it with trap, so the expected signal is
// SIGKILL, sent after kStopGrace. Either way the background sleep, whose pid the script prints
// first, must end too.
TEST(ChildProcess, StopsAChildAtItsTimeLimitWithAllItStarted) {
    const struct {
        const char* name;
        const char* script;  // prints the pid of a grandchild, then hangs
        int signal;
    } rows[] = {
        {"obeys SIGTERM", "sleep 30 & echo $!; wait", SIGTERM},
        {"ignores SIGTERM", "trap '' TERM; sleep 30 & echo $!; while :; do wait; done", SIGKILL},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChildOptions options;
        options.timeLimit = milliseconds(300);
        const Clock::time_point start = Clock::now();
        const ChildResult result = Shell(row.script, options);
        const auto took = Clock::now() - start;
        EXPECT_EQ(result.stoppedFor, ChildStop::TIME_LIMIT);
        EXPECT_FALSE(result.exited);
        EXPECT_EQ(result.signal, row.signal);
        EXPECT_GE(took, milliseconds(300));
        // At least the limit, and under limit plus grace plus 3 s of slack for a loaded machine.
        EXPECT_LT(took, milliseconds(300) + kStopGrace + milliseconds(3000));
        const std::string grandchild = FirstLine(result.out);
        ASSERT_FALSE(grandchild.empty());
        EXPECT_TRUE(EndsSoon(grandchild)) << "pid " << grandchild;
    }
}

// The limit is 100000 bytes per stream: a child writing exactly that much on each is not stopped.
// One byte more on a single stream is stopped, and exactly 100000 bytes are kept.
TEST(ChildProcess, StopsAChildOverItsOutputLimitKeepingWhatFits) {
    const struct {
        const char* script;
        ChildStop stop;
        std::size_t outSize;
        std::size_t errSize;
    } rows[] = {
        {"exec yes", ChildStop::OUTPUT_LIMIT, 100000, 0},
        {"exec yes >&2", ChildStop::OUTPUT_LIMIT, 0, 100000},
        {"head -c 100000 /dev/zero; head -c 100000 /dev/zero >&2", ChildStop::NONE, 100000, 100000},
        {"head -c 100001 /dev/zero", ChildStop::OUTPUT_LIMIT, 100000, 0},  // it may end before it is stopped
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        ChildOptions options;
        options.outputLimit = 100000;
        options.timeLimit = milliseconds(20000);
        const ChildResult result = Shell(row.script, options);
        EXPECT_EQ(result.stoppedFor, row.stop);
        EXPECT_EQ(result.out.size(), row.outSize);
        EXPECT_EQ(result.err.size(), row.errSize);
        if (row.stop == ChildStop::NONE) {
            EXPECT_EQ(result.exitCode, 0);
        }
        // Only yes runs forever, so only its rows are sure to end by the runner's SIGTERM rather
        // than by exiting first.
        if (std::string(row.script).starts_with("exec yes")) {
            EXPECT_EQ(result.signal, SIGTERM);
        }
    }
}

TEST(ChildProcess, WritesIntoTheDescriptorItIsGiven) {
    int fds[2];
    // O_CLOEXEC keeps the pipe out of children except where the runner itself hands it on as the
    // standard output.
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    ChildOptions options;
    options.standardOutput = fds[1];
    const ChildResult result = Shell("echo given; echo collected >&2", options);
    // Closing our write end means the read below sees end of file rather than blocking if the
    // child wrote nothing.
    close(fds[1]);
    char buffer[64] = {};
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    close(fds[0]);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "given\n");
    // The given descriptor receives stdout, so nothing is collected from it, while stderr is still
    // collected.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "collected\n");

    // Every write to /dev/full fails with ENOSPC, so the echo program exits 1 and reports the
    // error on the stderr the runner still collects.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    options.standardOutput = full;
    const ChildResult failed = RunChild("echo", {"x"}, options);
    close(full);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("No space left on device"), std::string::npos) << failed.err;
}

// For each signal the child sends to $PPID, the test process running TerminationSignals, the run
// must end as TERMINATION with that signal recorded. The child dies by SIGTERM, and its background
// sleep ends as well.
TEST(ChildProcess, ASignalToUsStopsTheChildAndAllItStarted) {
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        // A signal ignored when we started stays ignored (as a background job's SIGINT).
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        struct sigaction previous {};
        ASSERT_EQ(sigaction(signal, &byDefault, &previous), 0);
        {
            // Caught() is read after the run, so the handlers live for the whole scope, including
            // the second Shell call.
            const TerminationSignals termination;
            ChildOptions options;
            options.termination = &termination;
            options.timeLimit = milliseconds(20000);
            const Clock::time_point start = Clock::now();
            // The child sends the signal to us, then hangs.
            const ChildResult result =
                Shell("sleep 30 & echo $!; kill -" + std::to_string(signal) + " $PPID; wait", options);
            EXPECT_LT(Clock::now() - start, kStopGrace + milliseconds(3000));
            EXPECT_EQ(result.stoppedFor, ChildStop::TERMINATION);
            EXPECT_EQ(result.interruptedBy, signal);
            EXPECT_EQ(termination.Caught(), signal);
            EXPECT_EQ(result.signal, SIGTERM);
            const std::string grandchild = FirstLine(result.out);
            ASSERT_FALSE(grandchild.empty());
            EXPECT_TRUE(EndsSoon(grandchild)) << "pid " << grandchild;
            // Once caught, nothing more starts.
            const ChildResult next = Shell("echo started", options);
            EXPECT_EQ(next.stoppedFor, ChildStop::TERMINATION);
            EXPECT_EQ(next.out, "");
        }
        // Restored after the scope, once TerminationSignals has been destroyed.
        sigaction(signal, &previous, nullptr);
    }
}

// Starts with SIGHUP ignored and SIGINT and SIGTERM at their defaults. A nested inner object's end
// must not undo the outer one's handlers, and the outer one's end must restore exactly these
// actions.
TEST(TerminationSignals, NestAndLeaveTheActionsAsTheyWere) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    struct sigaction previousHangup {};
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
    ASSERT_EQ(sigaction(SIGHUP, &ignore, &previousHangup), 0);
    ASSERT_EQ(sigaction(SIGINT, &byDefault, &previousInterrupt), 0);
    ASSERT_EQ(sigaction(SIGTERM, &byDefault, &previousTerminate), 0);
    {
        const TerminationSignals outer;
        { const TerminationSignals inner; }
        raise(SIGHUP);  // ignored when we started: still ignored
        EXPECT_EQ(outer.Caught(), 0);
        raise(SIGTERM);  // still caught after the inner one is gone
        EXPECT_EQ(outer.Caught(), SIGTERM);
        raise(SIGINT);
        EXPECT_EQ(outer.Caught(), SIGTERM);  // the first one counts
    }
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    sigaction(SIGHUP, &previousHangup, nullptr);
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    // A new object after the others are gone starts with nothing caught: the earlier SIGTERM does
    // not carry over.
    const TerminationSignals fresh;
    EXPECT_EQ(fresh.Caught(), 0);
}

}  // namespace

namespace {

// Standard output goes to the callback as it is read and is never collected, so result.out stays
// empty. Its 200,007 bytes pass a limit of 100, which then covers only stderr.
TEST(ChildProcess, HandsTheStandardOutputOverAsItComesOutsideTheLimit) {
    std::string pieces;
    int calls = 0;
    bool firstBeforeTheEnd = false;
    ChildOptions options;
    options.timeLimit = milliseconds(20000);
    options.outputLimit = 100;  // of the collected stream only
    options.onStandardOutput = [&](std::string_view piece) {
        // Only the first call is checked, and only against the first line alone; the pause means
        // it arrives before the rest is written.
        if (calls++ == 0) firstBeforeTheEnd = piece == "first\n";
        pieces += piece;
    };
    // The pause parts the lines into two reads at least.
    const ChildResult result =
        Shell("echo first; sleep 0.3; head -c 200000 /dev/zero | tr '\\0' x; echo; echo said >&2", options);
    EXPECT_EQ(result.stoppedFor, ChildStop::NONE);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "said\n");
    EXPECT_TRUE(firstBeforeTheEnd);
    EXPECT_GE(calls, 2);
    EXPECT_EQ(pieces, "first\n" + std::string(200000, 'x') + "\n");
}

}  // namespace

namespace {

// A script's line that writes its own pid into file whole, for the test to wait on.
std::string NotePid(const std::string& file) {
    // Written under a .part name and then renamed, so a reader never sees a partial pid.
    return "echo $$ >'" + file + ".part' && mv '" + file + ".part' '" + file + "'";
}

// The forked process runs RunChild and is killed with SIGKILL, so it gets no chance to stop its
// child. sh execs sleep, so the noted pid is the sleep, which must still end.
TEST(ChildProcess, ItsChildDiesWithUsWhenWeAreKilled) {
    const ScratchFolder folder("child-orphan");
    const std::string pidFile = folder.Path() + "/pid";
    // A stand-in for quorvel-cli, killed before it can stop its child.
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        (void)RunChild("sh", {"-c", NotePid(pidFile) + "; exec sleep 30"});
        // _exit skips the test framework's exit handling in the forked copy.
        _exit(0);
    }
    const std::string child = WhenWritten(pidFile);
    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    ASSERT_FALSE(child.empty());
    const bool ended = EndsSoon(child);
    EXPECT_TRUE(ended) << "pid " << child << " left running";
    // Kills the leftover so a failure leaves no process running.
    if (!ended) kill(std::stoi(child), SIGKILL);
}

// With a 1 s limit, writers keep going for 1.5 s with a write every 0.1 s. Writing to a collected
// stream, a given descriptor or a file of their own must all count as activity. The silent ones
// are reported as TIME_LIMIT and end by SIGTERM.
TEST(ChildProcess, StopsAChildOnlyOnceItHasWrittenNothingForTheInactivityLimit) {
    const ScratchFolder folder("child-silence");
    const std::string given = folder.Path() + "/given";
    const std::string ownFile = folder.Path() + "/own";
    constexpr milliseconds kLimit{1000};
    // Every 0.1 s for 1.5 s, a tenth of the limit apart: slack for a loaded machine.
    const std::string steadily = "i=0; while [ $i -lt 15 ]; do i=$((i + 1)); ";
    const struct {
        const char* name;
        std::string script;
        bool toGivenDescriptor;
        ChildStop stop;
    } rows[] = {
        // Each goes on for longer than the limit, writing all the while.
        {"on a collected stream", steadily + "echo x; sleep 0.1; done", false, ChildStop::NONE},
        {"on a stream handed to another reader", steadily + "echo x; sleep 0.1; done", true, ChildStop::NONE},
        {"into a file of its own", steadily + "echo x >>'" + ownFile + "'; sleep 0.1; done", false,
         ChildStop::NONE},
        {"falls silent", "echo x; exec sleep 30", false, ChildStop::TIME_LIMIT},
        {"never writes", "exec sleep 30", true, ChildStop::TIME_LIMIT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh, emptied file each row, closed after the run whether or not the row used it.
        const int descriptor = open(given.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(descriptor, 0);
        ChildOptions options;
        options.inactivityLimit = kLimit;
        options.timeLimit = milliseconds(20000);
        if (row.toGivenDescriptor) options.standardOutput = descriptor;
        const Clock::time_point start = Clock::now();
        const ChildResult result = Shell(row.script, options);
        const auto took = Clock::now() - start;
        close(descriptor);
        EXPECT_EQ(result.stoppedFor, row.stop);
        if (row.stop == ChildStop::NONE) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            // Longer than the limit shows the child outlasted it without being stopped.
            EXPECT_GT(took, kLimit);
        } else {
            EXPECT_EQ(result.signal, SIGTERM);
            EXPECT_GE(took, kLimit);
            EXPECT_LT(took, kLimit + kStopGrace + milliseconds(3000));
        }
    }
}

// The probe reads every packet: a long file takes ffprobe long, writing as it goes.
TEST(ChildProcess, TheProbeWaitsForAnFfprobeThatWritesAndStopsOneFallenSilent) {
    // Pauses of a fifth of the limit, longer than it in all.
    const std::string answer =
        "echo 'streams.stream.0.avg_frame_rate=\"25/1\"'; "
        "for i in 1 2 3 4 5 6; do sleep 0.3; echo 'streams.stream.0.index=0'; done; "
        "echo 'streams.stream.0.nb_frames=\"75\"'";
    // Six pauses of 0.3 s, each a fifth of the 1.5 s limit, make 1.8 s in all, so only the gaps
    // count against the limit, not the total.
    const struct {
        const char* name;
        std::string script;
        std::string error;
    } rows[] = {
        {"writes for longer than the limit", answer, ""},
        {"falls silent", "echo 'streams.stream.0.avg_frame_rate=\"25/1\"'; exec sleep 30",
         "ffprobe wrote nothing for 1.5 s; stopped"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FakeFfprobe fake(row.script);
        const FakeOnPath onPath(fake);
        const quorvel::encode::ProbeOutcome outcome =
            quorvel::encode::ProbeVideo(fake.Clip(), milliseconds(1500));
        EXPECT_EQ(outcome.ok, row.error.empty()) << outcome.error;
        EXPECT_EQ(outcome.error, row.error);
        if (outcome.ok) {
            // The frame count comes back as the text of nb_frames, without its quotes.
            EXPECT_EQ(outcome.frames, "75");
        }
    }
}

// Ctrl-Z on a terminal stops the foreground group, which the child, in a
// group of its own, is not in.
TEST(ChildProcess, ACtrlZStopsTheChildWithUsAndOurContinuingContinuesIt) {
    // The job is the RunChild caller, in the terminal's foreground group. The sh it starts writes
    // its pid and then execs sleep.
    const ScratchFolder folder("child-ctrl-z");
    const std::string pidFile = folder.Path() + "/pid";
    const TerminalJob job([&] { (void)RunChild("sh", {"-c", NotePid(pidFile) + "; exec sleep 30"}); });
    ASSERT_TRUE(job.Started());
    const std::string child = WhenWritten(pidFile);
    ASSERT_FALSE(child.empty());
    // The caller's pid is read back as the child's parent.
    const std::string us = ParentOf(child);
    ASSERT_FALSE(us.empty());

    // ^Z on the terminal stops only the foreground group, so the child, in its own group, is
    // stopped only if the runner passes the stop on.
    ASSERT_TRUE(job.Type("\x1a"));  // ^Z
    EXPECT_TRUE(HoldsSoon([&] { return ProcessState(us) == 'T'; })) << "the job was not stopped";
    EXPECT_TRUE(HoldsSoon([&] { return ProcessState(child) == 'T'; })) << "its child was not stopped";
    kill(-std::stoi(us), SIGCONT);  // as the shell's fg does
    EXPECT_TRUE(HoldsSoon([&] { return ProcessState(us) != 'T'; })) << "the job did not go on";
    // 'S' is the sleep waiting again, not merely a state other than stopped.
    EXPECT_TRUE(HoldsSoon([&] { return ProcessState(child) == 'S'; })) << "its child did not go on";

    // A negative pid targets the whole group: the child leads its own, and the caller leads the
    // job's group.
    kill(-std::stoi(child), SIGKILL);
    kill(-std::stoi(us), SIGKILL);
}

// A signal caught while a TerminationSignals lived, with a nonzero status, makes EndRun write the
// message and die by that signal, without a core even for SIGQUIT. Status 0, or no signal caught,
// makes it return the status and write nothing.
TEST(TerminationSignals, EndRunDiesByTheSignalThatStoppedTheRunAndSaysSo) {
    const struct {
        const char* name;
        int caught;  // raised while one lives; 0: none
        int status;  // what the run returns
        int diesBy;  // 0: EndRun returns the status
    } rows[] = {
        {"interrupted", SIGINT, 128 + SIGINT, SIGINT},
        {"terminated", SIGTERM, 128 + SIGTERM, SIGTERM},
        {"hung up", SIGHUP, 128 + SIGHUP, SIGHUP},
        {"quit, without a core", SIGQUIT, 128 + SIGQUIT, SIGQUIT},
        {"caught once the file was written", SIGINT, 0, 0},
        {"no signal caught", 0, 128 + SIGINT, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        int said[2];
        ASSERT_EQ(pipe(said), 0);
        const pid_t run = fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            // stderr goes to the pipe so the parent sees exactly what EndRun wrote.
            dup2(said[1], STDERR_FILENO);
            {
                const TerminationSignals termination;
                if (row.caught != 0) raise(row.caught);
            }
            _exit(TerminationSignals::EndRun(row.status, "stopped\n"));
        }
        // With our write end closed, the read ends at end of file once the run is gone, giving 0
        // bytes when nothing was written.
        close(said[1]);
        char buffer[64] = {};
        const ssize_t got = read(said[0], buffer, sizeof buffer);
        close(said[0]);
        int status = 0;
        ASSERT_EQ(waitpid(run, &status, 0), run);
        if (row.diesBy != 0) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), row.diesBy);
            // SIGQUIT by default would dump core; the run must die by the signal without one.
            EXPECT_FALSE(WCOREDUMP(status));
            EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "stopped\n");
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), row.status);
            EXPECT_EQ(got, 0);
        }
    }
}

}  // namespace
