// Runs the encode of a fit: the two ffmpeg passes of the plan, each read for
// its progress; the file checked against the target and encoded again at the
// rate fit/NextAttempt picks until one fits; the file that fits renamed to
// the output. Nothing is left behind but that file: the pass logs and
// ffmpeg's messages live in a private temporary folder, and each attempt's
// file is a temporary one of our own in the output's folder, all removed
// whatever happens. Any Linux host may run it; it prints nothing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FitPlan.h"
#include "fit/NextAttempt.h"

namespace quorvel::encode {

class TerminationSignals;

// Measuring an attempt's video stream reads the whole file, at disk speed.
inline constexpr std::chrono::milliseconds kMeasureTimeLimit{120000};
// The last lines of ffmpeg's messages that a failure shows.
inline constexpr std::size_t kFailureLogLines = 8;
// A pass that ends this far short of the clip's length (and half a second)
// read a truncated or damaged source: ffmpeg stops at the damage, exit 0.
inline constexpr double kShortestShareRead = 0.95;

struct FitEncodeRequest {
    fit::FitResult plan;  // FITS; its rates are the first attempt's
    const fit::ContainerProfile* profile = nullptr;
    fit::PassSettings passSettings;  // the fit block's
    double framesPerSecond = 0;  // as encoded
    // The source's own video rate where the plan is capped at it; none: no cap.
    std::optional<std::int64_t> sourceVideoBitsPerSecond;
    std::string input;
    std::string output;
    bool overwrite = false;
};

struct EncodeProgress {
    int attempt;                        // from 1
    int pass;                           // 1 or 2
    double shareDone;                   // of this pass, 0 to 1
    std::optional<double> speed;        // times real time
    std::optional<double> secondsLeft;  // of this pass
};

struct EncodeAttempt {
    std::int64_t videoBitsPerSecond;
    std::int64_t fileBytes;
    std::optional<std::int64_t> videoStreamBytes;  // none where ffprobe could not tell
};

struct FitEncodeObserver {
    std::function<void(const EncodeProgress&)> onProgress;
    // After each attempt, with the decision taken on it.
    std::function<void(int attempt, const EncodeAttempt&, const fit::AttemptDecision&)> onAttempt;
};

enum class OutputRefusal { NONE, EXISTS, SAME_FILE, FOLDER };

enum class EncodeStatus {
    WRITTEN,
    REFUSED,  // see refusal; nothing ran
    NONE_FITS,
    FAILED,  // see error
    INTERRUPTED,
};

struct FitEncodeOutcome {
    EncodeStatus status = EncodeStatus::FAILED;
    OutputRefusal refusal = OutputRefusal::NONE;
    std::vector<EncodeAttempt> attempts;
    fit::AttemptReason lastReason = fit::AttemptReason::NO_ATTEMPTS;
    int keptAttempt = -1;                     // WRITTEN: its index in attempts
    std::int64_t bytes = 0;                   // WRITTEN: the output's
    double sharePercent = 0;                  // WRITTEN: of the target
    double seconds = 0;                       // the whole encode's, wall time
    std::string error;                        // FAILED: one line, naming the file it is about
    std::vector<std::string> ffmpegMessages;  // FAILED by ffmpeg's exit: its last lines, printable
    int interruptedBy = 0;                    // INTERRUPTED: the signal
};

// Why the output may not be written: INPUT and OUTPUT one file (by device and
// inode, whatever the names), OUTPUT a folder, or OUTPUT present without
// overwrite (a dangling link counts: it is an entry we would replace).
OutputRefusal RefuseOutput(const std::string& input, const std::string& output, bool overwrite);

// The two passes' arguments, without the program's name, as RunFitEncode
// runs them: the plan's words at this video rate, with ffmpeg's progress on
// the standard output, and pass 2 writing over the empty file made for it.
// None where the plan does not fit.
std::optional<std::array<std::vector<std::string>, 2>> EncodePassArguments(const FitEncodeRequest& request,
                                                                           std::int64_t videoBitsPerSecond,
                                                                           const fit::PassFiles& files);

FitEncodeOutcome RunFitEncode(const FitEncodeRequest& request, const FitEncodeObserver& observer,
                              const TerminationSignals& termination);

}  // namespace quorvel::encode
