#include "encode/FfprobeSourceFacts.h"

#include <algorithm>
#include <cmath>

#include "fit/FrameTiming.h"
#include "fit/PictureShape.h"
#include "fit/SourceLimits.h"
#include "fit/SubtitleKeeping.h"

#include "encode/FlatAnswer.h"

namespace quorvel::encode {

namespace {

using fit::CodecName;
using fit::IsDecodablePicture;

constexpr std::int64_t kMostInt = fit::kMostSourceCount;
constexpr std::int64_t kMostBitRate = fit::kMostSourceBitRate;

std::optional<std::int64_t> InRange(std::string_view text, std::int64_t least, std::int64_t most) {
    const std::optional<std::int64_t> value = ReadWholeNumber(text);
    if (!value || *value < least || *value > most) return std::nullopt;
    return value;
}

std::optional<double> DisplayAspect(const FlatFields& video, std::optional<std::int64_t> width,
                                    std::optional<std::int64_t> height) {
    std::optional<double> aspect;
    if (const std::optional<Ratio> display = ReadRatio(FieldOf(video, "display_aspect_ratio"), ':')) {
        aspect = static_cast<double>(display->numerator) / static_cast<double>(display->denominator);
    } else if (width && height) {
        // ffprobe gives no display aspect where the samples' shape is unknown;
        // ffmpeg then scales them as square, and so do we.
        double sample = 1.0;
        if (const std::optional<Ratio> sar = ReadRatio(FieldOf(video, "sample_aspect_ratio"), ':'))
            sample = static_cast<double>(sar->numerator) / static_cast<double>(sar->denominator);
        aspect = static_cast<double>(*width) * sample / static_cast<double>(*height);
    }
    if (!aspect || !std::isfinite(*aspect) || *aspect > fit::kMostSourceAspect ||
        *aspect < 1.0 / fit::kMostSourceAspect)
        return std::nullopt;
    return aspect;
}

// Clockwise degrees, as ffmpeg turns the frames: the display matrix's
// rotation, which ffprobe gives counterclockwise, else the "rotate" tag
// older ffmpegs wrote in its place, clockwise.
std::int64_t RotationOf(const FlatFields& video) {
    // A stream lists a handful of side data at most.
    constexpr int kMostSideData = 16;
    for (int i = 0; i < kMostSideData; ++i) {
        const std::string prefix = "side_data_list.side_data." + std::to_string(i) + ".";
        if (FieldOf(video, prefix + "side_data_type").empty()) break;
        if (FieldOf(video, prefix + "side_data_type") != "Display Matrix") continue;
        if (const std::optional<double> turn = ReadTime(FieldOf(video, prefix + "rotation")))
            return fit::QuarterTurnClockwise(-*turn);
    }
    if (const std::optional<double> tag = ReadTime(FieldOf(video, "tags.rotate")))
        return fit::QuarterTurnClockwise(*tag);
    return 0;
}

const PacketSum* PacketsOf(const FlatAnswer& answer, const FlatFields& stream) {
    const std::optional<std::int64_t> index = ReadWholeNumber(FieldOf(stream, "index"));
    if (!index) return nullptr;
    const auto found = answer.packets.find(*index);
    return found == answer.packets.end() || found->second.packets <= 0 ? nullptr : &found->second;
}

// Two spans disagree by more than three frames' time at the stamps' rate
// and one in a hundred: a track's length may leave out its last frame, and
// Matroska's file duration runs from 0 where its streams start later, by
// the two frames x264 delays its first one.
bool SpansDisagree(double header, double packets, const FlatFields& video) {
    double frame = 0.0;
    if (const std::optional<Ratio> stamps = ReadRatio(FieldOf(video, "r_frame_rate"), '/'))
        frame = static_cast<double>(stamps->denominator) / static_cast<double>(stamps->numerator);
    return std::fabs(header - packets) > std::max(3.0 * frame, header / 100.0);
}

// The latest end of any stream's packets, where every packet was timed.
std::optional<double> LatestPacketEnd(const FlatAnswer& answer) {
    std::optional<double> latest;
    for (const auto& [index, sum] : answer.packets) {
        if (!PacketSpan(sum)) return std::nullopt;
        latest = std::max(latest.value_or(*sum.endSeconds), *sum.endSeconds);
    }
    return latest;
}

// The frames the file stores: the stream's count, else its packets'.
std::optional<std::int64_t> StoredFrames(const FlatAnswer& answer, const FlatFields& video) {
    if (const std::optional<std::int64_t> count = ReadWholeNumber(FieldOf(video, "nb_frames"));
        count && *count > 0)
        return count;
    if (const PacketSum* packets = PacketsOf(answer, video)) return packets->packets;
    return std::nullopt;
}

// avg_frame_rate, which Matroska's headers give as the stamps' rate even
// where frames were dropped; so where no stream's count tells it, the
// packets over the video's span.
std::optional<double> AverageRateOf(const FlatAnswer& answer, const FlatFields& video,
                                    std::optional<double> seconds) {
    const std::optional<std::int64_t> count = ReadWholeNumber(FieldOf(video, "nb_frames"));
    const PacketSum* packets = PacketsOf(answer, video);
    if (!(count && *count > 0) && packets && seconds) {
        const double rate = static_cast<double>(packets->packets) / *seconds;
        if (std::isfinite(rate) && rate > 0.0) return rate;
    }
    const std::optional<Ratio> average = ReadRatio(FieldOf(video, "avg_frame_rate"), '/');
    if (!average) return std::nullopt;
    return static_cast<double>(average->numerator) / static_cast<double>(average->denominator);
}

FrameRateKind HeaderFrameRateOf(const FlatAnswer& answer, const FlatFields& video,
                                std::optional<double> seconds) {
    const std::optional<Ratio> stamps = ReadRatio(FieldOf(video, "r_frame_rate"), '/');
    const std::optional<Ratio> average = ReadRatio(FieldOf(video, "avg_frame_rate"), '/');
    if (!stamps || !average) return FrameRateKind::UNKNOWN;
    const double stampRate =
        static_cast<double>(stamps->numerator) / static_cast<double>(stamps->denominator);
    const double averageRate =
        AverageRateOf(answer, video, seconds)
            .value_or(static_cast<double>(average->numerator) / static_cast<double>(average->denominator));
    double frames = 0.0;
    if (const std::optional<std::int64_t> count = StoredFrames(answer, video)) {
        frames = static_cast<double>(*count);
    } else if (seconds) {
        frames = *seconds * averageRate;
    }
    const double framesApart = frames * std::fabs(stampRate / averageRate - 1.0);
    if (!(frames > 0.0) || !std::isfinite(framesApart)) return FrameRateKind::UNKNOWN;
    return framesApart > kVariableRateFrames ? FrameRateKind::VARIABLE : FrameRateKind::CONSTANT;
}

// The headers' word, else the stamps': a variable-rate clip remuxed into
// Matroska has headers that agree, and only the steps between its stamps
// show its rate varying.
FrameRateKind FrameRateOf(const FlatAnswer& answer, const FlatFields& video, std::optional<double> seconds) {
    const FrameRateKind header = HeaderFrameRateOf(answer, video, seconds);
    const PacketSum* packets = PacketsOf(answer, video);
    const FrameRateKind stamps =
        packets ? fit::FrameRateOfSteps(packets->steps.Steps()) : FrameRateKind::UNKNOWN;
    if (header == FrameRateKind::VARIABLE || stamps == FrameRateKind::VARIABLE)
        return FrameRateKind::VARIABLE;
    return header == FrameRateKind::UNKNOWN ? stamps : header;
}

AudioStreamFacts AudioStreamOf(const FlatAnswer& answer, const FlatFields& stream) {
    AudioStreamFacts audio;
    audio.index = InRange(FieldOf(stream, "index"), 0, kMostInt);
    audio.codec = CodecName(FieldOf(stream, "codec_name"));
    audio.sampleRate = InRange(FieldOf(stream, "sample_rate"), 1, kMostInt);
    audio.channels = InRange(FieldOf(stream, "channels"), 1, fit::kMostSourceChannels);
    audio.bitRate = InRange(FieldOf(stream, "bit_rate"), 1, kMostBitRate);
    audio.seconds = ReadSeconds(FieldOf(stream, "duration"));
    if (const PacketSum* packets = PacketsOf(answer, stream)) {
        audio.packets = packets->packets;
        audio.packetBytes = packets->bytes;
        if (const std::optional<double> span = PacketSpan(*packets)) audio.seconds = span;
    }
    return audio;
}

fit::SubtitleStreamFacts SubtitleStreamOf(const FlatAnswer& answer, const FlatFields& stream) {
    fit::SubtitleStreamFacts subtitle;
    subtitle.codec = CodecName(FieldOf(stream, "codec_name"));
    subtitle.language = CodecName(FieldOf(stream, "tags.language"));
    subtitle.isDefault = FieldOf(stream, "disposition.default") == "1";
    subtitle.forced = FieldOf(stream, "disposition.forced") == "1";
    subtitle.headerBytes = InRange(FieldOf(stream, "extradata_size"), 0, kMostInt).value_or(0);
    if (const PacketSum* packets = PacketsOf(answer, stream)) {
        subtitle.packets = packets->packets;
        subtitle.packetBytes = packets->bytes;
    }
    return subtitle;
}

// The format's tags that locate the file, each by its name in kLocationTags.
std::vector<std::string> LocationTagsOf(const FlatFields& format) {
    constexpr std::string_view kTagPrefix = "tags.";
    std::vector<std::string> found;
    for (const auto& [name, value] : format) {
        const std::string_view key = name;
        if (!key.starts_with(kTagPrefix)) continue;
        const std::optional<std::string_view> tag = fit::LocationTagNamed(key.substr(kTagPrefix.size()));
        if (tag && std::find(found.begin(), found.end(), *tag) == found.end()) found.emplace_back(*tag);
    }
    return found;
}

}  // namespace

VideoSpan VideoSpanOf(const FlatAnswer& answer, const FlatFields& video) {
    VideoSpan span;
    const std::optional<double> header = VideoSeconds(answer, video);
    const PacketSum* packets = PacketsOf(answer, video);
    const std::optional<double> stamped = packets ? PacketSpan(*packets) : std::nullopt;
    span.seconds = header ? header : stamped;
    // A video that starts past the file's end has no span of the header's
    // to hold the packets to.
    if (!header || !stamped || !(*header > 0.0)) {
        if (stamped) span.seconds = stamped;
        return span;
    }
    if (!SpansDisagree(*header, *stamped, video)) return span;
    if (*stamped < *header && !ReadSeconds(FieldOf(video, "duration"))) {
        // The file's duration holds its longest stream: the video may end
        // before the sound does, and only a file whose every stream ends
        // short of it is cut.
        const std::optional<double> fileSeconds = ReadSeconds(FieldOf(answer.format, "duration"));
        const double fileStart = ReadTime(FieldOf(answer.format, "start_time")).value_or(0.0);
        const std::optional<double> latest = LatestPacketEnd(answer);
        if (fileSeconds && latest &&
            (!SpansDisagree(*fileSeconds, *latest - fileStart, video) ||
             !SpansDisagree(*fileSeconds, *latest, video))) {
            span.seconds = stamped;
            return span;
        }
    }
    span.truncated = *stamped < *header;
    span.seconds = stamped;
    span.headerSeconds = header;
    return span;
}

SourceFacts ReadFfprobeSourceFacts(std::string_view output) {
    return ReadFfprobeSourceFacts(ReadFlatAnswer(output));
}

SourceFacts ReadFfprobeSourceFacts(const FlatAnswer& answer) {
    SourceFacts facts;
    const FlatFields* video = ChosenVideoStream(answer);
    bool otherVideo = false;
    for (const auto& [place, stream] : answer.streams) {
        const std::string_view type = FieldOf(stream, "codec_type");
        if (type == "audio") facts.audio.push_back(AudioStreamOf(answer, stream));
        if (type == "subtitle") facts.subtitles.push_back(SubtitleStreamOf(answer, stream));
        otherVideo = otherVideo || (type == "video" && &stream != video);
    }
    facts.locationTags = LocationTagsOf(answer.format);
    if (video == nullptr) return facts;

    facts.width = InRange(FieldOf(*video, "width"), 1, kMostInt);
    facts.height = InRange(FieldOf(*video, "height"), 1, kMostInt);
    if (facts.width && facts.height && !IsDecodablePicture(*facts.width, *facts.height))
        facts.width = facts.height = std::nullopt;
    facts.displayAspect = DisplayAspect(*video, facts.width, facts.height);
    facts.rotation = RotationOf(*video);
    if (facts.width && facts.height) {
        const fit::PictureSize shown = fit::ShownSize({*facts.width, *facts.height}, facts.rotation);
        facts.width = shown.width;
        facts.height = shown.height;
    }
    if (facts.displayAspect) facts.displayAspect = fit::ShownAspect(*facts.displayAspect, facts.rotation);
    facts.videoStreamPlace = VideoStreamPlace(answer, *video);
    const VideoSpan span = VideoSpanOf(answer, *video);
    const std::optional<double> seconds = span.seconds;
    facts.videoSeconds = seconds;
    facts.headerSeconds = span.headerSeconds;
    facts.frameRate = FrameRateOf(answer, *video, seconds);
    facts.averageFramesPerSecond = AverageRateOf(answer, *video, seconds);
    if (const std::optional<std::int64_t> frames = StoredFrames(answer, *video);
        frames && *frames <= kMostInt)
        facts.storedFrames = frames;

    const PacketSum* packets = PacketsOf(answer, *video);
    const double packetRate =
        packets && seconds ? std::floor(static_cast<double>(packets->bytes) * 8.0 / *seconds) : 0.0;
    if (packetRate >= 1.0 && packetRate <= static_cast<double>(kMostBitRate)) {
        facts.videoBitRate = static_cast<std::int64_t>(packetRate);
        facts.videoBitRateOrigin = VideoBitRateOrigin::PACKETS;
    } else if (const std::optional<std::int64_t> own =
                   InRange(FieldOf(*video, "bit_rate"), 1, kMostBitRate)) {
        facts.videoBitRate = own;
        facts.videoBitRateOrigin = VideoBitRateOrigin::STREAM;
    } else if (const std::optional<std::int64_t> file =
                   InRange(FieldOf(answer.format, "bit_rate"), 1, kMostBitRate);
               file && !otherVideo) {
        // Each audio stream's rate must be known: one unknown would be counted as video.
        std::int64_t rest = *file;
        bool known = true;
        for (const AudioStreamFacts& audio : facts.audio) {
            known = audio.bitRate.has_value() && rest > 0;
            if (!known) break;
            rest -= *audio.bitRate;
        }
        if (known && rest > 0) {
            facts.videoBitRate = rest;
            facts.videoBitRateOrigin = VideoBitRateOrigin::FILE_LESS_AUDIO;
        }
    }
    return facts;
}

}  // namespace quorvel::encode
