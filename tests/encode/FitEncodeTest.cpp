// The encode of a fit against a fake ffmpeg and ffprobe first on PATH: what
// it runs, what it reports, what it keeps and what it leaves behind when the
// file fits, comes out over or under, ffmpeg fails, is missing or is
// interrupted, and when OUTPUT is taken.
#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/DecimalText.h"

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FitPlan.h"

#include "encode/FitEncode.h"
#include "encode/StopSwitch.h"
#include "encode/TerminationSignals.h"

#include "tests/encode/ChildTestSupport.h"
#include "tests/encode/FakeFfmpeg.h"

using quorvel::encode::EncodePassArguments;
using quorvel::encode::EncodeProgress;
using quorvel::encode::EncodeStatus;
using quorvel::encode::FitEncodeObserver;
using quorvel::encode::FitEncodeOutcome;
using quorvel::encode::FitEncodeRequest;
using quorvel::encode::OutputRefusal;
using quorvel::encode::RunFitEncode;
using quorvel::encode::StopSwitch;
using quorvel::encode::TerminationSignals;
using quorvel::test_support::EndsSoon;
using quorvel::test_support::FakeFfmpeg;
using quorvel::test_support::ProgressAnswer;
using quorvel::test_support::ReadBackAnswer;
using quorvel::test_support::ScratchFolder;

namespace {

constexpr double kClipSeconds = 4.0;  // 100 frames at 25 fps
constexpr std::int64_t kTargetBytes = 100000;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The video stream's bytes are the file's less the plan's container bytes.
std::string MeasuringFfprobe(const std::string& overhead) {
    return ReadBackAnswer("$(stat -L -c %s \"$file\") - " + overhead);
}

class FitEncodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedPath = std::getenv("PATH");
        setenv("TMPDIR", m_temporary.Path().c_str(), 1);
        std::ofstream(Input()) << "read by the fake only";
        const quorvel::fit::FitFigures figures{.frames = 100,
                                               .framesPerSecond = 25,
                                               .audioKbit = 0,
                                               .dialogBytes = 0,
                                               .targetBytes = kTargetBytes,
                                               .targetGiven = true};
        m_request.plan = quorvel::fit::PlanFit(figures, kProfile, 1.0);
        m_request.profile = &kProfile;
        m_request.passSettings.sourceSound = quorvel::fit::SourceSound::NONE;
        m_request.framesPerSecond = 25;
        m_request.input = Input();
        m_request.output = Output();
        ASSERT_EQ(m_request.plan.status, quorvel::fit::FitStatus::FITS);
    }
    void TearDown() override {
        setenv("PATH", m_savedPath.c_str(), 1);
        unsetenv("TMPDIR");
    }

    std::string Input() const { return m_sources.Path() + "/clip.mkv"; }
    std::string Output() const { return m_outputs.Path() + "/small clip.mp4"; }
    std::string Overhead() const { return quorvel::IntegerText(m_request.plan.overheadBytes); }
    std::int64_t PlannedRate() const { return m_request.plan.videoBitsPerSecond; }
    // Pass 2 writes 97 % of the target, which fits at once.
    FakeFfmpeg FittingFake() const {
        return FakeFfmpeg(
            "[ \"$pass\" = 2 ] && head -c 97000 /dev/zero >\"$out\"\n" + ProgressAnswer(kClipSeconds),
            MeasuringFfprobe(Overhead()));
    }

    FitEncodeOutcome Run(const FakeFfmpeg& fake, const std::string& path = {}) {
        setenv("PATH", path.empty() ? fake.Path().c_str() : path.c_str(), 1);
        const TerminationSignals termination;
        return RunFitEncode(m_request, m_observer, termination);
    }
    // Nothing of ours left: in OUTPUT's folder only what is named, and the
    // private folder gone from TMPDIR.
    void ExpectLeft(const std::set<std::string>& names) const {
        EXPECT_EQ(m_outputs.Names(), names);
        EXPECT_EQ(m_temporary.Names(), std::set<std::string>{});
    }

    static constexpr const quorvel::fit::ContainerProfile& kProfile = quorvel::fit::kContainerProfiles[0];
    ScratchFolder m_sources{"encode-sources"};
    ScratchFolder m_outputs{"encode-outputs"};
    ScratchFolder m_temporary{"encode-tmpdir"};
    std::string m_savedPath;
    FitEncodeRequest m_request;
    FitEncodeObserver m_observer;
};

TEST_F(FitEncodeTest, WritesTheFileThatFitsWithProgressAndLeavesNothingElse) {
    // The fake notes where it writes: the pass log's folder and its mode, and pass 2's file.
    const FakeFfmpeg fake(
        "[ \"$pass\" = 2 ] && head -c 97000 /dev/zero >\"$out\"\n"
        "folder=$(dirname \"$passlog\"); echo \"$folder $(stat -c %a \"$folder\")\" >>\"$here/places\"\n"
        "[ \"$pass\" = 2 ] && echo \"$out $(readlink \"$out\")\" >>\"$here/places\"\n" +
            ProgressAnswer(kClipSeconds),
        MeasuringFfprobe(Overhead()));
    std::vector<EncodeProgress> reports;
    m_observer.onProgress = [&](const EncodeProgress& progress) { reports.push_back(progress); };
    int attemptsReported = 0;
    m_observer.onAttempt = [&](int attempt, const quorvel::encode::EncodeAttempt& figures,
                               const quorvel::fit::AttemptDecision& decision) {
        ++attemptsReported;
        EXPECT_EQ(attempt, 1);
        EXPECT_EQ(figures.fileBytes, 97000);
        EXPECT_EQ(decision.step, quorvel::fit::AttemptStep::KEEP);
    };
    const FitEncodeOutcome outcome = Run(fake);
    ASSERT_EQ(outcome.status, EncodeStatus::WRITTEN) << outcome.error;
    EXPECT_EQ(outcome.bytes, 97000);
    EXPECT_DOUBLE_EQ(outcome.sharePercent, 97.0);
    ASSERT_EQ(outcome.attempts.size(), 1u);
    EXPECT_EQ(outcome.attempts[0].videoBitsPerSecond, PlannedRate());
    // Read back whole, every file's stream is summed.
    EXPECT_EQ(outcome.attempts[0].videoStreamBytes, 97000 - m_request.plan.overheadBytes);
    EXPECT_EQ(attemptsReported, 1);
    ExpectLeft({"small clip.mp4"});
    EXPECT_EQ(ReadAll(Output()).size(), 97000u);
    // The pass logs in a private folder under TMPDIR, named with our pid, both
    // passes in the same; pass 2's file hidden beside OUTPUT, named after it and
    // us, and given to ffmpeg as our open descriptor, never by its name.
    std::istringstream places(ReadAll(fake.Folder() + "/places"));
    std::string passLogFolder[2];
    std::string mode[2];
    std::string handle;
    std::string written;
    places >> passLogFolder[0] >> mode[0] >> passLogFolder[1] >> mode[1] >> handle;
    std::getline(places >> std::ws, written);
    const std::string pid = std::to_string(getpid());
    EXPECT_TRUE(passLogFolder[0].starts_with(m_temporary.Path() + "/quorvel-encode-" + pid + "-"))
        << passLogFolder[0];
    EXPECT_EQ(passLogFolder[1], passLogFolder[0]);
    EXPECT_EQ(mode[0], "700");
    EXPECT_TRUE(handle.starts_with("/proc/" + pid + "/fd/")) << handle;
    const std::string hidden = m_outputs.Path() + "/.small clip.mp4.quorvel-" + pid + "-";
    EXPECT_TRUE(written.starts_with(hidden)) << written;
    EXPECT_EQ(written.size(), hidden.size() + 8);
    // The output's mode follows the umask, as any file the user makes.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(Output().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);

    // Three reports a pass: before the first frame (by the frame count), halfway, the end.
    ASSERT_EQ(reports.size(), 6u);
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const EncodeProgress* passReports = &reports[static_cast<std::size_t>(pass - 1) * 3];
        EXPECT_EQ(passReports[0].attempt, 1);
        EXPECT_EQ(passReports[0].pass, pass);
        EXPECT_DOUBLE_EQ(passReports[0].shareDone, 0.01);
        EXPECT_DOUBLE_EQ(passReports[1].shareDone, 0.5);
        EXPECT_EQ(passReports[1].speed, 2.5);
        ASSERT_TRUE(passReports[1].secondsLeft);
        EXPECT_DOUBLE_EQ(*passReports[1].secondsLeft, 0.8);
        EXPECT_DOUBLE_EQ(passReports[2].shareDone, 1.0);
        EXPECT_EQ(passReports[2].secondsLeft, 0.0);
    }
}

TEST_F(FitEncodeTest, RunsThePlansPassesWithOnlyItsOwnWordsAdded) {
    const quorvel::fit::PassFiles files{"-in:put.mkv", "out.mp4", "/tmp/q/pass"};
    const auto arguments = EncodePassArguments(m_request, 123456, files);
    ASSERT_TRUE(arguments);
    quorvel::fit::FitResult atRate = m_request.plan;
    atRate.videoBitsPerSecond = 123456;
    const auto passes = quorvel::fit::FfmpegPasses(atRate, kProfile, files, m_request.passSettings);
    ASSERT_TRUE(passes);
    const std::vector<std::string> own[2] = {
        {"-nostats", "-progress", "pipe:1", "-loglevel", "level+info"},
        {"-nostats", "-progress", "pipe:1", "-loglevel", "level+info", "-y"}};
    for (std::size_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<std::string> expected = own[pass];
        for (std::size_t i = 1; i < (*passes)[pass].size(); ++i) expected.push_back((*passes)[pass][i].text);
        EXPECT_EQ((*arguments)[pass], expected);
    }
    EXPECT_EQ((*arguments)[1].back(), "out.mp4");
    const auto input = std::find((*arguments)[0].begin(), (*arguments)[0].end(), "-i");
    ASSERT_NE(input, (*arguments)[0].end());
    EXPECT_EQ(*std::next(input), "./-in:put.mkv");
}

TEST_F(FitEncodeTest, EncodesAgainAtTheRateTheRulePicksAndKeepsTheLargestFileThatFits) {
    const std::string writeAt = "[ \"$pass\" = 2 ] && head -c $(( ";
    const struct {
        const char* name;
        std::string size;  // of pass 2's file, in sh, from $rate
        int attempts;
        std::size_t kept;
    } rows[] = {
        // The video 4 % over its rate: over, then under at the scaled rate.
        {"over_then_fits", "rate / 2 * 104 / 100 + " + Overhead(), 2, 1},
        // Far under, and the raise over: the first file is the one kept.
        {"raise_came_out_over", "rate > " + quorvel::IntegerText(PlannedRate()) + " ? 150000 : 60000", 2, 0},
        // Far under, and the raise fits.
        {"raise_fits", "rate / 2 * 70 / 100 + " + Overhead(), 2, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FakeFfmpeg fake(writeAt + row.size + " )) /dev/zero >\"$out\"\n" + ProgressAnswer(kClipSeconds),
                              MeasuringFfprobe(Overhead()));
        const FitEncodeOutcome outcome = Run(fake);
        ASSERT_EQ(outcome.status, EncodeStatus::WRITTEN) << outcome.error;
        ASSERT_EQ(static_cast<int>(outcome.attempts.size()), row.attempts);
        EXPECT_EQ(outcome.keptAttempt, static_cast<int>(row.kept));
        EXPECT_LE(outcome.bytes, kTargetBytes);
        EXPECT_EQ(outcome.bytes, outcome.attempts[row.kept].fileBytes);
        EXPECT_EQ(static_cast<std::int64_t>(ReadAll(Output()).size()), outcome.bytes);
        // Each attempt ran both passes at its rate, the first at the plan's.
        std::string calls;
        for (const auto& attempt : outcome.attempts)
            calls += "1 " + quorvel::IntegerText(attempt.videoBitsPerSecond) + "\n2 " +
                     quorvel::IntegerText(attempt.videoBitsPerSecond) + "\n";
        EXPECT_EQ(fake.Calls(), calls);
        EXPECT_EQ(outcome.attempts[0].videoBitsPerSecond, PlannedRate());
        EXPECT_NE(outcome.attempts[1].videoBitsPerSecond, PlannedRate());
        ExpectLeft({"small clip.mp4"});
        std::remove(Output().c_str());
    }
}

TEST_F(FitEncodeTest, NoAttemptFittingLeavesNothing) {
    const FakeFfmpeg fake(
        "[ \"$pass\" = 2 ] && head -c 150000 /dev/zero >\"$out\"\n" + ProgressAnswer(kClipSeconds),
        MeasuringFfprobe(Overhead()));
    const FitEncodeOutcome outcome = Run(fake);
    EXPECT_EQ(outcome.status, EncodeStatus::NONE_FITS);
    EXPECT_GE(outcome.attempts.size(), 2u);
    EXPECT_LE(outcome.attempts.size(), static_cast<std::size_t>(quorvel::fit::kMostAttemptsOverTarget));
    for (std::size_t i = 1; i < outcome.attempts.size(); ++i)
        EXPECT_LT(outcome.attempts[i].videoBitsPerSecond, outcome.attempts[i - 1].videoBitsPerSecond);
    ExpectLeft({});
}

TEST_F(FitEncodeTest, AFileThatDoesNotReadBackWholeNeverReplacesOutput) {
    const std::string writes = "[ \"$pass\" = 2 ] && head -c 97000 /dev/zero >\"$out\"\n";
    const std::string hidden =
        m_outputs.Path() + "/.small clip.mp4.quorvel-" + std::to_string(getpid()) + "-";
    const struct {
        const char* name;
        std::string ffmpeg;
        std::string ffprobe;
        std::string error;
        std::string firstMessage;  // after the attempt file's name, where it holds one
    } rows[] = {
        // ffmpeg 5.1 exits 0 after a full disk cut its trailer short.
        {"trailer_not_written_exit_0",
         writes +
             "[ \"$pass\" = 2 ] && echo \"[error] Error writing trailer of $out: No space left on device\" "
             ">&2\n" +
             ProgressAnswer(kClipSeconds),
         MeasuringFfprobe(Overhead()), Output() + ": ffmpeg failed in pass 2 of attempt 1 (a write failed)",
         "Error writing trailer of " + hidden},
        {"cut_short_exit_0", writes + ProgressAnswer(kClipSeconds),
         "echo '[matroska,webm @ 0x1] File ended prematurely' >&2; " + MeasuringFfprobe(Overhead()),
         Output() +
             ": the file of attempt 1 does not read back whole (ffprobe: [matroska,webm @ 0x1] File ended "
             "prematurely)",
         ""},
        {"does_not_demux", writes + ProgressAnswer(kClipSeconds), "echo 'moov atom not found' >&2; exit 1",
         Output() + ": the file of attempt 1 does not read back whole (ffprobe: moov atom not found)", ""},
        {"over_the_file_size_limit", "[ \"$pass\" = 2 ] && kill -XFSZ $$\n" + ProgressAnswer(kClipSeconds),
         MeasuringFfprobe(Overhead()),
         Output() + ": ffmpeg failed in pass 2 of attempt 1 (ended by " + strsignal(SIGXFSZ) + ")", ""},
        // x264 cannot write its statistics into a full TMPDIR, and exits 0.
        {"pass_log_not_written",
         writes + "echo '[libx264 @ 0x1] [error] ratecontrol_end: stats file could not be written to' >&2\n" +
             ProgressAnswer(kClipSeconds),
         MeasuringFfprobe(Overhead()),
         m_temporary.Path() + ": ffmpeg failed in pass 1 of attempt 1 (a write failed)",
         "[libx264 @ 0x1] ratecontrol_end: stats file could not be written to"},
    };
    m_request.overwrite = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(Output()) << "good";
        const FakeFfmpeg fake(row.ffmpeg, row.ffprobe);
        const FitEncodeOutcome outcome = Run(fake);
        EXPECT_EQ(outcome.status, EncodeStatus::FAILED);
        EXPECT_EQ(outcome.error, row.error);
        if (!row.firstMessage.empty()) {
            EXPECT_TRUE(outcome.ffmpegErrors);
            ASSERT_EQ(outcome.ffmpegMessages.size(), 1u);
            EXPECT_TRUE(outcome.ffmpegMessages[0].starts_with(row.firstMessage)) << outcome.ffmpegMessages[0];
        }
        EXPECT_EQ(ReadAll(Output()), "good");
        ExpectLeft({"small clip.mp4"});
    }
}

TEST_F(FitEncodeTest, AFileThatFitsIsKeptWhenALaterAttemptFails) {
    // Attempt 1 far under (a raise follows), attempt 2 at the raised rate fails.
    const std::string raised = "[ \"$rate\" -gt " + quorvel::IntegerText(PlannedRate()) + " ]";
    const struct {
        const char* name;
        std::string ffmpeg;
        std::string ffprobe;
        std::string error;
    } rows[] = {
        {"ffmpeg_fails",
         "[ \"$pass\" = 2 ] && { " + raised +
             " && { echo '[error] av_interleaved_write_frame(): No space left on device' >&2; exit 1; }; "
             "head -c "
             "60000 /dev/zero >\"$out\"; }\n" +
             ProgressAnswer(kClipSeconds),
         MeasuringFfprobe(Overhead()), Output() + ": ffmpeg failed in pass 2 of attempt 2 (exit status 1)"},
        {"does_not_read_back",
         "[ \"$pass\" = 2 ] && { " + raised +
             " && head -c 90000 /dev/zero >\"$out\" || head -c 60000 /dev/zero "
             ">\"$out\"; }\n" +
             ProgressAnswer(kClipSeconds),
         "[ $(stat -L -c %s \"$file\") = 60000 ] || { echo 'cut short' >&2; exit 1; }; " +
             MeasuringFfprobe(Overhead()),
         Output() + ": the file of attempt 2 does not read back whole (ffprobe: cut short)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FakeFfmpeg fake(row.ffmpeg, row.ffprobe);
        const FitEncodeOutcome outcome = Run(fake);
        ASSERT_EQ(outcome.status, EncodeStatus::WRITTEN) << outcome.error;
        EXPECT_EQ(outcome.keptAttempt, 0);
        EXPECT_EQ(outcome.bytes, 60000);
        EXPECT_EQ(outcome.error, row.error);
        EXPECT_EQ(ReadAll(Output()).size(), 60000u);
        ExpectLeft({"small clip.mp4"});
        std::remove(Output().c_str());
    }
}

TEST_F(FitEncodeTest, AFailingFfmpegShowsItsLastLinesAndLeavesNothing) {
    const struct {
        const char* name;
        std::string script;
        std::string error;
        bool showsMessages = true;
    } rows[] = {
        {"exit_1_in_pass_2",
         "[ \"$pass\" = 2 ] && { : >\"$out\"; i=1; while [ $i -le 20 ]; do echo \"message $i\" >&2; i=$((i + "
         "1)); "
         "done; exit 1; }\n" +
             ProgressAnswer(kClipSeconds),
         ": ffmpeg failed in pass 2 of attempt 1 (exit status 1)"},
        {"killed_in_pass_1",
         "i=13; while [ $i -le 20 ]; do echo \"message $i\" >&2; i=$((i + 1)); done; kill -ABRT $$",
         ": ffmpeg failed in pass 1 of attempt 1 (ended by Aborted)"},
        // A source that ends early: ffmpeg stops at the damage, and says so with exit 0.
        {"read_a_quarter",
         "i=13; while [ $i -le 20 ]; do echo \"message $i\" >&2; i=$((i + 1)); done\n"
         "printf 'frame=25\\nout_time_us=1000000\\nprogress=end\\n'",
         ": ffmpeg read only 1.0 s of its 4.0 s; the file is truncated or damaged", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FakeFfmpeg fake(row.script, MeasuringFfprobe(Overhead()));
        const FitEncodeOutcome outcome = Run(fake);
        EXPECT_EQ(outcome.status, EncodeStatus::FAILED);
        EXPECT_EQ(outcome.error, Input() + row.error);
        std::vector<std::string> lastLines;
        if (row.showsMessages)
            for (int i = 13; i <= 20; ++i) lastLines.push_back("message " + std::to_string(i));
        EXPECT_EQ(outcome.ffmpegMessages, lastLines);
        ExpectLeft({});
    }
}

TEST_F(FitEncodeTest, AMissingFfmpegNamesItsPackage) {
    const FakeFfmpeg fake("", "exit 1");
    const FitEncodeOutcome outcome = Run(fake, fake.Folder());
    EXPECT_EQ(outcome.status, EncodeStatus::FAILED);
    EXPECT_EQ(outcome.error, "cannot run ffmpeg: not found in PATH (Debian package ffmpeg)");
    ExpectLeft({});
}

TEST_F(FitEncodeTest, InterruptedItStopsFfmpegAndLeavesNothing) {
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        // In pass 2, with its file made: a child of its own, the signal to us, and a hang.
        const FakeFfmpeg fake(
            "[ \"$pass\" = 2 ] || exit 0\nhead -c 1000 /dev/zero >\"$out\"\n"
            "sleep 60 & echo $! >\"$here/pids\"; kill -" +
                std::to_string(signal) + " $PPID; wait",
            MeasuringFfprobe(Overhead()));
        const FitEncodeOutcome outcome = Run(fake);
        EXPECT_EQ(outcome.status, EncodeStatus::INTERRUPTED);
        EXPECT_EQ(outcome.interruptedBy, signal);
        ExpectLeft({});
        const std::string sleeper = ReadAll(fake.Folder() + "/pids");
        ASSERT_FALSE(sleeper.empty());
        const std::string pid = sleeper.substr(0, sleeper.find('\n'));
        const bool ended = EndsSoon(pid);
        EXPECT_TRUE(ended) << "pid " << pid << " left running";
        if (!ended) kill(std::stoi(pid), SIGKILL);
    }
}

// A window's Cancel: raised on another thread while pass 2 hangs with its
// file made, or before the run begins.
TEST_F(FitEncodeTest, AStopRaisedFromAnotherThreadStopsFfmpegAndLeavesNothing) {
    for (const bool beforeTheRun : {false, true}) {
        SCOPED_TRACE(beforeTheRun ? "raised before the run" : "raised in pass 2");
        const FakeFfmpeg fake(
            "echo $pass >>\"$here/passes\"\n[ \"$pass\" = 2 ] || exit 0\nhead -c 1000 /dev/zero >\"$out\"\n"
            "sleep 60 & echo $! >\"$here/pids\"; wait",
            MeasuringFfprobe(Overhead()));
        setenv("PATH", fake.Path().c_str(), 1);
        StopSwitch stop;
        if (beforeTheRun) stop.Raise();
        std::thread cancel([&] {
            if (beforeTheRun) return;
            while (ReadAll(fake.Folder() + "/pids").empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            stop.Raise();
        });
        const FitEncodeOutcome outcome = RunFitEncode(m_request, m_observer, stop);
        cancel.join();
        EXPECT_EQ(outcome.status, EncodeStatus::INTERRUPTED);
        EXPECT_EQ(outcome.interruptedBy, StopSwitch::kRaisedCause);
        ExpectLeft({});
        if (beforeTheRun) {
            EXPECT_EQ(ReadAll(fake.Folder() + "/passes"), "");
            continue;
        }
        const std::string sleeper = ReadAll(fake.Folder() + "/pids");
        const std::string pid = sleeper.substr(0, sleeper.find('\n'));
        const bool ended = EndsSoon(pid);
        EXPECT_TRUE(ended) << "pid " << pid << " left running";
        if (!ended) kill(std::stoi(pid), SIGKILL);
    }
}

TEST_F(FitEncodeTest, NeverReplacesAFileUnaskedNorTheInput) {
    const FakeFfmpeg fake = FittingFake();
    std::ofstream(Output()) << "theirs";
    FitEncodeOutcome outcome = Run(fake);
    EXPECT_EQ(outcome.status, EncodeStatus::REFUSED);
    EXPECT_EQ(outcome.refusal, OutputRefusal::EXISTS);
    EXPECT_EQ(ReadAll(Output()), "theirs");
    EXPECT_EQ(fake.Calls(), "");

    m_request.overwrite = true;
    outcome = Run(fake);
    ASSERT_EQ(outcome.status, EncodeStatus::WRITTEN) << outcome.error;
    EXPECT_EQ(ReadAll(Output()).size(), 97000u);
    ExpectLeft({"small clip.mp4"});

    // The input under another name, even with --overwrite; and a folder.
    const std::string link = m_outputs.Path() + "/link.mkv";
    ASSERT_EQ(symlink(Input().c_str(), link.c_str()), 0);
    const std::string fifo = m_outputs.Path() + "/fifo.mp4";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        std::string output;
        OutputRefusal refusal;
    } rows[] = {
        {Input(), OutputRefusal::SAME_FILE},
        {link, OutputRefusal::SAME_FILE},
        {m_sources.Path() + "/../" + std::filesystem::path(m_sources.Path()).filename().string() +
             "/clip.mkv",
         OutputRefusal::SAME_FILE},
        {m_outputs.Path(), OutputRefusal::FOLDER},
        {m_outputs.Path() + "/new/", OutputRefusal::FOLDER},
        // Never replaced by a regular file, even with overwrite.
        {"/dev/null", OutputRefusal::NOT_A_FILE},
        {fifo, OutputRefusal::NOT_A_FILE},
        {m_outputs.Path() + "/no such folder/out.mp4", OutputRefusal::NO_FOLDER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.output);
        m_request.output = row.output;
        outcome = Run(fake);
        EXPECT_EQ(outcome.status, EncodeStatus::REFUSED);
        EXPECT_EQ(outcome.refusal, row.refusal);
    }
    EXPECT_EQ(ReadAll(Input()), "read by the fake only");
    struct stat status {};
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(FitEncodeTest, AFileThatTookTheNameMeanwhileIsLeftAsItIs) {
    const FakeFfmpeg fake("[ \"$pass\" = 2 ] && { head -c 97000 /dev/zero >\"$out\"; echo theirs >'" +
                              Output() + "'; }\n" + ProgressAnswer(kClipSeconds),
                          MeasuringFfprobe(Overhead()));
    const FitEncodeOutcome outcome = Run(fake);
    EXPECT_EQ(outcome.status, EncodeStatus::FAILED);
    EXPECT_EQ(outcome.error, Output() + " appeared while encoding; it is left as it is");
    EXPECT_EQ(ReadAll(Output()), "theirs\n");
    ExpectLeft({"small clip.mp4"});
}

TEST_F(FitEncodeTest, OverwritingKeepsTheModeAndOwnerOfTheFileReplaced) {
    const FakeFfmpeg fake = FittingFake();
    m_request.overwrite = true;
    // Only root may give a file to another; elsewhere the owner is ours anyway.
    const bool root = geteuid() == 0;
    const std::string hardLink = m_sources.Path() + "/hard link";
    for (const mode_t mode : {0600, 0640, 0755}) {
        SCOPED_TRACE(mode);
        std::ofstream(Output()) << "theirs";
        ASSERT_EQ(chmod(Output().c_str(), mode), 0);
        if (root) {
            ASSERT_EQ(chown(Output().c_str(), 4321, 4322), 0);
        }
        ASSERT_EQ(link(Output().c_str(), hardLink.c_str()), 0);
        const FitEncodeOutcome outcome = Run(fake);
        ASSERT_EQ(outcome.status, EncodeStatus::WRITTEN) << outcome.error;
        struct stat status {};
        ASSERT_EQ(stat(Output().c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(status.st_uid, 4321u);
            EXPECT_EQ(status.st_gid, 4322u);
        }
        EXPECT_EQ(status.st_nlink, 1u);
        // The name is replaced; another link to the old file still holds it.
        EXPECT_EQ(ReadAll(hardLink), "theirs");
        std::remove(hardLink.c_str());
    }
}

TEST_F(FitEncodeTest, ALinkSwappedInForTheAttemptsNameIsNeverWrittenThrough) {
    // In a folder anyone can write, another user replaces our hidden file by a
    // link to a file of theirs (or of root's) during pass 1.
    ASSERT_EQ(chmod(m_outputs.Path().c_str(), 0777), 0);
    const std::string victim = m_sources.Path() + "/victim";
    std::ofstream(victim) << "precious";
    const FakeFfmpeg fake("[ \"$pass\" = 1 ] && for f in '" + m_outputs.Path() +
                              "'/.small*; do rm \"$f\"; ln -s '" + victim +
                              "' \"$f\"; done\n"
                              "[ \"$pass\" = 2 ] && head -c 97000 /dev/zero >\"$out\"\n" +
                              ProgressAnswer(kClipSeconds),
                          MeasuringFfprobe(Overhead()));
    const FitEncodeOutcome outcome = Run(fake);
    EXPECT_EQ(outcome.status, EncodeStatus::FAILED);
    EXPECT_NE(outcome.error.find(" was replaced while encoding; " + Output() + " is left as it is"),
              std::string::npos)
        << outcome.error;
    EXPECT_EQ(ReadAll(victim), "precious");
    EXPECT_FALSE(std::filesystem::exists(Output()));
}

TEST_F(FitEncodeTest, WhatAKilledRunLeftIsSweptAndSaid) {
    // A pid that was ours and is gone: a child reaped.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(getppid());
    const std::string staleFile = m_outputs.Path() + "/.old.mp4.quorvel-" + dead + "-abcdEFGH";
    const std::string staleFolder = m_temporary.Path() + "/quorvel-encode-" + dead + "-abcDEF";
    std::ofstream(staleFile) << "half";
    ASSERT_EQ(mkdir(staleFolder.c_str(), 0700), 0);
    std::ofstream(staleFolder + "/pass-0.log") << "stats";
    // Left alone: a run still alive, and names that are not ours.
    const std::set<std::string> kept = {".live.mp4.quorvel-" + alive + "-abcdEFGH", ".notes.quorvel-x",
                                        "quorvel-" + dead + "-abcdEFGH"};
    for (const std::string& name : kept) std::ofstream(m_outputs.Path() + "/" + name) << "other";
    const FakeFfmpeg fake = FittingFake();
    std::vector<std::string> said;
    m_observer.onSwept = [&](const quorvel::encode::SweptEntry& entry) {
        EXPECT_EQ(entry.ownerPid, child);
        said.push_back(entry.path);
    };
    const FitEncodeOutcome outcome = Run(fake);
    ASSERT_EQ(outcome.status, EncodeStatus::WRITTEN) << outcome.error;
    EXPECT_EQ(said, (std::vector<std::string>{staleFile, staleFolder}));
    std::set<std::string> left = kept;
    left.insert("small clip.mp4");
    ExpectLeft(left);
}

TEST_F(FitEncodeTest, AnOutputNearPathMaxIsWritten) {
    // The hidden name is made in OUTPUT's folder by its descriptor, so that it
    // needs no path longer than OUTPUT's: here a short name in a deep folder,
    // OUTPUT's path one byte short of PATH_MAX.
    const std::size_t folderLength = PATH_MAX - 30;
    std::string folder = m_outputs.Path();
    while (folder.size() < folderLength) {
        folder += "/" + std::string(std::min<std::size_t>(200, folderLength - folder.size() - 1), 'f');
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << folder.size();
    }
    m_request.output = folder + "/" + std::string(PATH_MAX - 2 - folder.size() - 4, 'o') + ".mp4";
    ASSERT_EQ(m_request.output.size(), static_cast<std::size_t>(PATH_MAX - 1));
    const FakeFfmpeg fake = FittingFake();
    const FitEncodeOutcome outcome = Run(fake);
    ASSERT_EQ(outcome.status, EncodeStatus::WRITTEN) << outcome.error;
    struct stat status {};
    EXPECT_EQ(stat(m_request.output.c_str(), &status), 0);
    EXPECT_EQ(status.st_size, 97000);
}

// A source that fits, as the fake ffprobe tells it: H.264 and AAC in
// Matroska (named .mkv), which MP4 holds, so it is remuxed, not encoded.
std::string FittingSourceFfprobe(const std::string& overhead, const std::string& videoCodec = "h264") {
    return "case \"$*\" in *codec_type:packet=*) " + MeasuringFfprobe(overhead) +
           ";;\n*) printf 'streams.stream.0.index=0\\nstreams.stream.0.codec_type=\"video\"\\n"
           "streams.stream.0.codec_name=\"" +
           videoCodec +
           "\"\\nstreams.stream.1.index=1\\nstreams.stream.1.codec_type=\"audio\"\\n"
           "streams.stream.1.codec_name=\"aac\"\\nformat.format_name=\"matroska,webm\"\\n';;\nesac";
}

TEST_F(FitEncodeTest, ASourceThatFitsIsRemuxedOrEncodedAndSaysWhy) {
    struct Row {
        const char* name;
        const char* remux;  // the fake's script for a run without a pass
        const char* videoCodec;
        bool reencode;
        quorvel::fit::SourceKeeping kept;
        std::size_t attempts;
        std::int64_t bytes;
        std::string note;
    };
    const Row rows[] = {
        {"remuxed", "head -c 60000 /dev/zero >\"$out\"", "h264", false, quorvel::fit::SourceKeeping::REMUX, 0,
         60000, ""},
        {"remux over the target", "head -c 100001 /dev/zero >\"$out\"", "h264", false,
         quorvel::fit::SourceKeeping::ENCODE, 1, 97000,
         "the source fits, but its remux came out at 100001 bytes, over the target: it is encoded"},
        {"remux failing", "echo '[error] Could not write header' >&2; exit 1", "h264", false,
         quorvel::fit::SourceKeeping::ENCODE, 1, 97000,
         "the source fits, but its remux failed (ffmpeg could not copy its streams: Could not write header): "
         "it "
         "is encoded"},
        {"codec not held", "exit 3", "vp8", false, quorvel::fit::SourceKeeping::ENCODE, 1, 97000,
         "the source fits, but mp4 does not hold its vp8 as it is: it is encoded"},
        {"reencode asked", "exit 3", "h264", true, quorvel::fit::SourceKeeping::ENCODE, 1, 97000, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FakeFfmpeg fake(std::string("if [ -z \"$pass\" ]; then ") + row.remux +
                                  "; exit; fi\n[ \"$pass\" = 2 ] && head -c 97000 /dev/zero >\"$out\"\n" +
                                  ProgressAnswer(kClipSeconds),
                              FittingSourceFfprobe(Overhead(), row.videoCodec));
        m_request.reencode = row.reencode;
        const FitEncodeOutcome outcome = Run(fake);
        ASSERT_EQ(outcome.status, EncodeStatus::WRITTEN) << outcome.error;
        EXPECT_EQ(outcome.sourceKeeping, row.kept);
        EXPECT_EQ(outcome.attempts.size(), row.attempts);
        EXPECT_EQ(outcome.bytes, row.bytes);
        EXPECT_EQ(outcome.keepingNote, row.note);
        EXPECT_EQ(ReadAll(Output()).size(), static_cast<std::size_t>(row.bytes));
        ExpectLeft({"small clip.mp4"});
        // The remux copies every stream and the metadata into MP4; no pass runs beside it.
        const std::vector<std::string> runs = fake.Runs();
        const bool remuxRan =
            !runs.empty() && runs[0].find("|-map|0|-c|copy|-map_metadata|0|-f|mp4|") != std::string::npos;
        EXPECT_EQ(remuxRan, row.videoCodec == std::string("h264") && !row.reencode)
            << ::testing::PrintToString(runs);
        EXPECT_EQ(runs.size(), (remuxRan ? 1u : 0u) + 2 * row.attempts);
        std::filesystem::remove(Output());
    }
}

TEST_F(FitEncodeTest, InterruptedInTheRemuxItLeavesNothing) {
    // Only the remux is interrupted: a pass would fail the encode instead.
    const FakeFfmpeg fake(
        "[ -z \"$pass\" ] || exit 1\nhead -c 1000 /dev/zero >\"$out\"; kill -INT $PPID; sleep 1",
        FittingSourceFfprobe(Overhead()));
    const FitEncodeOutcome outcome = Run(fake);
    EXPECT_EQ(outcome.status, EncodeStatus::INTERRUPTED);
    EXPECT_EQ(outcome.interruptedBy, SIGINT);
    ExpectLeft({});
}

}  // namespace
