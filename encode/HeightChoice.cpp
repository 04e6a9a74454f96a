#include "encode/HeightChoice.h"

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

#include "encode/ChildProcess.h"
#include "encode/HeightCandidates.h"
#include "encode/PrintableText.h"
#include "encode/SsimSummary.h"
#include "encode/TerminationSignals.h"

namespace quorvel::encode {

namespace {

using Clock = std::chrono::steady_clock;
using Words = std::vector<std::string>;

// ffmpeg says little with -v error, but the ssim filter's summary needs its
// info messages, which name the inputs and list their tags: ample for both.
constexpr std::size_t kMessagesLimit = 1 << 20;
// Beyond these a request is no picture ffmpeg encodes; the bounds keep every
// figure of the words well within range.
constexpr std::int64_t kMostLines = 1 << 16;
constexpr double kMostFramesPerSecond = 1000;
constexpr double kLongestClipSeconds = 1e9;

// A private folder (mode 0700) for the samples and the pass logs, removed
// with all it holds however the measuring ends.
class PrivateFolder {
public:
    PrivateFolder() {
        std::error_code error;
        std::string pattern = std::filesystem::temp_directory_path(error).string();
        if (error) pattern = "/tmp";
        pattern += "/quorvel-height-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
        else
            m_error = errno;
    }
    ~PrivateFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& Path() const { return m_path; }
    int Error() const { return m_error; }

private:
    std::string m_path;
    int m_error = 0;
};

// The profile's words, which need no quotes, one argument each.
void AppendOptions(Words& words, std::string_view options, std::string_view passLog = {}) {
    while (!options.empty()) {
        const std::size_t space = options.find(' ');
        std::string word(options.substr(0, space));
        if (const std::size_t at = word.find(fit::kPassLogName); at != std::string::npos)
            word.replace(at, fit::kPassLogName.size(), fit::FfmpegFileName(passLog));
        if (!word.empty()) words.push_back(std::move(word));
        if (space == std::string_view::npos) break;
        options.remove_prefix(space + 1);
    }
}

std::string SizeText(std::int64_t width, std::int64_t height) {
    return IntegerText(width) + "x" + IntegerText(height);
}

// The scale filter's width and height.
std::string ScaleSize(std::int64_t width, std::int64_t height) {
    return IntegerText(width) + ":" + IntegerText(height);
}

// The sample read from the source: the whole clip, or its stretch, found by
// decoding from the key frame before it, so that every run reads the same
// frames.
Words SampleInput(const ClipSample& sample, const std::string& source) {
    Words words;
    if (!sample.wholeClip)
        words = {"-ss", ShortestFixedDecimalText(sample.startSeconds), "-t",
                 ShortestFixedDecimalText(sample.seconds)};
    words.insert(words.end(), {"-i", fit::FfmpegFileName(source)});
    return words;
}

struct Step {
    std::string error;  // empty: it ran and ended well
    int interruptedBy = 0;
    std::string messages;
};

class Measuring {
public:
    Measuring(const HeightChoiceRequest& request, const std::string& folder)
        : m_request(request),
          m_deadline(Clock::now() + request.timeLimit),
          m_passLog(folder + "/passlog"),
          m_sampleFile(folder + "/sample.mkv"),
          m_rate(ShortestFixedDecimalText(request.framesPerSecond)) {}

    // The sample at that size in the profile's two passes, then scored.
    std::optional<double> Score(const ClipSample& sample, std::int64_t width, std::int64_t height,
                                Step& step) {
        const std::string size = SizeText(width, height);
        for (std::size_t pass = 0; pass < 2; ++pass) {
            step = Run(EncodeWords(sample, width, height, pass));
            if (!step.error.empty() || step.interruptedBy != 0) {
                Explain(step, "encoding the sample at " + size);
                return std::nullopt;
            }
        }
        step = Run(CompareWords(sample));
        if (!step.error.empty() || step.interruptedBy != 0) {
            Explain(step, "scoring the sample at " + size);
            return std::nullopt;
        }
        const std::optional<double> score = ReadSsimSummary(step.messages);
        if (!score) step.error = "ffmpeg's ssim filter gave no score for the sample at " + size;
        return score;
    }

private:
    Words EncodeWords(const ClipSample& sample, std::int64_t width, std::int64_t height,
                      std::size_t pass) const {
        const fit::VideoEncoderSettings& video = m_request.profile->video;
        Words words{"-nostdin", "-hide_banner", "-nostats", "-v", "error", "-y"};
        const Words input = SampleInput(sample, m_request.source);
        words.insert(words.end(), input.begin(), input.end());
        words.insert(words.end(),
                     {"-map", "0:v:0", "-vf", "fps=" + m_rate + ",scale=" + ScaleSize(width, height), "-c:v",
                      std::string(video.encoder)});
        AppendOptions(words, video.options);
        words.insert(words.end(), {"-b:v", IntegerText(m_request.videoBitsPerSecond)});
        AppendOptions(words, video.passOptions[pass], m_passLog);
        AppendOptions(words, video.passSpeedOptions[pass]);
        words.push_back("-an");
        if (pass == 0)
            words.insert(words.end(), {"-f", "null", "/dev/null"});
        else
            words.insert(words.end(), {"-f", "matroska", fit::FfmpegFileName(m_sampleFile)});
        return words;
    }

    // Both pictures at the source's size in one pixel format, their time
    // stamps from zero, frame by frame.
    Words CompareWords(const ClipSample& sample) const {
        Words words{"-nostdin", "-hide_banner", "-nostats", "-i", fit::FfmpegFileName(m_sampleFile)};
        const Words input = SampleInput(sample, m_request.source);
        words.insert(words.end(), input.begin(), input.end());
        words.insert(words.end(),
                     {"-lavfi",
                      "[0:v:0]scale=" + ScaleSize(m_request.width, m_request.height) +
                          ",format=yuv420p,setpts=PTS-STARTPTS[encoded];" + "[1:v:0]fps=" + m_rate +
                          ",format=yuv420p,setpts=PTS-STARTPTS[source];" + "[encoded][source]ssim=shortest=1",
                      "-an", "-f", "null", "-"});
        return words;
    }

    Step Run(const Words& words) {
        Step step;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
        if (left.count() <= 0) {
            step.error = TimeLimitText();
            return step;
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
            step.error = "failed";  // Explain says what ffmpeg did
            m_failed = true;
        }
        return step;
    }

    // A failed ffmpeg gets its last words and what it was doing.
    void Explain(Step& step, const std::string& doing) {
        if (!m_failed) return;
        m_failed = false;
        std::string_view messages = step.messages;
        while (!messages.empty() &&
               (messages.back() == '\n' || messages.back() == '\r' || messages.back() == ' '))
            messages.remove_suffix(1);
        const std::size_t lineStart = messages.find_last_of("\r\n");
        const std::string said =
            PrintableText(lineStart == std::string_view::npos ? messages : messages.substr(lineStart + 1));
        step.error = "ffmpeg failed " + doing + (said.empty() ? std::string() : ": " + said);
    }

    std::string TimeLimitText() const {
        return "measuring the heights took longer than " +
               ShortestDecimalText(std::chrono::duration<double>(m_request.timeLimit).count()) +
               " s; stopped";
    }

    const HeightChoiceRequest& m_request;
    const TerminationSignals m_termination;
    const Clock::time_point m_deadline;
    const std::string m_passLog;
    const std::string m_sampleFile;
    const std::string m_rate;
    bool m_failed = false;
};

std::string RequestRefusal(const HeightChoiceRequest& request) {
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

HeightChoice ChooseHeight(const HeightChoiceRequest& request) {
    const Clock::time_point start = Clock::now();
    HeightChoice choice;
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
    const PrivateFolder folder;
    if (folder.Path().empty())
        return finish(std::string("cannot make a private temporary folder: ") +
                      std::strerror(folder.Error()));
    Measuring measuring(request, folder.Path());
    for (const std::int64_t height : CandidateHeights(request.height)) {
        HeightScore candidate{height, WidthForHeight(height, aspect), 0};
        for (const ClipSample& sample : choice.samples) {
            Step step;
            const std::optional<double> score = measuring.Score(sample, candidate.width, height, step);
            if (!score) {
                choice.interruptedBy = step.interruptedBy;
                return finish(step.error);
            }
            candidate.ssim += *score / static_cast<double>(choice.samples.size());
        }
        choice.candidates.push_back(candidate);
    }
    choice.best = *BestScore(choice.candidates);
    return finish({});
}

}  // namespace quorvel::encode
