#include "qt/MakerTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fit/FitReport.h"

#include "encode/OutputPlace.h"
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

std::string OutputRefusalText(encode::OutputRefusal refusal, const std::string& output) {
    using encode::OutputRefusal;
    const std::string name = encode::PrintableText(output);
    const std::string folder = encode::PrintableText(encode::OutputFolder(output));
    switch (refusal) {
        case OutputRefusal::NONE:
            return "";
        case OutputRefusal::EXISTS:
            return "Nothing written: " + name + " exists; choose another Output.";
        case OutputRefusal::SAME_FILE:
            return "Nothing written: " + name + " is the video itself; choose another Output.";
        case OutputRefusal::FOLDER:
            return "Nothing written: " + name + " is a folder; give a file name as the Output.";
        case OutputRefusal::NOT_A_FILE:
            return "Nothing written: " + name +
                   " is not a regular file and is never replaced; choose another Output.";
        case OutputRefusal::NO_FOLDER:
            return "Nothing written: no such folder " + folder + "; choose another Output.";
        case OutputRefusal::FOLDER_LOCKED:
            return "Nothing written: cannot write in " + folder + "; choose another Output.";
    }
    return "";
}

std::string OutcomeText(const encode::FitEncodeOutcome& outcome, const std::string& output,
                        std::int64_t targetBytes) {
    using encode::EncodeStatus;
    switch (outcome.status) {
        case EncodeStatus::WRITTEN: {
            char share[32];
            std::snprintf(share, sizeof share, "%.2f", outcome.sharePercent);
            const std::string name = encode::PrintableText(encode::OutputBaseName(output));
            if (outcome.sourceKeeping != fit::SourceKeeping::ENCODE)
                return "Already fits: " + name + ", " + fit::GroupedDigits(outcome.bytes) + " bytes, " +
                       share + " % of the target; " +
                       (outcome.sourceKeeping == fit::SourceKeeping::COPY
                            ? "the video copied as it is, nothing encoded."
                            : "its streams copied unchanged into this container, nothing encoded.");
            const std::size_t attempts = outcome.attempts.size();
            return "Made " + name + ": " + fit::GroupedDigits(outcome.bytes) + " bytes, " + share +
                   " % of the target, " + std::to_string(attempts) +
                   (attempts == 1 ? " attempt, " : " attempts, ") + DurationText(outcome.seconds) + "." +
                   (outcome.keepingNote.empty() ? "" : " (" + outcome.keepingNote + ".)");
        }
        case EncodeStatus::NONE_FITS:
            return "Nothing written: no attempt came out at most the target, " +
                   fit::GroupedDigits(targetBytes) + " bytes.";
        case EncodeStatus::INTERRUPTED:
            return "Canceled: nothing written.";
        case EncodeStatus::REFUSED:
            return OutputRefusalText(outcome.refusal, output);
        case EncodeStatus::FAILED:
            break;
    }
    return "Nothing written: " + outcome.error + ".";
}

}  // namespace quorvel::qt
