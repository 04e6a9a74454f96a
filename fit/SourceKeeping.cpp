#include "fit/SourceKeeping.h"

#include <algorithm>
#include <cctype>

namespace quorvel::fit {

namespace {

bool Holds(std::span<const std::string_view> codecs, std::string_view codec) {
    return std::find(codecs.begin(), codecs.end(), codec) != codecs.end();
}

std::string LowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The demuxer reads the profile's muxer's files, and the name is one of the
// profile's: the demuxer alone reads MOV as MP4 and Matroska as WebM.
bool InProfileContainer(const SourceKeepingFacts& facts, const ContainerProfile& profile) {
    std::string_view names = facts.formatNames;
    bool read = false;
    while (!names.empty() && !read) {
        const std::string_view name = names.substr(0, names.find(','));
        read = name == profile.muxer;
        names.remove_prefix(std::min(names.size(), name.size() + 1));
    }
    if (!read) return false;
    const std::string fileName = LowerCase(facts.fileName);
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return false;
    return Holds(profile.extensions, std::string_view(fileName).substr(dot + 1));
}

}  // namespace

std::vector<std::string_view> HeldVideoCodecs(const ContainerProfile& profile) {
#define HELD_VIDEO_CODECS(row, ...) \
    if (profile.key == #row) return {__VA_ARGS__};
#include "fit/HeldVideoCodecs.def"
    return {};
}

KeepingDecision DecideSourceKeeping(const SourceKeepingFacts& facts, const ContainerProfile& profile) {
    const auto encode = [](KeepingReason reason, std::string codec = {}) {
        return KeepingDecision{SourceKeeping::ENCODE, reason, std::move(codec)};
    };
    if (facts.reencode) return encode(KeepingReason::REENCODE_ASKED);
    if (!facts.sourceBytes) return encode(KeepingReason::SIZE_UNKNOWN);
    if (*facts.sourceBytes > facts.targetBytes) return encode(KeepingReason::OVER_TARGET);
    if (facts.pictureAsked) return encode(KeepingReason::PICTURE_ASKED);
    if (facts.soundDropped) return encode(KeepingReason::SOUND_DROPPED);
    if (facts.formatNames.empty() && facts.videoCodec.empty()) return encode(KeepingReason::SOURCE_UNREAD);
    // The same file: whatever it holds, it holds as it is.
    if (InProfileContainer(facts, profile)) return {SourceKeeping::COPY, KeepingReason::SAME_CONTAINER, {}};
    if (facts.videoCodec.empty()) return encode(KeepingReason::CODEC_UNKNOWN);
    if (!Holds(HeldVideoCodecs(profile), facts.videoCodec))
        return encode(KeepingReason::CODEC_NOT_HELD, facts.videoCodec);
    for (const std::string& codec : facts.audioCodecs) {
        if (codec.empty()) return encode(KeepingReason::CODEC_UNKNOWN);
        if (!Holds(profile.copyableAudioCodecs, codec)) return encode(KeepingReason::CODEC_NOT_HELD, codec);
    }
    // Subtitles and data streams are not carried by any profile's remux.
    if (!facts.otherCodecs.empty())
        return encode(KeepingReason::CODEC_NOT_HELD,
                      facts.otherCodecs.front().empty() ? "a data stream" : facts.otherCodecs.front());
    return {SourceKeeping::REMUX, KeepingReason::CODECS_HELD, {}};
}

std::string EncodeReasonText(const KeepingDecision& decision, const ContainerProfile& profile) {
    const std::string container = std::string(profile.extensions.front());
    switch (decision.reason) {
        case KeepingReason::SAME_CONTAINER:
        case KeepingReason::CODECS_HELD:
        case KeepingReason::REENCODE_ASKED:
        case KeepingReason::OVER_TARGET:
        case KeepingReason::SOURCE_UNREAD:  // the encode says what is wrong with it, if anything
            return {};
        case KeepingReason::SIZE_UNKNOWN:
            return "the source's size is not known, so it is encoded";
        case KeepingReason::PICTURE_ASKED:
            return "the source fits, but another height is asked: it is encoded";
        case KeepingReason::SOUND_DROPPED:
            return "the source fits, but its sound is to be left out: it is encoded";
        case KeepingReason::CODEC_UNKNOWN:
            return "the source fits, but a stream's codec is not known, so it cannot be copied into " +
                   container + ": it is encoded";
        case KeepingReason::CODEC_NOT_HELD:
            return "the source fits, but " + container + " does not hold its " + decision.codec +
                   " as it is: it is encoded";
    }
    return {};
}

}  // namespace quorvel::fit
