// quorvel-cli --encode: its usage mistakes, the layout of its progress,
// attempts, summary and JSON member, and the program end to end against a
// fake ffmpeg and ffprobe first on PATH (tests/ffmpeg runs the real ones).
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encode/ChildProcess.h"

#include "cli/CommandLine.h"
#include "cli/EncodeLayout.h"

#include "tests/encode/ChildTestSupport.h"
#include "tests/encode/FakeFfmpeg.h"

using quorvel::cli::ProgressDisplay;
using quorvel::encode::ChildResult;
using quorvel::encode::EncodeProgress;
using quorvel::encode::RunChild;
using quorvel::test_support::FakeFfmpeg;
using quorvel::test_support::ProgressAnswer;
using quorvel::test_support::ReadBackAnswer;
using quorvel::test_support::ScratchFolder;

namespace {

const std::string kCli = QUORVEL_CLI_PATH;

quorvel::cli::CommandLine Parse(const std::vector<std::string>& args) {
    std::vector<const char*> pointers;
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    return quorvel::cli::ParseCommandLine(pointers);
}

TEST(QuorvelCliEncode, ReadsItsOptionsAndRefusesTheirMistakes) {
    const quorvel::cli::CommandLine line = Parse({"--fps", "50", "--encode", "in.mkv", "out.webm", "--frames",
                                                  "10", "--overwrite", "--quiet", "--reencode"});
    ASSERT_EQ(line.action, quorvel::cli::Action::RUN) << line.error;
    EXPECT_TRUE(line.fit.encode && line.fit.commands && line.fit.overwrite && line.fit.quiet &&
                line.fit.reencode);
    EXPECT_EQ(line.fit.profile->key, "webm");
    // The probe at --encode's place among the edits.
    ASSERT_EQ(line.edits.size(), 3u);
    EXPECT_TRUE(line.edits[1].probe);
    EXPECT_EQ(line.edits[1].text, "in.mkv");

    const struct {
        std::vector<std::string> args;
        std::string error;
    } rows[] = {
        {{"--encode", "in.mkv"}, "option '--encode' needs an input and an output name"},
        {{"--encode", "", "out.mp4"}, "--encode: a file name cannot be empty"},
        {{"--encode", "in.mkv", "out.txt"},
         "--encode: no profile for 'out.txt'; give --container, one of " +
             quorvel::fit::ContainerProfileNames()},
        {{"--encode", "in.mkv", "out\n.mp4"},
         "--encode: the output name holds the control character 0x0A; each printed pass must be one line"},
        {{"--json", "--encode", "in\xff.mkv", "out.mp4"},
         "--encode: the input name is not valid UTF-8 (byte 0xFF), and JSON cannot carry its bytes; without "
         "--json the passes keep them"},
        {{"--encode", "in.mkv", "out.mp4", "--ffmpeg", "in.mkv", "out.mp4"},
         "--encode prints the passes it runs: give it without --ffmpeg"},
        {{"--ffmpeg", "in.mkv", "out.mp4", "--overwrite"}, "option '--overwrite' goes with --encode"},
        {{"--quiet"}, "option '--quiet' goes with --encode"},
        {{"--ffmpeg", "in.mkv", "out.mp4", "--reencode"}, "option '--reencode' goes with --encode"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        const quorvel::cli::CommandLine refused = Parse(row.args);
        EXPECT_EQ(refused.action, quorvel::cli::Action::USAGE_ERROR);
        EXPECT_EQ(refused.error, row.error);
    }
}

TEST(QuorvelCliEncode, ShowsProgressInPlaceOnATerminalAndByTenthsElsewhere) {
    const EncodeProgress reports[] = {
        {1, 1, 0.0, std::nullopt, std::nullopt},
        {1, 1, 0.09, 2.5, 91.0},
        {1, 1, 0.25, 12.345, 3725.2},
        {1, 1, 0.26, 2.5, 30.0},
        {1, 1, 1.0, 2.5, 0.0},
        {1, 2, 0.35, 1.0, 65.0},
        {2, 1, 0.35, std::nullopt, 1e9},
    };
    ProgressDisplay terminal(true);
    std::string drawn;
    for (const EncodeProgress& report : reports) drawn += terminal.Show(report);
    drawn += terminal.Clear();
    EXPECT_EQ(drawn,
              "\rattempt 1, pass 1 of 2: 0 %"
              "\rattempt 1, pass 1 of 2: 9 %, 2.50x, 1:31 left"
              "\rattempt 1, pass 1 of 2: 25 %, 12.35x, 1:02:06 left"
              "\rattempt 1, pass 1 of 2: 26 %, 2.50x, 0:30 left    "
              "\rattempt 1, pass 1 of 2: 100 %, 2.50x, 0:00 left"
              "\rattempt 1, pass 2 of 2: 35 %, 1.00x, 1:05 left "
              "\rattempt 2, pass 1 of 2: 35 %, > 99 h left     "
              "\r                                         \r");
    EXPECT_EQ(terminal.Clear(), "");

    ProgressDisplay lines(false);
    std::string written;
    for (const EncodeProgress& report : reports) written += lines.Show(report);
    EXPECT_EQ(written,
              "attempt 1, pass 1 of 2: 25 %, 12.35x, 1:02:06 left\n"
              "attempt 1, pass 1 of 2: 100 %, 2.50x, 0:00 left\n"
              "attempt 1, pass 2 of 2: 35 %, 1.00x, 1:05 left\n"
              "attempt 2, pass 1 of 2: 35 %, > 99 h left\n");
    EXPECT_EQ(lines.Clear(), "");
}

TEST(QuorvelCliEncode, LaysOutEachAttemptTheSummaryAndTheJsonMember) {
    using quorvel::fit::AttemptReason;
    using quorvel::fit::AttemptStep;
    const quorvel::encode::EncodeAttempt over{250000, 1020000, 980000};
    EXPECT_EQ(
        quorvel::cli::AttemptText(
            1, over, {AttemptStep::ENCODE_AGAIN, AttemptReason::OVER_TARGET, 238596, -1, 0}, 1000000),
        "attempt 1: video 250000 bit/s, 1020000 bytes, 102.00 % of the target: over the target, again at "
        "238596 bit/s");
    EXPECT_EQ(
        quorvel::cli::AttemptText(2, {238596, 990000, {}}, {AttemptStep::KEEP, AttemptReason::FITS, 0, 1, 0},
                                  1000000),
        "attempt 2: video 238596 bit/s, 990000 bytes, 99.00 % of the target: kept the file of attempt 2");
    EXPECT_EQ(
        quorvel::cli::AttemptText(
            4, over, {AttemptStep::NONE_FITS, AttemptReason::RATE_BELOW_LOWEST, 0, -1, 10000}, 1000000),
        "attempt 4: video 250000 bit/s, 1020000 bytes, 102.00 % of the target: over the target, and a lower "
        "rate is below the encoder's lowest, 10000 bit/s");
    EXPECT_EQ(
        quorvel::cli::AttemptText(2, {200000, 1020000, {}},
                                  {AttemptStep::NONE_FITS, AttemptReason::RATE_IGNORED, 0, -1, 0}, 1000000),
        "attempt 2: video 200000 bit/s, 1020000 bytes, 102.00 % of the target: another rate wrote the same "
        "bytes: the encoder ignores the rate, and no attempt fits");
    EXPECT_EQ(
        quorvel::cli::AttemptText(2, {3000000, 190000, {}},
                                  {AttemptStep::KEEP, AttemptReason::RATE_IGNORED, 0, 0, 0}, 1000000),
        "attempt 2: video 3000000 bit/s, 190000 bytes, 19.00 % of the target: kept the file of attempt 1, as "
        "another rate wrote the same bytes: the encoder ignores the rate");

    quorvel::encode::FitEncodeOutcome outcome;
    outcome.status = quorvel::encode::EncodeStatus::WRITTEN;
    outcome.attempts = {over, {238596, 990000, {}}};
    outcome.keptAttempt = 1;
    outcome.bytes = 990000;
    outcome.sharePercent = 99.0;
    outcome.seconds = 12.3456;
    EXPECT_EQ(quorvel::cli::SummaryText("a\x1b.mp4", outcome),
              "a\\x1b.mp4: 990000 bytes, 99.00 % of the target, 2 attempts, 12.3 s");
    EXPECT_EQ(quorvel::cli::FormatEncodeJsonMember("a\"b.mp4", outcome),
              "\"encode\":{\"output\":\"a\\\"b.mp4\",\"bytes\":990000,\"share\":99,\"kept_source\":false,"
              "\"kept_as\":null,"
              "\"attempts\":[{\"video_bps\":"
              "250000,\"bytes\":1020000},{\"video_bps\":238596,\"bytes\":990000}],\"seconds\":12.346}");

    // A source that already fits, written unchanged: no attempts, and said so.
    quorvel::encode::FitEncodeOutcome kept;
    kept.status = quorvel::encode::EncodeStatus::WRITTEN;
    kept.bytes = 1777610;
    kept.sharePercent = 22.220125;
    kept.seconds = 0.04;
    kept.sourceKeeping = quorvel::fit::SourceKeeping::COPY;
    EXPECT_EQ(
        quorvel::cli::SummaryText("kept.mp4", kept),
        "kept.mp4: 1777610 bytes, 22.22 % of the target, the source already fits: copied as it is, nothing "
        "encoded, 0.0 s");
    EXPECT_EQ(quorvel::cli::FormatEncodeJsonMember("kept.mp4", kept),
              "\"encode\":{\"output\":\"kept.mp4\",\"bytes\":1777610,\"share\":22.2201,\"kept_source\":true,"
              "\"kept_as\":\"copy\",\"attempts\":[],\"seconds\":0.040}");
    kept.sourceKeeping = quorvel::fit::SourceKeeping::REMUX;
    EXPECT_EQ(quorvel::cli::SummaryText("kept.mkv", kept),
              "kept.mkv: 1777610 bytes, 22.22 % of the target, the source already fits: its streams copied "
              "unchanged into this container, nothing encoded, 0.0 s");
    EXPECT_NE(quorvel::cli::FormatEncodeJsonMember("kept.mkv", kept).find(",\"kept_as\":\"remux\","),
              std::string::npos);
}

const std::string& kFfprobe = quorvel::test_support::kFfprobeOfAShortClip;
const std::string kWrites98000 =
    "[ \"$pass\" = 2 ] && head -c 98000 /dev/zero >\"$out\"\n" + ProgressAnswer(4.0);

class QuorvelCliEncodeRun : public ::testing::Test {
protected:
    ChildResult Encode(const FakeFfmpeg& fake, std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"PATH=" + fake.Path(),
                                         "TMPDIR=" + m_temporary.Path(),
                                         kCli,
                                         "--target",
                                         "100000B",
                                         "--encode",
                                         m_source,
                                         Output()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunChild("/usr/bin/env", args);
    }
    std::string Output() const { return m_folder.Path() + "/out.mp4"; }
    std::string Locked() const { return m_folder.Path() + "/locked"; }
    void ExpectLeft(const std::set<std::string>& names) const {
        EXPECT_EQ(m_folder.Names(), names);
        EXPECT_EQ(m_temporary.Names(), std::set<std::string>{});
    }

    ScratchFolder m_folder{"cli-encode"};
    ScratchFolder m_temporary{"cli-encode-tmpdir"};
    std::string m_source = m_folder.Path() + "/source.mkv";
    void SetUp() override { std::ofstream(m_source) << "read by the fake only"; }
};

TEST_F(QuorvelCliEncodeRun, PrintsTheFitThenShowsTheEncodeOnStderr) {
    const FakeFfmpeg fake(kWrites98000, kFfprobe);
    const ChildResult plain = Encode(fake);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // stdout: the fit block as --ffmpeg prints it.
    const ChildResult printed =
        RunChild("/usr/bin/env", {"PATH=" + fake.Path(), kCli, "--target", "100000B", "--probe", m_source,
                                  "--ffmpeg", m_source, Output()});
    EXPECT_EQ(plain.out, printed.out);
    const std::string attempt = plain.err.substr(plain.err.find("attempt 1: "));
    EXPECT_TRUE(
        plain.err.starts_with("attempt 1, pass 1 of 2: 50 %, 2.50x, 0:01 left\n"
                              "attempt 1, pass 1 of 2: 100 %, 2.50x, 0:00 left\n"
                              "attempt 1, pass 2 of 2: 50 %, 2.50x, 0:01 left\n"
                              "attempt 1, pass 2 of 2: 100 %, 2.50x, 0:00 left\n"
                              "attempt 1: video "))
        << plain.err;
    EXPECT_NE(attempt.find(" bit/s, 98000 bytes, 98.00 % of the target: kept the file of attempt 1\n" +
                           Output() + ": 98000 bytes, 98.00 % of the target, 1 attempt, "),
              std::string::npos)
        << plain.err;
    ExpectLeft({"out.mp4", "source.mkv"});

    // --quiet: only the summary; --json: the fit and the encode in one object.
    const ChildResult quiet = Encode(fake, {"--quiet", "--overwrite", "--json"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_TRUE(quiet.err.starts_with(Output() + ": 98000 bytes, 98.00 % of the target, 1 attempt, "))
        << quiet.err;
    EXPECT_EQ(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 1);
    EXPECT_NE(quiet.out.find(",\"encode\":{\"output\":\"" + Output() + "\",\"bytes\":98000,\"share\":98,"),
              std::string::npos)
        << quiet.out;
    EXPECT_TRUE(quiet.out.ends_with("}}\n") || quiet.out.ends_with("}}")) << quiet.out;
}

TEST_F(QuorvelCliEncodeRun, RefusesAnExistingOutputOrTheInputBeforeItProbes) {
    const FakeFfmpeg fake(kWrites98000, kFfprobe);
    std::ofstream(Output()) << "theirs";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } rows[] = {
        {{"--target", "100000B", "--encode", m_source, Output()},
         Output() + " exists; give --overwrite to replace it"},
        {{"--target", "100000B", "--container", "mkv", "--encode", m_source, m_source, "--overwrite"},
         m_source + " and " + m_source + " are the same file; give another OUTPUT"},
        // A device is never replaced, and the message does not offer to.
        {{"--target", "100000B", "--container", "mkv", "--encode", m_source, "/dev/null", "--overwrite"},
         "/dev/null is not a regular file (a device, FIFO or socket) and is never replaced; give another "
         "OUTPUT"},
        {{"--target", "100000B", "--encode", m_source, m_folder.Path() + "/none/out.mp4"},
         m_folder.Path() + "/none: no such folder for " + m_folder.Path() + "/none/out.mp4"},
        {{"--target", "100000B", "--encode", m_source, Locked() + "/out.mp4"},
         Locked() + ": cannot write in this folder; give another OUTPUT"},
    };
    // Root writes in any folder of a writable file system: for it, a read-only one.
    const std::string locked = Locked();
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const bool lockedMade =
        geteuid() != 0 || mount("tmpfs", locked.c_str(), "tmpfs", MS_RDONLY, "size=16k") == 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        if (!lockedMade && row.said.starts_with(locked)) continue;
        std::vector<std::string> args = {"PATH=" + fake.Path(), kCli};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ChildResult result = RunChild("/usr/bin/env", args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "quorvel-cli: " + row.said + "\n");
    }
    if (geteuid() == 0 && lockedMade) umount(locked.c_str());
    rmdir(locked.c_str());
    std::ifstream kept(Output());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "theirs");
    EXPECT_FALSE(std::ifstream(fake.Folder() + "/probed").good());
    EXPECT_EQ(fake.Calls(), "");
}

TEST_F(QuorvelCliEncodeRun, EachFailureExitsWithItsStatusAndLeavesNothing) {
    const struct {
        const char* name;
        std::string ffmpeg;
        std::vector<std::string> extra;
        int exitCode;
        std::string errEnd;
    } rows[] = {
        {"ffmpeg_fails",
         "echo 'Stream map matches no streams.' >&2; exit 1",
         {},
         1,
         ": ffmpeg failed in pass 1 of attempt 1 (exit status 1)\nffmpeg's last messages:\n"
         "  Stream map matches no streams.\n"},
        {"none_fits",
         "[ \"$pass\" = 2 ] && head -c 150000 /dev/zero >\"$out\"; exit 0",
         {"--quiet"},
         1,
         "quorvel-cli: " + Output() + " not written: no attempt came out at most the target\n"},
        {"plan_does_not_fit",
         "exit 0",
         {"--target", "1000B"},
         3,
         "quorvel-cli: " + Output() + " not written: the plan does not fit\n"},
        {"interrupted",
         "[ \"$pass\" = 2 ] && { : >\"$out\"; kill -INT $PPID; sleep 5; }; exit 0",
         {},
         -1,  // it dies by SIGINT
         "quorvel-cli: interrupted; no file written\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FakeFfmpeg fake(row.ffmpeg, kFfprobe);
        const ChildResult result = Encode(fake, row.extra);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_TRUE(result.err.ends_with(row.errEnd)) << result.err;
        ExpectLeft({"source.mkv"});
    }
}

TEST_F(QuorvelCliEncodeRun, TheExitStatusFollowsTheFileWhateverBecomesOfTheReport) {
    const FakeFfmpeg fake(kWrites98000, kFfprobe);
    // With --json the report comes after the encode; without, the fit block
    // comes first, and a failed write of it stops before anything is encoded.
    const struct {
        bool json;
        int exitCode;
        bool written;
    } rows[] = {{true, 0, true}, {false, 1, false}};
    for (const auto& [json, exitCode, written] : rows) {
        SCOPED_TRACE(json);
        std::remove(Output().c_str());
        // stdout on /dev/full: the report cannot be written, the file is.
        std::vector<std::string> args = {"-c",
                                         "exec \"$@\" >/dev/full",
                                         "sh",
                                         "/usr/bin/env",
                                         "PATH=" + fake.Path(),
                                         "TMPDIR=" + m_temporary.Path(),
                                         kCli,
                                         "--quiet",
                                         "--overwrite",
                                         "--target",
                                         "100000B",
                                         "--encode",
                                         m_source,
                                         Output()};
        if (json) args.push_back("--json");
        const ChildResult result = RunChild("/bin/sh", args);
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        EXPECT_NE(
            result.err.find("quorvel-cli: cannot write the output: " + std::string(std::strerror(ENOSPC))),
            std::string::npos)
            << result.err;
        std::ifstream file(Output());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}).size(), written ? 98000u : 0u);
    }
    ExpectLeft({"source.mkv"});
}

TEST_F(QuorvelCliEncodeRun, SaysWhatItSweptThatAKilledRunLeft) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string stale = m_folder.Path() + "/.out.mp4.quorvel-" + std::to_string(child) + "-abcdEFGH";
    std::ofstream(stale) << "half";
    const FakeFfmpeg fake(kWrites98000, kFfprobe);
    // Even with --quiet: a file went that the user may have seen.
    const ChildResult result = Encode(fake, {"--quiet"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.err.starts_with("quorvel-cli: removed " + stale + ", left by an earlier run (pid " +
                                       std::to_string(child) + ") that was stopped\n"))
        << result.err;
    ExpectLeft({"out.mp4", "source.mkv"});
}

}  // namespace
