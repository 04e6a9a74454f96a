#include "fit/ClipPart.h"

#include <algorithm>
#include <cmath>

#include "core/DecimalText.h"

namespace quorvel::fit {

namespace {

// Typed times are in milliseconds at most: a time this close to a frame's
// is that frame's, whatever the rate's binary rounding does.
constexpr double kTimeTolerance = 1e-6;

// Past any clip (about 31 years), and small enough that its microseconds
// are exact in a double.
constexpr std::int64_t kLongestClipTime = 1000000000;

// The digits at the start of text, taken off it; none where there are none.
std::optional<std::int64_t> TakeDigits(std::string_view& text, std::size_t& count) {
    std::int64_t value = 0;
    count = 0;
    while (count < text.size() && text[count] >= '0' && text[count] <= '9') {
        if (count == 10) return std::nullopt;  // past kLongestClipTime, and no overflow
        value = value * 10 + (text[count] - '0');
        ++count;
    }
    if (count == 0) return std::nullopt;
    text.remove_prefix(count);
    return value;
}

// The first frame whose time is at or after seconds.
std::int64_t FrameAt(double seconds, double framesPerSecond) {
    return static_cast<std::int64_t>(std::ceil(seconds * framesPerSecond - kTimeTolerance * framesPerSecond));
}

std::string SecondsText(double seconds) {
    return ShortestDecimalText(seconds) + " s";
}

}  // namespace

std::optional<double> ParseClipTime(std::string_view text) {
    std::int64_t seconds = 0;
    int count = 0;
    std::size_t digits = 0;
    for (;;) {
        const std::optional<std::int64_t> field = TakeDigits(text, digits);
        if (!field) return std::nullopt;
        // Past a colon, minutes and seconds are two digits below 60.
        if (count > 0 && (digits != 2 || *field >= 60)) return std::nullopt;
        seconds = seconds * 60 + *field;
        ++count;
        if (text.empty() || text.front() != ':') break;
        if (count == 3) return std::nullopt;
        text.remove_prefix(1);
    }
    if (seconds >= kLongestClipTime) return std::nullopt;
    // In whole microseconds, exact in a double, so that the one division
    // gives the double nearest the decimal written: 0.41 is 0.41.
    std::int64_t micro = seconds * 1000000;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        if (text.empty() || text.size() > 6) return std::nullopt;
        std::int64_t scale = 100000;
        for (const char c : text) {
            if (c < '0' || c > '9') return std::nullopt;
            micro += (c - '0') * scale;
            scale /= 10;
        }
        text = {};
    }
    if (!text.empty()) return std::nullopt;
    return static_cast<double>(micro) / 1e6;
}

ClipPartReading ReadClipPart(const ClipPartRequest& request, std::int64_t clipFrames,
                             double framesPerSecond) {
    if (clipFrames <= 0 || !(framesPerSecond > 0) || !std::isfinite(framesPerSecond))
        return {std::nullopt, "the clip's frames and frame rate are not known, so no part of it can be cut"};
    const double clipSeconds = static_cast<double>(clipFrames) / framesPerSecond;
    const double from = request.fromSeconds.value_or(0);
    const double to = request.toSeconds.value_or(clipSeconds);
    const std::string clip = "the clip is " + SecondsText(clipSeconds) + " long";
    if (from >= clipSeconds - kTimeTolerance)
        return {std::nullopt, "--from " + SecondsText(from) + " is past the clip's end: " + clip};
    if (to > clipSeconds + kTimeTolerance)
        return {std::nullopt, "--to " + SecondsText(to) + " is past the clip's end: " + clip};
    if (from >= to)
        return {std::nullopt, "--from " + SecondsText(from) + " is not before --to " + SecondsText(to)};
    ClipPart part{.fromSeconds = from,
                  .toSeconds = to,
                  .firstFrame = FrameAt(from, framesPerSecond),
                  .clipFrames = clipFrames};
    part.frames = std::min(FrameAt(to, framesPerSecond), clipFrames) - part.firstFrame;
    if (part.frames <= 0)
        return {std::nullopt, "the part from " + SecondsText(from) + " to " + SecondsText(to) +
                                  " holds no frame at " + ShortestDecimalText(framesPerSecond) + " fps"};
    return {part, {}};
}

std::string ClipPartNote(const ClipPart& part) {
    return "The part from " + SecondsText(part.fromSeconds) + " to " + SecondsText(part.toSeconds) +
           ": frames " + IntegerText(part.firstFrame) + " to " +
           IntegerText(part.firstFrame + part.frames - 1) + " (from 0), " + IntegerText(part.frames) +
           " of the clip's " + IntegerText(part.clipFrames) +
           ", planned and cut alike in both passes, the sound with them";
}

}  // namespace quorvel::fit
