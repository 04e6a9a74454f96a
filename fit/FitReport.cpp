#include "fit/FitReport.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "fit/DecimalText.h"

namespace quorvel::fit {

namespace {

std::string Fixed(double value, int decimals) { return FixedDecimalText(value, decimals); }

std::string Bytes(std::int64_t value) { return Decimal(value) + " bytes"; }

}  // namespace

std::string Decimal(std::int64_t value) {
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string ShortestDecimal(double value) { return ShortestDecimalText(value); }

std::array<std::string, 5> BudgetLines(const FitResult& result, const ContainerProfile& profile, bool targetGiven) {
    const ContainerOverhead& overhead = profile.overhead;
    std::array<std::string, 5> lines;
    lines[0] = "Target:     " + Bytes(result.targetBytes) +
               (targetGiven ? std::string(" (as given)") : std::string(" (the dialog's disk space)"));
    if (result.audioBitsPerSecond > 0) {
        lines[1] = "Audio:      -" + Bytes(result.audioBytes) + " (" + Decimal(result.audioBitsPerSecond) +
                   " bit/s for " + Fixed(result.seconds, 3) + " s, and " +
                   ShortestDecimal(overhead.audioExcessPercent) + " % the encoder writes above its rate)";
    } else {
        lines[1] = "Audio:      -0 bytes (no sound)";
    }
    lines[2] = "Container:  -" + Bytes(result.overheadBytes) + " (" + std::string(profile.name) + ": " +
               Decimal(result.audioPackets) + " audio packets and the video frames)";
    lines[3] = "Margin:     -" + Bytes(result.marginBytes) + " (" + ShortestDecimal(result.marginPercent) +
               " % of the target)";
    lines[4] = "Video:      " + Bytes(result.videoBytes);
    return lines;
}

std::string RateLine(const FitResult& result) {
    switch (result.status) {
    case FitStatus::FITS: {
        // Our k is 1024; ffmpeg's is 1000, so the commands give plain bits.
        const double kbit = static_cast<double>(result.videoBitsPerSecond) / 1024.0;
        return "Video rate: " + Decimal(result.videoBitsPerSecond) + " bit/s (" + Fixed(std::floor(kbit), 0) +
               " kbit/s), for a two-pass encode";
    }
    case FitStatus::NO_ROOM:
        return "Does not fit: the target lacks " + Bytes(result.missingBytes) +
               " for audio, container and margin and any video";
    case FitStatus::NO_LENGTH: return "Does not fit: the clip has no length (frames / frames per second)";
    case FitStatus::NO_TARGET: return "Does not fit: there is no size to fill; give a target";
    }
    return {};
}

std::string AudioRateNote(const FitResult& result, const ContainerProfile&) {
    if (result.audioBitsPerSecond == result.plannedAudioBitsPerSecond) return {};
    return "Audio (kBIT): " + Decimal(result.plannedAudioBitsPerSecond / 1024) + " kbit/s (" +
           Decimal(result.plannedAudioBitsPerSecond) + " bit/s) comes out at " + Decimal(result.audioBitsPerSecond) +
           " bit/s, the nearest standard MP3 rate, which the fit budgets and passes";
}

std::string PlanLine(const FitResult& result, const ContainerProfile& profile) {
    std::string line = "The dialog's plan in " + std::string(profile.name) + ": " + Bytes(result.planBytes) + ", ";
    const std::int64_t over = result.planOverBytes;
    const double share = result.targetBytes > 0 ? static_cast<double>(over) * 100.0 / static_cast<double>(result.targetBytes) : 0.0;
    if (over > 0) line += Bytes(over) + " (" + Fixed(share, 2) + " %) over the target";
    else if (over < 0) line += Bytes(-over) + " (" + Fixed(-share, 2) + " %) under the target";
    else line += "exactly the target";
    return line;
}

}  // namespace quorvel::fit
