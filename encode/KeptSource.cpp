#include "encode/KeptSource.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DecimalText.h"

#include "fit/FfmpegCommands.h"

#include "encode/AttemptReadBack.h"
#include "encode/ChildProcess.h"
#include "encode/EncodeStop.h"
#include "encode/FfmpegLog.h"
#include "encode/FlatAnswer.h"
#include "encode/PrintableText.h"
#include "encode/VideoProbe.h"

namespace quorvel::encode {

namespace {

// Only what the rule reads: no packets, so a few hundred bytes a stream.
constexpr const char* kKeepingEntries =
    "stream=index,codec_type,codec_name,nb_frames:stream_disposition=attached_pic:format=format_name";
constexpr std::size_t kKeepingAnswerLimit = 1 << 16;
constexpr std::size_t kCopyBlockBytes = 1 << 16;

// The source's bytes onto file's; returns 0 or the errno.
int CopyBytes(const std::string& input, int descriptor, const EncodeStop& termination) {
    const int source = open(input.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (source < 0) return errno;
    char block[kCopyBlockBytes];
    int error = 0;
    while (error == 0 && termination.Caught() == 0) {
        const ssize_t got = read(source, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        for (ssize_t written = 0; written < got && error == 0;) {
            const ssize_t put = write(descriptor, block + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno != EINTR) error = errno;
            if (put > 0) written += put;
        }
    }
    close(source);
    return error;
}

// The streams copied into the profile's container, with the file's metadata
// and chapters; "" where it went well, else why not.
std::string Remux(const FitEncodeRequest& request, const AttemptFile& file, const std::string& logPath,
                  const EncodeStop& termination) {
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) return std::string("cannot write ffmpeg's messages: ") + std::strerror(errno);
    std::vector<std::string> arguments{"-nostats", "-loglevel", kFfmpegLogLevel, "-y"};
    arguments.insert(arguments.end(), fit::kInputProtocolOptions.begin(), fit::kInputProtocolOptions.end());
    arguments.insert(arguments.end(),
                     {"-i", fit::FfmpegFileName(request.input), "-map", "0", "-c", "copy", "-map_metadata",
                      "0", "-f", std::string(request.profile->muxer), file.handle});
    ChildOptions options;
    options.standardError = log;
    options.inactivityLimit = kMeasureTimeLimit;  // a copy runs at disk speed: only a silent one is stopped
    options.termination = &termination;
    const ChildResult child = RunChild("ffmpeg", arguments, options);
    close(log);
    if (termination.Caught() != 0) return "stopped";
    if (child.spawnError != 0) return std::string("cannot run ffmpeg: ") + std::strerror(child.spawnError);
    const FfmpegLog said = ReadFfmpegLog(logPath, file.handle, file.path);
    // ffmpeg 5.1 exits 0 after a trailer it could not write: its error lines tell.
    if (!child.exited || child.exitCode != 0 || !said.errors.empty())
        return "ffmpeg could not copy its streams" +
               (said.errors.empty() ? std::string() : ": " + said.errors.back());
    return {};
}

}  // namespace

fit::SourceKeepingFacts ReadSourceKeepingFacts(const FitEncodeRequest& request,
                                               const EncodeStop& termination) {
    fit::SourceKeepingFacts facts;
    facts.targetBytes = request.plan.targetBytes;
    facts.fileName = request.input;
    // A part of the clip is cut by the passes: the source as it is would be the whole clip.
    facts.reencode = request.reencode || request.passSettings.part.has_value();
    facts.pictureAsked = request.passSettings.scaleHeight != 0;
    facts.soundDropped = request.passSettings.sourceSound == fit::SourceSound::PRESENT &&
                         request.plan.audioMode == fit::AudioMode::NONE;
    struct stat status {};
    if (stat(request.input.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        facts.sourceBytes = static_cast<std::int64_t>(status.st_size);
    if (facts.reencode || !facts.sourceBytes || *facts.sourceBytes > facts.targetBytes) return facts;

    std::vector<std::string> arguments{"-v", "error"};
    arguments.insert(arguments.end(), fit::kInputProtocolOptions.begin(), fit::kInputProtocolOptions.end());
    arguments.insert(arguments.end(), {"-show_entries", kKeepingEntries, "-of", "flat", "-i",
                                       fit::FfmpegFileName(request.input)});
    ChildOptions options;
    options.timeLimit = kProbeTimeLimit;
    options.outputLimit = kKeepingAnswerLimit;
    options.termination = &termination;
    const ChildResult child = RunChild("ffprobe", arguments, options);
    // Codecs left unknown make the rule encode, as without this path.
    if (!child.exited || child.exitCode != 0 || child.stoppedFor != ChildStop::NONE) return facts;
    const FlatAnswer answer = ReadFlatAnswer(child.out);
    facts.formatNames = std::string(FieldOf(answer.format, "format_name"));
    const FlatFields* video = ChosenVideoStream(answer);
    for (const auto& [place, stream] : answer.streams) {
        const std::string codec(FieldOf(stream, "codec_name"));
        const std::string_view type = FieldOf(stream, "codec_type");
        if (&stream == video)
            facts.videoCodec = codec;
        else if (type == "audio")
            facts.audioCodecs.push_back(codec);
        else
            facts.otherCodecs.push_back(codec);
    }
    return facts;
}

KeptSourceRun KeepSource(const FitEncodeRequest& request, AttemptFiles& files, AttemptFile& file,
                         const std::string& logPath, const EncodeStop& termination) {
    KeptSourceRun run;
    run.decision = fit::DecideSourceKeeping(ReadSourceKeepingFacts(request, termination), *request.profile);
    if (const int signal = termination.Caught(); signal != 0) {
        run.interruptedBy = signal;
        return run;
    }
    if (run.decision.keeping == fit::SourceKeeping::ENCODE) {
        run.note = fit::EncodeReasonText(run.decision, *request.profile);
        return run;
    }
    const bool copy = run.decision.keeping == fit::SourceKeeping::COPY;
    const std::string kept = copy ? "copy" : "remux";
    const auto encodeAfterAll = [&](const std::string& why) {
        files.Remove(file);
        file = {};
        run.note = "the source fits, but its " + kept + " " + why + ": it is encoded";
        return run;
    };
    if (const int error = files.Make(file); error != 0) {
        file = {};
        run.note = std::string("the source fits, but no file could be made beside the output (") +
                   std::strerror(error) + "): it is encoded";
        return run;
    }
    if (copy) {
        if (const int error = CopyBytes(request.input, file.descriptor, termination); error != 0)
            return encodeAfterAll(std::string("failed (") + std::strerror(error) + ")");
    } else if (const std::string failed = Remux(request, file, logPath, termination); !failed.empty()) {
        if (termination.Caught() == 0) return encodeAfterAll("failed (" + failed + ")");
    }
    if (const int signal = termination.Caught(); signal != 0) {
        files.Remove(file);
        file = {};
        run.interruptedBy = signal;
        return run;
    }
    // As many frames as the attempts must hold (see kShortestShareRead).
    const double frames = request.plan.seconds * request.framesPerSecond;
    const auto leastFrames =
        static_cast<std::int64_t>(std::floor(frames * kShortestShareRead - 0.5 * request.framesPerSecond));
    const AttemptReadBack back =
        ReadBackAttempt(file.handle, std::max<std::int64_t>(leastFrames, 1), termination);
    if (const int signal = termination.Caught(); signal != 0) {
        files.Remove(file);
        file = {};
        run.interruptedBy = signal;
        return run;
    }
    if (!back.whole) return encodeAfterAll("does not read back whole (" + back.problem + ")");
    struct stat written {};
    if (fstat(file.descriptor, &written) != 0)
        return encodeAfterAll(std::string("cannot be read back (") + std::strerror(errno) + ")");
    run.bytes = static_cast<std::int64_t>(written.st_size);
    if (run.bytes > request.plan.targetBytes)
        return encodeAfterAll("came out at " + IntegerText(run.bytes) + " bytes, over the target");
    run.made = true;
    return run;
}

}  // namespace quorvel::encode
