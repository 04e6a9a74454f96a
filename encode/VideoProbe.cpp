#include "encode/VideoProbe.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DecimalText.h"

#include "fit/FfmpegCommands.h"

#include "encode/ChildProcess.h"
#include "encode/FlatAnswer.h"
#include "encode/PrintableText.h"
#include "encode/TerminationSignals.h"

namespace quorvel::encode {

namespace {

ProbeOutcome Failure(std::string cause) {
    ProbeOutcome outcome;
    outcome.error = std::move(cause);
    return outcome;
}

// The probe and each pass open INPUT again and read it from its start: a
// FIFO or a socket would be drained by the first reader and leave the next
// waiting for ever, a device never ends, and a folder holds no video.
std::optional<std::string> InputKindRefusal(mode_t mode) {
    if (S_ISREG(mode)) return std::nullopt;
    const char* kind = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISDIR(mode)  ? "a folder"
                                        : "a device";
    return std::string(kind) +
           ", not a regular file that the probe and each pass can read again from its start";
}

// A playlist or a concatenation list makes ffprobe open the files it names
// while it finds the format, before format_name could refuse it: the two
// that say so on their first line are refused before ffprobe runs.
std::optional<std::string> ListOfOtherFilesRefusal(const std::string& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;  // ffprobe says why
    char start[32];
    const ssize_t got = read(fd, start, sizeof start);
    close(fd);
    std::string_view head(start, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);  // a byte order mark
    const char* kind = head.starts_with("#EXTM3U")            ? "an HLS playlist"
                       : head.starts_with("ffconcat version") ? "a concatenation list"
                                                              : nullptr;
    if (kind == nullptr) return std::nullopt;
    return "a list of other files to read (" + std::string(kind) +
           "), not a video file; give the video itself";
}

std::string FirstLine(std::string_view text) {
    while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) text.remove_prefix(1);
    return std::string(text.substr(0, text.find('\n')));
}

}  // namespace

ProbeOutcome ReadProbeOutput(std::string_view output) {
    return ReadProbeOutput(ReadFlatAnswer(output));
}

ProbeOutcome ReadProbeOutput(const FlatAnswer& answer) {
    // format_name lists the demuxer's names, such as "mov,mp4,m4a,3gp,3g2,mj2".
    std::string_view formats = FieldOf(answer.format, "format_name");
    while (!formats.empty()) {
        const std::string_view format = formats.substr(0, formats.find(','));
        for (const std::string_view other : kFormatsOfOtherFiles)
            if (format == other)
                return Failure("a list of other files to read (ffprobe reads it as " + std::string(format) +
                               "), not a video file; give the video itself");
        formats.remove_prefix(std::min(formats.size(), format.size() + 1));
    }
    const FlatFields* video = ChosenVideoStream(answer);
    if (video == nullptr) return Failure("no video stream");

    std::optional<Ratio> rate = ReadRatio(FieldOf(*video, "avg_frame_rate"), '/');
    if (!rate) rate = ReadRatio(FieldOf(*video, "r_frame_rate"), '/');
    if (!rate) return Failure("the video stream has no frame rate");
    const SourceFacts source = ReadFfprobeSourceFacts(answer);
    if (const VideoSpan span = VideoSpanOf(answer, *video); span.truncated)
        return Failure("the video's packets span " + FixedDecimalText(*span.seconds, 2) + " s of the " +
                       FixedDecimalText(*span.headerSeconds, 2) +
                       " s its header gives; the file is truncated or damaged");
    // Where the rate varies, its frames over its span: Matroska's headers give
    // the stamps' rate, which would make the clip shorter than it is.
    const double framesPerSecond =
        source.frameRate == FrameRateKind::VARIABLE && source.averageFramesPerSecond
            ? *source.averageFramesPerSecond
            : static_cast<double>(rate->numerator) / static_cast<double>(rate->denominator);

    std::optional<std::int64_t> frames = ReadWholeNumber(FieldOf(*video, "nb_frames"));
    if (!frames || *frames <= 0) frames = source.storedFrames;
    if (!frames || *frames <= 0) {
        const std::optional<double> seconds = source.videoSeconds;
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
    outcome.source = source;
    return outcome;
}

ProbeOutcome ProbeVideo(const std::string& file, std::chrono::milliseconds timeLimit) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return Failure(std::strerror(errno));
    if (const std::optional<std::string> refusal = InputKindRefusal(status.st_mode)) return Failure(*refusal);
    if (const std::optional<std::string> refusal = ListOfOtherFilesRefusal(file)) return Failure(*refusal);
    const TerminationSignals termination;
    // The answer is read as it comes, on a thread of its own, so that the
    // packets' lines are summed and dropped rather than kept.
    int answerPipe[2];
    if (pipe2(answerPipe, O_CLOEXEC) != 0)
        return Failure(std::string("cannot run ffprobe: ") + std::strerror(errno));
    FlatAnswerReader reader;
    bool answerOverLimit = false;
    std::thread readingAnswer([&reader, &answerOverLimit, readEnd = answerPipe[0]] {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = read(readEnd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            reader.Read(std::string_view(buffer, static_cast<std::size_t>(got)));
            answerOverLimit = reader.KeptBytes() > kProbeOutputLimit;
            // Closed, the pipe stops ffprobe at its next write (SIGPIPE).
            if (answerOverLimit) break;
        }
        close(readEnd);
    });
    ChildOptions options;
    options.standardOutput = answerPipe[1];
    options.inactivityLimit = timeLimit;  // a long file takes long: only a silent ffprobe is stopped
    options.outputLimit = kProbeOutputLimit;
    options.termination = &termination;
    std::vector<std::string> arguments{"-v", "error"};
    arguments.insert(arguments.end(), fit::kInputProtocolOptions.begin(), fit::kInputProtocolOptions.end());
    arguments.insert(arguments.end(),
                     {"-show_entries", kProbeEntries, "-of", "flat", "-i", fit::FfmpegFileName(file)});
    const ChildResult child = RunChild("ffprobe", arguments, options);
    // ffprobe has ended and holds no writing end: the reading sees the end.
    close(answerPipe[1]);
    readingAnswer.join();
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
            return Failure("ffprobe wrote nothing for " +
                           ShortestDecimalText(std::chrono::duration<double>(timeLimit).count()) +
                           " s; stopped");
        case ChildStop::OUTPUT_LIMIT:
            answerOverLimit = true;
            break;
    }
    if (answerOverLimit)
        return Failure("ffprobe wrote more than " +
                       IntegerText(static_cast<std::int64_t>(kProbeOutputLimit)) + " bytes; stopped");
    if (!child.exited || child.exitCode != 0) {
        const std::string said = PrintableText(FirstLine(child.err));
        return Failure("ffprobe failed" + (said.empty() ? std::string() : ": " + said));
    }
    return ReadProbeOutput(reader.Finish());
}

}  // namespace quorvel::encode
