// What the page's media worker read of a chosen video, as the fit's
// fit::SourceFacts: the worker hands the module a fixed list of figures
// (in this order, NaN for one it does not know) and the audio streams'
// codec names, and this is the one place that turns them into the facts.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "fit/SourceFacts.h"

namespace quorvel::web {

// The video's figures, first in the list.
enum SourceFigure : std::size_t {
    WIDTH,
    HEIGHT,
    DISPLAY_ASPECT,
    VIDEO_BIT_RATE,  // its packets' bytes over its span, bit/s
    VARIABLE_RATE,   // 0 a constant rate, 1 a varying one
    AVERAGE_FRAMES_PER_SECOND,
    STORED_FRAMES,
    ROTATION,  // clockwise degrees the player turns the stored picture by
    VIDEO_FIGURES
};

// Then each audio stream's, in the file's order.
enum AudioFigure : std::size_t {
    AUDIO_INDEX,  // the stream's place in the file, as ffmpeg numbers it
    SAMPLE_RATE,
    CHANNELS,
    AUDIO_BIT_RATE,
    PACKET_BYTES,
    PACKETS,
    AUDIO_FIGURES
};

// Each figure's name, in the list's order: the page data carries these
// (web/module/WritePageData.cpp), and the page writes the list from its
// records by them.
inline constexpr std::string_view kVideoFigureNames[VIDEO_FIGURES] = {
    "width", "height", "display_aspect", "bit_rate", "variable", "fps", "frames", "rotation"};
inline constexpr std::string_view kAudioFigureNames[AUDIO_FIGURES] = {"index",    "sample_rate", "channels",
                                                                      "bit_rate", "bytes",       "packets"};

// The facts of those figures; audioCodecs holds the streams' codec names
// (ffmpeg's, as "aac" or "opus"), one space apart, an unknown one empty.
// A figure out of its range (not whole where it counts, beyond what a file
// holds) is not known; a partial stream at the end is left out. The stored
// picture is turned as shown (fit::ShownSize), as the probe does.
fit::SourceFacts ReadSourceFigures(std::span<const double> figures, std::string_view audioCodecs);

}  // namespace quorvel::web
