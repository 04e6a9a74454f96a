#include "encode/EncodePass.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

#include "encode/FfmpegProgress.h"

namespace quorvel::encode {

namespace {

using Clock = std::chrono::steady_clock;

// How far into the clip a report is: by the output's time, or by its frames
// where the encoder has written nothing yet (VP9's first pass writes no
// packets, so its output's time stays 0).
std::optional<double> ReachedSeconds(const FfmpegProgressReport& report, double framesPerSecond) {
    std::optional<double> reached = report.outputSeconds;
    if (report.frame && *report.frame > 0 && framesPerSecond > 0) {
        const double byFrames = static_cast<double>(*report.frame) / framesPerSecond;
        reached = std::max(reached.value_or(0), byFrames);
    }
    return reached;
}

}  // namespace

PassRun RunEncodePass(const std::vector<std::string>& arguments, const std::string& logPath,
                      const PassClip& clip, const FitEncodeObserver& observer,
                      const EncodeStop& termination) {
    PassRun run;
    // Each pass's messages alone, so that a failure shows its own.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) {
        run.logError = errno;
        return run;
    }
    const Clock::time_point started = Clock::now();
    FfmpegProgressReader reader([&](const FfmpegProgressReport& report) {
        if (!observer.onProgress) return;
        const double done = ReachedSeconds(report, clip.framesPerSecond).value_or(0);
        const double share = clip.clipSeconds > 0 ? std::clamp(done / clip.clipSeconds, 0.0, 1.0) : 0;
        std::optional<double> speed = report.speed;
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        if (!speed && elapsed > 0 && done > 0) speed = done / elapsed;
        std::optional<double> left;
        if (speed && *speed > 0) left = std::max(0.0, clip.clipSeconds - done) / *speed;
        // The last frame starts short of the clip's end: a pass that ends near it read it all.
        const bool whole = report.end && share >= kShortestShareRead;
        observer.onProgress({clip.attempt, clip.pass, whole ? 1.0 : share, speed, report.end ? 0.0 : left});
    });
    ChildOptions options;
    options.standardError = log;
    options.termination = &termination;
    options.onStandardOutput = [&](std::string_view piece) { reader.Read(piece); };
    run.child = RunChild("ffmpeg", arguments, options);
    close(log);
    run.reachedSeconds = ReachedSeconds(reader.Last(), clip.framesPerSecond);
    return run;
}

}  // namespace quorvel::encode
