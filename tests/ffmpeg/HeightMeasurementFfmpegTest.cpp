// --height auto's measuring against the installed ffmpeg, on two generated
// sources whose best height is known: fine detail that any smaller height
// loses, at a generous rate, and a smooth picture that a smaller height
// keeps, at a rate that starves the full one; and a file that is no video.
// Small frames, so that all run in well under a minute on two cores.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encode/ChildProcess.h"
#include "encode/HeightMeasurement.h"

#include "tests/encode/ChildTestSupport.h"

using quorvel::encode::ChildResult;
using quorvel::encode::ChooseHeight;
using quorvel::encode::HeightMeasurement;
using quorvel::encode::HeightMeasurementRequest;
using quorvel::encode::HeightScore;
using quorvel::encode::RunChild;
using quorvel::test_support::ScratchFolder;

namespace {

// A lossless source from a lavfi graph, at 640x360 and 25 fps.
std::string Generate(const ScratchFolder& folder, const std::string& name, const std::string& graph) {
    const std::string file = folder.Path() + "/" + name + ".mkv";
    ChildResult made = RunChild("ffmpeg", {"-nostdin", "-v", "error", "-f", "lavfi", "-i", graph, "-c:v",
                                           "ffv1", "-pix_fmt", "yuv420p", "-f", "matroska", file});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return file;
}

HeightMeasurementRequest Request(const std::string& file, double seconds, std::int64_t videoBitsPerSecond) {
    HeightMeasurementRequest request;
    request.source = file;
    request.durationSeconds = seconds;
    request.width = 640;
    request.height = 360;
    request.displayAspect = 16.0 / 9;
    request.videoBitsPerSecond = videoBitsPerSecond;
    request.framesPerSecond = 25;
    return request;
}

double ScoreAt(const HeightMeasurement& choice, std::int64_t height) {
    for (const HeightScore& candidate : choice.candidates)
        if (candidate.height == height) return candidate.ssim;
    ADD_FAILURE() << "no candidate of " << height << " lines";
    return 0;
}

// The measured figures, for the log.
void Show(const char* name, const HeightMeasurement& choice) {
    std::cout << name << ":";
    for (const HeightScore& candidate : choice.candidates)
        std::cout << " " << candidate.width << "x" << candidate.height << " " << candidate.ssim;
    std::cout << "; best " << choice.best.height << ", " << choice.samples.size() << " sample(s), "
              << choice.seconds << " s\n";
}

class HeightMeasurementWithFfmpeg : public testing::Test {
protected:
    HeightMeasurementWithFfmpeg() : m_sources("height-sources"), m_temporary("height-temporary") {
        const char* temporary = std::getenv("TMPDIR");
        if (temporary) m_previousTemporary = temporary;
        setenv("TMPDIR", m_temporary.Path().c_str(), 1);
    }
    ~HeightMeasurementWithFfmpeg() override {
        if (m_previousTemporary.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_previousTemporary.c_str(), 1);
    }

    // The candidates as the source's shape gives them, and nothing left.
    void ExpectCandidatesAndNothingLeft(const HeightMeasurement& choice) const {
        const std::vector<std::pair<std::int64_t, std::int64_t>> sizes{
            {640, 360}, {512, 288}, {426, 240}, {256, 144}};
        ASSERT_EQ(choice.candidates.size(), sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            EXPECT_EQ(choice.candidates[i].width, sizes[i].first);
            EXPECT_EQ(choice.candidates[i].height, sizes[i].second);
            EXPECT_GT(choice.candidates[i].ssim, 0);
            EXPECT_LE(choice.candidates[i].ssim, 1);
        }
        EXPECT_GT(choice.seconds, 0);
        EXPECT_TRUE(m_temporary.Names().empty());
    }

    ScratchFolder m_sources;
    ScratchFolder m_temporary;
    std::string m_previousTemporary;
};

TEST_F(HeightMeasurementWithFfmpeg, FineDetailKeepsTheFullHeight) {
    // Stripes of about 2.4 pixels, drifting a pixel a frame: any smaller
    // height blurs them into grey. Two seconds: measured whole.
    const std::string source = Generate(
        m_sources, "fine",
        "nullsrc=s=640x360:r=25:d=2,format=gray,geq=lum='128+100*sin((X+N)*2.6)*sin(Y*2.6)',format=yuv420p");
    const HeightMeasurement choice = ChooseHeight(Request(source, 2, 1000000));
    ASSERT_TRUE(choice.ok) << choice.error;
    Show("fine detail at 1000000 bit/s", choice);
    ExpectCandidatesAndNothingLeft(choice);
    ASSERT_EQ(choice.samples.size(), 1u);
    EXPECT_TRUE(choice.samples[0].wholeClip);
    EXPECT_EQ(choice.best.height, 360);
    for (const std::int64_t smaller : {288, 240, 144})
        EXPECT_GT(ScoreAt(choice, 360), ScoreAt(choice, smaller) + 0.1);
}

TEST_F(HeightMeasurementWithFfmpeg, ASmoothPictureAtAStarvedRateIsBestSmaller) {
    // A blurred fractal zooming in: nothing a smaller height loses, and at
    // 20 kbit/s the full one has too few bits for its pixels. Four seconds:
    // one sample, in the middle.
    const std::string source = Generate(
        m_sources, "smooth", "mandelbrot=s=640x360:r=25,trim=duration=4,gblur=sigma=5,format=yuv420p");
    const HeightMeasurement choice = ChooseHeight(Request(source, 4, 20000));
    ASSERT_TRUE(choice.ok) << choice.error;
    Show("smooth picture at 20000 bit/s", choice);
    ExpectCandidatesAndNothingLeft(choice);
    ASSERT_EQ(choice.samples.size(), 1u);
    EXPECT_FALSE(choice.samples[0].wholeClip);
    EXPECT_LT(choice.best.height, 360);
    EXPECT_GT(choice.best.ssim, ScoreAt(choice, 360) + 0.02);
}

TEST_F(HeightMeasurementWithFfmpeg, ASourceFfmpegCannotReadFailsAndLeavesNothing) {
    const std::string source = m_sources.Path() + "/not-a-video.mkv";
    std::ofstream(source) << "not a video\n";
    const HeightMeasurement choice = ChooseHeight(Request(source, 4, 20000));
    EXPECT_FALSE(choice.ok);
    EXPECT_TRUE(choice.error.starts_with("ffmpeg failed cutting the sample: ")) << choice.error;
    EXPECT_TRUE(choice.candidates.empty());
    EXPECT_TRUE(m_temporary.Names().empty());
}

}  // namespace
