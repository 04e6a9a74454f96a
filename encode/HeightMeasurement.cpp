#include "encode/HeightMeasurement.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <stdlib.h>

#include "core/DecimalText.h"

#include "fit/FfmpegCommands.h"
#include "fit/HeightCandidates.h"
#include "fit/PictureShape.h"

#include "encode/ChildProcess.h"
#include "encode/PrintableText.h"
#include "encode/PrivateFolder.h"
#include "encode/SsimSummary.h"
#include "encode/TerminationSignals.h"

namespace quorvel::encode {

namespace {

using Clock = std::chrono::steady_clock;
using Words = std::vector<std::string>;

// ffmpeg says little with -v error, but the ssim filters' summaries need its
// info messages, which name the inputs and list their tags: ample for both.
constexpr std::size_t kMessagesLimit = 1 << 20;
// Beyond these a request is no picture ffmpeg encodes; the bounds keep every
// figure of the words well within range.
constexpr std::int64_t kMostLines = 1 << 16;
constexpr double kMostFramesPerSecond = 1000;
constexpr double kLongestClipSeconds = 1e9;

// The profile's words, one argument each, the pass log's name in its place.
void AppendOptions(Words& words, std::string_view options, std::string_view passLog = {}) {
    for (std::string& word : fit::OptionWords(options, passLog)) words.push_back(std::move(word));
}

std::string SizeText(std::int64_t width, std::int64_t height) {
    return IntegerText(width) + "x" + IntegerText(height);
}

std::string IndexText(std::size_t index) {
    return IntegerText(static_cast<std::int64_t>(index));
}

// The scale filter's width and height.
std::string ScaleSize(std::int64_t width, std::int64_t height) {
    return IntegerText(width) + ":" + IntegerText(height);
}

// The name of the ssim filter that scores the candidate of that index, as
// its summary line starts with it.
std::string ScoreFilterName(std::size_t candidate) {
    return "ssim@candidate" + IndexText(candidate);
}

struct Step {
    std::string error;  // empty: it ran and ended well
    int interruptedBy = 0;
    std::string messages;
};

// Each sample is cut from the source once, losslessly, at the planned frame
// rate: the source is read from the key frame before the sample, so that
// every later run reading it again would decode up to a group of pictures
// for nothing (over half the time on a clip with 10 s between key frames).
// Then every candidate is encoded at once in each pass, one encoder an
// output, and all are scored in one run: the sample is decoded three times
// however many heights there are.
class Measuring {
public:
    Measuring(const HeightMeasurementRequest& request, const std::string& folder)
        : m_request(request),
          m_deadline(Clock::now() + request.timeLimit),
          m_folder(folder),
          m_sampleFile(folder + "/sample.mkv"),
          m_rate(ShortestFixedDecimalText(request.framesPerSecond)),
          m_shown{request.width, request.height},
          m_reference(fit::EncodedSize(m_shown, request.profile->video)) {}

    // Each candidate's score on the sample, in their order; none where a
    // run failed, and step says why.
    std::optional<std::vector<double>> Score(const ClipSample& sample,
                                             const std::vector<HeightScore>& candidates, Step& step) {
        if (!Ran(CutWords(sample), "cutting the sample", step)) return std::nullopt;
        if (!Ran(EncodeWords(candidates, 0), "encoding the sample (pass 1)", step)) return std::nullopt;
        if (!Ran(EncodeWords(candidates, 1), "encoding the sample (pass 2)", step)) return std::nullopt;
        if (!Ran(CompareWords(candidates.size()), "scoring the sample", step)) return std::nullopt;
        std::vector<double> scores;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::optional<double> score = ReadSsimSummary(step.messages, ScoreFilterName(i));
            if (!score) {
                step.error = "ffmpeg's ssim filter gave no score for the sample at " +
                             SizeText(candidates[i].width, candidates[i].height);
                return std::nullopt;
            }
            scores.push_back(*score);
        }
        return scores;
    }

private:
    static Words Quiet() { return {"-nostdin", "-hide_banner", "-nostats", "-v", "error", "-y"}; }

    std::string EncodedFile(std::size_t candidate) const {
        return m_folder + "/candidate" + IndexText(candidate) + ".mkv";
    }

    // The source's stretch, from the key frame before it to the frame
    // exactly at its start, or the whole clip; FFV1, which every ffmpeg has.
    // Turned upright by ffmpeg as it decodes, and cropped to even where the
    // encoder needs it, as the passes do: the source's own candidate is then
    // the very picture the encode writes at the source's height.
    Words CutWords(const ClipSample& sample) const {
        Words words = Quiet();
        if (!sample.wholeClip)
            words.insert(words.end(), {"-ss", ShortestFixedDecimalText(sample.startSeconds), "-t",
                                       ShortestFixedDecimalText(sample.seconds)});
        words.insert(words.end(), fit::kInputProtocolOptions.begin(), fit::kInputProtocolOptions.end());
        words.insert(words.end(), {"-i", fit::FfmpegFileName(m_request.source), "-map",
                                   "0:v:" + IndexText(static_cast<std::size_t>(m_request.videoStreamPlace)),
                                   "-vf", CutFilter(), "-c:v", "ffv1", "-an", "-f", "matroska",
                                   fit::FfmpegFileName(m_sampleFile)});
        return words;
    }

    std::string CutFilter() const {
        const std::string rate = "fps=" + m_rate;
        if (!fit::CropsToEven(m_shown, m_request.profile->video)) return rate;
        return rate + "," + std::string(fit::kCropToEvenFilter);
    }

    // The profile's pass for every candidate: the sample split, each copy
    // scaled to a candidate's size and encoded at the planned rate with a
    // pass log of its own.
    Words EncodeWords(const std::vector<HeightScore>& candidates, std::size_t pass) const {
        const fit::VideoEncoderSettings& video = m_request.profile->video;
        std::string graph = "[0:v:0]split=" + IndexText(candidates.size());
        for (std::size_t i = 0; i < candidates.size(); ++i) graph += "[copy" + IndexText(i) + "]";
        for (std::size_t i = 0; i < candidates.size(); ++i)
            graph += ";[copy" + IndexText(i) +
                     "]scale=" + ScaleSize(candidates[i].width, candidates[i].height) + "[scaled" +
                     IndexText(i) + "]";
        Words words = Quiet();
        words.insert(words.end(), {"-i", fit::FfmpegFileName(m_sampleFile), "-filter_complex", graph});
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            words.insert(words.end(),
                         {"-map", "[scaled" + IndexText(i) + "]", "-c:v", std::string(video.encoder)});
            AppendOptions(words, video.options);
            words.insert(words.end(), {"-b:v", IntegerText(m_request.videoBitsPerSecond)});
            AppendOptions(words, video.passOptions[pass], m_folder + "/passlog" + IndexText(i));
            AppendOptions(words, video.passSpeedOptions[pass]);
            words.push_back("-an");
            if (pass == 0)
                words.insert(words.end(), {"-f", "null", "/dev/null"});
            else
                words.insert(words.end(), {"-f", "matroska", fit::FfmpegFileName(EncodedFile(i))});
        }
        return words;
    }

    // Each encoded candidate back at the source's size against the sample,
    // both in one pixel format and their time stamps from zero, frame by
    // frame; the ssim filters' summaries need ffmpeg's info messages.
    Words CompareWords(std::size_t count) const {
        Words words{"-nostdin", "-hide_banner", "-nostats", "-y"};
        for (std::size_t i = 0; i < count; ++i)
            words.insert(words.end(), {"-i", fit::FfmpegFileName(EncodedFile(i))});
        words.insert(words.end(), {"-i", fit::FfmpegFileName(m_sampleFile)});
        const std::string sample = IndexText(count);
        std::string graph = "[" + sample + ":v:0]split=" + sample;
        for (std::size_t i = 0; i < count; ++i) graph += "[source" + IndexText(i) + "]";
        for (std::size_t i = 0; i < count; ++i) {
            const std::string n = IndexText(i);
            graph += ";[" + n + ":v:0]scale=" + ScaleSize(m_reference.width, m_reference.height) +
                     ",format=yuv420p,setpts=PTS-STARTPTS[encoded" + n + "];[source" + n +
                     "]format=yuv420p,setpts=PTS-STARTPTS[reference" + n + "];[encoded" + n + "][reference" +
                     n + "]" + ScoreFilterName(i) + "=shortest=1[score" + n + "]";
        }
        words.insert(words.end(), {"-filter_complex", graph});
        for (std::size_t i = 0; i < count; ++i)
            words.insert(words.end(), {"-map", "[score" + IndexText(i) + "]", "-f", "null", "-"});
        return words;
    }

    // Runs ffmpeg; false, with step saying why, where it did not end well.
    bool Ran(const Words& words, const std::string& doing, Step& step) {
        step = Step();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
        if (left.count() <= 0) {
            step.error = TimeLimitText();
            return false;
        }
        ChildOptions options;
        options.timeLimit = left;
        options.outputLimit = kMessagesLimit;
        options.termination = &m_termination;
        const ChildResult child = RunChild("ffmpeg", words, options);
        step.messages = child.err;
        if (const int signal = m_termination.Caught(); signal != 0) {
            step.interruptedBy = signal;
            step.error = "stopped";
        } else if (child.spawnError == ENOENT) {
            step.error = "cannot run ffmpeg: not found in PATH (Debian package ffmpeg)";
        } else if (child.spawnError != 0) {
            step.error = std::string("cannot run ffmpeg: ") + std::strerror(child.spawnError);
        } else if (child.stoppedFor == ChildStop::TIME_LIMIT) {
            step.error = TimeLimitText();
        } else if (child.stoppedFor == ChildStop::OUTPUT_LIMIT) {
            step.error = "ffmpeg wrote more than " + IntegerText(static_cast<std::int64_t>(kMessagesLimit)) +
                         " bytes; stopped";
        } else if (!child.exited || child.exitCode != 0) {
            const std::string said = PrintableText(LastLine(child.err));
            step.error = "ffmpeg failed " + doing + (said.empty() ? std::string() : ": " + said);
        }
        return step.error.empty();
    }

    // A failed ffmpeg's last words say why.
    static std::string_view LastLine(std::string_view messages) {
        while (!messages.empty() &&
               (messages.back() == '\n' || messages.back() == '\r' || messages.back() == ' '))
            messages.remove_suffix(1);
        const std::size_t lineStart = messages.find_last_of("\r\n");
        return lineStart == std::string_view::npos ? messages : messages.substr(lineStart + 1);
    }

    std::string TimeLimitText() const {
        return "measuring the heights took longer than " +
               ShortestDecimalText(std::chrono::duration<double>(m_request.timeLimit).count()) +
               " s; stopped";
    }

    const HeightMeasurementRequest& m_request;
    const TerminationSignals m_termination;
    const Clock::time_point m_deadline;
    const std::string m_folder;
    const std::string m_sampleFile;
    const std::string m_rate;
    const fit::PictureSize m_shown;
    const fit::PictureSize m_reference;  // the sample's size: the shown picture as encoded
};

std::string RequestRefusal(const HeightMeasurementRequest& request) {
    if (request.profile == nullptr) return "no container profile";
    if (!(request.durationSeconds > 0 && request.durationSeconds <= kLongestClipSeconds))
        return "the clip's duration is unknown or out of range";
    if (request.width < 2 || request.width > kMostLines || request.height < 2 || request.height > kMostLines)
        return "the picture's size " + SizeText(request.width, request.height) + " is out of range (2 to " +
               IntegerText(kMostLines) + " a side)";
    if (request.videoBitsPerSecond < 1) return "the video rate is not positive";
    if (!(request.framesPerSecond > 0 && request.framesPerSecond <= kMostFramesPerSecond))
        return "the frame rate is unknown or out of range";
    if (request.timeLimit.count() <= 0) return "the time limit is not positive";
    return {};
}

}  // namespace

const HeightScore* BestScore(const std::vector<HeightScore>& candidates) {
    const HeightScore* best = nullptr;
    for (const HeightScore& candidate : candidates) {
        const bool larger = best == nullptr || candidate.height > best->height;
        if (best == nullptr || candidate.ssim > best->ssim || (candidate.ssim == best->ssim && larger))
            best = &candidate;
    }
    return best;
}

HeightMeasurement ChooseHeight(const HeightMeasurementRequest& request) {
    const Clock::time_point start = Clock::now();
    HeightMeasurement choice;
    const auto finish = [&](std::string error) {
        choice.error = std::move(error);
        choice.ok = choice.error.empty();
        if (!choice.ok) choice.candidates.clear();
        choice.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return choice;
    };
    if (std::string refusal = RequestRefusal(request); !refusal.empty()) return finish(std::move(refusal));

    // Square samples where the display aspect is unknown.
    const double aspect = request.displayAspect > 0 && std::isfinite(request.displayAspect)
                              ? request.displayAspect
                              : static_cast<double>(request.width) / static_cast<double>(request.height);
    choice.samples = PlaceSamples(request.durationSeconds);
    // Samples of a part are placed in it.
    if (request.partStartSeconds)
        for (ClipSample& sample : choice.samples) {
            sample.startSeconds += *request.partStartSeconds;
            sample.wholeClip = false;
        }
    const PrivateFolder folder("height");
    if (folder.Path().empty())
        return finish(std::string("cannot make a private temporary folder: ") +
                      std::strerror(folder.Error()));
    Measuring measuring(request, folder.Path());
    // The source's own candidate is its picture as the encoder takes it
    // unscaled, which keeps its stored samples' shape; the rest are scaled
    // to square samples at the display aspect.
    const fit::PictureSize own = fit::EncodedSize({request.width, request.height}, request.profile->video);
    choice.candidates.push_back({own.height, own.width, 0});
    const std::vector<std::int64_t> heights = fit::CandidateHeights(own.height);
    for (std::size_t i = 1; i < heights.size(); ++i)
        choice.candidates.push_back({heights[i], fit::WidthForHeight(heights[i], aspect), 0});
    for (const ClipSample& sample : choice.samples) {
        Step step;
        const std::optional<std::vector<double>> scores = measuring.Score(sample, choice.candidates, step);
        if (!scores) {
            choice.interruptedBy = step.interruptedBy;
            return finish(step.error);
        }
        for (std::size_t i = 0; i < scores->size(); ++i)
            choice.candidates[i].ssim += (*scores)[i] / static_cast<double>(choice.samples.size());
    }
    choice.best = *BestScore(choice.candidates);
    return finish({});
}

}  // namespace quorvel::encode
