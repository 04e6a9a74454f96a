// One ffmpeg pass of an attempt: its messages to a log of their own, its
// progress read as it comes and turned into the share of the clip done,
// the speed and the time left.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "encode/ChildProcess.h"
#include "encode/FitEncode.h"

namespace quorvel::encode {

struct PassRun {
    ChildResult child;
    int logError = 0;
    std::optional<double> reachedSeconds;  // the output's time at ffmpeg's last report
};

struct PassClip {
    int attempt;
    int pass;
    double clipSeconds;
    double framesPerSecond;
};

PassRun RunEncodePass(const std::vector<std::string>& arguments, const std::string& logPath,
                      const PassClip& clip, const FitEncodeObserver& observer, const EncodeStop& termination);

}  // namespace quorvel::encode
