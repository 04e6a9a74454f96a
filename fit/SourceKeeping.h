// Whether a source already at most its target is kept rather than encoded
// again, which would only make a worse copy of a file that fits: copied
// byte for byte where it is already in the profile's container, remuxed
// (its streams copied as they are) where only the container differs and
// holds every stream's codec, else encoded; and why. Pure, for every host:
// quorvel-cli's encode fills the facts from ffprobe, the page from what its
// media library reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/ContainerProfile.h"

namespace quorvel::fit {

enum class SourceKeeping { COPY, REMUX, ENCODE };

enum class KeepingReason {
    SAME_CONTAINER,  // COPY
    CODECS_HELD,     // REMUX
    REENCODE_ASKED,
    OVER_TARGET,
    SIZE_UNKNOWN,
    PICTURE_ASKED,   // a height the source does not have
    SOUND_DROPPED,   // no sound asked of a source with sound
    SOURCE_UNREAD,   // neither its container nor its video's codec could be read
    CODEC_UNKNOWN,   // a stream whose codec the probe did not name
    CODEC_NOT_HELD,  // see KeepingDecision::codec
};

struct SourceKeepingFacts {
    std::optional<std::int64_t> sourceBytes;
    std::int64_t targetBytes = 0;
    // The demuxer's names, as ffprobe's format_name ("mov,mp4,m4a,3gp,3g2,mj2"),
    // and the source's file name, whose extension tells MOV from MP4 and
    // Matroska from WebM, which one demuxer reads alike.
    std::string formatNames;
    std::string fileName;
    std::string videoCodec;  // ffprobe's codec_name; empty where unknown
    std::vector<std::string> audioCodecs;
    // Subtitles, data and attachments: a remux would have to carry them too.
    std::vector<std::string> otherCodecs;
    bool reencode = false;  // the user asked for the encode
    bool pictureAsked = false;
    bool soundDropped = false;
};

struct KeepingDecision {
    SourceKeeping keeping = SourceKeeping::ENCODE;
    KeepingReason reason = KeepingReason::SIZE_UNKNOWN;
    std::string codec;  // CODEC_NOT_HELD: the one the container does not hold
};

// The video codecs the profile's container holds as they are (fit/HeldVideoCodecs.def).
std::vector<std::string_view> HeldVideoCodecs(const ContainerProfile& profile);

KeepingDecision DecideSourceKeeping(const SourceKeepingFacts& facts, const ContainerProfile& profile);

// Why the source was encoded rather than kept, for a note; empty where it
// was kept or nothing needs saying (it is over the target, or --reencode).
std::string EncodeReasonText(const KeepingDecision& decision, const ContainerProfile& profile);

}  // namespace quorvel::fit
