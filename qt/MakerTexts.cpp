#include "qt/MakerTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fit/FitReport.h"

#include "encode/PrintableText.h"

namespace quorvel::qt {

std::string DurationText(double seconds) {
    const long long whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
    if (whole < 60) return std::to_string(whole) + " s";
    const std::string minutes = std::to_string(whole / 60 % 60) + " min " + std::to_string(whole % 60) + " s";
    return whole >= 3600 ? std::to_string(whole / 3600) + " h " + minutes : minutes;
}

std::string ProgressText(const encode::EncodeProgress& progress) {
    const int percent = static_cast<int>(std::floor(std::clamp(progress.shareDone, 0.0, 1.0) * 100));
    std::string text = "Attempt " + std::to_string(progress.attempt) + ", pass " +
                       std::to_string(progress.pass) + ": " + std::to_string(percent) + " %";
    if (progress.secondsLeft) text += ", about " + DurationText(*progress.secondsLeft) + " left in this pass";
    return text;
}

std::string AttemptLine(int attempt, const encode::EncodeAttempt& figures, std::int64_t targetBytes) {
    return "Attempt " + std::to_string(attempt) + ": video at " +
           fit::GroupedDigits(figures.videoBitsPerSecond) + " bit/s, " +
           fit::GroupedDigits(figures.fileBytes) + " bytes, " +
           (figures.fileBytes > targetBytes ? "over" : "at most") + " the target";
}

std::string OutcomeText(const encode::FitEncodeOutcome& outcome, const std::string& output,
                        std::int64_t targetBytes) {
    using encode::EncodeStatus;
    const std::string name = encode::PrintableText(output);
    switch (outcome.status) {
        case EncodeStatus::WRITTEN: {
            char share[32];
            std::snprintf(share, sizeof share, "%.2f", outcome.sharePercent);
            const std::size_t attempts = outcome.attempts.size();
            return "Made " + name + ": " + fit::GroupedDigits(outcome.bytes) + " bytes, " + share +
                   " % of the target, " + std::to_string(attempts) +
                   (attempts == 1 ? " attempt, " : " attempts, ") + DurationText(outcome.seconds) + ".";
        }
        case EncodeStatus::NONE_FITS:
            return "Nothing written: no attempt came out at most the target, " +
                   fit::GroupedDigits(targetBytes) + " bytes.";
        case EncodeStatus::INTERRUPTED:
            return "Canceled: nothing written.";
        case EncodeStatus::REFUSED:
            return "Nothing written: " + name + " cannot be written; choose another Output.";
        case EncodeStatus::FAILED:
            break;
    }
    return "Nothing written: " + outcome.error + ".";
}

}  // namespace quorvel::qt
