// The figures of the dialog's fields as its recalculation reads them. The
// recalculation and the fit both read them here, so that the reading rules
// (0 frames count as 1, and so does a rate of 0) are written once.
#pragma once

#include <cstdint>

#include "core/FieldIds.h"
#include "core/Fields.h"

namespace quorvel {

struct ClipFigures {
    std::int32_t frames;  // CountedFrames of the text's figure
    double framesPerSec;  // CountedFramesPerSecond of the text's figure
    double diskSpaceMB;
    std::int32_t audioKByte;
    std::int32_t audioKBit;
    std::int32_t videoKBit;
    double gainPercent;
    std::int32_t minutes;
    std::int32_t seconds;
    std::int32_t totalSeconds;
};

// A count of 0 frames counts as 1, and so does a rate of 0 frames per
// second: a length or a frame count never comes of a division by zero.
constexpr std::int32_t CountedFrames(std::int32_t frames) {
    return frames == 0 ? 1 : frames;
}
constexpr double CountedFramesPerSecond(double framesPerSecond) {
    return framesPerSecond == 0.0 ? 1.0 : framesPerSecond;
}

// 32-bit integer arithmetic that may leave the range wraps, as the figures'
// own type does.
inline std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t WrappingMultiply(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// The nine edit fields' figures, each text got by readText(id) in this
// order and read with Conversions' ParseLong and ParseReal (see
// core/Recalculation.h).
template <class Conversions, class ReadText>
ClipFigures ReadClipFiguresWith(ReadText&& readText) {
    ClipFigures figures{};
    figures.frames = CountedFrames(Conversions::ParseLong(readText(IDC_FRAMES)));
    figures.framesPerSec = CountedFramesPerSecond(Conversions::ParseReal(readText(IDC_FPS)));
    figures.diskSpaceMB = Conversions::ParseReal(readText(IDC_DISKSPACE));
    figures.audioKByte = Conversions::ParseLong(readText(IDC_AUDIO_KBYTE));
    figures.audioKBit = Conversions::ParseLong(readText(IDC_AUDIO_KBIT));
    figures.videoKBit = Conversions::ParseLong(readText(IDC_VIDEO_KBIT));
    figures.gainPercent = Conversions::ParseReal(readText(IDC_GAIN));
    figures.minutes = Conversions::ParseLong(readText(IDC_MINUTES));
    figures.seconds = Conversions::ParseLong(readText(IDC_SECONDS));
    figures.totalSeconds = WrappingAdd(WrappingMultiply(figures.minutes, 60), figures.seconds);
    return figures;
}

// The clip's figures and the byte count the recalculation wrote, from the
// ten texts in kFields order, with the core's conversions.
struct FieldFigures {
    ClipFigures clip;
    std::int64_t bytes;
};
FieldFigures ReadFieldFigures(const FieldTextViews& texts);

}  // namespace quorvel
