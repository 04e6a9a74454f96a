// What the fit knows of a source, besides the frame rate and count the
// dialog holds: the picture's size and shape, the video's own bit rate,
// whether its frame rate varies, and its audio streams. Plain figures, so
// that any host can fill them: quorvel-cli from ffprobe's answer, the page
// from what the browser reads. A figure not known is empty, never guessed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::fit {

// Where the video's bit rate came from: its packets' bytes over its span,
// the stream's own figure, or the file's less its audio streams' (which
// still holds the container's cost).
enum class VideoBitRateOrigin { UNKNOWN, PACKETS, STREAM, FILE_LESS_AUDIO };

enum class FrameRateKind { UNKNOWN, CONSTANT, VARIABLE };

// The rates differ by more than this many frames over the clip's frames:
// the average of a constant rate is off by up to one frame (where the
// container leaves the last frame's duration out), while a variable one is
// off by many (frames dropped from 60 fps: 66 frames in 2 s, average 33).
inline constexpr double kVariableRateFrames = 1.5;

struct AudioStreamFacts {
    std::optional<std::int64_t> index;       // in the file, as in ffmpeg's -map 0:N
    std::string codec;                       // ffprobe's codec_name; empty when unknown
    std::optional<std::int64_t> sampleRate;  // Hz
    std::optional<std::int64_t> channels;
    std::optional<std::int64_t> bitRate;      // bit/s
    std::optional<std::int64_t> packetBytes;  // the stream's packets' sum: what a copy writes
    std::optional<std::int64_t> packets;
    std::optional<double> seconds;  // its packets' span, else its own duration
};

// A subtitle stream, as the file holds it; ffmpeg carries its language,
// title and flags into the output with it, and the notes name them.
struct SubtitleStreamFacts {
    std::string codec;     // ffprobe's codec_name; empty when unknown
    std::string language;  // its language tag, where one of lower-case letters
    bool isDefault = false;
    bool forced = false;
    std::optional<std::int64_t> packetBytes;  // the stream's packets' sum
    std::optional<std::int64_t> packets;
    std::int64_t headerBytes = 0;  // its codec's header (an ASS style sheet), written once
};

// Sound that runs on past the video by more than this is cut at the video's
// end: an encoder's priming and last frame make it a few tens of
// milliseconds longer in any file.
inline constexpr double kAudioPastVideoSeconds = 0.5;

struct SourceFacts {
    // The picture as a player shows it (fit::ShownSize of the stored one):
    // a clip stored 320x240 and turned a quarter is 240 wide and 320 high.
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    // The picture's width over its height as shown: display_aspect_ratio,
    // else width × sample aspect ÷ height (square samples where unknown),
    // turned as the picture is.
    std::optional<double> displayAspect;
    // Clockwise degrees the player turns the stored picture by (0, 90, 180
    // or 270), from the stream's display matrix; ffmpeg turns the frames so
    // before any filter, and the file it writes is upright.
    std::int64_t rotation = 0;
    std::optional<std::int64_t> videoBitRate;  // bit/s
    VideoBitRateOrigin videoBitRateOrigin = VideoBitRateOrigin::UNKNOWN;
    // r_frame_rate (the rate of the stream's time stamps) against the
    // average (its frames over its span).
    FrameRateKind frameRate = FrameRateKind::UNKNOWN;
    std::vector<AudioStreamFacts> audio;         // in the file's order; empty without sound
    std::vector<SubtitleStreamFacts> subtitles;  // in the file's order, as in -map 0:s:N
    // The file's global tags that tell where it was made, as the file names them.
    std::vector<std::string> locationTags;
    std::optional<double> averageFramesPerSecond;
    std::optional<std::int64_t> storedFrames;  // the stream's count, else its packets'
    // The video among the file's video streams (-map 0:v:N): the first that
    // is neither an attached picture nor a single frame.
    std::int64_t videoStreamPlace = 0;
    std::optional<double> videoSeconds;  // its span: the header's, else its packets'
    // Where the header's duration and the packets' span disagree, the
    // header's figure; videoSeconds is then the packets'.
    std::optional<double> headerSeconds;
};

// Whether a kept audio stream runs on past the video: the passes then cut it
// at the video's end, and the fit budgets it for the video's length.
inline bool AudioRunsPastVideo(const AudioStreamFacts& audio, double videoSeconds) {
    return audio.seconds && *audio.seconds > videoSeconds + kAudioPastVideoSeconds;
}

}  // namespace quorvel::fit
