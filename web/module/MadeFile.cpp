#include "web/module/MadeFile.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/DecimalText.h"

#include "fit/NextAttempt.h"

namespace quorvel::web {

namespace {

// A figure rounded to 0, 1 or 2 decimal places, without trailing zeros.
std::string Rounded(double value, int decimals) {
    const double scale = decimals == 0 ? 1.0 : decimals == 1 ? 10.0 : 100.0;
    return ShortestDecimalText(std::round(value * scale) / scale);
}

// In the decimal units the services publish their limits in, to about
// three digits: a reader compares it with "25 MB", not with a byte count.
std::string SizeText(std::int64_t bytes) {
    static constexpr struct {
        double bytes;
        const char* name;
    } kUnits[] = {{1e9, "GB"}, {1e6, "MB"}, {1e3, "kB"}};
    for (const auto& unit : kUnits) {
        const double value = static_cast<double>(bytes) / unit.bytes;
        if (value >= 1.0) return Rounded(value, value < 100.0 ? 1 : 0) + " " + unit.name;
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// "4 s", "2.5 s", "5 min 0 s", "1 h 2 min 3 s".
std::string LengthText(double seconds) {
    if (seconds < 60.0) return Rounded(seconds, 1) + " s";
    const auto whole = static_cast<std::int64_t>(std::llround(seconds));
    const std::string minutes = std::to_string(whole / 60 % 60) + " min " + std::to_string(whole % 60) + " s";
    return whole >= 3600 ? std::to_string(whole / 3600) + " h " + minutes : minutes;
}

std::string SoundText(const fit::FitResult& result) {
    switch (result.audioMode) {
        case fit::AudioMode::NONE:
            return "no sound";
        case fit::AudioMode::COPY:
            return "the sound copied as it is";
        case fit::AudioMode::ENCODE:
            break;
    }
    if (result.audioBitsPerSecond <= 0) return "no sound";
    return "sound at " + Rounded(static_cast<double>(result.audioBitsPerSecond) / 1000.0, 0) + " kbit/s";
}

bool IsCapped(const fit::FitResult& result) {
    return result.status == fit::FitStatus::FITS && result.videoCappedBySource;
}

}  // namespace

std::string MadeFileLine(const fit::FitBlock& block) {
    const fit::FitResult& result = block.result;
    if (result.status != fit::FitStatus::FITS) return {};
    // The file aims at the target less its margin, or at the source's own rate.
    const std::int64_t aimed =
        IsCapped(result) ? result.cappedFileBytes : result.targetBytes - result.marginBytes;
    const bool variable = block.source && block.source->frameRate == fit::FrameRateKind::VARIABLE;
    std::string picture = (variable ? "about " : "") + Rounded(block.figures.framesPerSecond, 2) + " fps";
    if (result.width > 0 && result.height > 0)
        picture = std::to_string(result.width) + "x" + std::to_string(result.height) + " at " + picture;
    return "About " + SizeText(aimed) + ": " + picture + ", " + SoundText(result) + ", " +
           LengthText(result.seconds);
}

std::string MadeFileJson(const fit::FitBlock& block, JsonEscaping escaping) {
    const fit::FitResult& result = block.result;
    std::string out = "{\"line\":";
    AppendJsonString(out, MadeFileLine(block), escaping);
    AppendJsonValueMember(out, "largest_bytes",
                          std::to_string(IsCapped(result) ? result.cappedFileBytes : result.targetBytes));
    AppendJsonValueMember(out, "most_attempts", std::to_string(fit::kMostAttemptsInAll));
    return out + '}';
}

}  // namespace quorvel::web
