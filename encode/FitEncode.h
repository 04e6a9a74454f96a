// Runs the encode of a fit: the two ffmpeg passes of the plan, each read for
// its progress; the file read back whole, checked against the target and
// encoded again at the rate fit/NextAttempt picks until one fits; the
// largest file that fits renamed to the output, whatever a later attempt
// does. Nothing is left behind but that file: the pass logs and ffmpeg's
// messages live in a private temporary folder, and each attempt's file is a
// temporary one of our own in the output's folder (encode/AttemptFiles.h),
// all removed whatever happens; what a killed run left is swept first. A
// source already at most the target is written unchanged instead, where
// fit/SourceKeeping allows (encode/KeptSource.h), unless reencode asks
// otherwise. Any Linux host may run it; it prints nothing.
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
#include "fit/SourceKeeping.h"

#include "encode/OutputPlace.h"
#include "encode/StaleFiles.h"

namespace quorvel::encode {

class EncodeStop;

// A pass that ends this far short of the clip's length (and half a second)
// read a truncated or damaged source: ffmpeg stops at the damage, exit 0.
inline constexpr double kShortestShareRead = 0.95;

struct FitEncodeRequest {
    fit::FitResult plan;  // FITS; its rates are the first attempt's
    const fit::ContainerProfile* profile = nullptr;
    fit::PassSettings passSettings;  // the fit block's
    double framesPerSecond = 0;      // as encoded
    std::string input;
    std::string output;
    bool overwrite = false;
    // Encode even a source that already fits (encode/KeptSource.h), for a smaller file still.
    bool reencode = false;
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
    // Before the first pass, for each file or folder a killed run of ours left.
    std::function<void(const SweptEntry&)> onSwept;
};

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
    int keptAttempt = -1;     // WRITTEN: its index in attempts
    std::int64_t bytes = 0;   // WRITTEN: the output's
    double sharePercent = 0;  // WRITTEN: of the target
    double seconds = 0;       // the whole encode's, wall time
    // FAILED: one line, naming the file or folder at fault; WRITTEN: empty,
    // or why a later attempt than the one kept could not be made.
    std::string error;
    // With error, where ffmpeg's messages tell: its error lines where it marked
    // any (ffmpegErrors), else its last lines; printable.
    std::vector<std::string> ffmpegMessages;
    bool ffmpegErrors = false;
    int interruptedBy = 0;  // INTERRUPTED: the signal
    // WRITTEN: COPY or REMUX where OUTPUT is the source's streams unchanged
    // and no encoder ran (attempts then empty); else ENCODE.
    fit::SourceKeeping sourceKeeping = fit::SourceKeeping::ENCODE;
    // Why a source that fits was encoded after all; empty where it was not one.
    std::string keepingNote;
};

// The two passes' arguments, without the program's name, as RunFitEncode
// runs them: the plan's words at this video rate, with ffmpeg's progress on
// the standard output, each message line marked with its level, and pass 2
// writing over the empty file made for it.
// None where the plan does not fit.
std::optional<std::array<std::vector<std::string>, 2>> EncodePassArguments(const FitEncodeRequest& request,
                                                                           std::int64_t videoBitsPerSecond,
                                                                           const fit::PassFiles& files);

// A stop that termination reports (a signal, or a Cancel from another
// thread) ends the run INTERRUPTED, with nothing left behind.
FitEncodeOutcome RunFitEncode(const FitEncodeRequest& request, const FitEncodeObserver& observer,
                              const EncodeStop& termination);

}  // namespace quorvel::encode
