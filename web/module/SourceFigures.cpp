#include "web/module/SourceFigures.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "fit/PictureShape.h"
#include "fit/SourceLimits.h"

namespace quorvel::web {

namespace {

constexpr auto kMostInt = static_cast<double>(fit::kMostSourceCount);
constexpr auto kMostBitRate = static_cast<double>(fit::kMostSourceBitRate);
constexpr auto kMostChannels = static_cast<double>(fit::kMostSourceChannels);
constexpr double kMostAspect = fit::kMostSourceAspect;
// Whole numbers of bytes a double still counts one by one.
constexpr double kMostBytes = 9007199254740992.0;

std::optional<std::int64_t> WholeIn(double figure, double least, double most) {
    if (!(figure >= least && figure <= most) || std::floor(figure) != figure) return std::nullopt;
    return static_cast<std::int64_t>(figure);
}

std::optional<double> RealIn(double figure, double least, double most) {
    if (!(figure >= least && figure <= most)) return std::nullopt;
    return figure;
}

// The first name of the list, and the list after it: one space ends each
// name, so that an unknown one is an empty name in its place.
std::string_view NextName(std::string_view& names) {
    const std::size_t end = names.find(' ');
    const std::string_view name = names.substr(0, end);
    names.remove_prefix(end == std::string_view::npos ? names.size() : end + 1);
    return name;
}

}  // namespace

fit::SourceFacts ReadSourceFigures(std::span<const double> figures, std::string_view audioCodecs) {
    fit::SourceFacts facts;
    if (figures.size() < VIDEO_FIGURES) return facts;
    facts.width = WholeIn(figures[WIDTH], 1, kMostInt);
    facts.height = WholeIn(figures[HEIGHT], 1, kMostInt);
    if (facts.width && facts.height && !fit::IsDecodablePicture(*facts.width, *facts.height))
        facts.width = facts.height = std::nullopt;
    facts.displayAspect = RealIn(figures[DISPLAY_ASPECT], 1.0 / kMostAspect, kMostAspect);
    facts.rotation = fit::QuarterTurnClockwise(figures[ROTATION]);
    if (facts.width && facts.height) {
        const fit::PictureSize shown = fit::ShownSize({*facts.width, *facts.height}, facts.rotation);
        facts.width = shown.width;
        facts.height = shown.height;
    }
    if (facts.displayAspect) facts.displayAspect = fit::ShownAspect(*facts.displayAspect, facts.rotation);
    facts.videoBitRate = WholeIn(figures[VIDEO_BIT_RATE], 1, kMostBitRate);
    if (facts.videoBitRate) facts.videoBitRateOrigin = fit::VideoBitRateOrigin::PACKETS;
    if (figures[VARIABLE_RATE] == 0) facts.frameRate = fit::FrameRateKind::CONSTANT;
    if (figures[VARIABLE_RATE] == 1) facts.frameRate = fit::FrameRateKind::VARIABLE;
    facts.averageFramesPerSecond = RealIn(figures[AVERAGE_FRAMES_PER_SECOND], 1e-9, kMostInt);
    facts.storedFrames = WholeIn(figures[STORED_FRAMES], 1, kMostInt);

    std::string_view names = audioCodecs;
    for (std::span<const double> rest = figures.subspan(VIDEO_FIGURES); rest.size() >= AUDIO_FIGURES;
         rest = rest.subspan(AUDIO_FIGURES)) {
        fit::AudioStreamFacts& audio = facts.audio.emplace_back();
        audio.index = WholeIn(rest[AUDIO_INDEX], 0, kMostInt);
        audio.codec = fit::CodecName(NextName(names));
        audio.sampleRate = WholeIn(rest[SAMPLE_RATE], 1, kMostInt);
        audio.channels = WholeIn(rest[CHANNELS], 1, kMostChannels);
        audio.bitRate = WholeIn(rest[AUDIO_BIT_RATE], 1, kMostBitRate);
        audio.packets = WholeIn(rest[PACKETS], 1, kMostBytes);
        // Bytes without packets are no sum of packets.
        if (audio.packets) audio.packetBytes = WholeIn(rest[PACKET_BYTES], 0, kMostBytes);
    }
    return facts;
}

}  // namespace quorvel::web
