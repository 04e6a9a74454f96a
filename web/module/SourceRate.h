// A chosen video's frame rate and frame count, from its packets' time
// stamps, as the texts that --probe applies to the dialog: the rate the
// shortest decimal that reads as its double, the count a whole number the
// dialog can hold. The page's media worker reads the stamps; this decides
// what they say.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvel::web {

// The video's packets as the media worker counted them, every time in the
// stamps' ticks.
struct PacketTiming {
    double frames = 0;          // the video's packets
    double spanTicks = 0;       // from the earliest start to the latest end
    double ticksPerSecond = 0;  // the stamps' resolution
    double shortestTicks = 0;   // the shortest step between two frames' starts, in presentation order
    double longestTicks = 0;    // and the longest
    double grainTicks = 0;      // the largest whole number of ticks every start lies apart from the first by
    // How far a stamp may lie from its frame's true time: 0 where the
    // container keeps times exact (MP4's sample tables), 1 where it rounds
    // them to its ticks (Matroska's milliseconds).
    double roundingTicks = 0;
};

// The timing's figures by name, in the order the page writes them into
// the module's list (the page data carries the names).
struct PacketTimingFigure {
    std::string_view name;
    double PacketTiming::*figure;
};
inline constexpr PacketTimingFigure kPacketTimingFigures[] = {
    {"frames", &PacketTiming::frames},
    {"span_ticks", &PacketTiming::spanTicks},
    {"ticks_per_second", &PacketTiming::ticksPerSecond},
    {"shortest_ticks", &PacketTiming::shortestTicks},
    {"longest_ticks", &PacketTiming::longestTicks},
    {"grain_ticks", &PacketTiming::grainTicks},
    {"rounding_ticks", &PacketTiming::roundingTicks},
};

// The timing of a list in that order; a figure missing is 0.
PacketTiming ReadPacketTiming(std::span<const double> figures);

struct SourceRate {
    bool ok = false;
    std::string framesPerSecond;
    std::string frames;
    bool variable = false;  // fit::FrameRateOfSteps of its steps
    std::string error;      // when not ok
};

// The average rate is the frames over the span. Where the stamps are
// rounded, the span is only known to two ticks, and the usual rate (a whole
// number, or a television rate: 24, 30, 48, 60, 120 or 240 times 1000/1001)
// nearest the average within that stands for it, as the container's
// rounding hid it.
SourceRate ReadSourceRate(const PacketTiming& timing);

// {"ok":true,"fps":"...","frames":"...","variable":false}, or
// {"ok":false,"error":"..."}.
std::string SourceRateJson(const SourceRate& rate);

}  // namespace quorvel::web
