// The measuring of the best height, run against a fake ffmpeg first on PATH:
// what it is asked to run, how the scores make the choice, and that every
// ending (a failure, the time limit, an interrupt) leaves nothing behind.
// The real ffmpeg's choices are tested in tests/ffmpeg.
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encode/HeightMeasurement.h"

#include "tests/encode/ChildTestSupport.h"
#include "tests/encode/FakeFfmpeg.h"

using quorvel::encode::BestScore;
using quorvel::encode::ChooseHeight;
using quorvel::encode::HeightMeasurement;
using quorvel::encode::HeightMeasurementRequest;
using quorvel::encode::HeightScore;
using quorvel::test_support::ScratchFolder;

namespace {

// The shared fake ffmpeg first on PATH and TMPDIR a folder of the test's own,
// while it lives. It also notes the mode of the private folder it was given,
// and its scripts keep their state in $state.
class FakeFfmpeg : public quorvel::test_support::FakeFfmpeg {
public:
    explicit FakeFfmpeg(const std::string& script)
        : quorvel::test_support::FakeFfmpeg(
              "for word; do case $word in *quorvel-height-*) stat -c %a \"${word%/*}\" >>\"$here/modes\";; "
              "esac; done\n"
              "state=$here\n" +
                  script,
              "") {}

    std::vector<std::string> Modes() const {
        std::ifstream in(Folder() + "/modes");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // What is left in TMPDIR.
    std::size_t LeftBehind() const { return m_temporary.Names().size(); }

private:
    ScratchFolder m_temporary{"fake-ffmpeg-tmpdir"};
    const quorvel::test_support::FakeOnPath m_onPath{*this, m_temporary.Path()};
};

// A 640x360 clip of 150 s at 25 fps: two samples of 1.5 s, four heights.
HeightMeasurementRequest Request() {
    HeightMeasurementRequest request;
    request.source = "-clip:1.mkv";
    request.durationSeconds = 150;
    request.width = 640;
    request.height = 360;
    request.displayAspect = 16.0 / 9;
    request.videoBitsPerSecond = 250000;
    request.framesPerSecond = 25;
    return request;
}

// The fake's scores for a comparison, as ffmpeg's named ssim filters write
// them: by the candidate and the sample's start, which the cut noted, so
// that the mean over the samples shows.
constexpr const char* kScoresBySample =
    "score() { echo \"[ssim@candidate$1 @ 0x1] SSIM Y:$2 (10.0) All:$2 (10.0)\" >&2; }\n"
    "case \"$*\" in\n"
    "  *ffv1*) for word; do [ \"$previous\" = -ss ] && echo \"$word\" > \"$state/start\"; previous=$word; "
    "done;;\n"
    "  *ssim@*) case $(cat \"$state/start\") in\n"
    "    36.75) score 0 0.90; score 1 0.95; score 2 0.96; score 3 0.80;;\n"
    "    *) score 3 0.80; score 2 0.94; score 1 0.95; score 0 0.94;;\n"  // in any order
    "  esac;;\n"
    "esac\n";

// Any comparison scores all its candidates alike.
constexpr const char* kAnyScores =
    "case \"$*\" in *ssim@*) for i in 0 1 2 3 4 5 6 7 8 9; do\n"
    "  echo \"[ssim@candidate$i @ 0x1] SSIM Y:0.9 (10.0) All:0.9 (10.0)\" >&2; done;; esac\n";

TEST(ChooseHeight, ScoresEachHeightOverTheSamplesAndKeepsTheBest) {
    const FakeFfmpeg fake(kScoresBySample);
    const HeightMeasurement choice = ChooseHeight(Request());
    ASSERT_TRUE(choice.ok) << choice.error;
    const struct {
        std::int64_t height;
        std::int64_t width;
        double ssim;
    } expected[] = {{360, 640, 0.92}, {288, 512, 0.95}, {240, 426, 0.95}, {144, 256, 0.80}};
    ASSERT_EQ(choice.candidates.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].height);
        EXPECT_EQ(choice.candidates[i].height, expected[i].height);
        EXPECT_EQ(choice.candidates[i].width, expected[i].width);
        EXPECT_NEAR(choice.candidates[i].ssim, expected[i].ssim, 1e-12);
    }
    EXPECT_EQ(choice.best.height, 288);  // 240 ties with it: the larger
    EXPECT_EQ(choice.best.width, 512);
    ASSERT_EQ(choice.samples.size(), 2u);
    EXPECT_GE(choice.seconds, 0);
    // Each sample: a cut, two passes and a comparison, however many heights.
    EXPECT_EQ(fake.Runs().size(), 2u * 4u);
    EXPECT_EQ(fake.LeftBehind(), 0u);
    ASSERT_FALSE(fake.Modes().empty());
    for (const std::string& mode : fake.Modes()) EXPECT_EQ(mode, "700");
}

// Where a word holds the private folder, which differs at every run.
std::string WithoutFolder(std::string words) {
    for (std::size_t at; (at = words.find("/quorvel-height-")) != std::string::npos;) {
        const std::size_t start = words.rfind('|', at) + 1;
        words.replace(start, words.find('/', at + 1) - start, "TMP");
    }
    return words;
}

TEST(ChooseHeight, RunsTheProfilesPassesAtTheRateAndComparesAtTheSourcesSize) {
    const FakeFfmpeg fake(kScoresBySample);
    HeightMeasurementRequest request = Request();
    request.profile = quorvel::fit::FindContainerProfile("webm");
    request.framesPerSecond = 30000.0 / 1001;
    request.videoStreamPlace = 1;  // a cover picture first
    ASSERT_TRUE(ChooseHeight(request).ok);
    const std::vector<std::string> runs = fake.Runs();
    ASSERT_EQ(runs.size(), 8u);
    const std::string quiet = "-nostdin|-hide_banner|-nostats|-v|error|-y|";
    EXPECT_EQ(
        WithoutFolder(runs[0]),
        quiet +
            "-ss|36.75|-t|1.5|-protocol_whitelist|file|-i|./-clip:1.mkv|-map|0:v:1|-vf|fps=29.97002997002997|"
            "-c:v|ffv1|-an|-f|matroska|TMP/sample.mkv|");
    // The second sample's runs.
    EXPECT_EQ(WithoutFolder(runs[4]), quiet +
                                          "-ss|111.75|-t|1.5|-protocol_whitelist|file|-i|./"
                                          "-clip:1.mkv|-map|0:v:1|-vf|fps=29.97002997002997|"
                                          "-c:v|ffv1|-an|-f|matroska|TMP/sample.mkv|");
    const std::string sizes[] = {"640:360", "512:288", "426:240", "256:144"};
    std::string split = "[0:v:0]split=4[copy0][copy1][copy2][copy3]";
    for (std::size_t i = 0; i < 4; ++i)
        split += ";[copy" + std::to_string(i) + "]scale=" + sizes[i] + "[scaled" + std::to_string(i) + "]";
    for (std::size_t pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass + 1);
        std::string words = quiet + "-i|TMP/sample.mkv|-filter_complex|" + split + "|";
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string n = std::to_string(i);
            words += "-map|[scaled" + n + "]|-c:v|libvpx-vp9|-deadline|good|-row-mt|1|-b:v|250000|" +
                     "-passlogfile|TMP/passlog" + n + "|-pass|" + std::to_string(pass + 1) + "|-cpu-used|" +
                     (pass == 0 ? "4" : "2") + "|-an|-f|" +
                     (pass == 0 ? "null|/dev/null|" : "matroska|TMP/candidate" + n + ".mkv|");
        }
        EXPECT_EQ(WithoutFolder(runs[5 + pass]), words);
    }
    std::string compare = "-nostdin|-hide_banner|-nostats|-y|";
    for (std::size_t i = 0; i < 4; ++i) compare += "-i|TMP/candidate" + std::to_string(i) + ".mkv|";
    compare += "-i|TMP/sample.mkv|-filter_complex|[4:v:0]split=4[source0][source1][source2][source3]";
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        compare += ";[" + n + ":v:0]scale=640:360,format=yuv420p,setpts=PTS-STARTPTS[encoded" + n +
                   "];[source" + n + "]format=yuv420p,setpts=PTS-STARTPTS[reference" + n + "];[encoded" + n +
                   "][reference" + n + "]ssim@candidate" + n + "=shortest=1[score" + n + "]";
    }
    compare +=
        "|-map|[score0]|-f|null|-|-map|[score1]|-f|null|-|-map|[score2]|-f|null|-|-map|[score3]|-f|null|-|";
    EXPECT_EQ(WithoutFolder(runs[7]), compare);
}

TEST(ChooseHeight, AShortClipIsEncodedWholeAndAnOddPictureAsTheEncoderTakesIt) {
    // The source's own candidate is the picture the passes write unscaled:
    // for libx264 the odd line cropped, the sample and its reference with it;
    // for libvpx-vp9 the picture as it is.
    const struct {
        const char* profile;
        std::int64_t height;
        bool cropped;
    } rows[] = {{"mp4", 528, true}, {"webm", 529, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.profile);
        const FakeFfmpeg fake(kAnyScores);
        HeightMeasurementRequest request = Request();
        request.profile = quorvel::fit::FindContainerProfile(row.profile);
        request.durationSeconds = 1.5;
        request.width = 720;
        request.height = 529;
        request.displayAspect = 0;  // unknown: square samples
        const HeightMeasurement choice = ChooseHeight(request);
        ASSERT_TRUE(choice.ok) << choice.error;
        ASSERT_EQ(choice.samples.size(), 1u);
        EXPECT_TRUE(choice.samples[0].wholeClip);
        ASSERT_EQ(choice.candidates.size(), 6u);
        EXPECT_EQ(choice.candidates[0].height, row.height);
        EXPECT_EQ(choice.candidates[0].width, 720);
        EXPECT_EQ(choice.candidates[1].height, 480);
        EXPECT_EQ(choice.candidates[1].width, 654);  // 480 x 720 / 529 = 653.3, even
        const std::vector<std::string> runs = fake.Runs();
        for (const std::string& run : runs) {
            SCOPED_TRACE(run);
            EXPECT_EQ(run.find("-ss|"), std::string::npos);
            EXPECT_EQ(run.find("-t|"), std::string::npos);
        }
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().find("|fps=25,crop=trunc(iw/2)*2:trunc(ih/2)*2|") != std::string::npos,
                  row.cropped);
        EXPECT_NE(runs.back().find("scale=720:" + std::to_string(row.height) + ","), std::string::npos);
    }
}

TEST(ChooseHeight, RefusesARequestItCannotMeasureWithoutRunningAnything) {
    const FakeFfmpeg fake(kAnyScores);
    const struct {
        const char* name;
        void (*change)(HeightMeasurementRequest&);
        const char* error;
    } rows[] = {
        {"no profile", [](HeightMeasurementRequest& r) { r.profile = nullptr; }, "no container profile"},
        {"no duration", [](HeightMeasurementRequest& r) { r.durationSeconds = 0; },
         "the clip's duration is unknown or out of range"},
        {"a duration that is no number",
         [](HeightMeasurementRequest& r) { r.durationSeconds = std::nan(""); },
         "the clip's duration is unknown or out of range"},
        {"an endless duration",
         [](HeightMeasurementRequest& r) { r.durationSeconds = std::numeric_limits<double>::infinity(); },
         "the clip's duration is unknown or out of range"},
        {"no height", [](HeightMeasurementRequest& r) { r.height = 0; },
         "the picture's size 640x0 is out of range (2 to 65536 a side)"},
        {"one line", [](HeightMeasurementRequest& r) { r.height = 1; },
         "the picture's size 640x1 is out of range (2 to 65536 a side)"},
        {"a width beyond any encoder", [](HeightMeasurementRequest& r) { r.width = 65537; },
         "the picture's size 65537x360 is out of range (2 to 65536 a side)"},
        {"no rate", [](HeightMeasurementRequest& r) { r.videoBitsPerSecond = 0; },
         "the video rate is not positive"},
        {"no frame rate", [](HeightMeasurementRequest& r) { r.framesPerSecond = -25; },
         "the frame rate is unknown or out of range"},
        {"a frame rate that is no number",
         [](HeightMeasurementRequest& r) { r.framesPerSecond = std::nan(""); },
         "the frame rate is unknown or out of range"},
        {"no time", [](HeightMeasurementRequest& r) { r.timeLimit = std::chrono::milliseconds(0); },
         "the time limit is not positive"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HeightMeasurementRequest request = Request();
        row.change(request);
        const HeightMeasurement choice = ChooseHeight(request);
        EXPECT_FALSE(choice.ok);
        EXPECT_EQ(choice.error, row.error);
        EXPECT_TRUE(choice.candidates.empty());
    }
    EXPECT_TRUE(fake.Runs().empty());
}

TEST(ChooseHeight, AFailureSaysWhatFfmpegSaidAndLeavesNothing) {
    const struct {
        const char* name;
        const char* script;
        const char* error;
    } rows[] = {
        {"the cut fails", "echo 'first line' >&2; printf 'Error opening input file\\n\\n' >&2; exit 1",
         "ffmpeg failed cutting the sample: Error opening input file"},
        {"a pass fails", "case \"$*\" in *'-pass 2'*) echo 'Error while opening encoder' >&2; exit 1;; esac",
         "ffmpeg failed encoding the sample (pass 2): Error while opening encoder"},
        {"a comparison fails", "case \"$*\" in *ssim@*) echo 'Invalid argument' >&2; exit 1;; esac",
         "ffmpeg failed scoring the sample: Invalid argument"},
        {"silently, by a signal", "kill -KILL $$", "ffmpeg failed cutting the sample"},
        {"a control character in its words", "printf 'bad \\033[2J\\n' >&2; exit 1",
         "ffmpeg failed cutting the sample: bad \\x1b[2J"},
        {"a comparison without a score", "exit 0",
         "ffmpeg's ssim filter gave no score for the sample at 640x360"},
        {"a candidate without a score",
         "case \"$*\" in *ssim@*) for i in 0 1 3; do\n"
         "  echo \"[ssim@candidate$i @ 0x1] SSIM Y:0.9 (10.0) All:0.9 (10.0)\" >&2; done;; esac",
         "ffmpeg's ssim filter gave no score for the sample at 426x240"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FakeFfmpeg fake(row.script);
        const HeightMeasurement choice = ChooseHeight(Request());
        EXPECT_FALSE(choice.ok);
        EXPECT_EQ(choice.error, row.error);
        EXPECT_EQ(choice.interruptedBy, 0);
        EXPECT_TRUE(choice.candidates.empty());
        EXPECT_EQ(fake.LeftBehind(), 0u);
    }
}

TEST(ChooseHeight, WithoutFfmpegSaysWhereToGetIt) {
    const ScratchFolder empty("no-ffmpeg");
    const std::string path = std::getenv("PATH");
    setenv("PATH", empty.Path().c_str(), 1);
    const HeightMeasurement choice = ChooseHeight(Request());
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(choice.ok);
    EXPECT_EQ(choice.error, "cannot run ffmpeg: not found in PATH (Debian package ffmpeg)");
}

TEST(ChooseHeight, StopsAtItsTimeLimitAndLeavesNothing) {
    // Each run well within the limit, all of them together not.
    const FakeFfmpeg fake(std::string("sleep 0.2\n") + kAnyScores);
    HeightMeasurementRequest request = Request();
    request.timeLimit = std::chrono::milliseconds(700);
    const auto start = std::chrono::steady_clock::now();
    const HeightMeasurement choice = ChooseHeight(request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(choice.ok);
    EXPECT_EQ(choice.error, "measuring the heights took longer than 0.7 s; stopped");
    EXPECT_GE(choice.seconds, 0.7);
    EXPECT_LT(fake.Runs().size(), 8u);
    EXPECT_EQ(fake.LeftBehind(), 0u);
}

TEST(ChooseHeight, AnInterruptStopsFfmpegAndSaysWhichSignal) {
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const FakeFfmpeg fake(
            "case \"$*\" in *'-pass 2'*) ;; *) exit 0;; esac\n"  // the first pass 2
            "kill -" +
            std::to_string(signal) + " $PPID; exec sleep 30");
        const auto start = std::chrono::steady_clock::now();
        const HeightMeasurement choice = ChooseHeight(Request());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_FALSE(choice.ok);
        EXPECT_EQ(choice.interruptedBy, signal);
        EXPECT_EQ(choice.error, "stopped");
        EXPECT_EQ(fake.Runs().size(), 3u);  // the cut, pass 1 and pass 2; nothing after it
        EXPECT_EQ(fake.LeftBehind(), 0u);
    }
}

TEST(BestScore, TheHighestScoreAndOfATieTheLargerHeight) {
    const struct {
        const char* name;
        std::vector<HeightScore> candidates;
        std::int64_t best;
    } rows[] = {
        {"the full height", {{360, 640, 0.99}, {288, 512, 0.98}, {144, 256, 0.90}}, 360},
        {"a smaller height", {{360, 640, 0.90}, {288, 512, 0.93}, {144, 256, 0.92}}, 288},
        {"the smallest", {{360, 640, 0.5}, {144, 256, 0.6}}, 144},
        {"a tie", {{360, 640, 0.9}, {288, 512, 0.95}, {240, 426, 0.95}}, 288},
        {"a tie, listed smallest first", {{240, 426, 0.95}, {288, 512, 0.95}, {360, 640, 0.9}}, 288},
        {"negative scores", {{360, 640, -0.2}, {288, 512, -0.1}}, 288},
        {"one", {{144, 256, 0.1}}, 144},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const HeightScore* best = BestScore(row.candidates);
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->height, row.best);
    }
    EXPECT_EQ(BestScore({}), nullptr);
}

}  // namespace
