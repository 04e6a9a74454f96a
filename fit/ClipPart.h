// A part of the clip (--from, --to): the times as the user writes them, and
// the frames of the source the part holds, which the fit plans and both
// passes cut. Pure, for every host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::fit {

// Seconds from the clip's start: "12", "12.5", "1:05", "1:05.25" (M:SS) or
// "1:02:03.456" (H:MM:SS); the seconds and minutes after a colon are two
// digits below 60, the fraction at most six digits, the whole below 10^9 s.
// None for anything else (a sign, an exponent, spaces).
std::optional<double> ParseClipTime(std::string_view text);

// What --from and --to asked; either may be left out: the clip's start, its end.
struct ClipPartRequest {
    std::optional<double> fromSeconds;
    std::optional<double> toSeconds;
};

// The part as the passes cut it: the frames whose times lie in
// [fromSeconds, toSeconds), at the source's constant rate from 0.
struct ClipPart {
    double fromSeconds = 0;
    double toSeconds = 0;
    std::int64_t firstFrame = 0;
    std::int64_t frames = 0;
    std::int64_t clipFrames = 0;  // the whole clip's
};

struct ClipPartReading {
    std::optional<ClipPart> part;
    std::string refusal;  // without a part: why, for a usage error
};

// The part of a clip of clipFrames at framesPerSecond; refused where it is
// empty, starts at or past the clip's end, ends past it, or ends before it starts.
ClipPartReading ReadClipPart(const ClipPartRequest& request, std::int64_t clipFrames, double framesPerSecond);

// "The part from 1.5 s to 3 s: frames 38 to 75, 38 of the clip's 100; ..." for the notes.
std::string ClipPartNote(const ClipPart& part);

}  // namespace quorvel::fit
