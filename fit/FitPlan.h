// The fit: from the figures the core reads out of the field texts, a target,
// a container profile and a margin, the video bit rate that fills what the
// audio, the container and the margin leave of the target; and the file the
// dialog's own figures make in that container. Plain figures in, plain
// figures out; nothing here allocates.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/Fields.h"

#include "fit/ContainerProfile.h"
#include "fit/SourceFacts.h"

namespace quorvel::fit {

inline constexpr double kDefaultMarginPercent = 1.0;
inline constexpr double kLargestMarginPercent = 50.0;

// What the fit reads, each as the core reads it (core/ClipFigures.h).
struct FitFigures {
    std::int32_t frames;     // a count of 0 counts as 1, as in the dialog
    double framesPerSecond;  // 0 counts as 1
    std::int32_t audioKbit;
    std::int64_t dialogBytes;  // the dialog's byte count
    double targetBytes;        // given, or the dialog's disk space in bytes
    bool targetGiven;
};

// targetBytes: the fit's own target, or nothing for the dialog's disk space.
FitFigures ReadFitFigures(const FieldTextViews& texts, std::optional<double> targetBytes);

// What the file's sound is: the source's audio encoded at the dialog's rate,
// copied as it is, or none.
enum class AudioMode { ENCODE, COPY, NONE };
// Which of the source's audio streams the file keeps.
enum class AudioStreamChoice { FIRST, ALL };

// Packets a second of a copied stream whose packets were not counted, where
// its codec's frame is unknown: more than any common codec's (Opus's 20 ms
// frames make 50), so that the container's cost of them is not short.
inline constexpr double kCopiedPacketsPerSecondUnknown = 100.0;

// What the fit knows of the source and what it is asked to make of it,
// beside the dialog's figures; the default is the plan of the figures alone.
struct FitSource {
    AudioMode audio = AudioMode::ENCODE;
    std::int64_t encodedAudioStreams = 1;  // ENCODE: each at the dialog's rate
    // ENCODE: the rate in bit/s asked instead of the dialog's (the page's
    // maker has an audio choice of its own); 0 or below: no sound.
    std::optional<std::int64_t> audioBitsPerSecond = {};
    std::span<const AudioStreamFacts> copiedAudio = {};  // COPY: the streams copied
    // The source's own video rate: the plan never asks for more, as more
    // would only inflate the file.
    std::optional<std::int64_t> videoBitsPerSecond = {};
    std::int64_t subtitleBytes = 0;  // the kept subtitle streams' budget (fit/SubtitleKeeping.h)
    std::int64_t width = 0;          // the output's picture; 0: unknown
    std::int64_t height = 0;
};

enum class FitStatus {
    FITS,
    NO_ROOM,            // audio, container and margin take the whole target
    NO_LENGTH,          // frames or frames per second below 0, or the length not finite
    NO_TARGET,          // the dialog's disk space is no size to fill
    RATE_OUT_OF_RANGE,  // a rate the profile's encoders refuse or cannot meet
};

// Which rate RATE_OUT_OF_RANGE is about, and which end of its range.
enum class RateLimit {
    NONE,
    VIDEO_BELOW_LOWEST,
    VIDEO_ABOVE_HIGHEST,
    AUDIO_BELOW_LOWEST,
    AUDIO_ABOVE_HIGHEST,
};

// Whole bytes throughout: each share is rounded up, the target down, so the
// shares never add up to more than the target holds. A share the fit cannot
// work out (no length: audio and container; no target: target and margin)
// is 0, as is the video's then.
struct FitResult {
    FitStatus status;
    bool hasLength;           // frames and frames per second above 0, the length finite
    bool hasTarget;           // a target from 1 byte to kLargestTargetBytes
    bool targetAboveLargest;  // the dialog's disk space is more than kLargestTargetBytes
    double seconds;           // frames / frames per second, not cut
    double marginPercent;
    std::int64_t targetBytes;
    std::int64_t plannedAudioBitsPerSecond;  // the dialog's audio kbit/s * 1024 (or the rate asked); 0: none
    std::int64_t audioBitsPerSecond;         // what the commands pass and the encoder writes; 0: no sound
    std::int64_t audioPackets;
    std::int64_t audioBytes;     // nominal plus the encoder's excess
    std::int64_t overheadBytes;  // the container's
    std::int64_t subtitleBytes;  // the kept subtitle streams', with their share of the container
    std::int64_t marginBytes;
    std::int64_t videoBytes;          // what is left; 0 or below when NO_ROOM
    std::int64_t videoBitsPerSecond;  // above 0 exactly when FITS
    std::int64_t
        missingBytes;     // what the target lacks: NO_ROOM for 1 bit/s of video, VIDEO_BELOW_LOWEST for it
    RateLimit rateLimit;  // RATE_OUT_OF_RANGE: which rate, and the end it passes
    std::int64_t limitBitsPerSecond;      // that end of the profile's range
    std::int64_t leftVideoBitsPerSecond;  // the rate the video's share makes, fitting or not
    AudioMode audioMode;                  // NONE wherever no sound is written
    std::int64_t audioStreams;            // written; 0 without sound
    bool audioBytesFromRate;  // COPY: a stream's packets were not summed: its rate times the length
    // The source's own video rate (0: unknown), and whether the plan asks for
    // it because the target leaves more; the file then comes to about
    // cappedFileBytes: the shares besides the video and the video at that rate.
    std::int64_t sourceVideoBitsPerSecond;
    bool videoCappedBySource;
    std::int64_t cappedFileBytes;
    std::int64_t width;  // the output's picture; 0: unknown
    std::int64_t height;
    double bitsPerPixel;  // the video rate over width × height × frames per second; NaN: unknown
};

// The fit's budget of the target.
FitResult PlanFit(const FitFigures& figures, const ContainerProfile& profile, double marginPercent,
                  const FitSource& source = {});

// The samples in one packet of a codec copied as it is (ffprobe's codec_name),
// or none where its frames vary or the codec is not known here.
std::optional<int> SamplesPerCopiedPacket(std::string_view codec);

// The lowest video rate the profile's encoder takes and meets at this frame
// rate, in bit/s.
std::int64_t LowestVideoBitsPerSecond(const ContainerProfile& profile, double framesPerSecond);

// The file the dialog's own figures make in the container: its byte count
// with the container's overhead, the audio encoder's excess and its rate.
struct ContainerPlan {
    std::int64_t bytes;
    std::int64_t overBytes;  // bytes - the target; below 0 when under
};

// None where the clip has no length or the dialog's byte count comes to
// less than 0 bytes in the container.
std::optional<ContainerPlan> PlanInContainer(const FitFigures& figures, const ContainerProfile& profile,
                                             const FitResult& budget);

}  // namespace quorvel::fit
