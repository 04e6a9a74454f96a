#include "encode/VideoProbe.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include <sys/stat.h>

#include "core/Conversions.h"
#include "core/DecimalText.h"

#include "fit/FfmpegCommands.h"

#include "encode/ChildProcess.h"
#include "encode/PrintableText.h"
#include "encode/TerminationSignals.h"

namespace quorvel::encode {

namespace {

// A value of the flat output, its quotes taken off; empty when absent.
std::string_view FlatValue(std::string_view output, std::string_view key) {
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
        line.remove_prefix(key.size() + 1);
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            line = line.substr(1, line.size() - 2);
        return line;
    }
    return {};
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

struct Rate {
    std::int64_t numerator;
    std::int64_t denominator;
};

std::optional<Rate> ReadRate(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto numerator = WholeNumber(text.substr(0, slash));
    const auto denominator = WholeNumber(text.substr(slash + 1));
    if (!numerator || !denominator || *numerator <= 0 || *denominator <= 0) return std::nullopt;
    return Rate{*numerator, *denominator};
}

// A point in time, in seconds; any finite value.
std::optional<double> ReadTime(std::string_view text) {
    const RealPrefix number = ParseRealPrefix(text);
    if (number.consumed == 0 || number.consumed != text.size() || !std::isfinite(number.value))
        return std::nullopt;
    return number.value;
}

// A length of time, in seconds; above 0.
std::optional<double> ReadSeconds(std::string_view text) {
    const std::optional<double> seconds = ReadTime(text);
    if (!seconds || !(*seconds > 0.0)) return std::nullopt;
    return seconds;
}

ProbeOutcome Failure(std::string cause) {
    ProbeOutcome outcome;
    outcome.error = std::move(cause);
    return outcome;
}

std::string FirstLine(std::string_view text) {
    while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) text.remove_prefix(1);
    return std::string(text.substr(0, text.find('\n')));
}

}  // namespace

ProbeOutcome ReadProbeOutput(std::string_view output) {
    constexpr std::string_view kStream = "streams.stream.0.";
    if (output.find(kStream) == std::string_view::npos) return Failure("no video stream");
    auto field = [&](std::string_view name) {
        return FlatValue(output, std::string(kStream) + std::string(name));
    };

    std::optional<Rate> rate = ReadRate(field("avg_frame_rate"));
    if (!rate) rate = ReadRate(field("r_frame_rate"));
    if (!rate) return Failure("the video stream has no frame rate");
    const double framesPerSecond =
        static_cast<double>(rate->numerator) / static_cast<double>(rate->denominator);

    std::optional<std::int64_t> frames = WholeNumber(field("nb_frames"));
    if (!frames || *frames <= 0) {
        std::optional<double> seconds = ReadSeconds(field("duration"));
        if (!seconds) {
            // The file's duration runs from the file's start; the video may
            // start later (Matroska shifts it by the audio encoder's priming),
            // and only its own span holds its frames.
            seconds = ReadSeconds(FlatValue(output, "format.duration"));
            const std::optional<double> videoStart = ReadTime(field("start_time"));
            const std::optional<double> fileStart = ReadTime(FlatValue(output, "format.start_time"));
            if (seconds && videoStart && fileStart && *videoStart > *fileStart)
                *seconds -= *videoStart - *fileStart;
        }
        if (!seconds) return Failure("the video stream has neither a frame count nor a duration");
        const double count = std::round(*seconds * static_cast<double>(rate->numerator) /
                                        static_cast<double>(rate->denominator));
        if (!(count < 9e18 && count > -9e18)) return Failure("the video stream's duration is out of range");
        frames = static_cast<std::int64_t>(count);
    }
    // The dialog holds a 32-bit count: a larger one would wrap into another clip.
    constexpr std::int64_t kMostFrames = std::numeric_limits<std::int32_t>::max();
    if (*frames < 1 || *frames > kMostFrames)
        return Failure("the video stream's frame count " + IntegerText(*frames) + " is out of range (1 to " +
                       IntegerText(kMostFrames) + ")");

    ProbeOutcome outcome;
    outcome.ok = true;
    outcome.framesPerSecond = ShortestDecimalText(framesPerSecond);
    outcome.frames = IntegerText(*frames);
    return outcome;
}

ProbeOutcome ProbeVideo(const std::string& file, std::chrono::milliseconds timeLimit) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return Failure(std::strerror(errno));
    const TerminationSignals termination;
    ChildOptions options;
    options.timeLimit = timeLimit;
    options.outputLimit = kProbeOutputLimit;
    options.termination = &termination;
    const ChildResult child = RunChild(
        "ffprobe",
        {"-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=avg_frame_rate,r_frame_rate,nb_frames,duration,start_time:format=duration,start_time", "-of",
         "flat", "-i", fit::FfmpegFileName(file)},
        options);
    // Caught while ffprobe ran, or just after it ended: the user asked us to stop.
    if (const int signal = termination.Caught(); signal != 0) {
        ProbeOutcome outcome = Failure("stopped");
        outcome.interruptedBy = signal;
        return outcome;
    }
    if (child.spawnError == ENOENT)
        return Failure("cannot run ffprobe: not found in PATH (Debian package ffmpeg)");
    if (child.spawnError != 0)
        return Failure(std::string("cannot run ffprobe: ") + std::strerror(child.spawnError));
    switch (child.stoppedFor) {
        case ChildStop::NONE:
        case ChildStop::TERMINATION:
            break;
        case ChildStop::TIME_LIMIT:
            return Failure("ffprobe gave no answer within " +
                           ShortestDecimalText(std::chrono::duration<double>(timeLimit).count()) +
                           " s; stopped");
        case ChildStop::OUTPUT_LIMIT:
            return Failure("ffprobe wrote more than " +
                           IntegerText(static_cast<std::int64_t>(kProbeOutputLimit)) + " bytes; stopped");
    }
    if (!child.exited || child.exitCode != 0) {
        const std::string said = PrintableText(FirstLine(child.err));
        return Failure("ffprobe failed" + (said.empty() ? std::string() : ": " + said));
    }
    return ReadProbeOutput(child.out);
}

}  // namespace quorvel::encode
